/*
 * Sets up a site on two local test servers, has the download engine copy it, and checks the copy
 * against recorded files. HarbourSite owns the servers and the site record; SiteRunner hands a
 * record to the engine and collects its results through callbacks. The checks need a finished run,
 * because they read the copy from disk: ReadTree loads it, Normalise swaps ports and schemes for
 * placeholders, and the result is compared path by path. DanglingLocalLinks works from the raw
 * copy instead, with a small link scanner of its own. HarbourSite and ProgramPages both change the
 * global ProgramFolder and put it back when destroyed, so their lifetimes must nest.
 */
#include "tests/e2e/HarbourSite.h"

#include "foundation/GlobalLocations.h"
#include "platform/http/HttpSettings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Matched as a prefix of relative paths; the closing slash keeps a sibling such as "Siteloom2/"
// from counting as the data folder.
const char* const kDataFolder = "Siteloom/";

testsupport::HttpTestServer::Options ServerOptions(bool Tls) {
    testsupport::HttpTestServer::Options Options;
    Options.Tls = Tls;
    return Options;
}

std::string ReadBytes(const fs::path& Path) {
    return testsupport::ReadFileText(Path.string());
}

void WriteBytes(const fs::path& Path, const std::string& Bytes) {
    fs::create_directories(Path.parent_path());
    testsupport::WriteFileText(Path.string(), Bytes);
}

// The size test comes first because the subtraction is unsigned and would wrap for a Text shorter
// than End.
bool EndsWith(const std::string& Text, const std::string& End) {
    return Text.size() >= End.size() &&
           Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Decides by extension, case-sensitively, which files have their content normalised; others are
// compared byte for byte.
bool IsText(const std::string& Path) {
    for (const char* Ext : {".html", ".htm", ".css", ".js", ".txt"})
        if (EndsWith(Path, Ext))
            return true;
    return false;
}

// The search resumes behind the inserted To, so a To that contains From is not replaced again.
// From must not be empty: an empty match is found at every position and the loop would not end.
std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To) {
    for (auto Pos = Text.find(From); Pos != std::string::npos;
         Pos = Text.find(From, Pos + To.size()))
        Text.replace(Pos, From.size(), To);
    return Text;
}

// Where two texts first differ, as the line of each.
std::string FirstDifference(const std::string& Expected, const std::string& Actual) {
    std::istringstream E(Expected), A(Actual);
    std::string LineE, LineA;
    for (int Line = 1;; ++Line) {
        const bool MoreE = static_cast<bool>(std::getline(E, LineE));
        const bool MoreA = static_cast<bool>(std::getline(A, LineA));
        // getline drops the newline, so differing texts whose lines all agree, such as "a" and
        // "a\n", can differ only in the last line end.
        if (!MoreE && !MoreA)
            return "they differ in their line ends";
        if (!MoreE || !MoreA || LineE != LineA)
            return "line " + std::to_string(Line) + ": expected \"" + (MoreE ? LineE : "<end>") +
                   "\", got \"" + (MoreA ? LineA : "<end>") + "\"";
    }
}

bool Regenerating() {
    // Only the exact value "1" turns regeneration on; an unset variable or "true" leaves the
    // comparison in force.
    const char* Value = std::getenv("TARNWICK_E2E_REGENERATE");
    return Value != nullptr && std::string(Value) == "1";
}

std::string DataFileNames(const std::string& Folder, const HarbourSite& Fixture) {
    std::string Names;
    // ReadTree must be asked for the data files here, since it leaves them out by default. Only
    // their names are kept, one to a line; their bytes are not compared.
    for (const auto& [Path, Bytes] : ReadTree(Folder, true))
        if (Path.rfind(kDataFolder, 0) == 0)
            Names += Fixture.Normalise(Path) + "\n";
    return Names;
}

// The lines of Names that do not name a ".bak" file.
std::string WithoutBackups(const std::string& Names) {
    std::istringstream Lines(Names);
    std::string Kept;
    for (std::string Line; std::getline(Lines, Line);)
        if (!EndsWith(Line, ".bak"))
            Kept += Line + "\n";
    return Kept;
}

} // namespace

std::string FixtureFolder() {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    if (Data == nullptr)
        throw std::runtime_error("TARNWICK_TEST_DATA is not set");
    return std::string(Data) + "/e2e/";
}

namespace {

std::string ResourcesFolder() {
    const char* Resources = std::getenv("TARNWICK_RESOURCES");
    return std::string(Resources != nullptr ? Resources : "resources") + "/";
}

} // namespace

// Saved is initialised before the body runs, so it holds the earlier folder and not the one set
// here.
ProgramPages::ProgramPages() : Saved(ProgramFolder) {
    ProgramFolder = ResourcesFolder();
}

ProgramPages::~ProgramPages() {
    ProgramFolder = Saved;
}

HarbourSite::HarbourSite(bool Tls)
    : Main(ServerOptions(Tls)), Other(ServerOptions(Tls)), MainFiles(Main), OtherFiles(Other),
      Site(nullptr, 1), FFolder(testsupport::MakeTempFolder("harbour")), FTls(Tls) {
    if (Tls)
        platform::SetHttpExtraCaFile(Main.CaFile());
    FSavedProgramFolder = ProgramFolder;
    ProgramFolder = ResourcesFolder();
    // The pages of each site link to the other, so both servers must exist and have their ports
    // before either folder is loaded with its placeholders filled in.
    const std::string MainBase = Main.Url("");
    const std::string OtherBase = Other.Url("");
    MainFiles.AddFolder(FixtureFolder() + "site", {{"{{OTHER}}", OtherBase}});
    OtherFiles.AddFolder(FixtureFolder() + "other", {{"{{SITE}}", MainBase}});
    Main.Route("/old.html", testsupport::HttpTestResponse::Redirect(301, Main.Url("/new.html")));
    MainFiles.RequireLogin("/private/", User, Password);
    MainFiles.SetCookie("/shop/login.html", "session=e2e; Path=/shop; Max-Age=86400");
    // This must stay the same name and value that the login page's cookie sets above, or the cart
    // page would be refused to a client that did log in.
    MainFiles.RequireCookie("/shop/cart.html", "session=e2e");

    Site.SetName("Harbour Lights");
    Site.SetFolder(FFolder);
    Site.SetStartURL(Main.Url("/index.html"));
    Site.SetPrimaryDepth(PrimaryDepth);
    Site.SetServerDepth(1);
    Site.SetOtherDepth(1);
    Site.SetLogin(true);
    Site.SetHTTPLogin(true);
    Site.SetUseLoginURL(true);
    Site.SetLoginURL(Main.Url("/private/index.html"));
    Site.SetUserName(User);
    Site.SetPassword(Password);
    Site.SetStoreCookies(true);
}

HarbourSite::~HarbourSite() {
    ProgramFolder = FSavedProgramFolder;
    if (FTls)
        platform::SetHttpExtraCaFile("");
}

std::string HarbourSite::Normalise(std::string Text) const {
    const std::pair<const testsupport::HttpTestServer*, const char*> Servers[] = {
        {&Main, "SITE"}, {&Other, "OTHER"}};
    for (const auto& [Server, Name] : Servers) {
        const std::string Host = "127.0.0.1:" + std::to_string(Server->Port());
        const std::string Placeholder = std::string("{{") + Name + "}}";
        Text = ReplaceAll(std::move(Text), "https://" + Host, Placeholder);
        Text = ReplaceAll(std::move(Text), "http://" + Host, Placeholder);
        Text = ReplaceAll(std::move(Text), Host, std::string("{{") + Name + "_HOST}}");
        // A local name made of the host and port.
        // A local name made of the host and port, with the colon spelled
        // "3A".
        Text = ReplaceAll(std::move(Text), "127.0.0.13A" + std::to_string(Server->Port()),
                          std::string("{{") + Name + "_FOLDER}}");
    }
    return Text;
}

std::map<std::string, std::string> ReadTree(const std::string& Folder, bool WithData) {
    std::map<std::string, std::string> Files;
    // The directory iterator would throw for a folder that is not there; callers get an empty map
    // instead.
    if (!fs::is_directory(Folder))
        return Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        if (!Entry.is_regular_file())
            continue;
        const std::string Path = fs::relative(Entry.path(), Folder).generic_string();
        if (!WithData && Path.rfind(kDataFolder, 0) == 0)
            continue;
        Files[Path] = ReadBytes(Entry.path());
    }
    return Files;
}

std::map<std::string, std::string> NormalisedCopy(const HarbourSite& Fixture) {
    std::map<std::string, std::string> Copy;
    // Paths are normalised as well as texts, since a stored name can itself contain a server's
    // host and port.
    for (auto& [Path, Bytes] : ReadTree(Fixture.Folder()))
        Copy[Fixture.Normalise(Path)] = IsText(Path) ? Fixture.Normalise(Bytes) : Bytes;
    return Copy;
}

void ExpectCopyAsRecorded(const HarbourSite& Fixture, bool Again) {
    ExpectCopyAsRecordedBut(Fixture, {}, Again);
}

void ExpectCopyAsRecordedBut(const HarbourSite& Fixture,
                             const std::map<std::string, std::optional<std::string>>& Changes,
                             bool Again) {
    const std::string Expected = FixtureFolder() + "expected/";
    const std::map<std::string, std::string> Actual = NormalisedCopy(Fixture);
    std::string DataNames = DataFileNames(Fixture.Folder(), Fixture);
    // Only a plain first run may be recorded. A copy with Changes, or one from a repeated run,
    // would otherwise become the baseline for the other tests.
    if (Regenerating() && Changes.empty() && !Again) {
        // Cleared first so that files the copy no longer holds do not linger among the expected
        // ones.
        fs::remove_all(Expected + "copy");
        for (const auto& [Path, Bytes] : Actual)
            WriteBytes(Expected + "copy/" + Path, Bytes);
        WriteBytes(Expected + "data-files.txt", DataNames);
        return;
    }
    std::map<std::string, std::string> Recorded = ReadTree(Expected + "copy");
    // Stops here when nothing is recorded, instead of reporting each copied file as unexpected.
    // The assertion leaves only this function; the calling test goes on.
    ASSERT_FALSE(Recorded.empty()) << "no expected copy under " << Expected;
    // Applied to the recorded files in memory, so the files on disk stay as they are. A path not
    // recorded before is added.
    for (const auto& [Path, Bytes] : Changes) {
        if (Bytes)
            Recorded[Path] = *Bytes;
        else
            Recorded.erase(Path);
    }
    for (const auto& [Path, Bytes] : Recorded) {
        const auto Found = Actual.find(Path);
        if (Found == Actual.end())
            ADD_FAILURE() << "missing from the copy: " << Path;
        else if (Found->second != Bytes)
            ADD_FAILURE() << Path << " differs, " << FirstDifference(Bytes, Found->second);
    }
    // The loop above sees only recorded paths, so files that the copy has in excess need this
    // second pass.
    for (const auto& [Path, Bytes] : Actual)
        if (Recorded.count(Path) == 0)
            ADD_FAILURE() << "not expected in the copy: " << Path;
    std::string RecordedNames = ReadBytes(Expected + "data-files.txt");
    if (Again) {
        // A data file written again keeps its earlier version as ".bak";
        // which of them a run wrote before depends on where it ended.
        RecordedNames = WithoutBackups(RecordedNames);
        // Both lists are filtered, so a ".bak" on either side cannot cause a mismatch.
        DataNames = WithoutBackups(DataNames);
    }
    EXPECT_EQ(DataNames, RecordedNames);
}

namespace {

// Used to reject a keyword that is only the tail of a longer name: in "data-src=" the "-" before
// "src" rules the match out.
bool IsNameChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' ||
           C == '_';
}

// Changes ASCII letters only and maps one char to one char, so a position found in the lowered
// text is valid in the original.
char Lower(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// The value that starts at Pos (after "=" or "(" and blanks): quoted, or up
// to a blank, ">" or End.
std::string ValueAt(const std::string& Text, std::size_t Pos, char End) {
    while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t'))
        ++Pos;
    if (Pos >= Text.size())
        return {};
    // A quote that is never closed yields an empty value, which IsLocal then rejects.
    if (Text[Pos] == '"' || Text[Pos] == '\'') {
        const auto Close = Text.find(Text[Pos], Pos + 1);
        return Close == std::string::npos ? std::string() : Text.substr(Pos + 1, Close - Pos - 1);
    }
    auto Stop = Pos;
    while (Stop < Text.size() && Text[Stop] != End && Text[Stop] != ' ' && Text[Stop] != '>' &&
           Text[Stop] != '\n' && Text[Stop] != ';')
        ++Stop;
    return Text.substr(Pos, Stop - Pos);
}

// The links of a page or style sheet: the values of href, src and
// background attributes, of url() and of @import.
std::vector<std::string> LinksOf(const std::string& Text, bool Page) {
    std::vector<std::string> Links;
    // Keywords are searched for in the lowered text, but values are cut from Text, so file names
    // keep their case.
    std::string LowerText(Text);
    std::transform(LowerText.begin(), LowerText.end(), LowerText.begin(), Lower);
    if (Page) {
        for (const char* Name : {"href", "src", "background"}) {
            const std::string Key = std::string(Name) + "=";
            for (auto Pos = LowerText.find(Key); Pos != std::string::npos;
                 Pos = LowerText.find(Key, Pos + 1))
                if (Pos > 0 && !IsNameChar(LowerText[Pos - 1]))
                    Links.push_back(ValueAt(Text, Pos + Key.size(), '>'));
        }
    }
    // Runs for pages too, which covers styles written inside them.
    for (auto Pos = LowerText.find("url("); Pos != std::string::npos;
         Pos = LowerText.find("url(", Pos + 1))
        if (Pos == 0 || !IsNameChar(LowerText[Pos - 1]))
            Links.push_back(ValueAt(Text, Pos + 4, ')'));
    for (auto Pos = LowerText.find("@import"); Pos != std::string::npos;
         Pos = LowerText.find("@import", Pos + 1)) {
        // Skips the 7 characters of "@import". A value that starts with "url(" was already
        // collected by the loop above and would be listed twice.
        const std::string Value = ValueAt(Text, Pos + 7, ';');
        if (Value.rfind("url(", 0) != 0)
            Links.push_back(Value);
    }
    return Links;
}

bool IsLocal(const std::string& Link) {
    if (Link.empty() || Link.front() == '#' || Link.rfind("//", 0) == 0)
        return false;
    const auto Colon = Link.find(':');
    const auto Slash = Link.find('/');
    return Colon == std::string::npos || (Slash != std::string::npos && Slash < Colon);
}

std::string PercentDecoded(const std::string& Text) {
    std::string Out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        unsigned Code = 0;
        if (Text[i] == '%' && i + 2 < Text.size()) {
            const auto [End, Error] =
                std::from_chars(Text.data() + i + 1, Text.data() + i + 3, Code, 16);
            // Both digits must have been consumed: "%20" becomes a blank, but "%4g" stops after
            // the "4" and is kept as written.
            if (Error == std::errc() && End == Text.data() + i + 3) {
                Out += static_cast<char>(Code);
                i += 2;
                continue;
            }
        }
        Out += Text[i];
    }
    return Out;
}

} // namespace

std::vector<std::string> DanglingLocalLinks(const std::string& Folder) {
    std::vector<std::string> Dangling;
    for (const auto& [Path, Bytes] : ReadTree(Folder)) {
        const bool Page = EndsWith(Path, ".html") || EndsWith(Path, ".htm");
        if (!Page && !EndsWith(Path, ".css"))
            continue;
        for (const std::string& Link : LinksOf(Bytes, Page)) {
            if (!IsLocal(Link))
                continue;
            // The fragment is cut before decoding, so "a%23b.html" still names the file "a#b.html"
            // while "a.html#top" names "a.html".
            std::string Target = Link.substr(0, Link.find('#'));
            if (Target.empty())
                continue;
            // A link from the root ("/img/a.png") names the root of the
            // disk when the copy is browsed: it resolves to no file of it.
            const fs::path Resolved =
                (fs::path(Folder) / Path).parent_path() / PercentDecoded(Target);
            // Normalising resolves ".." by text alone: "../img/a.png" in "style/main.css" becomes
            // "img/a.png" below Folder. The test for a leading slash is needed because joining an
            // absolute path discards Folder, and a file elsewhere on the disk could match.
            if (Target.front() == '/' || !fs::is_regular_file(Resolved.lexically_normal()))
                Dangling.push_back(Path + " -> " + Link);
        }
    }
    return Dangling;
}

SiteRunner::SiteRunner(TDLEngine& E) : Engine(E) {
    // The callbacks hold this, so the runner must stay in place while the engine can call them.
    // SitesDone keeps a pointer to the site, not a copy, so the record must outlive its use there.
    Engine.OnSiteDone = [this](TDLEngine&, TClientData& Run) {
        SitesDone.push_back({&Run.Site(), Run.EndStatus});
    };
    Engine.OnFileDone = [this](TDLEngine&) { ++FilesDone; };
}

TClientData& SiteRunner::Start(TSite& Site, TSiteAction Action) {
    return Engine.AddSite(Site, Action, false, false);
}

bool SiteRunner::WaitForSites(int Count) {
    // Count is the total since the runner was made, not since this call: waiting for a second run
    // on the same runner takes 2.
    return testsupport::RunEventLoopUntil(
        [this, Count] { return static_cast<int>(SitesDone.size()) >= Count; },
        std::chrono::seconds(60));
}

} // namespace e2e
