#include "tests/engine/ReprocessSupport.h"

#include "sites/LocalName.h"
#include "tests/engine/ParseSiteSupport.h"

#include <cctype>
#include <filesystem>
#include <regex>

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
        if (Entry.is_regular_file() && Name.find("/Siteloom/") == std::string::npos &&
            (Name.ends_with(".html") || Name.ends_with(".js") || Name.ends_with(".css")))
            fs::copy_file(Name, Name + ".temp");
    }
    Settings.NextToParse = 0;
    ParseFolder(Folder, Settings);
}

std::unique_ptr<TSite> FixtureSite(const std::string& Folder) {
    auto Site = std::make_unique<TSite>(nullptr, 1);
    Site->SetName("Fixture");
    Site->SetFolder(Folder);
    Site->SetStartURL("http://site.test/");
    Site->SetRemoteRoot("http://site.test/");
    Site->SetChangeExtensions(false);
    return Site;
}

std::map<std::string, std::string> SiteFiles(const std::string& Folder) {
    std::map<std::string, std::string> Tree = ReadTree(Folder);
    for (const char* Name :
         {"Siteloom/Parse.log", "Siteloom/Strip.log", "Siteloom/FileList.dat.bak"})
        Tree.erase(Name);
    return Tree;
}

namespace {

std::string PercentDecoded(const std::string& S) {
    std::string Out;
    for (std::size_t I = 0; I < S.size(); ++I) {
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

std::vector<std::string> UnresolvedLocalLinks(const std::string& Folder) {
    static const std::regex Attribute(
        R"re(\s(href|src|background)\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))re", std::regex::icase);
    static const std::regex Scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    std::vector<std::string> Unresolved;
    for (const auto& [Name, Bytes] : ReadTree(Folder)) {
        if (Name.rfind("Siteloom/", 0) == 0 || !Name.ends_with(".html"))
            continue;
        const fs::path PageFolder = fs::path(Folder + Name).parent_path();
        for (std::sregex_iterator It(Bytes.begin(), Bytes.end(), Attribute), End; It != End; ++It) {
            std::string Link = (*It)[2].str();
            if (!Link.empty() && (Link.front() == '"' || Link.front() == '\''))
                Link = Link.substr(1, Link.size() - 2);
            if (Link.empty() || Link.front() == '#' || std::regex_search(Link, Scheme))
                continue;
            Link = PercentDecoded(Link.substr(0, Link.find_first_of("#?")));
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
        Files.push_back(Local.substr(std::min(Local.size(), Folder.size())));
    }
    return Files;
}

std::string ListedAddress(const std::string& Folder, const std::string& Relative) {
    const auto List = LoadFileList(Folder);
    const int Index = List->IndexOfDestination(Folder + Relative);
    return Index == -1 ? std::string() : List->GetItem(Index)->URL();
}

} // namespace testsupport
