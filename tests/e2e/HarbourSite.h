#pragma once

#include "engine/DLEngine.h"
#include "sites/Site.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/HttpTestSite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The fixture site of the end-to-end tests (tests/data/e2e/site), served by
// one test server, with the partner site it links to (tests/data/e2e/other)
// on a second one, and a site record that copies it into a fresh folder:
//
// - /old.html redirects to /new.html, /missing.html is not there;
// - /private/ needs a Basic login, which the site record carries (its
//   login address is /private/index.html);
// - /shop/login.html sets a cookie that /shop/cart.html needs;
// - /deep/level1.html starts a chain of pages deeper than the link depth;
// - the home page links to the partner site, which the depth on other
//   servers lets the copy take one page of (with its picture).
struct HarbourSite {
    static constexpr const char* User = "reader";
    static constexpr const char* Password = "lamp-keeper";
    static constexpr int PrimaryDepth = 3;

    explicit HarbourSite(bool Tls = false);
    ~HarbourSite();

    // The site folder, ending in "/".
    const std::string& Folder() const { return FFolder; }

    // A text of the copy with each server's address ("127.0.0.1:port", with
    // its scheme) replaced by its placeholder, so that what the copy holds
    // compares with the expected files whatever the ports and the scheme.
    std::string Normalise(std::string Text) const;

    testsupport::HttpTestServer Main;
    testsupport::HttpTestServer Other;
    testsupport::HttpTestSite MainFiles;
    testsupport::HttpTestSite OtherFiles;
    TSite Site;

private:
    std::string FFolder;
    bool FTls;
    // The program folder, pointed at the source tree's resources (the report
    // template) while the fixture lives.
    std::string FSavedProgramFolder;
};

// Points the program folder at the source tree's resources (the report
// template, the protected page) while it lives.
struct ProgramPages {
    ProgramPages();
    ~ProgramPages();
    ProgramPages(const ProgramPages&) = delete;
    ProgramPages& operator=(const ProgramPages&) = delete;
    std::string Saved;
};

// The fixture's folder: the test data's "e2e/", ending in "/".
std::string FixtureFolder();

// Every file below Folder by its path relative to it ("/"-separated), and
// its bytes; files below the site's data folder ("Siteloom/") are left out
// unless WithData.
std::map<std::string, std::string> ReadTree(const std::string& Folder, bool WithData = false);

// The copy as the expected files hold it: every path and text normalised.
std::map<std::string, std::string> NormalisedCopy(const HarbourSite& Fixture);

// Compares the copy with the expected files under "expected/copy/" (paths
// and bytes) and the names of the data folder with "expected/data-files.txt".
// With TARNWICK_E2E_REGENERATE=1 in the environment it writes them instead
// (see tests/data/e2e/README.md). Again: the site has been run before, so
// its data files have their ".bak" beside them.
void ExpectCopyAsRecorded(const HarbourSite& Fixture, bool Again = false);
// The same for a copy that differs from the recorded one in Changes: a path
// with the bytes it must hold now (normalised), or none when it must be gone.
void ExpectCopyAsRecordedBut(const HarbourSite& Fixture,
                             const std::map<std::string, std::optional<std::string>>& Changes,
                             bool Again);

// The local links of every stored page and style sheet (not absolute, not
// only a fragment) that name no stored file: "page -> link" each.
std::vector<std::string> DanglingLocalLinks(const std::string& Folder);

// Runs a site with the engine until its completion, and keeps what the
// engine reported of it.
struct SiteRunner {
    explicit SiteRunner(TDLEngine& Engine);

    // Adds the site; the run's end comes with OnSiteDone.
    TClientData& Start(TSite& Site, TSiteAction Action);
    // Runs the event loop until Count sites are done (or a minute passed).
    bool WaitForSites(int Count);

    TDLEngine& Engine;
    struct Done {
        TSite* Site;
        std::uint8_t EndStatus;
    };
    std::vector<Done> SitesDone;
    int FilesDone = 0;
};

} // namespace e2e
