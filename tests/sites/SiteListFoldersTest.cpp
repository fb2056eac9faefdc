/*
 * Opens folders on the disk as sites and checks what ends up in a TSiteList: the returned site and
 * its status, its fields, the shape of the site tree and the text of the log. The fixture supplies
 * a temporary root, a log file and a list with the default categories. A test typically writes a
 * site file below the root, opens its folder and compares the list with what was expected. The
 * folder that a site file names counts as the place the site came from, while the folder opened
 * becomes the site's own.
 */
#include "sites/SiteList.h"

#include "foundation/Logging.h"
#include "tests/sites/SiteListSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::Shape;

// GoogleTest builds a new fixture for each test, so a list starts without sites and the first one
// added gets reference number 0.
class SiteFolders : public ::testing::Test {
protected:
    // Root and List are already initialized when this body runs. The log gets its file before the
    // test body starts, so that Log() can read back what opening a folder reports.
    SiteFolders() {
        GetLog().SetFileName(testsupport::CurrentHome() + "Log.log");
        List.AddDefaultCategories();
    }
    // The log is reached through GetLog() and not owned by the fixture, so the file name set above
    // is taken back here.
    ~SiteFolders() override { GetLog().SetFileName(""); }

    static std::string Log() { return ReadFileText(GetLog().FileName()); }

    // Puts Text as the own site file of Root + Name + "/".
    void OwnFile(const std::string& Name, const std::string& Text) const {
        // Directories that exist already are no error, so a test can call this twice for one name
        // to give the folder a new site file.
        fs::create_directories(Root + Name + "/Siteloom");
        testsupport::WriteFileText(Root + Name + "/Siteloom/Siteloom.dat", Text);
    }

    // Checks the status and that a null site goes together with NotOpened. Both are EXPECT checks,
    // which do not stop the test, so the result can still be null after a failure.
    TSite* Open(const std::string& Folder, TSiteFolderStatus Expected) {
        TSiteFolderStatus Status = TSiteFolderStatus::Added;
        TSite* Site = List.OpenSiteFolder(Folder, Status);
        EXPECT_EQ(Status, Expected) << Folder;
        EXPECT_EQ(Site == nullptr, Expected == TSiteFolderStatus::NotOpened) << Folder;
        return Site;
    }

    // Gives the site its name and folder before placing it under Business, as siblings in the tree
    // are ordered by name.
    TSite* AddSite(const std::string& Name, const std::string& Folder) {
        TSite* Site = List.AddSite();
        Site->SetName(Name);
        Site->SetFolder(Folder);
        List.AddSiteByPath("\\Sites\\Business\\", Site);
        return Site;
    }

    // Names are appended to this directly, so it has to end with a slash.
    const std::string Root = testsupport::MakeTempFolder("sites");
    TSiteList List;
};

TEST_F(SiteFolders, AHostileSiteFileAddsNothingButItsOneSite) {
    TSite* Victim = AddSite("Victim", Root + "victim/");
    const std::string Before = Shape(List.SiteTree());
    OwnFile(
        "evil",
        "<sites>\r\n"
        "<category name=\"Injected\" path=\"\\\\Sites\\\\\"></category>\r\n"
        "<addedcategory name=\"Added\" path=\"\\\\Sites\\\\\"></addedcategory>\r\n"
        "<browsenode name=\"Browse\" path=\"\\\\Sites\\\\\" localfile=\"x.html\"></browsenode>\r\n"
        "<site name=\"Evil\" folder=\"" +
            Root +
            "victim/\" path=\"\\\\Sites\\\\New\\\\Deep\\\\\" rootfile=\"/etc/passwd\">\r\n"
            "<FilterItem Kind=Exclude Field=Extension Match=Equal Value='zip'></FilterItem>\r\n"
            "</site>\r\n"
            "<site name=\"Second\" folder=\"" +
            Root +
            "second/\"></site>\r\n"
            "<FilterItem Kind=Exclude Field=Extension Match=Equal Value='gif'></FilterItem>\r\n"
            "<infopointer name=\"Info\" folder=\"" +
            Root + "info/\"></infopointer>\r\n</sites>\r\n");
    // Opened without a closing slash; the site's folder is still expected to have one.
    TSite* Evil = Open(Root + "evil", TSiteFolderStatus::Added);
    ASSERT_NE(Evil, nullptr);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(Evil->Name(), "Evil");
    // Its folder is where it was found; the one it named is only where it
    // came from.
    EXPECT_EQ(Evil->Folder(), Root + "evil/");
    EXPECT_EQ(Evil->OldFolder(), Root + "victim/");
    // The root file lies outside the folder that the site file names, so it is dropped.
    EXPECT_EQ(Evil->RootFile(), "");
    // The zip filter stands inside the site element and is kept; the gif filter stands after it
    // and is not.
    EXPECT_EQ(Evil->FilterList().Count(), 1);
    EXPECT_EQ(Evil->RefNo(), 1);
    EXPECT_EQ(Victim->Name(), "Victim");
    EXPECT_EQ(Victim->Folder(), Root + "victim/");
    // No category of its own: under the root.
    EXPECT_EQ(Shape(List.SiteTree()), Before + "  S Evil\n");
    // The six are the category, the added category, the browse entry, the second site, the gif
    // filter and the infopointer.
    EXPECT_NE(Log().find("Site file " + Root +
                         "evil/Siteloom/Siteloom.dat: 6 entries besides its site were ignored"),
              std::string::npos);
}

// Two folders that differ in the case of one letter are two sites. This needs a file system that
// keeps such names apart.
TEST_F(SiteFolders, FoldersAreComparedExactly) {
    TSite* Upper = AddSite("Upper", Root + "Site/");
    OwnFile("Site", "<site name=\"Upper read\" folder=\"" + Root + "Site/\"></site>");
    OwnFile("site", "<site name=\"Lower\" folder=\"" + Root + "site/\"></site>");
    TSite* Lower = Open(Root + "site/", TSiteFolderStatus::Added);
    EXPECT_NE(Lower, Upper);
    EXPECT_EQ(Upper->Name(), "Upper");
    // The closing slash makes no difference: "Site" finds the site stored with "Site/" and updates
    // that same object.
    EXPECT_EQ(Open(Root + "Site", TSiteFolderStatus::Updated), Upper);
    EXPECT_EQ(Upper->Name(), "Upper read");
    EXPECT_EQ(List.Count(), 2);
}

TEST_F(SiteFolders, AMovedSiteFollowsItsFolder) {
    // Backslashes are doubled in the file as well as in the C++ literal: four in the source are
    // two in the file and one in the category path.
    OwnFile("new", "<site name=\"Moved\" folder=\"/old/place/\" rootfile=\"/old/place/index.html\" "
                   "path=\"\\\\Sites\\\\Kids\\\\\"></site>");
    TSite* Moved = Open(Root + "new/", TSiteFolderStatus::Added);
    EXPECT_EQ(Moved->Folder(), Root + "new/");
    EXPECT_EQ(Moved->OldFolder(), "/old/place/");
    // The part of the root file after the old folder is carried over: "/old/place/index.html" less
    // "/old/place/" leaves "index.html", which is put behind the new folder.
    EXPECT_EQ(Moved->RootFile(), Root + "new/index.html");
    EXPECT_EQ(TSiteList::CategoryPath(TSiteList::FindSiteNode(List.SiteTree(), Moved)->Parent()),
              "\\Sites\\Kids\\");

    // A root file that would leave the folder is dropped.
    int Case = 0;
    // The first path begins with the old folder but climbs out of it, the second was never in it,
    // and the third is relative and so does not begin with it.
    for (const char* RootFile : {"/old/place/../../etc/passwd", "/etc/passwd", "index.html"}) {
        // Each case needs a folder of its own: opening the same one again would give Updated
        // instead of Added.
        const std::string Name = "out" + std::to_string(Case++);
        OwnFile(Name, std::string("<site name=\"Out\" folder=\"/old/place/\" rootfile=\"") +
                          RootFile + "\"></site>");
        EXPECT_EQ(Open(Root + Name, TSiteFolderStatus::Added)->RootFile(), "") << RootFile;
    }
}

TEST_F(SiteFolders, TheSiteOfTheFolderIsReadAgain) {
    TSite* Kept = AddSite("Old name", Root + "kept/");
    // Set to something other than the "/other/" of the site file, to show that reading a site
    // again leaves its old folder alone.
    Kept->SetOldFolder("/was/");
    OwnFile("kept",
            "<site name=\"New name\" folder=\"/other/\" rootfile=\"/other/a.html\"></site>");
    EXPECT_EQ(Open(Root + "kept", TSiteFolderStatus::Updated), Kept);
    EXPECT_EQ(Kept->Name(), "New name");
    EXPECT_EQ(Kept->Folder(), Root + "kept/");
    // The root file is still moved by the folder named in the file: "/other/a.html" becomes
    // "a.html" in the site's own folder.
    EXPECT_EQ(Kept->RootFile(), Root + "kept/a.html");
    EXPECT_EQ(Kept->OldFolder(), "/was/");
    EXPECT_EQ(Kept->RefNo(), 0);
    EXPECT_EQ(List.Count(), 1);

    // A running site is not read again.
    Kept->SetRunning(true);
    // The new name would show up in the site if the file were read in spite of the running state.
    OwnFile("kept", "<site name=\"Newer\"></site>");
    Open(Root + "kept", TSiteFolderStatus::NotOpened);
    EXPECT_EQ(Kept->Name(), "New name");
    EXPECT_NE(Log().find("Unable to open site: " + Root + "kept\r\n"), std::string::npos);
}

TEST_F(SiteFolders, FoldersThatGiveNoSite) {
    const std::string Before = Shape(List.SiteTree());
    fs::create_directories(Root + "empty");
    Open(Root + "empty", TSiteFolderStatus::NotOpened);
    Open(Root + "missing", TSiteFolderStatus::NotOpened);
    OwnFile("nosite", "<sites></sites>");
    Open(Root + "nosite", TSiteFolderStatus::NotOpened);
    // A folder without a site file, a missing folder and a file without a site are passed over
    // silently. This has to be checked before the failing files below write to the log.
    EXPECT_EQ(Log(), "");
    // Name is the folder below Root, Text its site file, and Error the line expected in the log
    // right after the one naming the folder.
    const struct {
        const char* Name;
        std::string Text;
        std::string Error;
    } Failing[] = {
        {"strict", "<site name=\"A\" newer=\"1\"></site>", "Site: Unknown attribute: newer"},
        {"unknown", "<site name=\"A\"></site><other></other>", "Unknown tag: other"},
        {"early", "<filteritem kind=Exclude></filteritem><site name=\"A\"></site>",
         "FilterItem found when not inside a site"},
        {"open", "<site name=\"A\">", "Error: Site file contains unclosed tags"},
        {"badfilter", "<site name=\"A\" advancedfiltering=yes advancedexpression=\"(\"></site>",
         "Syntax error in expression"},
    };
    for (const auto& Case : Failing) {
        OwnFile(Case.Name, Case.Text);
        Open(Root + Case.Name, TSiteFolderStatus::NotOpened);
        EXPECT_NE(
            Log().find("Unable to open site: " + Root + Case.Name + "\r\n" + Case.Error + "\r\n"),
            std::string::npos)
            << Case.Name;
    }
    // In some cases a valid site comes before the fault, yet nothing of it stays in the list or
    // the tree.
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(Shape(List.SiteTree()), Before);
}

TEST_F(SiteFolders, OpeningTheSitesOfAFolder) {
    AddSite("Known", Root + "c/");
    OwnFile("a", "<site name=\"A\" folder=\"/x/\"></site>");
    fs::create_directories(Root + "b");
    OwnFile("c", "<site name=\"C\"></site>");
    OwnFile("d", "<site name=\"D\"></site>");
    fs::permissions(Root + "d/Siteloom/Siteloom.dat", fs::perms::owner_read);
    // Counts newly added sites: "a" and "d". The site of "c" is known and just updated, and "b"
    // has no site file.
    EXPECT_EQ(List.OpenSitesInFolder(Root), 2);
    ASSERT_EQ(List.Count(), 3);
    // The known site keeps its place at index 0 but has taken its name from the file.
    EXPECT_EQ(List.Sites(0)->Name(), "C");
    EXPECT_EQ(List.Sites(1)->Folder(), Root + "a/");
    EXPECT_FALSE(List.Sites(1)->ReadOnly());
    EXPECT_EQ(List.Sites(2)->Folder(), Root + "d/");
    EXPECT_TRUE(List.Sites(2)->ReadOnly());
    // All three sites are known by now, so a second pass adds none.
    EXPECT_EQ(List.OpenSitesInFolder(Root), 0);
}

} // namespace

// Every copy on the disk carries its site once the list is saved, so that
// Open Site finds it again in another list; a site not downloaded yet gets
// no data folder for it.
TEST_F(SiteFolders, ASavedListLeavesEachCopyItsSiteFile) {
    TSite* Copied = AddSite("Copied", Root + "copied/");
    Copied->SetStartURL("http://copied.test/");
    // The data folder has to exist beforehand, as it marks this site as having a copy on the disk.
    fs::create_directories(Root + "copied/Siteloom");
    AddSite("Planned", Root + "planned/");
    const std::string SitesFile = Root + "Sites.dat";
    List.SaveToFile(SitesFile);
    EXPECT_FALSE(fs::exists(Root + "planned"));
    const std::string Own = ReadFileText(Root + "copied/Siteloom/Siteloom.dat");
    EXPECT_NE(Own.find("name=\"Copied\""), std::string::npos) << Own;

    // A change reaches the file at the next save.
    Copied->SetName("Renamed");
    List.SaveToFile(SitesFile);
    EXPECT_NE(ReadFileText(Root + "copied/Siteloom/Siteloom.dat").find("name=\"Renamed\""),
              std::string::npos);

    TSiteList Other;
    Other.AddDefaultCategories();
    // Starts at another value than the one expected, so that Added must come from the call.
    TSiteFolderStatus Status = TSiteFolderStatus::NotOpened;
    TSite* Opened = Other.OpenSiteFolder(Root + "copied/", Status);
    ASSERT_NE(Opened, nullptr);
    EXPECT_EQ(Status, TSiteFolderStatus::Added);
    EXPECT_EQ(Opened->Name(), "Renamed");
    EXPECT_EQ(Opened->StartURL(), "http://copied.test/");
}
