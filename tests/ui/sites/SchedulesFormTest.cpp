/*
 * Drives the schedule group editor through its named controls and compares the form, its working
 * copy and the caller's list. Edits gather in the working copy; OK (Button3) and Apply carry them
 * to the caller's list, and OK also saves that list to its data file, while Button4 leaves without
 * storing the last edits. Start must be given the list before the form is used. The last tests
 * cover an answer that arrives after the editor is deleted and the numbering of new groups after a
 * restart.
 */
#include "ui/sites/SchedulesForm.h"

#include "foundation/DataStreamer.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::TRecordedMessages;

// The caller's list in a data file of its own, and the form on it.
struct GroupsEditor : ::testing::Test {
    GroupsEditor() { Streamer.SetFileName(testsupport::MakeTempFolder() + "NewData.dat"); }

    TSchedule* Add(const std::string& Name, bool Manual = false) {
        TSchedule* Schedule = List.Add();
        Schedule->Name = Name;
        Schedule->Manual = Manual;
        Schedule->DateWhen = 2;
        // Bits 2 to 8 are set, seven days in all; Saturday is read back later as Days.Has(7).
        Schedule->Days = TDaySet(0b111111100);
        Schedule->AtTime = 600;
        return Schedule;
    }
    void Open() {
        Form.Start(List);
        Form.show();
    }
    // A null result is reported with the control's name but still returned, so callers must pass
    // names that the form has.
    template <class T> T* Control(const char* Name) {
        auto* Found = Form.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    void Click(const char* Name) { Control<QAbstractButton>(Name)->click(); }
    // Selects the old text first so that the typed keys replace it instead of adding to it.
    void TypeName(const QString& Text) {
        auto* Edit = Control<QLineEdit>("Name");
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    QStringList Entries() {
        QStringList Result;
        auto* Groups = Control<QListWidget>("ScheduleList");
        for (int I = 0; I < Groups->count(); ++I)
            Result << Groups->item(I)->text();
        return Result;
    }

    // List is built on Streamer and Form on Messages, so within each pair the member that is used
    // comes first and is destroyed last.
    TDataStreamer Streamer;
    TScheduleList List{Streamer};
    TRecordedMessages Messages;
    TEditSchedules Form{Messages};
};

// After New no group is current, so Current() is -1. With the name left empty, OK treats the new
// group as not wanted and stays silent.
TEST_F(GroupsEditor, ANewGroupWithoutANameAddsNothingAndTheFormCloses) {
    Add("Daily");
    Open();
    Click("New");
    EXPECT_EQ(Form.Current(), -1);
    Click("Button3");
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(GroupsEditor, ANameThatDiffersOnlyInCaseClashesAndKeepsTheFormOpen) {
    Add("Daily");
    Open();
    Click("New");
    TypeName("daily");
    Click("Button3");
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0],
              "A group with the name \"daily\" already exists. Please choose another name.");
    EXPECT_TRUE(Form.isVisible());
    // Stored all the same, in the working copy only.
    EXPECT_EQ(Form.Working().Count(), 2);
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(GroupsEditor, OKStoresTheDaysAndTheKindOfTheGroupShown) {
    Add("Weekly", true);
    Open();
    // Current() is the group's RefNo, not its row in the list.
    ASSERT_EQ(Form.Current(), List.Items(0)->RefNo);
    Control<QCheckBox>("UpdSaturday")->setChecked(false);
    Click("UpdAuto");
    Click("Button3");
    EXPECT_FALSE(Form.isVisible());
    const TSchedule* Saved = List.Items(0);
    EXPECT_FALSE(Saved->Days.Has(7));
    EXPECT_TRUE(Saved->Days.Has(8));
    EXPECT_FALSE(Saved->Manual);
    // OK saved the caller's list.
    EXPECT_NE(testsupport::ReadFileText(Streamer.FileName()).find("name=\"Weekly\""),
              std::string::npos);
}

TEST_F(GroupsEditor, AStoredNewGroupTakesItsPlaceInNameOrderAndTheFirstIsShown) {
    Add("Nightly");
    Open();
    Click("New");
    // The defaults of a new group.
    EXPECT_EQ(Control<QLineEdit>("UpdTime")->text(), "09:00");
    EXPECT_EQ(Control<QLineEdit>("UpdBetweenFinish")->text(), "17:00");
    EXPECT_TRUE(Control<QRadioButton>("UpdAuto")->isChecked());
    TypeName("Afternoon");
    // Store sorts the new group in by name: "Afternoon" comes before "Nightly", so it lands in row
    // 0, which is also the row shown afterwards.
    Form.Store();
    EXPECT_EQ(Entries(), (QStringList{"Afternoon", "Nightly"}));
    EXPECT_EQ(Control<QListWidget>("ScheduleList")->currentRow(), 0);
    EXPECT_EQ(Control<QLineEdit>("Name")->text(), "Afternoon");
}

TEST_F(GroupsEditor, ApplyThenCancelKeepsWhatWasApplied) {
    Add("Daily");
    Open();
    TypeName("Every day");
    Click("Apply");
    EXPECT_EQ(List.Items(0)->Name, "Every day");
    // Typed after Apply, so it exists just in the form when Button4 closes it; the applied name
    // stays.
    TypeName("Never");
    Click("Button4");
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(List.Items(0)->Name, "Every day");
}

TEST_F(GroupsEditor, DeleteAsksFirstAndOnlyYesRemoves) {
    Add("Daily");
    Open();
    // The answers are used in order: the first click meets Cancel and leaves the group, the second
    // meets Yes.
    Messages.Answers = {TMessageAnswer::Cancel, TMessageAnswer::Yes};
    Click("Delete");
    EXPECT_EQ(Form.Working().Count(), 1);
    Click("Delete");
    EXPECT_EQ(Form.Working().Count(), 0);
    EXPECT_EQ(Messages.Shown[0], "Delete group \"Daily\"? (any profiles which use this group "
                                 "will no longer be AutoUpdated)");
}

// The question is the editor's own: answered after the editor is gone, it
// reaches nothing.
TEST_F(GroupsEditor, ALateAnswerToDeleteReachesNoFreedEditor) {
    Add("Daily");
    auto* Editor = new TEditSchedules(Messages);
    Editor->Start(List);
    Editor->show();
    // Hold keeps the question open until Answer is called, which happens after the editor has been
    // deleted.
    Messages.Hold = true;
    Editor->findChild<QAbstractButton*>(QStringLiteral("Delete"))->click();
    ASSERT_EQ(Messages.Held.size(), 1u);
    EXPECT_EQ(Messages.Messages.back().Owner, Editor);
    delete Editor;
    Messages.Answer(TMessageAnswer::Yes);
    EXPECT_EQ(List.Count(), 1);
}

// A restart between deleting a group and making a new one: the new group
// must not take the number that a site still follows.
TEST_F(GroupsEditor, ANewGroupNeverTakesTheNumberASiteStillNames) {
    Add("A");
    // Copied as a number, because the group itself is deleted further down.
    const std::int32_t Highest = Add("B")->RefNo;
    const std::string SitesFile = testsupport::MakeTempFolder() + "Sites.dat";
    {
        // The site that follows B is saved and its list destroyed here, so the link to B's number
        // lives on in the sites file.
        TSiteList Sites;
        Sites.SetSchedules(&List);
        TSite* Site = Sites.AddSite();
        Site->SetFolder("/sites/a/");
        Site->SetScheduleRefNo(Highest);
        Sites.SaveToFile(SitesFile);
    }
    Open();
    Form.Store();
    Messages.Answers = {TMessageAnswer::Yes};
    // B is shown first in name order after A; show it and delete it.
    Control<QListWidget>("ScheduleList")->setCurrentRow(1);
    QTest::mouseClick(Control<QListWidget>("ScheduleList")->viewport(), Qt::LeftButton, {},
                      Control<QListWidget>("ScheduleList")
                          ->visualItemRect(Control<QListWidget>("ScheduleList")->item(1))
                          .center());
    ASSERT_EQ(Form.Current(), Highest);
    Click("Delete");
    Click("Button3");
    ASSERT_EQ(List.Count(), 1);

    // Loaded again: the schedules file first, then the sites file.
    TDataStreamer Reloaded;
    Reloaded.SetFileName(Streamer.FileName());
    TScheduleList Groups(Reloaded);
    Reloaded.Load();
    TSiteList Sites;
    Sites.SetSchedules(&Groups);
    // After the reload just A is left in Groups, so the groups alone no longer tell that B's
    // number was used. Reading the sites against Groups is what makes it known again, hence the
    // order: load the groups, call SetSchedules, then read the sites.
    Sites.LoadFromFile(SitesFile);
    TRecordedMessages OtherMessages;
    TEditSchedules Editor(OtherMessages);
    Editor.Start(Groups);
    Editor.findChild<QPushButton*>(QStringLiteral("New"))->click();
    QTest::keyClicks(Editor.findChild<QLineEdit*>(QStringLiteral("Name")), "C");
    Editor.done(QDialog::Accepted);
    ASSERT_EQ(Groups.Count(), 2);
    EXPECT_GT(Groups.Items(1)->RefNo, Highest);
}

} // namespace
