#include "tests/ui/main/DownloadsFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/dialogs/FinishCountdown.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const TDateTime Morning = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
constexpr TDateTime Minute = 1.0 / (24 * 60);

std::string AutoStartEntry() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/Quillfen.desktop";
}

// A one-off download planned for today at Hour o'clock.
void PlanToday(TSite& Site, int Hour) {
    Site.SetSchDay(0);
    Site.SetSchTime(Hour * 60);
    Site.SetSchWhen(2);
}

// The class names of the top-level windows on screen.
std::vector<std::string> VisibleWindows() {
    std::vector<std::string> Names;
    for (const QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible())
            Names.emplace_back(Window->metaObject()->className());
    return Names;
}

// What the one-minute timer does on a tick.
void Tick(TMainForm& Form) {
    QMetaObject::invokeMethod(Form.OneMinTimer(), "timeout", Qt::DirectConnection);
}

// Hour hours after the morning, with Site planned for just before: the
// clock is set there and a scheduling pass made.
void PlanAndPass(FixedClock& Clock, TMainForm& Form, TSite& Site, int Hour) {
    Clock.Set(Morning + (Hour * 60 + 1) * Minute);
    PlanToday(Site, 10 + Hour);
    Form.StartScheduledSites(true);
}

} // namespace

// A program started hidden and never shown starts scheduling when start-up
// ends: due sites (their time passed while it was not running) start in
// one pass, earliest first, and download; the unattended finish asks the
// idle processing to close once its countdown has run out.
TEST_F(DownloadsTest, HiddenProgramStartsDueSites) {
    FixedClock Clock(Morning);
    GetLog().SetFileName(DataFolder + "Log.log");
    SchClose = true;
    MakeForm();
    TSite& Later = AddSite("Later");
    PlanToday(Later, 9);
    TSite& Earlier = AddSite("Earlier");
    PlanToday(Earlier, 8);
    TSite& Tomorrow = AddSite("Tomorrow");
    PlanToday(Tomorrow, 11);
    TSite& Unplanned = AddSite("Unplanned");
    Form->FPlannedDownload = true;

    QSignalSpy Ticks(Form->OneMinTimer(), &QTimer::timeout);
    Form->StartScheduling();
    EXPECT_TRUE(Form->OneMinTimer()->isActive());
    EXPECT_EQ(Form->OneMinTimer()->interval(), 60000);
    EXPECT_TRUE(Earlier.Running());
    EXPECT_TRUE(Later.Running());
    EXPECT_FALSE(Tomorrow.Running());
    EXPECT_FALSE(Unplanned.Running());
    EXPECT_TRUE(Form->Automatic());
    ASSERT_EQ(Form->ActiveList().Count(), 2);
    EXPECT_EQ(Form->ActiveList().Items(0), Earlier.RefNo());
    EXPECT_EQ(Form->ActiveList().Items(1), Later.RefNo());
    // Nothing of the window came up.
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->StatusWindow().isVisible());

    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(fs::exists(Earlier.Folder() + "a.html"));
    EXPECT_TRUE(fs::exists(Later.Folder() + "a.html"));
    const std::string Auto = AutoLogText();
    EXPECT_LT(Auto.find("Starting site: Earlier"), Auto.find("Starting site: Later"));
    EXPECT_NE(Auto.find("Later completed without errors."), std::string::npos);
    TFinishCountdown* Countdown = Form->FinishCountdown();
    ASSERT_NE(Countdown, nullptr);
    EXPECT_TRUE(Countdown->isVisible());
    EXPECT_FALSE(Form->FCloseRequest);
    for (int Second = 0; Second < TMainForm::FinishCountdownSeconds; ++Second)
        Countdown->Tick();
    EXPECT_TRUE(Form->FCloseRequest);
    EXPECT_FALSE(Form->FShutDownRequest);
    EXPECT_TRUE(LogHas("OneMinTimer not enabled"));
    SchClose = false;
}

// After planned downloads a countdown comes before the program closes on
// its own: a user at the screen keeps the program with Cancel (or Escape),
// "Now" closes at once, and an unattended run ends when it runs out.
TEST_F(DownloadsTest, CountdownBeforeClosingAfterPlannedDownloads) {
    FixedClock Clock(Morning);
    SchClose = true;
    MakeForm();
    Form->show();
    TSite& Site = AddSite("Planned");
    Form->FPlannedDownload = true;
    const auto RunOut = [](TFinishCountdown& Countdown) {
        for (int Second = 0; Second < TMainForm::FinishCountdownSeconds; ++Second)
            Countdown.Tick();
    };
    const struct {
        const char* Name;
        std::function<void(TFinishCountdown&)> Answer;
        bool Closes;
    } Cases[] = {
        {"cancel",
         [](TFinishCountdown& Countdown) {
             Countdown.Tick();
             QTest::mouseClick(Countdown.CancelButton(), Qt::LeftButton);
         },
         false},
        {"escape", [](TFinishCountdown& Countdown) { QTest::keyClick(&Countdown, Qt::Key_Escape); },
         false},
        {"now",
         [](TFinishCountdown& Countdown) {
             QTest::mouseClick(Countdown.NowButton(), Qt::LeftButton);
         },
         true},
        {"runs out", RunOut, true},
    };
    int Hour = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Form->FCloseRequest = false;
        PlanAndPass(Clock, *Form, Site, ++Hour);
        ASSERT_TRUE(Site.Running());
        ASSERT_TRUE(WaitUntilIdle());
        TFinishCountdown* Countdown = Form->FinishCountdown();
        ASSERT_NE(Countdown, nullptr);
        EXPECT_TRUE(Countdown->isVisible());
        EXPECT_EQ(Countdown->Text(),
                  QStringLiteral("Planned downloads are done. Quillfen will close in 30 s."));
        EXPECT_FALSE(Form->FCloseRequest);
        Case.Answer(*Countdown);
        EXPECT_TRUE(RunEventLoopUntil([&] { return Form->FinishCountdown() == nullptr; }));
        EXPECT_EQ(Form->FCloseRequest, Case.Closes);
        EXPECT_TRUE(Form->isVisible());
    }
    EXPECT_NE(AutoLogText().find("The user kept Quillfen after the planned downloads"),
              std::string::npos);
    SchClose = false;
}

// The link a planned download dialled goes down after its own countdown,
// shown as soon as the downloads are done: Cancel keeps the link (also
// through the end of the parse), and an unattended run hangs up when the
// countdown runs out.
TEST_F(DownloadsTest, CountdownBeforeHangingUpAfterPlannedDownloads) {
    FixedClock Clock(Morning);
    UseDialup = true;
    SchManStart = 0;
    SchDisconnect = true;
    MakeForm();
    Form->show();
    TSite& Site = AddSite("Planned");
    const struct {
        const char* Name;
        bool LetRun;
    } Cases[] = {{"cancelled", false}, {"let run", true}};
    int Hour = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Dialer->HungUp.clear();
        Dialer->Open.clear();
        Dialer->Outcomes = {true};
        PlanAndPass(Clock, *Form, Site, ++Hour);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Site.Running(); }));
        ASSERT_TRUE(RunEventLoopUntil([&] { return Form->FinishCountdown() != nullptr; }));
        TFinishCountdown* Countdown = Form->FinishCountdown();
        EXPECT_TRUE(Countdown->isVisible());
        EXPECT_EQ(Countdown->Text(),
                  QStringLiteral("Planned downloads are done. Quillfen will hang up in 30 s."));
        EXPECT_TRUE(Dialer->HungUp.empty());
        if (Case.LetRun) {
            ASSERT_TRUE(WaitUntilIdle());
            for (int Second = 0; Second < TMainForm::FinishCountdownSeconds; ++Second)
                Form->FinishCountdown()->Tick();
            EXPECT_EQ(Dialer->HungUp, std::vector<std::string>{"Modem"});
        } else {
            QTest::mouseClick(Countdown->CancelButton(), Qt::LeftButton);
            ASSERT_TRUE(WaitUntilIdle());
            QCoreApplication::processEvents();
            // The end of the run asks no second time.
            EXPECT_EQ(Form->FinishCountdown(), nullptr);
            EXPECT_TRUE(Dialer->HungUp.empty());
            EXPECT_EQ(Dialer->Open, std::vector<std::string>{"Modem"});
            EXPECT_NE(AutoLogText().find("The user kept the connection after the planned "
                                         "downloads"),
                      std::string::npos);
        }
        EXPECT_TRUE(RunEventLoopUntil([&] { return Form->FinishCountdown() == nullptr; }));
        EXPECT_TRUE(Form->isVisible());
    }
}

// No to "Connect?" holds the schedule back for 20 minutes while offline; a
// tick while the question is open asks nothing more; closing the program
// answers it No.
TEST_F(DownloadsTest, ConnectQuestionAndWaitingPass) {
    FixedClock Clock(Morning);
    GetLog().SetFileName(DataFolder + "Log.log");
    UseDialup = true;
    SchManStart = 1;
    MakeForm();
    TSite& Due = AddSite("Due");
    PlanToday(Due, 9);
    const std::string Question = "One or more queued sites is due for download. Connect?";

    Boxes.Answers = {TMessageAnswer::No};
    Form->StartScheduledSites(true);
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{Question});
    for (int Minutes : {1, 10, 19}) {
        Clock.Set(Morning + Minutes * Minute);
        Tick(*Form);
    }
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Dialer->Dials, 0);

    // After 20 minutes it asks again; the question stays open over ticks.
    Boxes.Hold = true;
    Clock.Set(Morning + 21 * Minute);
    Tick(*Form);
    EXPECT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_TRUE(Form->SchedulePassWaiting());
    Clock.Set(Morning + 22 * Minute);
    Tick(*Form);
    Tick(*Form);
    EXPECT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_TRUE(LogHas("StartScheduledSites: waiting for the last pass"));

    // The pass goes on from the answer and starts the site once; the window
    // is hidden, so neither the dial nor the start shows anything.
    Boxes.Answer(TMessageAnswer::Yes);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Dialer->Dialling(); }));
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
    Dialer->Finish(true);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Due.Running(); }));
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
    EXPECT_FALSE(Form->SchedulePassWaiting());
    EXPECT_EQ(Dialer->Dials, 1);
    EXPECT_EQ(Form->Engine().GetSiteCount(), 1);
    ASSERT_TRUE(WaitUntilIdle());

    // Closing while the question waits ends the pass as a No.
    TSite& Next = AddSite("Next");
    PlanToday(Next, 9);
    Dialer->Open.clear();
    Clock.Set(Morning + 60 * Minute);
    Tick(*Form);
    ASSERT_TRUE(Form->SchedulePassWaiting());
    EXPECT_FALSE(Next.Running());
    Form.reset();
    Boxes.Held.clear();
    EXPECT_NE(ReadFileText(DataFolder + "AutoLog.txt").rfind("User cancelled connection request"),
              std::string::npos);
}

// The autostart entry follows the schedules, unless the tray keeps it.
TEST_F(DownloadsTest, AutoStartEntryFollowsTheSchedules) {
    FixedClock Clock(Morning);
    SchStartAutomatic = true;
    MakeForm();
    TSite& Site = AddSite("Planned");
    PlanToday(Site, 11);
    const struct {
        bool Planned;
        bool Tray;
        bool Entry;
    } Cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Planned) + std::to_string(Case.Tray));
        ShowInTray = Case.Tray;
        Site.SetSchWhen(Case.Planned ? 2 : 1);
        Form->StartScheduledSites(true);
        EXPECT_EQ(fs::exists(AutoStartEntry()), Case.Entry);
    }
    EXPECT_FALSE(Site.Running());
    SchStartAutomatic = false;
    ShowInTray = false;
}

// The time online counts from the program's own dial and ends in a hang-up
// (no run left) or in a pause and parse of the runs.
TEST_F(DownloadsTest, TimeOnline) {
    FixedClock Clock(Morning);
    UseDialup = true;
    SchManStart = 0;
    SchDisconnect = true;
    SchMaxTime = 60;
    MakeForm();
    TSite& Due = AddSite("Due");
    PlanToday(Due, 9);

    // A link the program did not open has no limit.
    Dialer->Open = {"Other"};
    Form->StartScheduledSites(true);
    ASSERT_TRUE(Due.Running());
    ASSERT_TRUE(WaitUntilIdle());
    Clock.Set(Morning + 600 * Minute);
    Tick(*Form);
    EXPECT_TRUE(Dialer->HungUp.empty());
    EXPECT_EQ(AutoLogText().find("Maximum time online expired"), std::string::npos);

    // The program's own dial: an hour from it, with no run left, it hangs up
    // its link.
    Form->SetAutomatic(false);
    Dialer->Open.clear();
    PlanToday(Due, 19);
    Dialer->Outcomes = {true};
    Clock.Set(Morning + 601 * Minute);
    Form->StartScheduledSites(true);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Due.Running(); }));
    EXPECT_NE(AutoLogText().find("Opening dial up connection"), std::string::npos);
    ASSERT_TRUE(WaitUntilIdle());
    // The end of the downloads took the program's own link down, once its
    // countdown ran out.
    ASSERT_NE(Form->FinishCountdown(), nullptr);
    for (int Second = 0; Second < TMainForm::FinishCountdownSeconds; ++Second)
        Form->FinishCountdown()->Tick();
    EXPECT_EQ(Dialer->HungUp, std::vector<std::string>{"Modem"}) << AutoLogText();

    // Dialled again, with a run going on when the hour is up.
    Web.SetDelay(std::chrono::milliseconds(200));
    PlanToday(Due, 20);
    Dialer->Outcomes = {true};
    SchDisconnect = false;
    Clock.Set(Morning + 660 * Minute);
    Form->StartScheduledSites(true);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Due.Running(); }));
    Clock.Set(Morning + 719 * Minute);
    Tick(*Form);
    EXPECT_TRUE(Due.Running());
    Clock.Set(Morning + 721 * Minute);
    Tick(*Form);
    EXPECT_NE(AutoLogText().find("Maximum time online expired - disconnecting"), std::string::npos);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Due.Action(), TSiteAction::ContinueUpdate);
    SchMaxTime = 0;
}
