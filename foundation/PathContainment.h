#pragma once

#include <string>
#include <string_view>

// Keeping every local file inside its site folder.
//
// Addresses, response headers and data files are outside input: a name built
// from them must never point outside the folder of the site copy, whatever
// dot segments, backslashes or encodings they carry. Every place that turns
// such input into a local path goes through these functions:
//
// - `RemoveDotSegments` cleans the path of an address (RFC 3986 §5.2.4)
//   before a local name is formed from it;
// - `IsPathInsideFolder` is the one lexical check that a path stays inside a
//   folder;
// - `ContainedLocalPath` joins a folder and a relative name and refuses the
//   result (empty text) when it would leave the folder.
//
// A name that is refused is not stored locally: the link stays remote.

// The path with its "." and ".." segments removed as RFC 3986 §5.2.4 does.
// "%2e" counts as "." in a segment (as browsers and servers read it), so
// ".%2e" and "%2E%2e" are ".." too. Meant for the path part of an address
// (no query or fragment); ".." never climbs above the start of the path.
std::string RemoveDotSegments(std::string_view path);

// True when `path` names `folder` itself or something below it, judged only
// from the text: it must begin with `folder` (compared exactly; a missing
// final "/" of the folder is implied), and the part after it, split at "/"
// and at backslashes (so that a copy stays safe on a system where the
// backslash separates folders), must never climb above it through ".."
// segments (plain or with "%2e"). A path holding a zero byte, and any path
// when `folder` is empty, is refused.
bool IsPathInsideFolder(std::string_view path, std::string_view folder);

// True when a segment of `path` (split at "/", and also at backslashes when
// `backslashSeparates`) begins with "." or "%2e" in any case. Only such a
// segment can be a dot segment, so a path without one needs no walk: one
// scan of the text proves it.
bool MayHaveDotSegment(std::string_view path, bool backslashSeparates);

// `folder` followed by `relative`, joined by one "/" (a leading "/" of
// `relative` is dropped when `folder` ends with one, and one is put between
// them when neither has it); empty when the result is not inside `folder`
// (`IsPathInsideFolder`) or `folder` is empty. Dot segments are only checked,
// not resolved: clean an address path with `RemoveDotSegments` first.
std::string ContainedLocalPath(std::string_view folder, std::string_view relative);

// The same into `result`, whose capacity is reused (empty when refused).
// `relative` and `folder` must not lie inside `result`.
void ContainedLocalPath(std::string_view folder, std::string_view relative, std::string& result);
