#pragma once

#include "parsing/DocumentKind.h"

#include <optional>
#include <string>
#include <string_view>

// How a file found in a stored site's folder is named and addressed when it
// is taken into the site's file list.

// The name with a final ".temp" dropped (ignoring case).
std::string WithoutTempExtension(std::string_view FileName);

// The name a numbered copy stands for: a final ".temp" dropped, then, looking
// only at the part after the last "/", the name is cut before its first dot
// when everything between that dot and the next one (or the end) is digits,
// and before its second dot otherwise ("page.html.2" gives "page.html",
// "file.3" gives "file", "a.b.c" gives "a.b", "index.html" stays).
std::string NumberedNameBase(std::string_view FileName);

// Whether the name is a part file of a segmented download beyond the first:
// it ends in ".temp." and a number ("big.zip.temp.3").
bool IsNumberedPartFile(std::string_view FileName);

// The address a file found in the site folder is guessed to come from:
// empty when the name does not lie in SiteFolder; "http://" and the path
// relative to the folder when its first folder looks like a host (its
// extension is a dot and two characters, or one of ".com", ".org", ".net",
// ".edu", ".gov", ".int", ".mil"); otherwise StartFolder (the folder of the
// site's first start address) followed by that path.
std::string ImportAddress(std::string_view FileName, std::string_view SiteFolder,
                          std::string_view StartFolder);

// How a stored file of that name is rewritten: a page (no extension or a page
// extension), a script (".js") or a style sheet (".css"); none for any other
// file, which is only moved into place.
std::optional<TDocumentKind> StoredDocumentKind(std::string_view FileName);
