/*
 * Tests TBrowser, the pane that decides whether an address goes to an embedded control or to an
 * outside program. Both ends are replaced: TFakeControl stands for the control and writes its
 * calls into Calls, and a runner installed in SetUp writes the arguments meant for the outside
 * opener into Outside. Tests push events in from the control's side through the Control pointer
 * and call the pane directly for the user's side. Messages to the user are collected in Boxes, so
 * that no dialog blocks the run.
 */
#include "ui/browser/Browser.h"

#include "platform/OpenUrl.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/controls/Controls2.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A control that records what it is asked and reports what a test says.
class TFakeControl : public TBrowserControl {
public:
    // The widget belongs to its Qt parent. The list of calls belongs to the fixture and must
    // outlive the control.
    explicit TFakeControl(QWidget* Parent, std::vector<std::string>& Calls)
        : FWidget(new QWidget(Parent)), FCalls(Calls) {}
    QWidget* Widget() override { return FWidget; }
    // Asks OnBeforeNavigate2 before recording anything, so the entry shows whether the pane's
    // handlers let the address through: "navigate " when they did, "cancelled " when one set
    // Cancel.
    void Navigate(const std::string& URL) override {
        TBeforeNavigate2Args Args;
        Args.URL = URL;
        OnBeforeNavigate2(Args);
        FCalls.push_back((Args.Cancel ? "cancelled " : "navigate ") + URL);
    }
    void GoBack() override { FCalls.push_back("back"); }
    void GoForward() override { FCalls.push_back("forward"); }
    void GoHome() override { FCalls.push_back("home"); }
    void Refresh() override { FCalls.push_back("refresh"); }
    void Stop() override { FCalls.push_back("stop"); }
    void Print() override { FCalls.push_back("print"); }

private:
    QWidget* FWidget;
    std::vector<std::string>& FCalls;
};

class Browser : public ::testing::Test {
protected:
    // The runner is global to the process and captures this fixture, so TearDown has to take it
    // out again before the fixture dies.
    void SetUp() override {
        platform::SetOpenUrlRunner(
            [this](const std::string& Program, const std::vector<std::string>& Arguments) {
                EXPECT_EQ(Program, "xdg-open");
                Outside.insert(Outside.end(), Arguments.begin(), Arguments.end());
                // Lets a test play an opener that fails, by setting OpenerWorks to false.
                return OpenerWorks;
            });
        Parent.resize(400, 300);
    }
    void TearDown() override { platform::SetOpenUrlRunner(nullptr); }

    // A browser on the fake control, or without any control.
    std::unique_ptr<TBrowser> Make(bool WithControl = true) {
        // The pane calls this factory for its control. Returning null plays a system on which no
        // embedded browser is available.
        auto Made = std::make_unique<TBrowser>(
            &Parent, TBrowserControlKind::Sites,
            [this, WithControl](QWidget* On) -> std::unique_ptr<TBrowserControl> {
                if (!WithControl) {
                    return nullptr;
                }
                auto Fake = std::make_unique<TFakeControl>(On, Calls);
                // The pane takes ownership, so Control is valid only as long as the pane that Make
                // returned.
                Control = Fake.get();
                return Fake;
            });
        Made->SetMessageBoxes(&Boxes);
        return Made;
    }

    QStringList Entries(TReturnComboBox& Box) {
        QStringList List;
        for (int I = 0; I < Box.count(); ++I) {
            List << Box.itemText(I);
        }
        return List;
    }

    QWidget Parent;
    TFakeControl* Control = nullptr;
    std::vector<std::string> Calls;
    std::vector<std::string> Outside;
    bool OpenerWorks = true;
    testsupport::TRecordedMessages Boxes;
};

// The visits are a, b, a. The third one moves the existing entry for a back to the top instead of
// adding a second, which leaves two entries. The events show the fixed order for each visit:
// OnBeforeNavigate, then OnBeforeNavigate2, then OnNavigate.
TEST_F(Browser, NavigationKeepsEachAddressOnceNewestFirst) {
    auto Pane = Make();
    TReturnComboBox Box;
    Box.setEditable(true);
    Pane->SetAddressBox(&Box);
    std::vector<std::string> Events;
    Pane->OnBeforeNavigate = [&](TBrowser* Sender, const std::string& Address, bool&) {
        EXPECT_EQ(Sender, Pane.get());
        Events.push_back("before " + Address);
    };
    Pane->OnBeforeNavigate2 = [&](TBrowser*, TBeforeNavigate2Args& Args) {
        Events.push_back("before2 " + Args.URL);
    };
    Pane->OnNavigate = [&](TBrowser*) { Events.push_back("navigate"); };

    Pane->Navigate("http://a.example/");
    Pane->Navigate("http://b.example/");
    Pane->Navigate("http://a.example/");
    EXPECT_EQ(Entries(Box), (QStringList{"http://a.example/", "http://b.example/"}));
    EXPECT_EQ(Box.currentText(), "http://a.example/");
    EXPECT_EQ(Events, (std::vector<std::string>{
                          "before http://a.example/", "before2 http://a.example/", "navigate",
                          "before http://b.example/", "before2 http://b.example/", "navigate",
                          "before http://a.example/", "before2 http://a.example/", "navigate"}));
    EXPECT_TRUE(Outside.empty());
}

// Either handler can cancel on its own. The first refuses addresses containing "stop"; it is then
// removed, so that the last cancellation can come only from the second. The control still receives
// all three calls, because it is the one that asks.
TEST_F(Browser, HandlersCancelNavigations) {
    auto Pane = Make();
    Pane->OnBeforeNavigate = [](TBrowser*, const std::string& Address, bool& Cancel) {
        Cancel = Address.find("stop") != std::string::npos;
    };
    Pane->Navigate("http://go.example/");
    Pane->Navigate("http://stop.example/");
    Pane->OnBeforeNavigate = nullptr;
    Pane->OnBeforeNavigate2 = [](TBrowser*, TBeforeNavigate2Args& Args) { Args.Cancel = true; };
    Pane->Navigate("http://go.example/");
    EXPECT_EQ(Calls, (std::vector<std::string>{"navigate http://go.example/",
                                               "cancelled http://stop.example/",
                                               "cancelled http://go.example/"}));
}

// The frame name is compared exactly, including case. Only the first of the four names sends the
// link outside; that link is cancelled in the control, and OnBeforeNavigate is not asked about it.
// The other three take the normal path, so Outside ends up with a single address.
TEST_F(Browser, LinkNamingTheOutsideWindowOpensOutside) {
    auto Pane = Make();
    bool Asked = false;
    Pane->OnBeforeNavigate = [&](TBrowser*, const std::string&, bool&) { Asked = true; };
    for (const std::string Frame : {"quillfen", "Quillfen", "_blank", ""}) {
        TBeforeNavigate2Args Args;
        Args.URL = "http://maker.example/buy";
        Args.TargetFrameName = Frame;
        Control->OnBeforeNavigate2(Args);
        EXPECT_EQ(Args.Cancel, Frame == "quillfen") << Frame;
        EXPECT_EQ(Asked, Frame != "quillfen") << Frame;
        // Reset so that the next frame name is judged on its own.
        Asked = false;
    }
    EXPECT_EQ(Outside, std::vector<std::string>{"http://maker.example/buy"});

    // A page never opens a local file or another program that way.
    TBeforeNavigate2Args Local;
    Local.URL = "file:///usr/bin/xterm";
    Local.TargetFrameName = "quillfen";
    Control->OnBeforeNavigate2(Local);
    // A refused address is cancelled in the control too, so it opens neither outside nor inside.
    // The user gets a message with code 5, and Outside keeps its one earlier entry.
    EXPECT_TRUE(Local.Cancel);
    EXPECT_EQ(Outside.size(), 1u);
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Error opening site:  (5)"});
}

// With UseBrowser off, neither the control nor OnNavigate hears of a navigation. Web and mail
// addresses are handed on unchanged, while a file address becomes a plain path with its escapes
// decoded: "a%20b.html" arrives as "a b.html".
TEST_F(Browser, WithTheBrowserOffEveryAddressOpensOutside) {
    auto Pane = Make();
    Pane->UseBrowser = false;
    bool Navigated = false;
    Pane->OnNavigate = [&](TBrowser*) { Navigated = true; };
    Pane->Navigate("https://site.example/");
    Pane->Navigate("mailto:me@example.org");
    // The user's own copy, by path or by address.
    Pane->Navigate("/home/user/Copies/site/index.html");
    Pane->Navigate("file:///home/user/Copies/site/a%20b.html");
    EXPECT_EQ(Outside, (std::vector<std::string>{"https://site.example/", "mailto:me@example.org",
                                                 "/home/user/Copies/site/index.html",
                                                 "/home/user/Copies/site/a b.html"}));
    EXPECT_TRUE(Calls.empty());
    EXPECT_FALSE(Navigated);
    EXPECT_TRUE(Boxes.Shown.empty());

    // Two different failures follow. The script address is refused while the opener still works
    // and gives code 5; the web address is acceptable, but the opener reports failure and gives
    // code 2.
    Pane->Navigate("javascript:alert(1)");
    OpenerWorks = false;
    Pane->Navigate("http://site.example/");
    EXPECT_EQ(Boxes.Shown,
              (std::vector<std::string>{"Error opening site:  (5)", "Error opening site:  (2)"}));
}

// Having no control does not by itself send addresses outside: the first Navigate opens nothing,
// and only UseOutside makes the second one reach the opener. The print action is disabled because
// there is nothing to print.
TEST_F(Browser, WithoutAControlOnlyTheOutsideBrowserIsLeft) {
    auto Pane = Make(false);
    EXPECT_FALSE(Pane->HasBrowser());
    QAction Print;
    Pane->SetPrintAction(&Print);
    EXPECT_FALSE(Print.isEnabled());
    Pane->Navigate("http://a.example/");
    EXPECT_TRUE(Outside.empty());
    Pane->UseOutside = true;
    Pane->Navigate("http://a.example/");
    EXPECT_EQ(Outside, std::vector<std::string>{"http://a.example/"});
    // These calls have no control to go to and must simply return.
    Pane->GoBack();
    Pane->GoHome();
    Pane->Print();
}

// NavState is a pair of bits, 1 for back and 2 for forward. Back on gives 1, forward off leaves 1,
// forward on gives 3 and back off leaves 2. The second report shows that OnStateChange fires even
// when the state stays the same.
TEST_F(Browser, ControlStateReachesActionsAndNavState) {
    auto Pane = Make();
    QAction Back, Forward;
    Pane->BackAction = &Back;
    Pane->ForwardAction = &Forward;
    std::vector<int> States;
    Pane->OnStateChange = [&](TBrowser* Sender) { States.push_back(Sender->NavState()); };
    Control->OnCommandStateChange(TBrowserControl::CommandBack, true);
    EXPECT_TRUE(Back.isEnabled());
    Control->OnCommandStateChange(TBrowserControl::CommandForward, false);
    EXPECT_FALSE(Forward.isEnabled());
    Control->OnCommandStateChange(TBrowserControl::CommandForward, true);
    Control->OnCommandStateChange(TBrowserControl::CommandBack, false);
    EXPECT_FALSE(Back.isEnabled());
    EXPECT_EQ(States, (std::vector<int>{1, 1, 3, 2}));
}

// Follows the control's reports to the status bar panels, the address box and the
// OnNavigateComplete handler.
TEST_F(Browser, ProgressStatusAndCompletionReachTheBar) {
    auto Pane = Make();
    QStatusBar Bar;
    Pane->SetStatusBar(&Bar);
    TReturnComboBox Box;
    Box.setEditable(true);
    Pane->SetAddressBox(&Box);
    std::vector<std::string> Reached;
    Pane->OnNavigateComplete = [&](TBrowser*, const std::string& Address) {
        Reached.push_back(Address);
    };
    struct Case {
        int Progress, Max;
        QString Shown;
    };
    // Percentages are whole numbers, so 1 of 3 reads 33%. The last case has a maximum of 0, for
    // which no percentage can be worked out.
    for (const Case& Each :
         {Case{50, 200, "25%"}, Case{1, 3, "33%"}, Case{100, 100, "100%"}, Case{7, 0, ""}}) {
        Control->OnProgressChange(Each.Progress, Each.Max);
        EXPECT_EQ(Pane->ProgressPanel()->text(), Each.Shown) << Each.Progress << "/" << Each.Max;
    }
    Control->OnStatusTextChange("http://a.example/<b>link</b>");
    EXPECT_EQ(Pane->StatusPanel()->text(), "http://a.example/<b>link</b>");
    // Status text comes from the page, so its tags have to appear as typed and not be rendered as
    // formatting.
    EXPECT_EQ(Pane->StatusPanel()->textFormat(), Qt::PlainText);

    Control->OnProgressChange(10, 100);
    // The address that was reached may differ from the one asked for, for example after a
    // redirect, so the box takes it from this event.
    Control->OnNavigateComplete2("http://reached.example/");
    EXPECT_EQ(Pane->ProgressPanel()->text(), "");
    EXPECT_EQ(Box.currentText(), "http://reached.example/");
    EXPECT_EQ(Reached, std::vector<std::string>{"http://reached.example/"});

    // A second bar of the same browser keeps the panels it has.
    Pane->SetStatusBar(&Bar);
    // The two labels are the progress and the status panel; setting the same bar again must not
    // add another pair.
    EXPECT_EQ(Bar.findChildren<QLabel*>().size(), 2);
}

// Checks each way to reach the control and the order in which the calls arrive. GoHome has two
// forms: without UseHomeURL it is passed on as the control's own home, with it the pane navigates
// to HomeURL instead.
TEST_F(Browser, ActionsAddressBoxAndHomeDriveTheControl) {
    auto Pane = Make();
    QAction Stop, Print;
    Pane->SetStopAction(&Stop);
    Pane->SetPrintAction(&Print);
    EXPECT_TRUE(Print.isEnabled());
    Stop.trigger();
    Print.trigger();
    Pane->GoBack();
    Pane->GoForward();
    Pane->Refresh();
    Pane->GoHome();
    Pane->HomeURL = "http://home.example/";
    Pane->UseHomeURL = true;
    Pane->GoHome();

    TReturnComboBox Box;
    Box.setEditable(true);
    Pane->SetAddressBox(&Box);
    Box.show();
    Box.lineEdit()->setText("http://typed.example/");
    // Return in the edit line is what starts the navigation; setting the text alone records no
    // call.
    QTest::keyClick(Box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Calls, (std::vector<std::string>{"stop", "print", "back", "forward", "refresh",
                                               "home", "navigate http://home.example/",
                                               "navigate http://typed.example/"}));
}

// The control takes the parent's size when it is made, here the 400 x 300 from SetUp, and follows
// later changes.
TEST_F(Browser, ControlFillsItsParent) {
    auto Pane = Make();
    EXPECT_EQ(Control->Widget()->geometry(), Parent.rect());
    // Qt holds back resize events for a hidden widget, so the parent is shown before its size
    // changes.
    Parent.show();
    Parent.resize(640, 480);
    EXPECT_EQ(Control->Widget()->size(), QSize(640, 480));
}

} // namespace
