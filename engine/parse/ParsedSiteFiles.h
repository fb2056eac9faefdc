#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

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

// The half-written copies a killed program left beside the files of a copy
// (the hidden files a replace writes through, named for a process that no
// longer runs), removed as the parse comes to the files they were written
// for. Each folder is looked at once, when a file of it is first asked for.
// Threads may ask at once.
class TLeftoverParts {
public:
    // Removes those left while the file at Path was written.
    void Remove(const std::string& Path);

private:
    std::mutex FLock;
    // By folder, what each file's name has left there.
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
        FFolders;
};
