#pragma once

#include <cstdint>
#include <map>
#include <string>

// A made-up web site for the copy benchmark: pages in folders that link to
// each other across folders (relative and absolute links, some nested a level
// deeper), with shared and per-folder style sheets (url() and @import),
// scripts and images. The same options always give the same bytes.
namespace sitegen {

struct SiteOptions {
    int Sections = 40;         // top folders s00, s01, ...
    int PagesPerSection = 74;  // pages in each, beside its index page
    int ImagesPerSection = 22; // images in each folder's img/ folder
};

struct SiteFile {
    std::string Type; // Content-Type
    std::string Body;
};

struct GeneratedSite {
    // By path from the root, beginning with "/"; the start page is
    // "/index.html".
    std::map<std::string, SiteFile> Files;
    std::int64_t Bytes = 0;
    int Pages = 0; // files of type text/html

    const SiteFile* Find(const std::string& Path) const;
};

GeneratedSite GenerateSite(const SiteOptions& Options);

} // namespace sitegen
