#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the copy program was asked to do, read from its command line.
struct TCopyOptions {
    std::string StartURL;
    // Absolute, ending in "/".
    std::string Folder;
    int Slots = 8;
    // Link depth on the start server; none given keeps the site's.
    std::optional<int> Depth;
    bool Update = false;
    bool Continue = false;
    bool Quiet = false;
    // A stored site text (a site's own "Siteloom.dat") read before the
    // settings below.
    std::string SiteFile;
    // Settings of the site record by their stored attribute names, in the
    // order given; names lower-cased as the stored form's reader sees them.
    std::vector<std::pair<std::string, std::string>> Settings;
};

// The usage text.
const char* CopyUsage();

// Reads the arguments after the program name. Nothing, with Error set to
// what is wrong, when they do not make a copy.
std::optional<TCopyOptions> ParseCopyOptions(const std::vector<std::string>& Arguments,
                                             std::string& Error);
