// A site of addresses as long as a link may be: the lists keep each whole,
// while the report and the run log show it by its start and end, so that
// neither grows to the size of the copy itself.
#include "foundation/StringUtil.h"
#include "foundation/UrlEscape.h"
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/ProgramPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

std::size_t Occurrences(const std::string& Text, const std::string& Part) {
    std::size_t Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

} // namespace

TEST(LongAddresses, TheListsKeepThemWholeAndTheReportAndLogShowThemShortened) {
    // The report is made from the program's template.
    ProgramPages Pages;
    EngineFixture F;
    std::vector<std::string> Addresses;
    std::string Start = "<html><body>";
    for (int I = 0; I < 6; ++I) {
        const std::string Path =
            "/page.html?id=" + std::to_string(I) + "&pad=" + std::string(60000, 'a' + I) + "&end";
        Addresses.push_back(F.Server.Url(Path));
        Start += "<a href=\"" + Path + "\">" + std::to_string(I) + "</a>";
    }
    Start += "</body></html>";
    F.Server.Route("/", HttpTestResponse::Text(Start, "text/html"));
    F.Server.Route("/page.html", HttpTestResponse::Text("<html>page</html>", "text/html"));
    F.Engine->SetThreadCount(3);
    TSite& Site = F.NewSite("long");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    ASSERT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);

    const std::string Data = EngineFixture::DataFolder(Site);
    const std::string List = ReadFileText(Data + "FileList.dat");
    const std::string Report = ReadFileText(Data + "whatsnew.html");
    const std::string Log = ReadFileText(Data + "Strip.log");
    std::size_t AddressBytes = 0;
    for (const std::string& Address : Addresses) {
        SCOPED_TRACE(Address.substr(0, 40));
        AddressBytes += Address.size();
        EXPECT_EQ(Occurrences(List, Address), 1u);
        // Shown shortened, as in the log, and not linked whole.
        EXPECT_EQ(Occurrences(Report, XMLEncode(Address)), 0u);
        EXPECT_EQ(Occurrences(Report, XMLEncode(ShortenedText(Address))), 1u);
        EXPECT_EQ(Occurrences(Log, Address), 0u);
        EXPECT_GE(Occurrences(Log, ShortenedText(Address)), 1u);
    }
    // What the run wrote beside the copy: the list holds each address once,
    // the report and the log only their short forms.
    EXPECT_LT(List.size(), AddressBytes + 16 * 1024);
    EXPECT_LT(Report.size(), 32u * 1024);
    EXPECT_LT(Log.size(), 64u * 1024);
}
