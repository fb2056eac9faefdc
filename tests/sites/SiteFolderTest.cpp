#include "sites/SiteFolder.h"

#include "foundation/GlobalOptions.h"
#include "sites/CopyPath.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::WriteFileText;

// A stored site: the files of its list, their ".temp" copies, an older
// "index.htm", its data files, and empty folders.
class SiteFolder : public ::testing::Test {
protected:
    SiteFolder() {
        Put("index.html");
        Put("index.htm");
        Put("index.htm.temp");
        Put("a/b.png");
        Put("a/b.png.temp");
        Put("a/deeper/c.css.temp");
        fs::create_directories(Folder + "empty/deep");
        // With the backups and temporary names that replacing a data file
        // leaves, the parse's cache and the site's icon.
        for (const char* Name :
             {"Cookies.dat", "whatsnew.html", "StripList.dat", "StripList.$$$", "Siteloom.dat",
              "LinkList.dat", "Strip.log", "FileList.dat.bak", "FileList.bak", "LinkList.dat.tmp",
              "PageLinks.dat", "PageLinks123-4.part", "favicon01.ico"})
            Put(std::string("Siteloom/") + Name);
        List("index.html");
        List("a/b.png");
        List("a/deeper/c.css");
        SaveList();
    }

    ~SiteFolder() override { Recycle = false; }

    void Put(const std::string& Name, const std::string& Where = {}) {
        const std::string Path = (Where.empty() ? Folder : Where) + Name;
        fs::create_directories(fs::path(Path).parent_path());
        WriteFileText(Path, Name);
    }

    void List(const std::string& Name) {
        Files.AddFile("http://example.com/" + Name, "", Folder + Name, 0, 0, 0, -1, "", 0);
    }

    void SaveList() { Files.SaveToFile(Folder + "Siteloom/FileList.cfg"); }

    bool DeleteSite(const std::string& SiteFolder) {
        return DeleteSiteData(SiteFolder,
                              [this](const std::string& Text) { Shown.push_back(Text); });
    }

    // The names of the items at the top of the trash.
    static std::vector<std::string> TrashItems(const std::string& Trash) {
        std::vector<std::string> Items;
        for (const auto& Item : fs::directory_iterator(Trash + "files"))
            Items.push_back(Item.path().filename().string());
        std::sort(Items.begin(), Items.end());
        return Items;
    }

    const std::string Folder = testsupport::MakeTempFolder("site");
    TDiskFileList Files{std::string(), Folder};
    std::vector<std::string> Shown;
};

TEST_F(SiteFolder, DeletesEverythingTheProgramStored) {
    EXPECT_TRUE(DeleteSite(Folder));
    EXPECT_FALSE(fs::exists(Folder));
    EXPECT_TRUE(Shown.empty());
}

// The message names the files that are left, all of them not the
// program's.
TEST_F(SiteFolder, KeepsFilesItDidNotWriteAndNamesThem) {
    Put("notes.txt");
    Put("a/mine.doc");
    Put("Siteloom/mine.dat");
    EXPECT_FALSE(DeleteSite(Folder));
    EXPECT_EQ(Shown, std::vector<std::string>{
                         "Folder could not be deleted fully.  Some non-Quillfen files are also "
                         "in the directory:\nSiteloom/mine.dat\na/mine.doc\nnotes.txt"});
    std::vector<std::string> Left;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        Left.push_back(fs::relative(Entry.path(), Folder).string());
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<std::string>{"Siteloom", "Siteloom/mine.dat", "a", "a/mine.doc",
                                              "notes.txt"}));
}

TEST(SiteFolderNames, TheProgramsOwnDataFiles) {
    const std::string Site = "/copies/site/";
    for (const char* Own :
         {"FileList.dat", "FileList.dat.bak", "FileList.bak", "FileList.tmp", "Segments.dat.tmp",
          "PageLinks.dat", "PageLinks.bak", "PageLinks77-0.part", "whatsnew.html", "Site.tnw",
          "favicon07.ico", "StripList.$$$"}) {
        SCOPED_TRACE(Own);
        EXPECT_TRUE(IsProgramDataFile(Site + "Siteloom/" + Own, Site));
    }
    for (const std::string Other :
         {"Siteloom/notes.txt", "Siteloom/FileList.dat.old", "Siteloom/favicon1.ico",
          "Siteloom/sub/FileList.dat", "FileList.dat", "index.html", "Siteloom/"}) {
        SCOPED_TRACE(Other);
        EXPECT_FALSE(IsProgramDataFile(Site + Other, Site));
    }
}

// To the trash a copy goes as one item in its folder's name, data folder
// included: put back from there, it is a copy that opens again.
TEST_F(SiteFolder, RecycledCopiesGoToTheTrashAsOneItem) {
    Recycle = true;
    EXPECT_TRUE(DeleteSite(Folder));
    EXPECT_FALSE(fs::exists(Folder));
    const std::string Item = Folder.substr(0, Folder.size() - 1);
    const std::string Name = fs::path(Item).filename().string();
    const std::string Trash = testsupport::CurrentHome() + ".local/share/Trash/";
    EXPECT_EQ(TrashItems(Trash), std::vector<std::string>{Name});
    EXPECT_NE(ReadFileText(Trash + "info/" + Name + ".trashinfo").find("Path=" + Item + "\n"),
              std::string::npos);
    // Put back, the copy is whole.
    fs::rename(Trash + "files/" + Name, Item);
    EXPECT_EQ(ReadFileText(Folder + "a/b.png"), "a/b.png");
    EXPECT_EQ(ReadFileText(Folder + "Siteloom/Siteloom.dat"), "Siteloom/Siteloom.dat");
    TDiskFileList Back(std::string(), Folder);
    Back.LoadFromFile(Folder + "Siteloom/FileList.cfg", {});
    EXPECT_EQ(Back.Count(), 3);
}

// With files the program did not write in the folder, those stay; the
// program's files go, in their places, as one item in the folder's name.
TEST_F(SiteFolder, RecycledCopiesLeaveOtherFilesInThePlace) {
    Recycle = true;
    Put("notes.txt");
    EXPECT_FALSE(DeleteSite(Folder));
    EXPECT_EQ(ReadFileText(Folder + "notes.txt"), "notes.txt");
    for (const char* Gone : {"index.html", "a", "Siteloom", "empty"})
        EXPECT_FALSE(fs::exists(Folder + Gone)) << Gone;
    const std::string Name = fs::path(Folder.substr(0, Folder.size() - 1)).filename().string();
    const std::string Trash = testsupport::CurrentHome() + ".local/share/Trash/";
    EXPECT_EQ(TrashItems(Trash), std::vector<std::string>{Name});
    EXPECT_EQ(ReadFileText(Trash + "files/" + Name + "/a/deeper/c.css.temp"),
              "a/deeper/c.css.temp");
    EXPECT_TRUE(fs::exists(Trash + "files/" + Name + "/Siteloom/FileList.dat"));
    EXPECT_FALSE(fs::exists(Trash + "files/" + Name + "/notes.txt"));
    EXPECT_EQ(Shown.size(), 1u);
}

// Neither a symbolic link in the site folder nor a destination of the file
// list leads the deletion out of the site folder.
TEST_F(SiteFolder, NeverLeavesTheSiteFolder) {
    const std::string Outside = testsupport::MakeTempFolder("outside");
    Put("victim.html", Outside);
    Put("sub/victim.html", Outside);
    fs::create_directory_symlink(Outside, Folder + "link");
    fs::create_directory_symlink(Outside + "sub", Folder + "a/sublink");
    List("link/victim.html");
    List("a/sublink/victim.html");
    SaveList();
    // A list naming a file outside, as a damaged or hostile list may.
    const std::string Dat = ReadFileText(Folder + "Siteloom/FileList.dat");
    WriteFileText(Folder + "Siteloom/FileList.dat",
                  Dat + "<file URL=\"http://example.com/x\" Destination=\"../outside/victim.html\">"
                        "</file>\r\n");

    EXPECT_FALSE(DeleteSite(Folder));
    EXPECT_EQ(ReadFileText(Outside + "victim.html"), "victim.html");
    EXPECT_EQ(ReadFileText(Outside + "sub/victim.html"), "sub/victim.html");
    EXPECT_FALSE(fs::exists(Folder + "index.html"));
    EXPECT_TRUE(fs::is_symlink(Folder + "link"));
}

TEST_F(SiteFolder, RefusesFoldersThatAreNoSiteFolder) {
    const std::string Parent = fs::path(Folder).parent_path().parent_path().string() + "/";
    const std::string Name = fs::path(Folder).parent_path().filename().string();
    for (const std::string& Refused :
         {std::string(), std::string("/"), Name + "/", Folder + "../" + Name + "/",
          Parent + "./" + Name + "/", Folder + "/"}) {
        SCOPED_TRACE(Refused);
        EXPECT_FALSE(DeleteSite(Refused));
        EXPECT_TRUE(fs::exists(Folder + "index.html"));
    }
    EXPECT_TRUE(Shown.empty());
}

// What the judge lets the program change in a copy, and what it takes for a
// file of the site: the path as the kernel will resolve it, against a
// scratch copy with links inside and out and a copy kept inside it.
TEST(SiteFolderPaths, JudgesThePathAsItWillBeResolved) {
    const std::string Folder = testsupport::MakeTempFolder("site");
    const std::string Outside = testsupport::MakeTempFolder("outside");
    fs::create_directories(Folder + "real/deep");
    fs::create_directories(Folder + "Siteloom");
    fs::create_directories(Folder + "inner/Siteloom");
    fs::create_directory_symlink(Outside, Folder + "real/link");
    fs::create_directory_symlink(Outside, Folder + "linkout");
    fs::create_directory_symlink(Folder + "real", Folder + "linkin");
    const struct {
        std::string Path;
        bool MayChange;
        bool SiteFile;
    } Cases[] = {
        {Folder + "a.html", true, true},
        {Folder + "real/deep/a.html", true, true},
        {Folder + "new/deeper/a.html", true, true},
        {Folder + "real//deep/a.html", true, true},
        {Folder + "Siteloom/FileList.dat", true, false},
        {Folder + "real/link", false, false}, // nor the link itself
        {Folder + "real/link/a.html", false, false},
        {Folder + "linkin/a.html", false, false},
        {Folder, false, false},
        {Folder + "../a.html", false, false},
        {"/etc/passwd", false, false},
        // A ".." after a name that is missing goes back into existing
        // folders, and "." is no name.
        {Folder + "missing/../linkout/x", false, false},
        {Folder + "missing/deeper/../../linkout/x", false, false},
        {Folder + "real/../a.html", false, false},
        {Folder + "./a.html", false, false},
        {Folder + "real/./deep/a.html", false, false},
        {Folder + "missing/./a.html", false, false},
        // The data folder of a copy kept inside this one, and the top one
        // spelled another way.
        {Folder + "inner/Siteloom/Cookies.dat", false, false},
        {Folder + "inner/Siteloom", false, false},
        {Folder + "new/Siteloom/x.dat", false, false},
        {Folder + "/Siteloom/Cookies.dat", false, false},
        {Folder + "inner/Siteloom.html", true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(MayChangeInCopy(Case.Path, Folder), Case.MayChange);
        EXPECT_EQ(MayBeSiteFile(Case.Path, Folder), Case.SiteFile);
        TFolderCheck Check;
        EXPECT_EQ(Check.MayChangeInCopy(Case.Path, Folder), Case.MayChange);
    }
    EXPECT_FALSE(MayChangeInCopy(Folder + "a.html", ""));
    EXPECT_FALSE(MayChangeInCopy(Folder + "a.html", "/"));
}

// Only the folders of listed sites are copies; a file of a copy kept inside
// another belongs to the inner one.
TEST(SiteFolderPaths, ListedCopyFolderOf) {
    TSiteList Sites;
    Sites.AddSite()->SetFolder("/home/u/Siteloom/outer/");
    Sites.AddSite()->SetFolder("/home/u/Siteloom/outer/inner");
    Sites.AddSite()->SetFolder("/home/u//other/");
    const struct {
        std::string Path;
        std::string Folder;
    } Cases[] = {
        {"/home/u/Siteloom/outer/index.html", "/home/u/Siteloom/outer/"},
        {"/home/u/Siteloom/outer", "/home/u/Siteloom/outer/"},
        {"/home/u/Siteloom/outer/inner/a/b.html", "/home/u/Siteloom/outer/inner/"},
        {"/home/u/Siteloom/outer/innermost.html", "/home/u/Siteloom/outer/"},
        {"/home/u/other/x.html", "/home/u/other/"},
        // The folder of the copies and the documents around it are no copy.
        {"/home/u/Siteloom/saved.html", ""},
        {"/home/u/saved.html", ""},
        {"/home/u/otherwise/x.html", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ListedCopyFolderOf(Sites, Case.Path), Case.Folder) << Case.Path;
    }
}

} // namespace
