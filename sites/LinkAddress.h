#pragma once

#include <string>
#include <string_view>

// Addresses found in pages, brought into the one form under which the file
// list knows them.

// `URL` as a browser reads a link: the blanks and control characters at
// either end dropped, and every TAB, CR and LF inside dropped too, so an
// address split over two lines of a page is one address.
std::string WithoutAddressBreaks(std::string_view URL);

// The key under which a found link is listed: `WithoutAddressBreaks`, then
// every blank as "%20", every known character reference ("&amp;", "&eacute;")
// as its character, and every byte above 127 and every control character
// left as "%" and two upper-case hexadecimal digits. References are paired
// from the end: each ";" with the nearest "&" before it, and the scan goes on
// before that "&" ("x&amp;y;z" stays as it is).
std::string EscapeURL(std::string_view URL);

// True when `WithoutAddressBreaks` and `EscapeURL` leave `URL` as it is: no
// blank, control character or byte above 126, and no ";" that could end a
// character reference. Most links are such, and are read without a copy.
bool IsPlainAddress(std::string_view URL);

// What the last part of an address names: 0 a file or a query, 1 a folder
// (the address ends in "/" or is a bare host), 2 a last part without
// extension, which may be a file or a folder.
int GetURLFolderKind(std::string_view URL);

// `URL` without a final default page: when the part after the last "/" or
// backslash is "index.html" or "index.htm" (ignoring case) the address up to
// and including that separator, else `URL` unchanged.
std::string StripDefaultDocument(std::string_view URL);
