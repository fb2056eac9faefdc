/*
 * Writes file lists with hostile or awkward content, loads them through TDiskFileList and checks
 * which destinations survive and what path they read back as. A refused destination leaves its
 * record in the list with an empty stored name, so the tests check the count first and then the
 * record. The list's first constructor argument is the folder the destinations were recorded
 * under, the second the folder the site lies in now. Most tests write the file by hand; two also
 * save a list and read it into a second one.
 */
#include "sites/DiskFileList.h"

#include "foundation/Logging.h"
#include "foundation/PathContainment.h"
#include "tests/sites/FileListSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ReadFileText;
using testsupport::ReadRecord;
using testsupport::WriteFileText;

// URL, file type and reason phrase carry quotes, line breaks and whole tags, as a server could
// send them. Written raw, they would end the attribute early and add a destination or a record of
// their own.
TEST(FileListHostile, ServerTextsCannotBreakTheTagAndReadBackUnchanged) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.dat";
    TDiskFileList List("", Site);
    const int Position = List.AddFile("http://example.com/a?q=\"x\"&b='y'", "", Site + "safe.html",
                                      0, 0, 0, -1, "act\"ion", 0);
    {
        const auto Item = List.GetItem(Position);
        Item->SetFileType("text/html\" destination=\"../../x");
        Item->SetReasonPhrase(
            "OK\r\n<file url=\"http://evil/\" destination=\"/etc/passwd\"></file>");
        Item->SetFileOnDisk(true);
    }
    // A text that already looks encoded stays as it is.
    List.AddFile("http://example.com/100%25", "", Site + "p%41.html", 0, 0, 0, -1, "", 0);
    // Both records are copied before the save, so the later comparison sets the values in memory
    // against those that came back from disk.
    const TFileRecord First = ReadRecord(List, 0);
    const TFileRecord Second = ReadRecord(List, 1);
    List.SaveToFile(File);

    const std::string Text = ReadFileText(File);
    // One tag per record, four lines each.
    std::size_t Lines = 0;
    // The search goes on two characters later, past the whole CRLF, so no pair is counted twice.
    for (std::size_t At = Text.find("\r\n"); At != std::string::npos;
         At = Text.find("\r\n", At + 2)) {
        ++Lines;
    }
    // The reason phrase holds a CRLF of its own; left unencoded it would be a ninth line break.
    EXPECT_EQ(Lines, 8u);
    // The double quotes turn into %22 and the space into %20, so the would-be destination stays
    // inside the value of FileType.
    EXPECT_NE(Text.find(" FileType='text/html%22%20destination=%22../../x'"), std::string::npos);
    // Plain texts keep their plain form.
    EXPECT_NE(Text.find(" URL=\"http://example.com/100%25\""), std::string::npos);

    TDiskFileList Loaded("", Site);
    Loaded.LoadFromFile(File, nullptr);
    ASSERT_EQ(Loaded.Count(), 2);
    TFileRecord Expected = First;
    Expected.PostData.clear();
    EXPECT_EQ(ReadRecord(Loaded, 0), Expected);
    EXPECT_EQ(Loaded.GetItem(0)->Destination(), Site + "safe.html");
    Expected = Second;
    EXPECT_EQ(ReadRecord(Loaded, 1), Expected);
}

// A path is judged by where it ends up, not by whether it contains dots: sub/../page.html goes
// down one level and up one and is kept, while sub/../../outside.html goes up once more and is
// refused. The escaped dots and the backslash must count like their plain forms.
TEST(FileListHostile, DestinationsOutsideTheSiteFolderAreRefused) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.dat";
    struct Case {
        const char* Destination;
        bool Kept;
    };
    const Case Cases[] = {
        {"index.html", true},
        {"sub/../page.html", true},
        {"../outside.html", false},
        {"sub/../../outside.html", false},
        {"%2e%2e/outside.html", false},
        {"..\\outside.html", false},
        // Relative destinations are joined to the site folder.
        {"/etc/passwd", true},
    };
    for (const Case& Case : Cases) {
        // The first record decides whether destinations are absolute, so
        // each case is read after a harmless first record.
        WriteFileText(File, std::string("<file url=\"http://a/\" destination=\"a.html\"></file>\r\n"
                                        "<file url=\"http://a/x\" destination=\"") +
                                Case.Destination + "\"></file>\r\n");
        TDiskFileList List("", Site);
        List.LoadFromFile(File, nullptr);
        ASSERT_EQ(List.Count(), 2);
        const auto Item = List.GetItem(1);
        if (Case.Kept) {
            // An accepted name is stored as written: sub/../page.html keeps its dots and is not
            // shortened to page.html.
            EXPECT_EQ(Item->StoredDestination(), Case.Destination);
            EXPECT_TRUE(Item->FileOnDisk());
        } else {
            EXPECT_EQ(Item->StoredDestination(), "") << Case.Destination;
            EXPECT_FALSE(Item->FileOnDisk()) << Case.Destination;
            // The log names the value in the form the file had, so the escaped case is reported
            // with its %2e still in place.
            EXPECT_EQ(GetLog().LastMessage(),
                      std::string("FileList.EVTagDone: Destination outside the site folder: ") +
                          Case.Destination);
        }
    }
}

TEST(FileListHostile, AbsoluteDestinationsMustLieUnderTheFolderTheyWereRecordedIn) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.dat";
    // The second path begins with the recorded folder and would pass a bare prefix check, yet its
    // two steps up lead to /etc/x.
    WriteFileText(File,
                  "<file url=\"http://a/\" destination=\"/old/site/a.html\"></file>\r\n"
                  "<file url=\"http://a/x\" destination=\"/old/site/../../etc/x\"></file>\r\n");
    TDiskFileList List("/old/site/", Site);
    List.LoadFromFile(File, nullptr);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.GetItem(0)->Destination(), Site + "a.html");
    EXPECT_EQ(List.GetItem(1)->StoredDestination(), "");
}

TEST(FileListHostile, TheOlderFileRefusesDestinationsOutsideTheSiteFolder) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.cfg";
    // This format has one KEY=value pair per line. The destination starts with the site folder's
    // full path but names a file beside that folder.
    WriteFileText(File, "URL=http://a/\r\nDESTINATION=" + Site + "../x.html\r\n");
    TDiskFileList List("", Site);
    List.LoadFromFile(File, nullptr);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetItem(0)->StoredDestination(), "");
}

TEST(FileListHostile, AListWithoutASiteFolderKeepsItsNamesRelative) {
    const std::string Data = testsupport::MakeTempFolder("data");
    WriteFileText(Data + "FileList.dat",
                  "<file url=\"http://a/\" destination=\"index.html\"></file>\r\n"
                  "<file url=\"http://a/x\" destination=\"/etc/passwd\"></file>\r\n"
                  "<file url=\"http://a/y\" destination=\"../y.html\"></file>\r\n");
    // With no folder to join to, an absolute path can't be turned into one below the site, so here
    // /etc/passwd is refused, unlike in the test with a site folder.
    TDiskFileList List("", "");
    // The path names FileList.cfg, although only FileList.dat was written; the load picks up the
    // .dat file next to it.
    List.LoadFromFile(Data + "FileList.cfg", nullptr);
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.GetItem(0)->Destination(), "index.html");
    EXPECT_EQ(List.GetItem(1)->Destination(), "");
    EXPECT_EQ(List.GetItem(2)->Destination(), "");
}

} // namespace

namespace {

struct TDestinationsCase {
    std::string Root;     // the folder destinations were recorded under
    std::string Tag;      // "<site>" stands for the site folder
    std::string Expected; // Destination(), "<site>" for the folder
    bool Absolute;
};

std::string WithSite(std::string Text, const std::string& Site) {
    // Each search starts from the front again, so the loop ends only if Site doesn't contain the
    // placeholder itself. The 6 is the length of "<site>".
    for (size_t At = Text.find("<site>"); At != std::string::npos; At = Text.find("<site>"))
        Text.replace(At, 6, Site);
    return Text;
}

// A record takes one destination, the last one that lies inside the site,
// and a refused value never decides how the accepted ones are read.
TEST(FileListHostile, ARecordTakesItsLastAcceptedDestination) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.dat";
    // In the second case "abcdefghi/" is 10 characters long, just like "/old/site/". If the
    // refused second value switched the list to absolute paths, cutting off 10 characters would
    // leave "../x", which is outside the site. In the third case the refused value comes first,
    // and the accepted one after it still makes the list absolute.
    const std::vector<TDestinationsCase> Cases = {
        {"", R"(destination="/etc/passwd" destination="<site>/../../x")", "<site>/etc/passwd",
         false},
        {"/old/site/", R"(destination="abcdefghi/../x" destination="/old/site/../../y")",
         "<site>abcdefghi/../x", false},
        {"/old/site/", R"(destination="/old/site/../../y" destination="/old/site/a.html")",
         "<site>a.html", true},
        {"", R"(destination="a.html" destination="../x")", "<site>a.html", false},
        {"", R"(destination="a.html" destination="../x" destination="b.html")", "<site>b.html",
         false},
        {"", R"(destination="<site>c.html" destination="d.html")", "<site>d.html", false},
    };
    for (const TDestinationsCase& Case : Cases) {
        WriteFileText(File, "<file url=\"http://a/\" " + WithSite(Case.Tag, Site) + "></file>\r\n");
        TDiskFileList List(Case.Root, Site);
        List.LoadFromFile(File, nullptr);
        ASSERT_EQ(List.Count(), 1) << Case.Tag;
        EXPECT_EQ(List.GetItem(0)->Destination(), WithSite(Case.Expected, Site)) << Case.Tag;
        // This check doesn't depend on the expected text, so a wrong entry in the table can't hide
        // a path that leaves the site.
        EXPECT_TRUE(IsPathInsideFolder(List.GetItem(0)->Destination(), Site)) << Case.Tag;
        EXPECT_EQ(List.AbsolutePaths(), Case.Absolute) << Case.Tag;
        EXPECT_TRUE(List.GetItem(0)->FileOnDisk()) << Case.Tag;
    }
}

// After a site was moved, a file added under its new folder reads back as
// that path and is found by it, also after the list was saved and read.
TEST(FileListHostile, AFileAddedToAMovedSiteKeepsItsPath) {
    const std::string Site = testsupport::MakeTempFolder("site");
    const std::string File = Site + "FileList.dat";
    WriteFileText(File, "<file url=\"http://a/\" destination=\"/old/site/a.html\"></file>\r\n");
    TDiskFileList List("/old/site/", Site);
    List.LoadFromFile(File, nullptr);
    // The rest is meant for a list whose stored names are absolute; with relative names it would
    // prove nothing about the change of folders.
    ASSERT_TRUE(List.AbsolutePaths());
    // The new file is given by its path in the present folder, while record 0 still carries the
    // old one. Both must read back under Site.
    const int Position =
        List.AddFile("http://a/new", "", Site + "sub/new.html", 0, 0, 0, -1, "", 0);
    EXPECT_EQ(List.GetItem(Position)->Destination(), Site + "sub/new.html");
    EXPECT_EQ(List.IndexOfDestination(Site + "sub/new.html"), Position);
    EXPECT_EQ(List.GetItem(0)->Destination(), Site + "a.html");
    List.SaveToFile(File);

    // The second list gets the old folder again, so the saved file must hold the old and the new
    // record in a form that still resolves from there.
    TDiskFileList Again("/old/site/", Site);
    Again.LoadFromFile(File, nullptr);
    ASSERT_EQ(Again.Count(), 2);
    EXPECT_EQ(Again.GetItem(0)->Destination(), Site + "a.html");
    EXPECT_EQ(Again.GetItem(1)->Destination(), Site + "sub/new.html");
}

} // namespace
