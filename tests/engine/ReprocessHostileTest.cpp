/*
 * Runs the repair, import and re-parse of a stored site copy against log entries and files that
 * lead out of its folder, lie in its data folder or belong to unfinished downloads. The fixture
 * builds the copy with its links and takes a snapshot of the outside folder. A test then changes
 * some files, runs a TReProcess on the site and compares the disk and the file list with what it
 * expects. A job runs either in one call, Repair or Import, or through Start and repeated Step
 * calls.
 */
#include "engine/reprocess/Reprocess.h"
#include "foundation/GlobalLocations.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/engine/ReprocessSupport.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ListedAddress;
using testsupport::ListedFiles;
using testsupport::ReadFileText;
using testsupport::ReadTree;
using testsupport::WriteFileText;

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

// Moves the write time into the past, so a test can decide which of two files is newer without
// waiting.
void SetAge(const std::string& Path, std::chrono::minutes Age) {
    fs::last_write_time(Path, fs::file_time_type::clock::now() - Age);
}

// A stored copy beside a folder of someone else's files, which a hostile
// recovery log or folder entry tries to reach.
class ReProcessHostile : public ::testing::Test {
protected:
    ReProcessHostile()
        : Root(testsupport::MakeTempFolder("hostile")), Folder(Root + "site/"),
          Outside(Root + "outside/"), Level(3) {
        testsupport::MakeGoodCopy(Folder);
        fs::create_directories(Outside);
        WriteFileText(Outside + "x.html", "<a href=\"http://site.test/p1.html\">theirs</a>");
        WriteFileText(Outside + "x.html.temp", "<a href=\"http://site.test/p2.html\">theirs</a>");
        // Through this link a path can begin with the site folder and still end up outside it, so
        // comparing the path's text alone would not notice.
        fs::create_directory_symlink(Outside, Folder + "linked");
        // Looks like a finished download of evil.html; putting it into place would leave an
        // evil.html in the site, which ExpectOutsideUntouched looks for.
        fs::create_symlink(Outside + "x.html.temp", Folder + "evil.html.temp");
        fs::create_symlink(Outside + "x.html", Folder + "alias.html");
        // By its name this is a finished download of the file list itself; taking it would replace
        // the list with the text "data".
        WriteFileText(Folder + "Siteloom/FileList.dat.temp", "data");
        WriteFileText(Folder + "good.html.temp", "<a href=\"http://site.test/p1.html\">good</a>");
        // Taken once the outside files are complete and before a worker runs, so a later
        // difference comes from the job.
        OutsideBefore = ReadTree(Outside);
        Site = testsupport::FixtureSite(Folder);
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadTree(Outside), OutsideBefore);
        EXPECT_TRUE(fs::is_symlink(Folder + "evil.html.temp"));
        // symlink_status looks at the entry itself, so an evil.html that is a link with a missing
        // target would be found as well.
        EXPECT_FALSE(fs::exists(fs::symlink_status(Folder + "evil.html")));
        EXPECT_TRUE(fs::is_symlink(Folder + "alias.html"));
        EXPECT_EQ(ReadFileText(Folder + "Siteloom/FileList.dat.temp"), "data");
        EXPECT_FALSE(fs::exists(Folder + "Siteloom/FileList.dat.temp.bak"));
    }

    // Root stays declared before Folder and Outside, because members are initialised in
    // declaration order and both are built from it.
    const std::string Root;
    const std::string Folder;
    const std::string Outside;
    testsupport::TDialProtectionLevel Level;
    std::map<std::string, std::string> OutsideBefore;
    std::unique_ptr<TSite> Site;
};

TEST_F(ReProcessHostile, RecoveryLogEntriesOutsideTheSiteAreRefused) {
    // The first three local names leave the site by "..", by an absolute path and through the
    // linked folder; the next two are inside it but stand for a linked download and the data
    // folder. The file: address comes before the sound pair for the same good.html, so the address
    // listed for that page shows which of the two was taken.
    const std::vector<std::pair<std::string, std::string>> Pairs = {
        {"http://site.test/up.html", Folder + "../outside/x.html"},
        {"http://site.test/abs.html", Outside + "x.html"},
        {"http://site.test/through.html", Folder + "linked/x.html"},
        {"http://site.test/evil.html", Folder + "evil.html"},
        {"http://site.test/data.html", Folder + "Siteloom/FileList.dat"},
        {"file:///etc/passwd", Folder + "good.html"},
        {"http://site.test/good.html", Folder + "good.html"},
        {"http://site.test/odd.html", ""},
    };
    std::string Log;
    for (const auto& [URL, Local] : Pairs)
        Log += URL + "\r\n" + Local + "\r\n";
    // The log ends with an address that has no file line after it, so the reader also meets half a
    // pair.
    WriteFileText(Folder + "Siteloom/Recover.log", Log + "http://site.test/lone.html\r\n");

    TReProcess Worker;
    EXPECT_TRUE(Worker.Repair(*Site));

    ExpectOutsideUntouched();
    const auto Listed = ListedFiles(Folder);
    for (const char* Name :
         {"../outside/x.html", "linked/x.html", "evil.html", "Siteloom/FileList.dat"})
        EXPECT_FALSE(Contains(Listed, Name)) << Name;
    // Catches other spellings of the outside path, such as the absolute one, which the exact names
    // above would miss.
    EXPECT_EQ(
        std::count_if(Listed.begin(), Listed.end(),
                      [](const std::string& N) { return N.find("outside") != std::string::npos; }),
        0);
    // Only the one sound entry was taken, under its web address.
    EXPECT_EQ(ListedAddress(Folder, "good.html"), "http://site.test/good.html");
    EXPECT_FALSE(fs::exists(Folder + "good.html.temp"));
    // The link was absolute in the ".temp" copy; its relative form shows that the page was also
    // parsed, not just renamed.
    EXPECT_NE(ReadFileText(Folder + "good.html").find("href=\"p1.html\""), std::string::npos);
}

TEST_F(ReProcessHostile, FolderEntriesOutsideTheSiteAreNotTaken) {
    const std::string SavedDataFolder = DataFolder;
    // The program's own data folder inside the site folder.
    DataFolder = Folder + "appdata/";
    fs::create_directories(DataFolder);
    WriteFileText(DataFolder + "Sites.dat", "<site>");
    // Without the stored list the import cannot take names from it and has to go by the folder's
    // entries.
    fs::remove(Folder + "Siteloom/FileList.dat");

    TReProcess Worker;
    const bool Done = Worker.Import(*Site);
    // Restored before the checks, so the global does not keep pointing into this test's folder.
    DataFolder = SavedDataFolder;
    EXPECT_TRUE(Done);

    ExpectOutsideUntouched();
    for (const std::string& Name : ListedFiles(Folder)) {
        EXPECT_FALSE(Name.starts_with("Siteloom/")) << Name;
        EXPECT_FALSE(Name.starts_with("appdata/")) << Name;
        EXPECT_FALSE(Name.starts_with("linked/")) << Name;
        EXPECT_NE(Name, "alias.html");
        EXPECT_NE(Name, "evil.html");
    }
    EXPECT_EQ(ReadFileText(Folder + "appdata/Sites.dat"), "<site>");
    EXPECT_EQ(ListedAddress(Folder, "good.html"), "http://site.test/good.html");
}

// The parts of a paused segmented download are neither finished files nor
// addresses, whether "Segments.dat" names them or only their further parts
// tell what they are.
TEST_F(ReProcessHostile, PartFilesOfSegmentedDownloadsStayAsTheyAre) {
    // The pass with "Segments.dat" has to come first: the second pass deletes it from the same
    // folder, along with the file list, and nothing puts it back in between.
    for (const bool WithSegmentsFile : {true, false}) {
        SCOPED_TRACE(WithSegmentsFile);
        if (!WithSegmentsFile) {
            fs::remove(Folder + "Siteloom/Segments.dat");
            fs::remove(Folder + "Siteloom/FileList.dat");
        }
        const std::string Zip = ReadFileText(Folder + "big.zip.temp");
        const std::string Part = ReadFileText(Folder + "big.zip.temp.1");
        // The import runs on what the repair left, so the parts have to survive both jobs in a
        // row.
        for (const auto Steps : {TReProcessStep::RepairSteps, TReProcessStep::ImportSteps}) {
            TReProcess Worker;
            ASSERT_TRUE(Worker.Start(*Site, Steps));
            // Step answers false once there is nothing more to do, whether or not the job went
            // well; Failed tells the two apart.
            while (Worker.Step()) {
            }
            EXPECT_FALSE(Worker.Failed());
        }
        EXPECT_EQ(ReadFileText(Folder + "big.zip.temp"), Zip);
        EXPECT_EQ(ReadFileText(Folder + "big.zip.temp.1"), Part);
        // Putting the first part into place as if it were finished would create this file.
        EXPECT_FALSE(fs::exists(Folder + "big.zip"));
        const auto Listed = ListedFiles(Folder);
        EXPECT_FALSE(Contains(Listed, "big.zip.temp.1"));
        EXPECT_FALSE(Contains(Listed, "big.zip.temp"));
    }
}

// A ".temp" copy older than its page is left from an earlier run and never
// replaces it; a newer one is the finished download and goes into place.
TEST_F(ReProcessHostile, AnOlderTempCopyNeverReplacesANewerPage) {
    const std::string Page = ReadFileText(Folder + "p1.html");
    WriteFileText(Folder + "p1.html.temp", "<html>older</html>");
    SetAge(Folder + "p1.html.temp", std::chrono::minutes(60));
    WriteFileText(Folder + "p3.html.temp", "<a href=\"http://site.test/p1.html\">newer</a>");
    // Here the page is backdated instead: p3.html is an hour old and its ".temp" copy was just
    // written, the reverse of p1.html.
    SetAge(Folder + "p3.html", std::chrono::minutes(60));

    for (const auto Steps : {TReProcessStep::ReParseSteps, TReProcessStep::RepairSteps}) {
        TReProcess Worker;
        ASSERT_TRUE(Worker.Start(*Site, Steps));
        while (Worker.Step()) {
        }
        EXPECT_EQ(ReadFileText(Folder + "p1.html"), Page);
        EXPECT_EQ(ReadFileText(Folder + "p1.html.temp"), "<html>older</html>");
    }
    // Compared after both jobs, so the second one must leave the rewritten link as it is: one
    // relative address, followed by one siteloomwas attribute that keeps the original.
    EXPECT_EQ(ReadFileText(Folder + "p3.html"),
              "<a href=\"p1.html\"  siteloomwas=\"http://site.test/p1.html\" >newer</a>");
    EXPECT_FALSE(fs::exists(Folder + "p3.html.temp"));
}

} // namespace
