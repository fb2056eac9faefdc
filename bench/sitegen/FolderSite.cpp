/*
 * Loads a directory tree into the same in-memory form the site generator fills: a map from a path
 * beginning with "/" to a type and a body, with totals of bytes and HTML pages. The type is looked
 * up from the extension alone and also decides what counts as a page.
 */
#include "bench/sitegen/FolderSite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace sitegen {

namespace {

// The comparison is exact and looks at the last extension only: "a.min.js" gives ".js", while
// "A.HTML" matches nothing and falls to the general binary type, so it is not counted as a page.
std::string TypeOf(const std::filesystem::path& Path) {
    static constexpr std::pair<std::string_view, std::string_view> Types[] = {
        {".html", "text/html"},       {".htm", "text/html"},
        {".css", "text/css"},         {".js", "application/javascript"},
        {".png", "image/png"},        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},       {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},     {".txt", "text/plain"},
        {".json", "application/json"}};
    const std::string Extension = Path.extension().string();
    for (const auto& [Suffix, Type] : Types)
        if (Extension == Suffix)
            return std::string(Type);
    return "application/octet-stream";
}

} // namespace

GeneratedSite LoadFolderSite(const std::string& Folder) {
    namespace fs = std::filesystem;
    GeneratedSite Site;
    // Throws when Folder does not exist. Entries are listed beneath this resolved path, which lets
    // lexically_relative below strip it as a plain prefix.
    const fs::path Root = fs::canonical(Folder);
    for (const fs::directory_entry& Entry :
         fs::recursive_directory_iterator(Root, fs::directory_options::follow_directory_symlink)) {
        if (!Entry.is_regular_file())
            continue;
        std::ifstream In(Entry.path(), std::ios::binary);
        std::string Body{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
        // A file that could not be opened has its fail bit set without end of file, and stops the
        // load here.
        if (!In.good() && !In.eof())
            throw std::runtime_error("cannot read " + Entry.path().string());
        std::string Type = TypeOf(Entry.path());
        // Size and type are used before both strings are moved into the map.
        Site.Bytes += static_cast<std::int64_t>(Body.size());
        if (Type == "text/html")
            ++Site.Pages;
        Site.Files["/" + Entry.path().lexically_relative(Root).generic_string()] =
            SiteFile{std::move(Type), std::move(Body)};
    }
    if (Site.Files.empty())
        throw std::runtime_error("no files under " + Folder);
    return Site;
}

} // namespace sitegen
