/*
 * Prepares stored copies of the parse fixture and reads them back for the re-parse tests.
 * MakeGoodCopy and FixtureSite supply the folder and the matching site record; the other functions
 * inspect what a run left on disk. Links are collected by a small scanner of their own, so the
 * check does not lean on the rewriter under test. The file list is loaded afresh on each call and
 * so shows its saved state. Folder is joined to names as plain text and must end with a slash.
 */
#include "tests/engine/ReprocessSupport.h"

#include "sites/LocalName.h"
#include "tests/engine/ParseSiteSupport.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

void MakeGoodCopy(const std::string& Folder, bool FastRewriter, bool ChangeExtensions) {
    CopyTree(ParseFixture() + "site/", Folder);
    // A folder stands where one page is to be written: out of the way.
    fs::remove_all(Folder + "blocked.html");
    TSiteParseSettings Settings = FixtureSettings(Folder);
    Settings.UseFastStripParser = FastRewriter;
    Settings.ChangeExtensions = ChangeExtensions;
    ParseFolder(Folder, Settings);
    // The fixture's older pages were stored by an earlier parse: each is
    // handed back as a fetched copy and parsed once more.
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string();
        // The ending test also keeps the loop from copying its own output: "a.html.temp" ends in
        // none of the three, should the iterator come across it. The copy throws if a ".temp" file
        // of that name is already there.
        if (Entry.is_regular_file() && Name.find("/Siteloom/") == std::string::npos &&
            (Name.ends_with(".html") || Name.ends_with(".js") || Name.ends_with(".css")))
            fs::copy_file(Name, Name + ".temp");
    }
    // The second parse begins at the front again, so that the copies just handed back are met
    // wherever their records stand.
    Settings.NextToParse = 0;
    ParseFolder(Folder, Settings);
}

std::unique_ptr<TSite> FixtureSite(const std::string& Folder) {
    auto Site = std::make_unique<TSite>(nullptr, 1);
    Site->SetName("Fixture");
    Site->SetFolder(Folder);
    Site->SetStartURL("http://site.test/");
    Site->SetRemoteRoot("http://site.test/");
    // Must agree with the ChangeExtensions given to MakeGoodCopy; a test that made its copy with
    // true sets it here afterwards.
    Site->SetChangeExtensions(false);
    return Site;
}

std::map<std::string, std::string> SiteFiles(const std::string& Folder) {
    std::map<std::string, std::string> Tree = ReadTree(Folder);
    // The names are relative to Folder, and erasing one that is absent does nothing. FileList.dat
    // stays in, so comparisons cover the saved list too.
    for (const char* Name : {"Siteloom/Parse.log", "Siteloom/Strip.log",
                             "Siteloom/FileList.dat.bak", "Siteloom/Work.lock"})
        Tree.erase(Name);
    return Tree;
}

namespace {

std::string PercentDecoded(const std::string& S) {
    std::string Out;
    for (std::size_t I = 0; I < S.size(); ++I) {
        // Both digits must be present, so "%2" at the end of a name stays as it is. In "a%20b" the
        // digits "20" give a blank, and the skip of two lets the loop go on at "b". Decoded text
        // is not decoded again: "%2541" becomes "%41".
        if (S[I] == '%' && I + 2 < S.size() &&
            std::isxdigit(static_cast<unsigned char>(S[I + 1])) &&
            std::isxdigit(static_cast<unsigned char>(S[I + 2]))) {
            Out += static_cast<char>(std::stoi(S.substr(I + 1, 2), nullptr, 16));
            I += 2;
        } else {
            Out += S[I];
        }
    }
    return Out;
}

} // namespace

namespace {

bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// The values of the href, src and background attributes of a page, found
// by a plain scan: a blank, the name in any case, "=" and the value, quoted
// or not.
std::vector<std::string> LinkValues(const std::string& Page) {
    std::vector<std::string> Values;
    // Starts at 1 because a name needs a blank before it. That also keeps "data-href" out, as its
    // "href" follows a hyphen.
    for (std::size_t At = 1; At < Page.size(); ++At) {
        if (!IsSpace(Page[At - 1]))
            continue;
        std::size_t End = At;
        while (End < Page.size() && std::isalpha(static_cast<unsigned char>(Page[End])))
            ++End;
        std::string Name = Page.substr(At, End - At);
        for (char& C : Name)
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        // The whole run of letters is compared, so "srcset" and "siteloomwas" are not taken for
        // links.
        if (Name != "href" && Name != "src" && Name != "background")
            continue;
        while (End < Page.size() && IsSpace(Page[End]))
            ++End;
        if (End >= Page.size() || Page[End] != '=')
            continue;
        ++End;
        while (End < Page.size() && IsSpace(Page[End]))
            ++End;
        if (End >= Page.size())
            break;
        std::size_t Stop;
        if (Page[End] == '"' || Page[End] == '\'') {
            Stop = Page.find(Page[End], End + 1);
            // Without a closing quote the value has no end, so the scan stops and keeps the values
            // found so far.
            if (Stop == std::string::npos)
                break;
            Values.push_back(Page.substr(End + 1, Stop - End - 1));
        } else {
            Stop = End;
            while (Stop < Page.size() && !IsSpace(Page[Stop]) && Page[Stop] != '>')
                ++Stop;
            Values.push_back(Page.substr(End, Stop - End));
        }
        // Jumping to the end of the value keeps words inside it from being read as attributes. The
        // loop then steps past Stop, and a blank that ended an unquoted value still counts as the
        // one before the next name.
        At = Stop;
    }
    return Values;
}

// Whether the link begins with a scheme ("http:", "mailto:").
bool HasScheme(const std::string& Link) {
    const std::size_t Colon = Link.find(':');
    if (Colon == std::string::npos || Colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(Link[0])))
        return false;
    // Only the text before the first colon decides: in "a/b:c" the slash ends the test, and the
    // link stays a local one.
    for (std::size_t I = 1; I < Colon; ++I) {
        const char C = Link[I];
        if (!std::isalnum(static_cast<unsigned char>(C)) && C != '+' && C != '.' && C != '-')
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> UnresolvedLocalLinks(const std::string& Folder) {
    std::vector<std::string> Unresolved;
    for (const auto& [Name, Bytes] : ReadTree(Folder)) {
        if (Name.rfind("Siteloom/", 0) == 0 || !Name.ends_with(".html"))
            continue;
        const fs::path PageFolder = fs::path(Folder + Name).parent_path();
        for (std::string Link : LinkValues(Bytes)) {
            if (Link.empty() || Link.front() == '#' || HasScheme(Link))
                continue;
            // The fragment and query are cut before decoding, so an encoded "#" remains part of
            // the file name: "a%23b.html#top" becomes "a#b.html".
            Link = PercentDecoded(Link.substr(0, Link.find_first_of("#?")));
            // Links count from the page's own folder, and ".." is resolved in the text before the
            // disk is asked. A link with a leading slash replaces PageFolder in the join and is
            // looked up from the root of the file system.
            const fs::path Target = (PageFolder / Link).lexically_normal();
            if (!fs::is_regular_file(Target))
                Unresolved.push_back(Name + ": " + Link);
        }
    }
    return Unresolved;
}

std::vector<std::string> ListedFiles(const std::string& Folder) {
    const auto List = LoadFileList(Folder);
    std::vector<std::string> Files;
    for (int I = 0; I < List->Count(); ++I) {
        const std::string Local = LocalFileOf(*List->GetItem(I));
        // Cuts by length alone. The minimum keeps substr from throwing when a record's path is
        // shorter than Folder; such a record gives an empty name.
        Files.push_back(Local.substr(std::min(Local.size(), Folder.size())));
    }
    return Files;
}

std::string ListedAddress(const std::string& Folder, const std::string& Relative) {
    const auto List = LoadFileList(Folder);
    // The list is searched by full path, and -1 means no record, so it must not reach GetItem.
    const int Index = List->IndexOfDestination(Folder + Relative);
    return Index == -1 ? std::string() : List->GetItem(Index)->URL();
}

} // namespace testsupport
