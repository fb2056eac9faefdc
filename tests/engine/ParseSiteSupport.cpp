/*
 * Copies a stored site, parses the copy and compares folder trees held in memory as maps from
 * relative path to bytes. A parse loads the file list from the copy, runs a job over it with a
 * progress recorder that can stop it, then writes the list back, so a later parse of the same
 * folder starts from what the earlier one saved. Folder arguments are joined to file names as
 * plain text, so they must end in "/".
 */
#include "tests/engine/ParseSiteSupport.h"

#include "foundation/GlobalOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The default applies only when the variable is unset; one set to an empty string is returned as
// empty.
std::string FromEnvironment(const char* Name, const char* Default) {
    const char* Value = std::getenv(Name);
    return Value != nullptr ? Value : Default;
}

} // namespace

std::string ParseFixture() {
    return FromEnvironment("TARNWICK_TEST_DATA", "tests/data") + "/engine/parse-site/";
}

void CopyTree(const std::string& From, const std::string& To) {
    fs::create_directories(To);
    // Files already in To that From lacks stay there, so an exact copy needs a fresh target.
    fs::copy(From, To, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::map<std::string, std::string> ReadTree(const std::string& Folder) {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = fs::relative(Entry.path(), Folder).generic_string();
        if (Entry.is_directory()) {
            // Only empty folders get an entry, since others show in the paths of their files: an
            // empty "a/b" is listed as "a/b/".
            if (fs::is_empty(Entry.path()))
                Files[Name + "/"];
            continue;
        }
        std::ifstream In(Entry.path(), std::ios::binary);
        Files[Name].assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return Files;
}

std::map<std::string, std::string> ParsedCopy(const std::string& Folder) {
    std::map<std::string, std::string> Tree = ReadTree(Folder);
    for (const char* Name :
         {"Siteloom/Parse.log", "Siteloom/FileList.dat.bak", "Siteloom/PageLinks.dat"})
        Tree.erase(Name);
    return Tree;
}

std::vector<std::string> DifferentFiles(const std::map<std::string, std::string>& A,
                                        const std::map<std::string, std::string>& B) {
    std::set<std::string> Names;
    for (const auto& Entry : A)
        Names.insert(Entry.first);
    for (const auto& Entry : B)
        Names.insert(Entry.first);
    std::vector<std::string> Different;
    for (const std::string& Name : Names) {
        const auto InA = A.find(Name);
        const auto InB = B.find(Name);
        // The end checks come first, so neither iterator is dereferenced for a name its map lacks.
        if (InA == A.end() || InB == B.end() || InA->second != InB->second)
            Different.push_back(Name);
    }
    return Different;
}

TSiteParseSettings FixtureSettings(const std::string& Folder) {
    TSiteParseSettings Settings;
    Settings.Name = "Fixture";
    Settings.Folder = Folder;
    Settings.RemoteRoot = "http://site.test/";
    Settings.StartURL = "http://site.test/";
    Settings.NextToParse = 6;
    Settings.Secrets.AddField("user");
    Settings.Secrets.AddField("pass");
    Settings.ProgramPages = FromEnvironment("TARNWICK_RESOURCES", "resources") + "/html/";
    // Takes the level once; a later change of the option does not reach these settings.
    Settings.DialProtection = DialProtection.load();
    return Settings;
}

std::unique_ptr<TDiskFileList> LoadFileList(const std::string& Folder) {
    auto List = std::make_unique<TDiskFileList>("", Folder);
    List->LoadFromFile(Folder + "Siteloom/FileList.cfg", nullptr);
    return List;
}

void TRecordedProgress::Begin() {
    Steps.push_back("begin");
}

void TRecordedProgress::Advance(int Percent) {
    Steps.push_back(std::to_string(Percent));
    ++FAdvances;
    // The step is recorded and counted before Stop is asked, so Stop first sees 1 and the stopping
    // percent is still in Steps.
    if (FJob != nullptr && Stop && Stop(FAdvances))
        FJob->Abort = true;
}

void TRecordedProgress::End() {
    Steps.push_back("end");
}

namespace {

// Parses the site in Folder as a run of Action does and saves its file list
// as the run's completion does; the job's figures go to Kept.
TSiteParseResult ParseSaved(const std::string& Folder, const TSiteParseSettings& Settings,
                            std::function<bool(int Advances)> Stop, TSiteAction Action,
                            std::int64_t* Kept) {
    const auto List = LoadFileList(Folder);
    // An empty list would let a test pass with nothing parsed, so it ends here.
    if (List->Count() == 0)
        throw std::runtime_error("no file list in " + Folder);
    TSiteData Job(nullptr, *List, Action, 1, Settings);
    TRecordedProgress Progress(&Job);
    Progress.Stop = std::move(Stop);
    const TSiteParseResult Result = ParseSite(Job, Progress);
    // Also reached after a stopped parse, but not when ParseSite throws.
    List->SaveToFile(Folder + "Siteloom/FileList.cfg");
    if (Kept != nullptr)
        *Kept = Job.PagesKept;
    return Result;
}

} // namespace

// Settings.Folder is not set from Folder here, so the caller must make both name the same copy.
TSiteParseResult ParseFolder(const std::string& Folder, const TSiteParseSettings& Settings,
                             std::function<bool(int Advances)> Stop, TSiteAction Action) {
    return ParseSaved(Folder, Settings, std::move(Stop), Action, nullptr);
}

// Settings is a private copy: the fixture's start at record 6 becomes 0 here while the caller's
// value stays.
std::int64_t ParseUpdate(const std::string& Folder, TSiteParseSettings Settings) {
    Settings.Folder = Folder;
    Settings.NextToParse = 0;
    std::int64_t Kept = 0;
    ParseSaved(Folder, Settings, {}, TSiteAction::Update, &Kept);
    return Kept;
}

} // namespace testsupport
