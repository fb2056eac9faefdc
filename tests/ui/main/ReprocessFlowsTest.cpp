#include "ui/main/MainForm.h"

#include "foundation/GlobalLocations.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "tests/ui/main/FreshWindowGlobals.h"
#include "ui/dialogs/ReparseDialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFileText;
using testsupport::RunEventLoopUntil;
using testsupport::WriteFileText;

// A window whose list holds one site with a stored copy of three pages that
// still link to their remote addresses; with Blocker, a fourth page has a
// name too long for anything to be written beside it, so its rewrite fails
// and its error box holds the work.
class ReprocessFlows : public ::testing::Test {
protected:
    void SetUp() override {
        FreshWindowGlobals();
        GetLog().SetFileName(DataFolder + "Log.log");
    }
    void TearDown() override { GetLog().SetFileName(""); }

    TSite& MakeForm(bool Blocker) {
        Form = std::make_unique<TMainForm>(Boxes);
        Form->HandleParameters({});
        TSiteList& List = Form->SiteList();
        TSite* Site = List.AddSite();
        Site->SetName("Stored");
        Folder = testsupport::MakeTempFolder("copy");
        Site->SetFolder(Folder);
        Site->SetStartURL("http://site.test/");
        Site->SetRemoteRoot("http://site.test/");
        Site->SetChangeExtensions(false);
        List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site);

        fs::create_directories(Folder + "Siteloom");
        TDiskFileList Files("", Folder);
        std::vector<std::string> Names = {"a.html", "b.html", "c.html"};
        if (Blocker)
            Names.insert(Names.begin() + 1, std::string(250, 'x') + ".html");
        for (std::size_t I = 0; I < Names.size(); ++I) {
            const std::string Next = Names[(I + 1) % Names.size()];
            WriteFileText(Folder + Names[I], "<a href=\"http://site.test/" + Next + "\">n</a>");
            const int At = Files.AddFile("http://site.test/" + Names[I], "", Folder + Names[I], 1,
                                         0, 0, 0, "", 0);
            THeldRecord Item(Files, At);
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
        }
        Files.SaveToFile(Folder + "Siteloom/FileList.cfg");
        Form->SelectNode(TSiteList::FindSiteNode(List.SiteTree(), Site));
        // What the window tells at its start (a password an earlier test
        // left unreadable) is none of the flows' business.
        QCoreApplication::processEvents();
        Boxes.Shown.clear();
        Boxes.Messages.clear();
        return *Site;
    }

    TReParse* Window() const { return Form->findChild<TReParse*>(); }

    testsupport::TRecordedMessages Boxes;
    std::unique_ptr<TMainForm> Form;
    std::string Folder;
};

// Re-Parse and Repair rewrite the whole copy: they ask first, and No leaves
// the copy as it was. At the end the progress window says what was done,
// no box, and its button has become Close, which ends the command.
TEST_F(ReprocessFlows, ReParseAndRepairAskFirstAndTheWindowTellsWhatWasDone) {
    const struct {
        const char* Action;
        const char* Question;
        const char* Done;
    } Cases[] = {
        {"acReParse",
         "Re-parsing rewrites the links of every stored page of Stored. Re-parse the site now?",
         "Done: 3 pages rewritten."},
        {"acRepair",
         "Repairing takes up the interrupted downloads of Stored, rewrites the links of every "
         "stored page and looks for links not listed yet. Repair the site now?",
         "Done: 3 pages rewritten, 0 new files found."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Action);
        TSite& Site = MakeForm(false);
        const std::string Before = ReadFileText(Folder + "a.html");
        QAction* Command = Form->Action(QString::fromLatin1(Case.Action));

        Boxes.Answers = {TMessageAnswer::No};
        Command->trigger();
        ASSERT_EQ(Boxes.Messages.size(), 1u);
        EXPECT_EQ(Boxes.Messages[0].Kind, TMessageKind::Question);
        EXPECT_EQ(Boxes.Messages[0].Text, Case.Question);
        QCoreApplication::processEvents();
        EXPECT_EQ(Window(), nullptr);
        EXPECT_EQ(ReadFileText(Folder + "a.html"), Before);

        Boxes.Answers = {TMessageAnswer::Yes};
        Command->trigger();
        ASSERT_NE(Window(), nullptr);
        QLabel* Prompt = Window()->findChild<QLabel*>("Prompt");
        ASSERT_TRUE(RunEventLoopUntil([&] { return Prompt->text().startsWith("Done: "); }));
        EXPECT_EQ(Prompt->text().toStdString(), Case.Done);
        // No box after the question.
        EXPECT_EQ(Boxes.Shown.back(), Case.Question);
        EXPECT_FALSE(Site.Running());
        EXPECT_EQ(ReadFileText(Folder + "a.html"),
                  "<a href=\"b.html\"  siteloomwas=\"http://site.test/b.html\" >n</a>");
        QPushButton* Button = Window()->findChild<QPushButton*>("Cancel");
        EXPECT_EQ(Button->text(), "Close");
        EXPECT_TRUE(Window()->isVisible());
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_FALSE(Window()->isVisible());
        // The window is freed once its command finished.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Window(), nullptr);
        Form.reset();
    }
}

// Ending the program while a repair works (held at its error box): the
// close asks as it does for downloads; No keeps the work going, Yes stops
// it, keeps its list as far as it got and frees the site before the window
// and its site list go.
TEST_F(ReprocessFlows, ClosingWhileARepairWorksAsksThenStopsItBeforeTheSitesGo) {
    TSite& Site = MakeForm(true);
    Boxes.Answers = {TMessageAnswer::Yes};
    Form->Action(QStringLiteral("acRepair"))->trigger();
    ASSERT_NE(Window(), nullptr);
    Boxes.Hold = true;
    ASSERT_TRUE(RunEventLoopUntil([&] { return Boxes.Held.size() == 1; }));
    EXPECT_EQ(Boxes.Shown.back().rfind("Error parsing file: ", 0), 0u);
    EXPECT_TRUE(Window()->Busy());
    EXPECT_TRUE(Site.Running());
    Boxes.Hold = false;
    fs::remove(Folder + "Siteloom/FileList.dat");

    const std::string Question = "A site is still being re-processed. Stop it and close Quillfen?";
    Boxes.Answers = {TMessageAnswer::No};
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Boxes.Shown.back(), Question);
    EXPECT_TRUE(Window()->Busy());

    Boxes.Answers = {TMessageAnswer::Yes};
    Form->close();
    EXPECT_EQ(Boxes.Shown.back(), Question);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Form->isVisible(); }));
    EXPECT_FALSE(Window()->Busy());
    EXPECT_FALSE(Site.Running());
    EXPECT_TRUE(fs::exists(Folder + "Siteloom/FileList.dat"));
    // The work's window goes with the main window, after the site list.
    Form.reset();
}

// A main window freed while re-processing works (no close before) stops the
// work before it frees the site the work holds.
TEST_F(ReprocessFlows, FreeingTheWindowWhileARepairWorksStopsItFirst) {
    MakeForm(true);
    Boxes.Answers = {TMessageAnswer::Yes};
    Form->Action(QStringLiteral("acRepair"))->trigger();
    Boxes.Hold = true;
    ASSERT_TRUE(RunEventLoopUntil([&] { return Boxes.Held.size() == 1; }));
    ASSERT_TRUE(TReParse::AnyBusy());
    Form.reset();
    EXPECT_FALSE(TReParse::AnyBusy());
    EXPECT_TRUE(fs::exists(Folder + "Siteloom/FileList.dat"));
}

} // namespace
