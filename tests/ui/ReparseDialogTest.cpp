#include "ui/dialogs/ReparseDialog.h"

#include "engine/reprocess/Reprocess.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "sites/Site.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "ui/controls/MessageBoxes.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFileText;
using testsupport::WriteFileText;

// Message boxes that stay open until the test answers them.
class THeldMessages : public TMessageBoxes {
public:
    void Show(const TMessage& Message, TMessageAnswered Answered) override {
        Shown.push_back(Message);
        Pending.push_back(std::move(Answered));
    }
    // Answers the oldest box still open with OK.
    void AnswerNext() {
        ASSERT_FALSE(Pending.empty());
        TMessageAnswered Answered = std::move(Pending.front());
        Pending.erase(Pending.begin());
        if (Answered)
            Answered(TMessageAnswer::Ok);
    }
    std::vector<TMessage> Shown;
    std::vector<TMessageAnswered> Pending;
};

// A stored copy of http://site.test/ whose pages still link to the remote
// addresses of one another: re-parsing rewrites them to the local files.
// With Blocker, the page in the middle has a name so long that no file can
// be written beside it, so its rewrite fails; with Unlisted, the pages link
// to a file the list does not know.
class ReparseDialog : public ::testing::Test {
protected:
    static constexpr int Pages = 40;

    ReparseDialog() : Folder(testsupport::MakeTempFolder("reparse") + "site/"), Site(nullptr, 1) {
        Site.SetName("Fixture <site>");
        Site.SetFolder(Folder);
        Site.SetStartURL("http://site.test/");
        Site.SetRemoteRoot("http://site.test/");
        Site.SetChangeExtensions(false);
    }

    static std::string PageName(int I) {
        return I == Pages / 2 ? std::string(240, 'x') + ".html" : "p" + std::to_string(I) + ".html";
    }

    void MakeCopy(bool Blocker, bool Unlisted) {
        fs::create_directories(Folder + "Siteloom");
        TDiskFileList List("", Folder);
        for (int I = 0; I < Pages; ++I) {
            if (I == Pages / 2 && !Blocker)
                continue;
            int Next = (I + 1) % Pages;
            if (Next == Pages / 2 && !Blocker)
                Next = (Next + 1) % Pages;
            std::string Page = "<a href=\"http://site.test/" + PageName(Next) + "\">next</a>";
            if (Unlisted)
                Page += "<a href=\"http://site.test/later.html\">later</a>";
            WriteFileText(Folder + PageName(I), Page);
            const int At = List.AddFile("http://site.test/" + PageName(I), "", Folder + PageName(I),
                                        1, 0, 0, 0, "", 0);
            THeldRecord Item(List, At);
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
        }
        List.SaveToFile(Folder + "Siteloom/FileList.cfg");
    }

    // Waits until the command of the window is over and the window says
    // how it ended.
    static bool WaitForEnd(const TReParse& Window) {
        return QTest::qWaitFor(
            [&] {
                return !Window.Busy() &&
                       Window.findChild<QLabel*>("Prompt")->text().startsWith("Done: ");
            },
            20000);
    }

    // Waits until the window has shown Count message boxes.
    bool WaitForBoxes(std::size_t Count) {
        return QTest::qWaitFor([&] { return Boxes.Shown.size() >= Count; }, 20000);
    }

    const std::string Folder;
    TSite Site;
    THeldMessages Boxes;
};

// The command runs in the open window; a failed file holds the work with its
// box, meanwhile the window shows how far it got and cannot be closed. At the
// end the window says what was done, its button turns into Close, and
// closing it finishes the command.
TEST_F(ReparseDialog, RunsShowsProgressAndReportsDone) {
    MakeCopy(true, false);
    TReParse Window;
    Window.SetMessageBoxes(&Boxes);
    QSignalSpy Busy(&Window, &TReParse::BusyChanged);
    QSignalSpy Finished(&Window, &TReParse::Finished);

    Window.ReParse(Site);
    EXPECT_TRUE(Window.isVisible());
    EXPECT_FALSE(Window.isModal());
    EXPECT_TRUE(Window.Busy());
    EXPECT_TRUE(TReParse::AnyBusy());
    EXPECT_TRUE(Site.Running());
    EXPECT_EQ(Window.windowTitle(), "Re-Parsing Site");
    EXPECT_EQ(Window.findChild<QLabel*>("SiteName")->text(), "Fixture <site>");

    // The page that cannot be written stops the work at its box.
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(Boxes.Shown[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Boxes.Shown[0].Text.rfind("Error parsing file: " + Folder + PageName(Pages / 2), 0),
              0u);
    auto* Progress = Window.findChild<QProgressBar*>("Progress");
    EXPECT_EQ(Window.findChild<QLabel*>("Prompt")->text(), "Re-Parsing");
    EXPECT_EQ(Progress->maximum(), Pages);
    EXPECT_EQ(Progress->value(), Pages / 2 + 1);
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Window.Busy());
    EXPECT_FALSE(Window.close());
    EXPECT_TRUE(Window.isVisible());
    // Closing asked the work to stop: it ends after the file in hand.
    Boxes.AnswerNext();
    ASSERT_TRUE(WaitForEnd(Window));
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_FALSE(TReParse::AnyBusy());
    EXPECT_FALSE(Site.Running());
    EXPECT_EQ(Window.Worker()->Position, Pages / 2 + 2);
    EXPECT_EQ(Window.findChild<QLabel*>("Prompt")->text().toStdString(),
              "Done: " + std::to_string(Pages / 2 + 1) + " pages rewritten.");
    auto* Button = Window.findChild<QPushButton*>("Cancel");
    EXPECT_EQ(Button->text(), "Close");
    EXPECT_EQ(Busy.size(), 2);
    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Finished.size(), 0);

    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_FALSE(Window.isVisible());
    ASSERT_EQ(Finished.size(), 1);
    EXPECT_TRUE(Finished[0][0].toBool());
    EXPECT_EQ(ReadFileText(Folder + "p0.html"),
              "<a href=\"p1.html\"  siteloomwas=\"http://site.test/p1.html\" >next</a>");
}

TEST_F(ReparseDialog, RunsToTheEndWithoutHoldingTheEventLoop) {
    MakeCopy(false, false);
    TReParse Window;
    Window.SetMessageBoxes(&Boxes);
    Window.ReParse(Site);
    ASSERT_TRUE(WaitForEnd(Window));
    EXPECT_TRUE(Boxes.Shown.empty());
    auto* Progress = Window.findChild<QProgressBar*>("Progress");
    EXPECT_EQ(Progress->maximum(), Pages - 1);
    EXPECT_EQ(Progress->value(), Pages - 1);
    EXPECT_EQ(Window.findChild<QLabel*>("Prompt")->text().toStdString(),
              "Done: " + std::to_string(Pages - 1) + " pages rewritten.");
    EXPECT_EQ(ReadFileText(Folder + "p3.html"),
              "<a href=\"p4.html\"  siteloomwas=\"http://site.test/p4.html\" >next</a>");
}

// Each command's caption and what its window says at the end, with and
// without links that wait to be fetched; no box is shown.
TEST_F(ReparseDialog, EachCommandEndsWithItsMessage) {
    const std::string Rewritten = "Done: " + std::to_string(Pages - 1) + " pages rewritten";
    const std::string Found =
        "I found new files on the site waiting to be downloaded.  Use update to fetch them.";
    struct TCase {
        void (TReParse::*Command)(TSite&);
        bool Unlisted;
        const char* Caption;
        std::string Message;
    };
    const std::vector<TCase> Cases = {
        {&TReParse::ReParse, true, "Re-Parsing Site", Rewritten + "."},
        {&TReParse::Repair, false, "Repairing Site", Rewritten + ", 0 new files found."},
        {&TReParse::Repair, true, "Repairing Site", Rewritten + ", 1 new file found.\n" + Found},
        {&TReParse::FindNewFiles, false, "Finding new files",
         Rewritten + ", 0 new files found.\nNo new files were found."},
        {&TReParse::FindNewFiles, true, "Finding new files",
         Rewritten + ", 1 new file found.\n" + Found},
        {&TReParse::Import, false, "Importing",
         "Done: 0 files found in the folder, " + std::to_string(Pages - 1) +
             " pages rewritten, 0 new files found."},
        {&TReParse::Import, true, "Importing",
         "Done: 0 files found in the folder, " + std::to_string(Pages - 1) +
             " pages rewritten, 1 new file found.\nI found new files on the site waiting to be "
             "doanloaded.  Use update to fetch them."},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Caption + std::string(Case.Unlisted ? " unlisted" : ""));
        fs::remove_all(Folder);
        MakeCopy(false, Case.Unlisted);
        THeldMessages Messages;
        TReParse Window;
        Window.SetMessageBoxes(&Messages);
        (Window.*Case.Command)(Site);
        EXPECT_EQ(Window.windowTitle().toStdString(), Case.Caption);
        ASSERT_TRUE(WaitForEnd(Window));
        EXPECT_EQ(Window.findChild<QLabel*>("Prompt")->text().toStdString(), Case.Message);
        EXPECT_EQ(Window.findChild<QPushButton*>("Cancel")->text(), "Close");
        EXPECT_TRUE(Messages.Shown.empty());
        // Fitted to its message, the window still has room for its title.
        EXPECT_GE(Window.width(), 312);
    }
}

// A command that fails says so and never "Done"; one refused at its start
// (the site downloads) as well, and the site stays as it was.
TEST_F(ReparseDialog, AFailedCommandReportsItsFailure) {
    fs::create_directories(Folder + "Siteloom");
    WriteFileText(Folder + "Siteloom/FileList.cfg", "URL=http://site.test/\r\nnonsense\r\n");
    TReParse Window;
    Window.SetMessageBoxes(&Boxes);
    QSignalSpy Finished(&Window, &TReParse::Finished);
    Window.Repair(Site);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(Boxes.Shown[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Boxes.Shown[0].Text, "The site could not be processed: Error in file: " + Folder +
                                       "Siteloom/FileList.cfg");
    EXPECT_FALSE(Window.findChild<QLabel*>("Prompt")->text().startsWith("Done"));
    Boxes.AnswerNext();
    ASSERT_EQ(Finished.size(), 1);
    EXPECT_FALSE(Finished[0][0].toBool());
    EXPECT_FALSE(Site.Running());

    Site.SetRunning(true);
    TReParse Refused;
    Refused.SetMessageBoxes(&Boxes);
    Refused.ReParse(Site);
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[1].Text,
              "The site could not be processed: The site is being downloaded.");
    EXPECT_FALSE(Refused.Busy());
    EXPECT_TRUE(Site.Running());
}

// Cancel stops the work after the file in hand; the window still says what
// was done, and Escape does the same.
TEST_F(ReparseDialog, CancelStopsTheWork) {
    for (const bool Escape : {false, true}) {
        SCOPED_TRACE(Escape);
        fs::remove_all(Folder);
        MakeCopy(true, false);
        THeldMessages Messages;
        TReParse Window;
        Window.SetMessageBoxes(&Messages);
        Window.ReParse(Site);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Shown.empty(); }, 20000));
        if (Escape)
            QTest::keyClick(&Window, Qt::Key_Escape);
        else
            QTest::mouseClick(Window.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
        EXPECT_TRUE(Window.isVisible());
        Messages.AnswerNext();
        ASSERT_TRUE(WaitForEnd(Window));
        EXPECT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Window.Worker()->Position, Pages / 2 + 2);
        EXPECT_TRUE(fs::exists(Folder + "Siteloom/FileList.dat"));
    }
}

// The window freed in the middle of its command frees the site; the box it
// asked was its own, and answering it then reaches nothing.
TEST_F(ReparseDialog, FreeingTheWindowEndsTheCommand) {
    MakeCopy(true, false);
    {
        TReParse Window;
        Window.SetMessageBoxes(&Boxes);
        Window.Repair(Site);
        ASSERT_TRUE(WaitForBoxes(1));
        EXPECT_TRUE(Site.Running());
        EXPECT_EQ(Boxes.Shown[0].Owner, &Window);
    }
    EXPECT_FALSE(Site.Running());
    EXPECT_FALSE(TReParse::AnyBusy());
    Boxes.AnswerNext();
}

} // namespace
