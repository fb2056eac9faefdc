#pragma once

#include <optional>
#include <set>
#include <string>

struct TSiteParseSettings;

// Files that a parse of a stored site, by the parse thread or by a
// re-processing of the site, must know about beside the file list.

// The file numbers whose part files a paused segmented download keeps under
// their ".temp" names, as "Segments.dat" lists them; nothing when the list
// cannot be read, in which case every such file is to be left alone.
std::optional<std::set<int>> SegmentedFiles(const std::string& SegmentsFile);

// Copies the page that protected links lead to from the program's pages into
// the site's data folder, unless a copy is there already. False when the site
// has no such page afterwards.
bool InstallProtectedPage(const TSiteParseSettings& Settings);
