/*
 * Decides what happens to sites and their addresses when they are deleted, imported or moved,
 * without changing anything itself. The functions keep no state; two look outside their text
 * arguments, one at the site tree and one at the disk. Addresses and paths are cut as plain text
 * at their slashes, and names and servers are compared without regard to case.
 */
#include "ui/main/SiteFlowRules.h"

#include "foundation/TextScan.h"
#include "sites/Site.h"

#include <algorithm>
#include <filesystem>

TDeleteRule DeleteRuleOf(const TSiteTree& Tree, const TSiteTreeNode* Node) {
    if (Node == nullptr)
        return TDeleteRule::Nothing;
    switch (Node->Kind()) {
    case TNodeKind::Category:
        // Tested before the count, so that the first category stays undeletable even when it is
        // empty.
        if (Node == Tree.First())
            return TDeleteRule::Root;
        return Node->Count() > 0 ? TDeleteRule::CategoryNotEmpty : TDeleteRule::Category;
    case TNodeKind::Site:
        return Node->Site() != nullptr ? TDeleteRule::Site : TDeleteRule::Nothing;
    default:
        return TDeleteRule::Other;
    }
}

std::string ReportPageOf(const TSite& Site) {
    return WithFolderSlash(Site.Folder()) + "Siteloom/whatsnew.html";
}

// An empty folder stays empty: a lone "/" would turn it into the root of the file system.
std::string WithFolderSlash(std::string Folder) {
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    return Folder;
}

namespace {

std::string LastSegment(const std::string& Path) {
    const std::size_t Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Equal length turns the prefix test into a test for equality.
bool EqualsText(std::string_view A, std::string_view B) {
    return A.size() == B.size() && AsciiStartsText(A, B);
}

bool EndsText(std::string_view Text, std::string_view Suffix) {
    return Text.size() >= Suffix.size() &&
           EqualsText(Text.substr(Text.size() - Suffix.size()), Suffix);
}

} // namespace

std::string ImportedStartURL(const std::string& URL, const std::string& Folder) {
    if (URL.empty() || URL.back() == '/')
        return URL;
    const std::string Name = LastSegment(URL);
    std::error_code Ignored;
    if (!Name.empty() && !Folder.empty() &&
        std::filesystem::is_regular_file(WithFolderSlash(Folder) + Name, Ignored))
        return URL;
    return URL + "/";
}

std::string ImportedRootFile(const std::vector<std::string>& Files, const std::string& ListRoot) {
    for (const std::string& File : Files) {
        const std::string Name = LastSegment(File);
        if (EqualsText(Name, "index.html") || EqualsText(Name, "index.htm"))
            return File;
    }
    // A second pass, so that an index page late in the list still wins over an earlier
    // "start.htm".
    for (const std::string& File : Files)
        if (EndsText(LastSegment(File), ".htm") || EndsText(LastSegment(File), ".html"))
            return File;
    return ListRoot;
}

namespace {

// "scheme://host:port" of URL; empty for an address without "://".
std::string_view ServerPart(std::string_view URL) {
    const std::size_t Slashes = URL.find("://");
    if (Slashes == std::string_view::npos)
        return {};
    // The search starts behind "://", whose own slashes would otherwise end the server part.
    return URL.substr(0, std::min(URL.find_first_of("/?#", Slashes + 3), URL.size()));
}

} // namespace

std::string MovedAddress(const std::string& URL, const std::string& OldStart,
                         const std::string& NewStart) {
    const std::string_view Old = ServerPart(OldStart);
    const std::string_view New = ServerPart(NewStart);
    if (Old.empty() || New.empty() || URL.size() < Old.size() ||
        !EqualsText(std::string_view(URL).substr(0, Old.size()), Old))
        return URL;
    // "http://host:8080" must not match "http://host:80801/".
    if (URL.size() > Old.size() && URL[Old.size()] != '/' && URL[Old.size()] != '?' &&
        URL[Old.size()] != '#')
        return URL;
    return std::string(New) + URL.substr(Old.size());
}
