#include "sites/ParseReport.h"

#include "foundation/DateTime.h"
#include "foundation/Sources.h"
#include "foundation/StringUtil.h"
#include "sites/CopyPath.h"
#include "sites/DiskFileList.h"
#include "sites/ReportTables.h"
#include "sites/Site.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::WriteFileText;

// A site with a few fetched files and a template folder of the test's own.
class ParseReport : public ::testing::Test {
protected:
    ParseReport() {
        fs::create_directories(Folder + "Siteloom");
        Site.SetName("News & <Views>");
        Site.SetFolder(Folder);
        Report.SetTemplateDir(Templates);
        Add("http://example.com/", "index.html", TDownloadState::Success);
        Add("http://example.com/docs/a b.html", "docs/a b.html", TDownloadState::Success);
        Add("http://example.com/gone.png", "gone.png", TDownloadState::Failed);
    }

    int Add(const std::string& URL, const std::string& Name, TDownloadState Status) {
        const int Index = List.AddFile(URL, "", Folder + Name, 0, 0, 0, -1, "", 0);
        List.GetItem(Index)->SetStatus(Status);
        // A file taken and stored by this run.
        List.GetItem(Index)->SetNewFile(Status == TDownloadState::Success);
        List.GetItem(Index)->SetContinueThisGo(true);
        return Index;
    }

    std::string Render(const std::string& Template) {
        WriteFileText(Templates + "whatsnew.html", Template);
        Report.Execute(Site, List);
        return ReadFileText(Page);
    }

    void SetAllFetched() {
        for (int I = 0; I < List.Count(); ++I)
            List.GetItem(I)->SetStatus(TDownloadState::Success);
    }

    const std::string Folder = testsupport::MakeTempFolder("site");
    const std::string Templates = testsupport::MakeTempFolder("html");
    const std::string Page = Folder + "Siteloom/whatsnew.html";
    TSite Site{nullptr, 1};
    TDiskFileList List{std::string(), Folder};
    TReportParser Report;
};

TEST_F(ParseReport, FieldsAreReplaced) {
    struct Case {
        const char* Template;
        std::string Expected;
    };
    for (const Case& C : {
             Case{"<p>No fields at all.</p>\n", "<p>No fields at all.</p>\n"},
             Case{"[{SiteName}][{sitename}]",
                  "[News &amp; &lt;Views&gt;][News &amp; &lt;Views&gt;]"},
             Case{"a{nosuchfield}b{}c", "abc"},
             Case{"{errormsg}", "View error list"},
             Case{"<a href=\"{errorlist}\">e</a>", "<a href=\"" + Folder + "Errors.html\">e</a>"},
             Case{"{FILELIST}", Folder + "Files.html"},
             Case{"before {sitename", "before News &amp; &lt;Views&gt;"},
             Case{"before {site name", "before "},
             Case{"}{sitename}}", "}News &amp; &lt;Views&gt;}"},
         }) {
        EXPECT_EQ(Render(C.Template), C.Expected) << C.Template;
    }
    SetAllFetched();
    EXPECT_EQ(Render("{errormsg}"), "There were no errors");
}

TEST_F(ParseReport, FetchedFilesTable) {
    Add("http://example.com/x?a=1&b=\"2\"", "odd <name>&.html", TDownloadState::Success);
    Add("javascript:alert(1)", "script.html", TDownloadState::Success);
    List.GetItem(Add("http://example.com/refused", "refused.html", TDownloadState::Success))
        ->SetStoredDestination("");
    // A file an update kept from an earlier run was not fetched by this one,
    // nor was one an earlier run fetched that a continue did not take.
    List.GetItem(Add("http://example.com/kept.png", "kept.png", TDownloadState::Success))
        ->SetNewFile(false);
    List.GetItem(Add("http://example.com/before.png", "before.png", TDownloadState::Success))
        ->SetContinueThisGo(false);
    EXPECT_EQ(
        Render("{whatsnewtable}"),
        "<tr><th>File Name</th><th>Folder</th><th>Web address</th></tr>\n"
        "<tr><td><p><a href=\"../index.html\">index.html</a></p></td>"
        "<td><p><a href=\"../\">" +
            Folder +
            "</a></p></td>"
            "<td><p><a href=\"http://example.com/\">http://example.com/</a></p></td></tr>\n"
            "<tr><td><p><a href=\"../docs/a%20b.html\">a b.html</a></p></td>"
            "<td><p><a href=\"../docs/\">" +
            Folder +
            "docs/</a></p></td>"
            "<td><p><a href=\"http://example.com/docs/a%20b.html\">"
            "http://example.com/docs/a b.html</a></p></td></tr>\n"
            "<tr><td><p><a href=\"../odd%20%3Cname%3E&amp;.html\">odd &lt;name&gt;&amp;.html</a>"
            "</p></td><td><p><a href=\"../\">" +
            Folder +
            "</a></p></td>"
            "<td><p><a href=\"http://example.com/x?a=1&amp;b=%222%22\">"
            "http://example.com/x?a=1&amp;b=&quot;2&quot;</a></p></td></tr>\n"
            "<tr><td><p><a href=\"../script.html\">script.html</a></p></td>"
            "<td><p><a href=\"../\">" +
            Folder +
            "</a></p></td>"
            "<td><p>javascript:alert(1)</p></td></tr>\n");
}

// An address of tens of kilobytes is shown by its start and end, as the logs
// show it, and not linked: the report stays small beside the site.
TEST_F(ParseReport, ALongAddressIsShownShortened) {
    const std::string Long = "http://example.com/q?" + std::string(60 * 1024, 'a') + "end";
    const std::string AtMost = "http://example.com/" + std::string(ShownTextMost - 19, 'b');
    Add(Long, "long.html", TDownloadState::Success);
    Add(AtMost, "atmost.html", TDownloadState::Success);
    const std::string Page = Render("{whatsnewtable}");
    EXPECT_LT(Page.size(), 8u * 1024);
    EXPECT_NE(Page.find("<td><p>" + ShortenedText(Long) + "</p></td>"), std::string::npos);
    EXPECT_NE(Page.find("<a href=\"" + AtMost + "\">" + AtMost + "</a>"), std::string::npos);
}

TEST_F(ParseReport, RunTable) {
    const std::string Heading = "<tr><td>Date</td><td>Action</td><td></td><td></td></tr>\n";
    // Without a run list only the heading row; a file of the site's own
    // under the list's name is never read.
    WriteFileText(Folder + "StripList.dat", "not a number\n0\n");
    EXPECT_EQ(Render("{striptable}"), Heading);

    const TDateTime First = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    const TDateTime Second = EncodeDateTime(2024, 3, 6, 9, 0, 0, 0);
    std::string Runs;
    int Action = 0;
    for (const TDateTime When : {First, Second, First, Second, First, Second}) {
        Runs += std::to_string(When) + "\r\n" + std::to_string(Action) + "\r\n";
        Action = Action == 2 ? 4 : Action + 1;
    }
    WriteFileText(Folder + "Siteloom/StripList.dat", Runs);
    EXPECT_EQ(Render("{striptable}"),
              Heading + "<tr><td>2024-03-05 14:07:09</td><td>Download</td></tr>\n"
                        "<tr><td>2024-03-06 09:00:00</td><td>Update</td></tr>\n"
                        "<tr><td>2024-03-05 14:07:09</td><td>Resume Download</td></tr>\n"
                        "<tr><td>2024-03-06 09:00:00</td><td>Resume Update</td></tr>\n"
                        "<tr><td>2024-03-05 14:07:09</td><td>None</td></tr>\n"
                        "<tr><td>2024-03-06 09:00:00</td><td>None</td></tr>\n");
}

// The runs a copy records are the rows of its run table, in the order they
// ran, whatever the locale writes numbers like.
TEST_F(ParseReport, RecordedRunsAreListed) {
    const std::string Heading = "<tr><td>Date</td><td>Action</td><td></td><td></td></tr>\n";
    const TCopyDataFolder Data(Folder);
    // A list cut off in its last line by a crash takes the next run on a
    // line of its own.
    WriteFileText(Folder + "Siteloom/StripList.dat", "45356.5\n1");
    ASSERT_TRUE(AddRunToList(Data, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), TSiteAction::Strip));
    ASSERT_TRUE(
        AddRunToList(Data, EncodeDateTime(2024, 3, 6, 9, 0, 0, 0), TSiteAction::ContinueUpdate));
    EXPECT_EQ(Render("{striptable}"),
              Heading + "<tr><td>2024-03-05 12:00:00</td><td>Update</td></tr>\n"
                        "<tr><td>2024-03-05 14:07:09</td><td>Download</td></tr>\n"
                        "<tr><td>2024-03-06 09:00:00</td><td>Resume Update</td></tr>\n");
}

// A page that cannot be made leaves the one of the last run as it was.
TEST_F(ParseReport, FailuresKeepTheLastPage) {
    Render("<p>last run</p>");
    for (const char* Runs : {"yesterday\n0\n", "45000\nnone\n", "1e300\n0\n", "nan\n0\n"}) {
        WriteFileText(Folder + "Siteloom/StripList.dat", Runs);
        EXPECT_THROW(Render("{striptable}"), EReportError) << Runs;
        EXPECT_EQ(ReadFileText(Page), "<p>last run</p>");
    }
    fs::remove(Templates + "whatsnew.html");
    try {
        Report.Execute(Site, List);
        ADD_FAILURE() << "a missing template was not reported";
    } catch (const ESourceError& Error) {
        EXPECT_EQ(Error.Message(), "File not found: " + Templates + "whatsnew.html");
    }
    EXPECT_EQ(ReadFileText(Page), "<p>last run</p>");
}

TEST_F(ParseReport, DeleteReport) {
    Render("page");
    TReportParser::DeleteReport(Folder);
    EXPECT_FALSE(fs::exists(Page));
    TReportParser::DeleteReport(Folder); // nothing there: nothing happens
    EXPECT_TRUE(fs::is_directory(Folder + "Siteloom"));
}

// The template shipped with the program, for a fixture site.
TEST_F(ParseReport, ShippedTemplate) {
    const char* Resources = std::getenv("TARNWICK_RESOURCES");
    Report.SetTemplateDir(std::string(Resources != nullptr ? Resources : "resources") + "/html/");
    WriteFileText(Folder + "Siteloom/StripList.dat", "45356.5\n1\n");
    Report.Execute(Site, List);
    const std::string Written = ReadFileText(Page);
    const auto Has = [&Written](const std::string& Text) {
        return Written.find(Text) != std::string::npos;
    };
    EXPECT_FALSE(Has("{")) << "a field was left";
    EXPECT_FALSE(Has("}"));
    EXPECT_TRUE(Has("<title>What's new in News &amp; &lt;Views&gt;</title>"));
    EXPECT_TRUE(Has("<a href=\"../index.html\">index.html</a>"));
    EXPECT_TRUE(Has("<a href=\"../docs/a%20b.html\">a b.html</a>"));
    EXPECT_FALSE(Has("gone.png"));
    EXPECT_TRUE(Has("<tr><td>2024-03-05 12:00:00</td><td>Update</td></tr>"));
    // It links only to pages that exist: no error list or file list page.
    EXPECT_FALSE(Has("Errors.html"));
    EXPECT_FALSE(Has("Files.html"));
}

} // namespace
