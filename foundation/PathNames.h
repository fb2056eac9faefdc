#pragma once

#include <string>
#include <string_view>

// Safe file names and relative paths between stored files. Paths use "/" and
// folders end in "/"; comparisons are exact (local paths are case-sensitive).

// True when every character of `Path` is allowed in a path (below) and no two
// "/" stand together. An empty path is valid. Allowed are the bytes from 32
// up, except the characters that Windows refuses in a name (the double
// quote, "*", ":", "<", ">", "?", "|" and the backslash) and "%" and "&";
// "/" separates folders. Refusing what Windows refuses keeps a copy usable
// when it is moved to another system.
bool IsValidPath(std::string_view Path);

// `S` with every character that `IsValidPath` refuses written as its two
// upper-case hexadecimal digits, without prefix ("?" becomes 3F). A "/" or
// backslash directly followed by another "/" or backslash becomes 2F or 5C,
// so "a//b" gives "a2F/b"; a single "/" stays.
std::string MakeValidFileName(std::string_view S);

// A relative link from the document `Base` to `Target`, with "/" separators
// (backslashes are turned into "/" first). An empty `Base` gives `Target`, an
// empty `Target` gives `Base`. When the two name the same document and
// `Target` goes on with a fragment, the result is that fragment with its "#".
// Without a common folder the result is `Target`.
std::string ExtractRelativeURL(std::string_view Target, std::string_view Base);

// The same into `Result`, whose capacity is reused; `Target` and `Base` must
// not lie inside `Result`.
void ExtractRelativeURL(std::string_view Target, std::string_view Base, std::string& Result);

// A relative path from the file `Base` to `Target`: "../" for every folder of
// `Base` below their common folder, then the rest of `Target`; `Target`
// unchanged when they share no folder.
std::string ExtractRelativeFilePath(std::string_view Target, std::string_view Base);

// The text after the last "/"; empty when there is none or when it is the
// last "/" of the "://" after the scheme ("http://host" has no file name).
std::string ExtractURLFileName(std::string_view URL);

// The text up to and including the last "/"; the whole URL when it has none.
std::string ExtractURLPath(std::string_view URL);

// `Folder` ending in "/" (one is appended when it is missing or the text is
// empty).
std::string IncludeTrailingSlash(std::string Folder);
