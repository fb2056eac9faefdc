#pragma once

#include <string>

// What to open for a stored file of a site's list: the names come from the
// site's file list, which is data on disk, so they are checked before use.
// Empty when Path does not lie inside SiteFolder. When the file is to be
// handed to the user's own opener (ShownInside off), a file the desktop would
// start as a program (a ".desktop" entry, or a file with an execute bit)
// gives its folder instead: a downloaded file is never run.
std::string StoredFileTarget(const std::string& Path, const std::string& SiteFolder,
                             bool ShownInside);
