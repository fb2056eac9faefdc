/*
 * Tests how TScheduleList keeps its schedules in a data file through a TDataStreamer, and how it
 * numbers them. A list registers with the streamer on construction and leaves it on destruction;
 * loading the streamer passes the matching tags to the registered list. Saving is checked against
 * the exact text and by reading into a fresh list. The remaining tests cover rejected input,
 * copying between lists, and reference numbers that must not be handed out twice.
 */
#include "sites/ScheduleList.h"

#include "foundation/DataStreamer.h"
#include "foundation/TagTokenizer.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A data file of its own in the test's home.
struct TScheduleFile {
    TScheduleFile() { Streamer.SetFileName(testsupport::MakeTempFolder() + "NewData.dat"); }
    std::string Text() const { return testsupport::ReadFileText(Streamer.FileName()); }
    void SetText(const std::string& Text) const {
        testsupport::WriteFileText(Streamer.FileName(), Text);
    }
    // Has to outlive the lists made on it, because they unregister from it when destroyed. The
    // tests therefore declare the file before any list.
    TDataStreamer Streamer;
};

// Gives the day set and the numeric fields values other than zero, so that one forgotten in
// writing, reading or copying shows up. The list owns the schedule returned.
TSchedule* AddGroup(TScheduleList& List, const std::string& Name) {
    TSchedule* Schedule = List.Add();
    Schedule->Name = Name;
    Schedule->Days.Include(2);
    Schedule->Days.Include(6);
    Schedule->DateWhen = 2;
    Schedule->TimeWhen = 1;
    Schedule->Date = 1;
    Schedule->AtTime = 420;
    Schedule->EveryTime = 60;
    Schedule->EveryStart = 540;
    Schedule->EveryFinish = 960;
    return Schedule;
}

TEST(ScheduleList, WritesOneTagPerScheduleInTheDataFile) {
    TScheduleFile File;
    TScheduleList List(File.Streamer);
    AddGroup(List, "Mon & Fri");
    // Shows the defaults: no day attribute for an empty day set and zeros for the numbers. The
    // manual attribute appears only when it is true, as the first tag lacks it.
    TSchedule* Manual = List.Add();
    Manual->Manual = true;
    Manual->Icon = "icons/globe.png";
    ASSERT_TRUE(List.Save());
    EXPECT_EQ(File.Text(),
              "<schedule refno=0 name=\"Mon &amp; Fri\" icon=\"\" datewhen=2 day=2 day=6 date=1 "
              "timewhen=1 attime=420 everytime=60 everystart=540 everyfinish=960></schedule>\r\n"
              "<schedule refno=1 name=\"\" icon=\"icons/globe.png\" manual=true datewhen=0 date=0 "
              "timewhen=0 attime=0 everytime=0 everystart=0 everyfinish=0></schedule>\r\n");
}

TEST(ScheduleList, EveryScheduleReadsBackThroughTheDataFile) {
    TScheduleFile File;
    // Copies by value, since the schedules die with the first list at the end of the block. That
    // end also unregisters the list, so the load below fills only the second one.
    std::vector<TSchedule> Saved;
    {
        TScheduleList List(File.Streamer);
        AddGroup(List, "Mon & Fri")->RefNo = 3;
        TSchedule* Hostile = AddGroup(List, "say \"hi\" <b> \\ it's\r\nnext");
        Hostile->Icon = "c:\\icons\\\"odd\" name>.ico";
        Hostile->Manual = true;
        // Sets all sixteen bits, days 0 to 15, the full range the reader accepts.
        Hostile->Days = TDaySet(0xFFFF);
        Hostile->RefNo = 9;
        Hostile->AtTime = -1;
        ASSERT_TRUE(List.Save());
        for (int I = 0; I < List.Count(); ++I)
            Saved.push_back(*List.Items(I));
    }
    // Must exist before Load, which hands the tags only to lists registered by then.
    TScheduleList Read(File.Streamer);
    File.Streamer.Load();
    ASSERT_EQ(Read.Count(), 2);
    for (int I = 0; I < Read.Count(); ++I)
        EXPECT_EQ(*Read.Items(I), Saved[static_cast<size_t>(I)]) << I;
    // Numbers 3 and 9 were read: the next one is 10.
    EXPECT_EQ(Read.NextRefNo, 10);
    EXPECT_EQ(Read.Add()->RefNo, 10);
    EXPECT_EQ(Read.FindByRefNo(9), Read.Items(1));
    EXPECT_EQ(Read.FindByRefNo(4), nullptr);
}

TEST(ScheduleList, ReadingRefusesUnknownAttributesAndOddDays) {
    TScheduleFile File;
    TScheduleList List(File.Streamer);
    // Tags of other parts are not the list's; a day outside 0..15 is none.
    File.SetText("<other refno=1></other>\r\n"
                 "<schedule refno=4 day=-1 day=3 day=16 day=-2147483648 day=15></schedule>\r\n");
    File.Streamer.Load();
    ASSERT_EQ(List.Count(), 1);
    // Of the five days in the tag only 3 and 15 are in range, giving bits 8 and 32768. The others
    // are skipped without an error, unlike the unknown attribute below.
    EXPECT_EQ(List.Items(0)->Days, TDaySet(1 << 3 | 1 << 15));

    File.SetText("<schedule refno=5 colour=red></schedule>");
    EXPECT_EQ(testsupport::ErrorMessage([&] { File.Streamer.Load(); }),
              "Unknown Attr in Schedule tag: colour");
    File.SetText("<schedule refno=6 date=soon></schedule>");
    EXPECT_NE(testsupport::ErrorMessage([&] { File.Streamer.Load(); }), "(no error)");
}

TEST(ScheduleList, AssignCopiesEveryFieldAndKeepsNumbersUnique) {
    TScheduleFile File;
    TScheduleList From(File.Streamer);
    AddGroup(From, "A")->RefNo = 5;
    TSchedule* B = AddGroup(From, "B");
    B->Icon = "b.png";
    B->Manual = true;
    TScheduleList To(File.Streamer);
    // Assign must discard this schedule: the count afterwards is 2, not 3.
    To.Add();
    To.Assign(From);
    ASSERT_EQ(To.Count(), 2);
    EXPECT_EQ(*To.Items(0), *From.Items(0));
    EXPECT_EQ(*To.Items(1), *From.Items(1));
    EXPECT_EQ(To.Items(1)->TimeWhen, 1);
    EXPECT_GT(To.Add()->RefNo, 5);

    To.Remove(To.Items(0));
    EXPECT_EQ(To.Items(0)->Name, "B");
    // This schedule belongs to the other list, so nothing is removed.
    To.Remove(From.Items(0));
    EXPECT_EQ(To.Count(), 2);
}

TEST(ScheduleList, ACopyNeverHandsOutANumberEitherListHasGivenOut) {
    TScheduleFile File;
    TScheduleList Caller(File.Streamer);
    AddGroup(Caller, "A");
    Caller.Remove(AddGroup(Caller, "gone")); // number 1 was given out
    TScheduleList Working(File.Streamer);
    Working.Assign(Caller);
    // Number 1 is used up although its schedule was removed before the copy, so Assign must carry
    // over the counter as well as the schedules.
    EXPECT_EQ(Working.Add()->RefNo, 2);
    // Copied back, the caller's list keeps the copy's higher number.
    Working.Remove(Working.Items(1));
    Caller.Assign(Working);
    EXPECT_EQ(Caller.Add()->RefNo, 3);
}

TEST(ScheduleList, RegistersWithTheStreamerWhileItLives) {
    TScheduleFile File;
    {
        TScheduleList List(File.Streamer);
        EXPECT_EQ(File.Streamer.Items().Count(), 1);
        AddGroup(List, "gone");
    }
    EXPECT_EQ(File.Streamer.Items().Count(), 0);
    ASSERT_TRUE(File.Streamer.Save());
    // The list was destroyed unsaved, so the streamer has nothing to write and produces an empty
    // file.
    EXPECT_EQ(File.Text(), "");
}

} // namespace
