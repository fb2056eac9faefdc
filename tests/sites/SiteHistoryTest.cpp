/*
 * Tests a bounded list of recently used sites, newest first, that lives in a text file between
 * runs. The fixture builds four sites and one schedule, and each history gets a file path and the
 * site list in which its entries are looked up. Constructing a history reads the file and
 * destroying it writes the file, so a test puts a history in a block of its own when the next step
 * needs what it left on disk.
 */
#include "sites/SiteHistory.h"

#include "foundation/Logging.h"
#include "sites/SiteList.h"
#include "tests/sites/SiteListSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFileText;
using testsupport::WriteFileText;

class SiteHistory : public ::testing::Test {
protected:
    SiteHistory() {
        // The sites get the numbers 0 to 3 in this order, which the expected values rely on. Two
        // folders differ only in case, and one holds a semicolon, the separator between the fields
        // of a line in the file.
        for (const char* Folder : {"/s/a/", "/s/b/", "/s/B/", "/s/semi;colon/"})
            List.AddSite()->SetFolder(Folder);
        Weekly = Schedules.Add("Weekly")->RefNo;
        List.SetSchedules(&Schedules.List);
    }

    // The site numbers of the entries, newest first.
    static std::vector<std::int32_t> Numbers(const TSiteHistory& History) {
        std::vector<std::int32_t> Result;
        for (const auto& Item : History.Items().List())
            Result.push_back(Item->SiteRefNo);
        return Result;
    }

    TSite* Site(int Index) const { return List.Sites(Index); }

    // Declared before List, and so destroyed after it, because List is given a pointer into it.
    testsupport::TTestSchedules Schedules;
    std::int32_t Weekly = -1;
    TSiteList List;
    const std::string File = testsupport::MakeTempFolder("data") + "history.dat";
};

// With room for three, adding 0, 1, 0 leaves 0, 1; adding 2 gives 2, 0, 1; adding 3 pushes out 1
// and leaves 3, 2, 0.
TEST_F(SiteHistory, AddingPutsASiteInFrontOnceAndDropsTheOldest) {
    TSiteHistory History(File, 3, List);
    History.Add(*Site(0), nullptr, 1.0);
    History.Add(*Site(1), Schedules.List.Items(0), 2.0);
    History.Add(*Site(0), nullptr, 3.0);
    EXPECT_EQ(Numbers(History), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(History.Items()[0]->Date, 3.0);
    EXPECT_EQ(History.Items()[0]->ScheduleRefNo, -1);
    EXPECT_EQ(History.Items()[1]->ScheduleRefNo, Weekly);
    History.Add(*Site(2), nullptr, 4.0);
    History.Add(*Site(3), nullptr, 5.0);
    EXPECT_EQ(Numbers(History), (std::vector<std::int32_t>{3, 2, 0}));
    // A negative maximum counts as zero, and lowering the maximum drops the surplus entries at
    // once.
    History.SetMaxCount(-4);
    EXPECT_EQ(History.MaxCount(), 0);
    EXPECT_EQ(History.Count(), 0);
}

TEST_F(SiteHistory, SteppingThroughTheSites) {
    TSiteHistory History(File, 50, List);
    EXPECT_EQ(History.First(), nullptr);
    EXPECT_EQ(History.Last(), nullptr);
    EXPECT_EQ(History.NextSite(nullptr), nullptr);
    EXPECT_EQ(History.PreviousSite(nullptr), nullptr);
    // Added as 2, 1, 0, so that the history runs 0, 1, 2 from newest to oldest.
    for (int I : {2, 1, 0})
        History.Add(*Site(I), nullptr, I);
    // Without a site to start from, next enters at the newest entry and previous at the oldest.
    // Site 3 has no entry, so its index is -1: one step on from there is entry 0, and nothing
    // comes before it.
    const struct {
        TSite* From;
        TSite* Next;
        TSite* Previous;
    } Steps[] = {
        {nullptr, Site(0), Site(2)}, {Site(0), Site(1), nullptr}, {Site(1), Site(2), Site(0)},
        {Site(2), nullptr, Site(1)}, {Site(3), Site(0), nullptr},
    };
    for (const auto& Step : Steps) {
        EXPECT_EQ(History.NextSite(Step.From), Step.Next);
        EXPECT_EQ(History.PreviousSite(Step.From), Step.Previous);
    }
    EXPECT_EQ(History.First(), Site(0));
    EXPECT_EQ(History.Last(), Site(2));
    EXPECT_EQ(History.IndexOfSite(Site(1)), 1);
    EXPECT_EQ(History.IndexOfSite(Site(3)), -1);
    // A site deleted from the list leaves an entry without a site.
    List.DeleteSite(1);
    EXPECT_EQ(History.GetSite(1), nullptr);
}

TEST_F(SiteHistory, TheFile) {
    {
        TSiteHistory History(File, 50, List);
        History.Add(*Site(3), nullptr, 39194.458333333336);
        History.Add(*Site(2), Schedules.List.Items(0), -1.0);
        History.Add(*Site(1), nullptr, 39194.5);
        EXPECT_TRUE(History.SaveToFile());
        // A line holds the folder, the schedule number and the date. The site's own number is not
        // written, so the folder is what finds the site again.
        EXPECT_EQ(ReadFileText(File), "/s/b/;-1;39194.5\r\n"
                                      "/s/B/;" +
                                          std::to_string(Weekly) +
                                          ";-1\r\n"
                                          "/s/semi;colon/;-1;39194.458333333336\r\n");
        // A site deleted from the list is not written.
        List.DeleteSite(2);
    }
    EXPECT_EQ(ReadFileText(File), "/s/b/;-1;39194.5\r\n/s/semi;colon/;-1;39194.458333333336\r\n");
    TSiteHistory Again(File, 50, List);
    // Deleting site 2 renumbered nothing: the others are still 1 and 3.
    EXPECT_EQ(Numbers(Again), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(Again.Items()[1]->Date, 39194.458333333336);
}

// What a run did is kept with its entry: written after the date only when
// known, so that a file without it reads as before.
TEST_F(SiteHistory, TheOutcomeOfARunIsKept) {
    {
        TSiteHistory History(File, 50, List);
        History.Add(*Site(3), nullptr, 2.5, TRunOutcome::Paused);
        History.Add(*Site(0), nullptr, 3.5);
        History.Add(*Site(1), nullptr, 4.5, TRunOutcome::CompletedWithErrors);
        EXPECT_TRUE(History.SaveToFile());
    }
    EXPECT_EQ(ReadFileText(File), "/s/b/;-1;4.5;errors\r\n/s/a/;-1;3.5\r\n"
                                  "/s/semi;colon/;-1;2.5;paused\r\n");
    // The last line names site 3 a second time. Reading keeps both entries, where Add would have
    // kept one.
    WriteFileText(File,
                  ReadFileText(File) + "/s/B/;-1;1.5;interrupted\r\n/s/semi;colon/;-1;7.5\r\n");
    TSiteHistory Again(File, 50, List);
    std::vector<std::pair<std::int32_t, TRunOutcome>> Entries;
    for (const auto& Item : Again.Items().List())
        Entries.emplace_back(Item->SiteRefNo, Item->Outcome);
    EXPECT_EQ(Entries, (std::vector<std::pair<std::int32_t, TRunOutcome>>{
                           {1, TRunOutcome::CompletedWithErrors},
                           {0, TRunOutcome::Unknown},
                           {3, TRunOutcome::Paused},
                           {2, TRunOutcome::Interrupted},
                           {3, TRunOutcome::Unknown}}));
    // This line has a semicolon inside the folder and a fourth field as well, and the date must
    // still be found between them.
    EXPECT_EQ(Again.Items()[2]->Date, 2.5);
}

TEST_F(SiteHistory, LinesOfEveryForm) {
    // Nine lines give five entries: 99 and /s/gone/ match no site, 3x is no number, and the empty
    // line is passed over. The folder /s/a finds /s/a/ although it lacks the closing slash.
    WriteFileText(File, "1\n"
                        "99\n"
                        "3x\n"
                        "\n"
                        "/s/a;5;2.5\r\n"
                        "/s/B/;" +
                            std::to_string(Weekly) +
                            "\n"
                            "/s/semi;colon/;7;x\n"
                            "/s/gone/;-1;1\n"
                            "/s/b/\n");
    TSiteHistory History(File, 50, List);
    struct TEntry {
        std::int32_t Site;
        std::int32_t Schedule;
        TDateTime Date;
        bool operator==(const TEntry&) const = default;
    };
    std::vector<TEntry> Entries;
    for (const auto& Item : History.Items().List())
        Entries.push_back({Item->SiteRefNo, Item->ScheduleRefNo, Item->Date});
    // The older form is a site number alone; a schedule that does not exist
    // is none; what does not convert takes the default.
    EXPECT_EQ(Entries,
              (std::vector<TEntry>{
                  {1, -1, -1.0}, {0, -1, 2.5}, {2, Weekly, -1.0}, {3, -1, -1.0}, {1, -1, -1.0}}));
    // Never more entries than the most.
    TSiteHistory Short(File, 2, List);
    // The maximum also limits what the constructor reads: this file offers five entries.
    EXPECT_EQ(Short.Count(), 2);
}

TEST_F(SiteHistory, AFileThatCannotBeWrittenIsReported) {
    const std::string Log = testsupport::CurrentHome() + "Log.log";
    GetLog().SetFileName(Log);
    const std::string Folder = testsupport::MakeTempFolder("gone");
    {
        TSiteHistory History(Folder + "history.dat", 50, List);
        History.Add(*Site(0), nullptr, 1.0);
        // The folder goes while the history is alive, so the write on destruction is the one that
        // fails. It is logged, and no exception leaves the block.
        std::filesystem::remove_all(Folder);
    }
    GetLog().SetFileName("");
    EXPECT_EQ(ReadFileText(Log), "Unable to write " + Folder + "history.dat\r\n");
}

} // namespace
