#include "sites/DiskFileList.h"
#include "sites/FileListFormat.h"

#include "foundation/DateUtil.h"
#include "foundation/Logging.h"
#include "tests/sites/FileListSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::ReadFileText;
using testsupport::ReadRecord;
using testsupport::WriteFileText;

// A site folder with its data folder.
struct SiteFolders {
    std::string Site = testsupport::MakeTempFolder("site");
    std::string Data = Site + "Siteloom/";
    SiteFolders() { std::filesystem::create_directories(Data); }
    std::string Cfg() const { return Data + "FileList.cfg"; }
    std::string Dat() const { return Data + "FileList.dat"; }
};

// A page with every field that is stored set, and an image with as few as
// the file allows.
void AddTwoRecords(TFileList& List) {
    const int Page =
        List.AddFile("http://example.com/", "q=1", List.SiteFolder() + "index.html", 0, 0, 0, -1,
                     "Login", TFileFlag::NewExtension | TFileFlag::RootFile | TFileFlag::HasTemp);
    auto Item = List.GetItem(Page);
    Item->SetStatus(TDownloadState::Success);
    Item->SetStatusCode(200);
    Item->SetReasonPhrase("OK");
    Item->SetRetries(1);
    Item->SetFileDate(45000.5);
    Item->SetFileSize(1234);
    Item->SetFileType("text/html");
    Item->SetContinueThisGo(true);
    Item->SetSocketError(10061);
    Item->SetNewFile(true);
    Item->SetUnanswered(2);

    const int Image = List.AddFile("http://example.com/img/a.png?x=1&y=2", "",
                                   List.SiteFolder() + "img/a.png", 1, 2, 3, Page, "", 0);
    Item = List.GetItem(Image);
    Item->SetStatus(TDownloadState::TooOld);
    Item->SetStatusCode(304);
    Item->SetReasonPhrase("Not Modified");
    Item->SetFileDate(EncodeDateTime(2023, 4, 5, 6, 7, 8, 0));
    Item->SetFileSize(5000000000);
    Item->SetFileType("image/png");
    Item->SetRedirectsTo(0);
    Item->SetRedirectsTo2(0);
    Item->SetFileOnDisk(true);
}

const char* const TwoRecordsText =
    "<file URL=\"http://example.com/\"\r\n"
    " HumanStatus=\"Success\"\r\n"
    " StatusCode=\"200\"\r\n"
    " ReasonPhrase=\"OK\" Destination=\"index.html\" Status=\"2\" Retries=\"1\" Level=\"0\""
    " ServerHops=\"0\" SubServerLevel=\"0\" FileDate=\"45000.5\" FileSize=\"1234\""
    " FileType=\"text/html\" Referer=\"-1\" NewExtension=\"true\" FileFlags=9"
    " ContinueThisGo=\"true\" RedirectsTo=\"-1\" RedirectsTo2=\"-1\" NoFile=\"true\""
    " SocketError=\"10061\" NewFile=\"true\" DLActionName=\"Login\" Unanswered=\"2\""
    " PostData=\"q=1\"></file>\r\n"
    "<file URL=\"http://example.com/img/a.png?x=1&y=2\"\r\n"
    " HumanStatus=\"TooOld\"\r\n"
    " StatusCode=\"304\"\r\n"
    " ReasonPhrase=\"Not Modified\" Destination=\"img/a.png\" Status=\"6\" Retries=\"0\""
    " Level=\"1\" ServerHops=\"2\" SubServerLevel=\"3\" FileDate=\"45021.2549537037\""
    " FileSize=\"5000000000\" FileType=\"image/png\" Referer=\"0\" RedirectsTo=\"0\""
    " RedirectsTo2=\"0\"></file>\r\n";

TEST(FileListFile, IsWrittenInTheTagLayoutWithOptionalAttributesOnlyWhenSet) {
    const SiteFolders Folders;
    TDiskFileList List("", Folders.Site);
    AddTwoRecords(List);
    List.SaveToFile(Folders.Cfg());
    EXPECT_EQ(ReadFileText(Folders.Dat()), TwoRecordsText);
}

TEST(FileListFile, ReadsBackEveryRecordInPlaceButTheTempFlag) {
    const SiteFolders Folders;
    TDiskFileList Saved("", Folders.Site);
    AddTwoRecords(Saved);
    Saved.SaveToFile(Folders.Cfg());

    TDiskFileList Loaded("", Folders.Site);
    Loaded.LoadFromFile(Folders.Cfg(), nullptr);
    ASSERT_EQ(Loaded.Count(), 2);
    EXPECT_FALSE(Loaded.AbsolutePaths());
    for (int Position = 0; Position < 2; ++Position) {
        TFileRecord Expected = ReadRecord(Saved, Position);
        Expected.FileFlags &= ~TFileFlag::HasTemp;
        const TFileRecord Actual = ReadRecord(Loaded, Position);
        EXPECT_EQ(Actual.FileFlags, Expected.FileFlags);
        // The date goes through 15 significant digits.
        EXPECT_TRUE(SameDateTime(Actual.FileDate, Expected.FileDate));
        Expected.FileDate = Actual.FileDate;
        EXPECT_EQ(Actual, Expected) << "record " << Position;
    }
    EXPECT_EQ(Loaded.GetItem(1)->Destination(), Folders.Site + "img/a.png");
    EXPECT_EQ(Loaded.IndexOfRequest("http://example.com/img/a.png?x=1&y=2", ""), 1);
    EXPECT_EQ(Loaded.IndexOfDestination(Folders.Site + "index.html"), 0);
    // A POST stays a POST: found by its post data, not as a GET.
    EXPECT_EQ(Loaded.IndexOfRequest("http://example.com/", "q=1"), 0);
    EXPECT_EQ(Loaded.IndexOfRequest("http://example.com/", ""), -1);

    // Saved again, the file is the same.
    Loaded.SaveToFile(Folders.Dat());
    EXPECT_EQ(ReadFileText(Folders.Dat()), TwoRecordsText);
}

TEST(FileListFile, SecretValuesOfAddressesAndPostDataAreWrittenHidden) {
    struct Case {
        const char* URL;
        const char* PostData;
        const char* WrittenURL;
        const char* WrittenPostData; // nullptr: not written
    };
    const Case Cases[] = {
        {"http://example.com/login", "user=angler&pass=s3cret&go=", "http://example.com/login",
         "user=angler&pass=***&go="},
        {"http://example.com/check?user=angler&pass=pa+ss%26word#top", "",
         "http://example.com/check?user=angler&pass=***#top", nullptr},
        // Only whole values are secrets; a name or a longer value is not.
        {"http://example.com/a?s3cret=1&x=s3cret2", "q=s3cret&q2=s3cretly",
         "http://example.com/a?s3cret=1&x=s3cret2", "q=***&q2=s3cretly"},
        {"http://example.com/plain", "a&b=", "http://example.com/plain", "a&b="},
        // The login of an address is never written, neither name nor password.
        {"http://angler:s3cret@other.example/pic.png", "", "http://***@other.example/pic.png",
         nullptr},
        {"http://guest@other.example/x?pass=s3cret", "", "http://***@other.example/x?pass=***",
         nullptr},
        {"http://other.example/a@b?c=d@e", "", "http://other.example/a@b?c=d@e", nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.URL);
        const SiteFolders Folders;
        TDiskFileList List("", Folders.Site);
        List.AddSecretValue("s3cret");
        List.AddSecretValue("pa+ss%26word");
        List.AddFile(C.URL, C.PostData, Folders.Site + "a.html", 0, 0, 0, -1, "", 0);
        List.SaveToFile(Folders.Cfg());
        const std::string Text = ReadFileText(Folders.Dat());
        EXPECT_NE(Text.find(std::string("URL=\"") + C.WrittenURL + "\""), std::string::npos)
            << Text;
        if (C.WrittenPostData != nullptr)
            EXPECT_NE(Text.find(std::string(" PostData=\"") + C.WrittenPostData + "\""),
                      std::string::npos)
                << Text;
        else
            EXPECT_EQ(Text.find("PostData"), std::string::npos) << Text;

        TDiskFileList Loaded("", Folders.Site);
        Loaded.LoadFromFile(Folders.Cfg(), nullptr);
        ASSERT_EQ(Loaded.Count(), 1);
        const TFileRecord Read = ReadRecord(Loaded, 0);
        EXPECT_EQ(Read.PostData, C.WrittenPostData != nullptr ? C.WrittenPostData : "");
        EXPECT_EQ(HasHiddenValue(Read.URL, Read.PostData),
                  std::string(C.URL) + C.PostData !=
                      std::string(C.WrittenURL) +
                          (C.WrittenPostData != nullptr ? C.WrittenPostData : ""));
    }
}

TEST(FileListFile, ReadingAppliesDefaultsAndSkipsWhatItCannotUse) {
    const SiteFolders Folders;
    WriteFileText(Folders.Dat(),
                  "<other url=\"x\"></other>\r\n"
                  "<file url=\"http://a/\" destination=\"a.html\" colour=\"red\"></file>\r\n"
                  "<file url=\"http://b/\" retries=\"many\" level=\"4\" status=\"99\" "
                  "filedate=\"45000,25\" newextension=\"yes\" nofile=\"false\" newfile=\"no\" "
                  "fileflags=\"3\" continuethisgo=\"0\"></file>\r\n"
                  "<file url=\"http://c/\" status=\"-1\" filedate2=\"20230405060708\" "
                  "filesize=\"-1\"></file>\r\n");
    TDiskFileList List("", Folders.Site);
    List.LoadFromFile(Folders.Cfg(), nullptr);
    ASSERT_EQ(List.Count(), 3);

    const TFileRecord A = ReadRecord(List, 0);
    EXPECT_EQ(A.Status, TDownloadState::Success);
    // A list written before post data was kept has none.
    EXPECT_EQ(A.PostData, "");
    EXPECT_TRUE(A.FileOnDisk);
    EXPECT_EQ(A.RedirectsTo, -1);
    EXPECT_EQ(A.Referer, -1);
    EXPECT_EQ(A.FileSize, 0);

    const TFileRecord B = ReadRecord(List, 1);
    EXPECT_EQ(B.Retries, 0);
    EXPECT_EQ(B.Level, 4);
    EXPECT_EQ(B.Status, TDownloadState::NewWaiting);
    EXPECT_DOUBLE_EQ(B.FileDate, 45000.25);
    EXPECT_EQ(B.FileFlags, TFileFlag::NewExtension);
    EXPECT_TRUE(B.FileOnDisk);
    EXPECT_TRUE(B.NewFile);
    EXPECT_FALSE(B.ContinueThisGo);

    const TFileRecord C = ReadRecord(List, 2);
    EXPECT_EQ(C.Status, TDownloadState::NewWaiting);
    EXPECT_TRUE(SameDateTime(C.FileDate, EncodeDateTime(2023, 4, 5, 6, 7, 8, 0)));
    EXPECT_EQ(C.FileSize, -1);
}

TEST(FileListFile, LogsUnknownAttributesAndBadValues) {
    const SiteFolders Folders;
    TDiskFileList List("", Folders.Site);
    WriteFileText(Folders.Dat(), "<file url=\"http://a/\" colour=\"red\"></file>");
    List.LoadFromFile(Folders.Dat(), nullptr);
    EXPECT_EQ(GetLog().LastMessage(), "ReadFile: Unknown attr: colour");
    WriteFileText(Folders.Dat(), "<file url=\"http://a/\" level=\"high\"></file>");
    List.LoadFromFile(Folders.Dat(), nullptr);
    EXPECT_EQ(GetLog().LastMessage(), "FileList.EVTagDone: Illegal type conversion on level");
    EXPECT_EQ(List.Count(), 2);
}

TEST(FileListFile, TheOlderFileIsReadAndRemovedByTheNextSave) {
    const SiteFolders Folders;
    WriteFileText(Folders.Cfg(), "URL=http://example.com/\r\n"
                                 "Destination=" +
                                     Folders.Site +
                                     "index.html\r\n"
                                     "status=2\r\n"
                                     "RETRIES=1\r\nLEVEL=2\r\nSERVERHOPS=3\r\nSUBSERVERLEVEL=4\r\n"
                                     "FILESIZE=100\r\nSTATUSCODE=200\r\nREFERER=-1\r\n"
                                     "FILEDATE=45000.5\r\nFILETYPE=text/html\r\n"
                                     "REASONPHRASE=OK = fine\r\n"
                                     "URL=http://example.com/b.html\r\n"
                                     "FILEDATE2=20230405060708\r\n"
                                     "REFERER=0\r\n");
    TDiskFileList List("", Folders.Site);
    int Loaded = 0;
    List.LoadFromFile(Folders.Cfg(), [&Loaded](TFileList*) { ++Loaded; });
    EXPECT_EQ(Loaded, 1);
    ASSERT_EQ(List.Count(), 2);

    TFileRecord Page;
    Page.URL = "http://example.com/";
    Page.Destination = "index.html";
    Page.Retries = 1;
    Page.Level = 2;
    Page.ServerHops = 3;
    Page.SubServerLevel = 4;
    Page.FileSize = 100;
    Page.StatusCode = 200;
    Page.FileDate = 45000.5;
    Page.FileType = "text/html";
    Page.ReasonPhrase = "OK = fine";
    EXPECT_EQ(ReadRecord(List, 0), Page);
    const TFileRecord Second = ReadRecord(List, 1);
    EXPECT_EQ(Second.Referer, 0);
    EXPECT_FALSE(Second.FileOnDisk);
    EXPECT_EQ(Second.RedirectsTo, -1);
    EXPECT_TRUE(SameDateTime(Second.FileDate, EncodeDateTime(2023, 4, 5, 6, 7, 8, 0)));
    EXPECT_EQ(List.IndexOfRequest("http://example.com/b.html", ""), 1);

    List.SaveToFile(Folders.Cfg());
    EXPECT_FALSE(std::filesystem::exists(Folders.Cfg()));
    TDiskFileList Again("", Folders.Site);
    Again.LoadFromFile(Folders.Cfg(), nullptr);
    ASSERT_EQ(Again.Count(), 2);
    EXPECT_EQ(ReadRecord(Again, 0).ReasonPhrase, "OK = fine");
}

TEST(FileListFile, TheDataFileWinsOverTheOlderFile) {
    const SiteFolders Folders;
    WriteFileText(Folders.Cfg(), "URL=http://old/\r\n");
    WriteFileText(Folders.Dat(), "<file url=\"http://new/\"></file>\r\n");
    TDiskFileList List("", Folders.Site);
    List.LoadFromFile(Folders.Cfg(), nullptr);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetItem(0)->URL(), "http://new/");
}

TEST(FileListFile, ABadLineOfTheOlderFileEndsTheLoad) {
    const SiteFolders Folders;
    const std::string Cases[] = {
        "URL=http://a/\r\nno equals sign\r\n",
        "URL=http://a/\r\nCOLOUR=red\r\n",
        "URL=http://a/\r\nLEVEL=high\r\n",
        "LEVEL=1\r\nURL=http://a/\r\n",
    };
    for (const std::string& Text : Cases) {
        WriteFileText(Folders.Cfg(), Text);
        TDiskFileList List("", Folders.Site);
        try {
            List.LoadFromFile(Folders.Cfg(), nullptr);
            ADD_FAILURE() << Text;
        } catch (const EFileListError& Error) {
            EXPECT_EQ(Error.Message(), "Error in file: " + Folders.Cfg());
        }
    }
}

TEST(FileListFile, NoFileLeavesTheListEmptyAndReportsTheLoadAtOnce) {
    const SiteFolders Folders;
    TDiskFileList List("", Folders.Site);
    int Loaded = 0;
    List.LoadFromFile(Folders.Cfg(), [&](TFileList* Sender) {
        EXPECT_EQ(Sender, &List);
        ++Loaded;
    });
    EXPECT_EQ(Loaded, 1);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.GetRootFileName(), "");
}

TEST(FileListFile, AFailedSaveIsLoggedAndRaisedAndKeepsTheOlderFile) {
    const SiteFolders Folders;
    WriteFileText(Folders.Cfg(), "URL=http://a/\r\n");
    // A folder in the way of the temporary file the new one is written to.
    std::filesystem::create_directories(Folders.Data + "FileList.dat.tmp");
    TDiskFileList List("", Folders.Site);
    List.LoadFromFile(Folders.Cfg(), nullptr);
    EXPECT_THROW(List.SaveToFile(Folders.Cfg()), EFileListError);
    EXPECT_EQ(GetLog().LastMessage().rfind("WriteFileListHTML: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(Folders.Cfg()));
}

TEST(FileListFile, AbsoluteDestinationsFollowAMovedSite) {
    const SiteFolders Folders;
    WriteFileText(Folders.Dat(),
                  "<file url=\"http://a/\" destination=\"/old/site/index.html\"></file>\r\n"
                  "<file url=\"http://a/b\" destination=\"/old/site/sub/b.html\"></file>\r\n");
    TDiskFileList List("/old/site/", Folders.Site);
    List.LoadFromFile(Folders.Dat(), nullptr);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_TRUE(List.AbsolutePaths());
    EXPECT_EQ(List.GetItem(1)->StoredDestination(), "/old/site/sub/b.html");
    EXPECT_EQ(List.GetItem(1)->Destination(), Folders.Site + "sub/b.html");
    EXPECT_EQ(List.IndexOfDestination(Folders.Site + "sub/b.html"), 1);

    // Written relative to the folder they were recorded under.
    List.SaveToFile(Folders.Dat());
    const std::string Text = ReadFileText(Folders.Dat());
    EXPECT_NE(Text.find("Destination=\"sub/b.html\""), std::string::npos);
    TDiskFileList Moved("", Folders.Site);
    Moved.LoadFromFile(Folders.Dat(), nullptr);
    EXPECT_FALSE(Moved.AbsolutePaths());
    EXPECT_EQ(Moved.GetItem(1)->Destination(), Folders.Site + "sub/b.html");
}

TEST(FileListFile, AbsoluteDestinationsUnderTheSiteFolderItself) {
    const SiteFolders Folders;
    WriteFileText(Folders.Dat(),
                  "<file url=\"http://a/\" destination=\"" + Folders.Site + "index.html\"></file>");
    TDiskFileList List("", Folders.Site);
    List.LoadFromFile(Folders.Dat(), nullptr);
    EXPECT_TRUE(List.AbsolutePaths());
    EXPECT_EQ(List.GetItem(0)->Destination(), Folders.Site + "index.html");
    // Setting keeps the full path in such a list.
    List.GetItem(0)->SetDestination(Folders.Site + "other.html");
    EXPECT_EQ(List.GetItem(0)->StoredDestination(), Folders.Site + "other.html");
}

} // namespace
