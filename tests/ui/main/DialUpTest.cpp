/*
 * Drives the dialling dialogs through the real NetworkManagerDialUp, with nmcli replaced by two
 * callbacks: one answers queries at once, the other ends a dial later from the event loop. A test
 * fills in the connections and outcomes, installs the script, creates the dialog and dials, then
 * reads the recorded calls and messages. The script is declared before the dialog in each test, so
 * it outlives it. Result codes start at -9, which stands for "no answer yet".
 */
#include "platform/DialUp.h"
#include "tests/support/EventLoop.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/Connect.h"
#include "ui/dialogs/Connecting.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

namespace {

using Args = std::vector<std::string>;

// nmcli as a script: the connections that are up, and how each
// "connection up" ends. Every argument list is recorded.
struct TScriptedNmcli {
    std::vector<std::pair<std::string, std::string>> Connections; // name, type
    // Changes as the test runs: a successful "up" adds its name and a "down" removes it, so later
    // queries see the new state.
    std::vector<std::string> Up;
    // Outcomes of the next "up" calls: true connects; when they run out,
    // the call never ends (until stopped).
    std::deque<bool> Outcomes;
    // Both callbacks append here, so queries, dials and hang-ups stand in the order they were
    // made.
    std::vector<Args> Calls;
    int Stopped = 0;
    std::vector<std::string> PasswordFiles;

    // Writes one "name:type" line per connection, in the order of Connections. With Home (gsm) and
    // Other (pppoe) known and only Other up, the active list is "Other:pppoe" and a line break.
    std::string List(bool Active) const {
        std::string Text;
        for (const auto& [Name, Type] : Connections)
            if (!Active || std::find(Up.begin(), Up.end(), Name) != Up.end())
                Text += Name + ":" + Type + "\n";
        return Text;
    }

    // The callbacks keep a pointer to this object, so it must not move or die while they are
    // installed; the destructor takes them out again.
    void Install() {
        platform::SetDialUp(std::make_unique<platform::NetworkManagerDialUp>(
            [this](const Args& A) -> std::optional<std::string> {
                Calls.push_back(A);
                if (A.size() >= 2 && A[0] == "connection" && A[1] == "down") {
                    std::erase(Up, A[2]);
                    return std::string();
                }
                return List(std::find(A.begin(), A.end(), "--active") != A.end());
            },
            [this](const Args& A, platform::NetworkManagerDialUp::Finished Done) {
                Calls.push_back(A);
                if (A.size() > 4 && A[3] == "passwd-file")
                    PasswordFiles.push_back(A[4]);
                // Done is dropped here, so the dial can't finish by itself; the returned function
                // is what the caller runs to stop it, and it only counts.
                if (Outcomes.empty())
                    return std::function<void()>([this] { ++Stopped; });
                const bool Ok = Outcomes.front();
                Outcomes.pop_front();
                const std::string Entry = A[2];
                // The zero timer delays the result until the event loop runs, after the caller has
                // received its stop function. The lambda outlives this call, hence the copies of
                // Ok, Entry and Done.
                QTimer::singleShot(0, [this, Ok, Entry, Done] {
                    if (Ok)
                        Up.push_back(Entry);
                    // Up is changed first, so a query made from within Done already finds the
                    // connection. An empty optional means failure, and the second argument then
                    // supplies the error text.
                    Done(Ok ? std::optional<std::string>("") : std::nullopt, "no carrier");
                });
                return std::function<void()>([] {});
            }));
    }
    ~TScriptedNmcli() { platform::SetDialUp(nullptr); }

    int UpCalls() const {
        return static_cast<int>(std::count_if(Calls.begin(), Calls.end(), [](const Args& A) {
            return A.size() >= 2 && A[1] == "up";
        }));
    }
    // Compares the whole argument list, so a "down" with extra arguments would not count.
    bool WentDown(const std::string& Entry) const {
        return std::find(Calls.begin(), Calls.end(), Args{"connection", "down", Entry}) !=
               Calls.end();
    }
};

// Also works when the callback runs inside Dial, as the condition is then true at the first look.
// A return of -9 means the callback never came.
int DialAndWait(TConnecting& Dialog, const std::string& Entry, bool Check) {
    int Result = -9;
    Dialog.Dial(Entry, Check, [&](int R) { Result = R; });
    testsupport::RunEventLoopUntil([&] { return Result != -9; });
    return Result;
}

TEST(DialUp, OpenConnectionsAndQuestions) {
    // The wanted entry is up already: used, no dialog, nothing dialled.
    {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}, {"Other", "pppoe"}};
        Nmcli.Up = {"Home"};
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        TConnecting Dialog(Boxes);
        EXPECT_EQ(DialAndWait(Dialog, "Home", true), TConnecting::Connected);
        EXPECT_EQ(Nmcli.UpCalls(), 0);
        EXPECT_TRUE(Boxes.Shown.empty());
        EXPECT_FALSE(Dialog.isVisible());
        // Not brought up by us: never hung up by us.
        Dialog.HangUp();
        EXPECT_FALSE(Nmcli.WentDown("Home"));
    }
    // Another provider is up. No: it goes and the wanted one is dialled.
    // Cancel: nothing is dialled.
    for (const TMessageAnswer Answer : {TMessageAnswer::No, TMessageAnswer::Cancel}) {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}, {"Other", "pppoe"}};
        Nmcli.Up = {"Other"};
        Nmcli.Outcomes = {true};
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        // Queued before dialling, because the question comes up during the dial and takes its
        // answer from here.
        Boxes.Answers = {Answer};
        TConnecting Dialog(Boxes);
        const int Result = DialAndWait(Dialog, "Home", true);
        ASSERT_EQ(Boxes.Shown.size(), 1U);
        EXPECT_EQ(Boxes.Shown[0], "A connection is already open to another ISP.  Press Yes to use "
                                  "this connection, No to hang up and dial 'Home'.");
        if (Answer == TMessageAnswer::No) {
            EXPECT_EQ(Result, TConnecting::Connected);
            EXPECT_TRUE(Nmcli.WentDown("Other"));
            EXPECT_EQ(Nmcli.UpCalls(), 1);
            EXPECT_EQ(Dialog.BroughtUp(), "Home");
        } else {
            EXPECT_EQ(Result, TConnecting::Cancelled);
            EXPECT_EQ(Nmcli.UpCalls(), 0);
            EXPECT_FALSE(Nmcli.WentDown("Other"));
        }
    }
    // The question is the dialog's own: answered after the dialog is gone,
    // it reaches nothing and hangs nothing up.
    {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}, {"Other", "pppoe"}};
        Nmcli.Up = {"Other"};
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        // Holds the question open, leaving time to delete the dialog before the answer arrives.
        Boxes.Hold = true;
        auto* Dialog = new TConnecting(Boxes);
        int Result = -9;
        Dialog->Dial("Home", true, [&](int R) { Result = R; });
        ASSERT_EQ(Boxes.Held.size(), 1U);
        EXPECT_EQ(Boxes.Messages[0].Owner, Dialog);
        delete Dialog;
        Boxes.Answer(TMessageAnswer::No);
        // Still -9: the caller's callback is not run at all, not even with Cancelled.
        EXPECT_EQ(Result, -9);
        EXPECT_FALSE(Nmcli.WentDown("Other"));
        EXPECT_EQ(Nmcli.UpCalls(), 0);
    }
    // Without the question another provider's link is used, and the later
    // hang-up leaves it alone.
    {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}, {"Other", "pppoe"}};
        Nmcli.Up = {"Other"};
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        TConnecting Dialog(Boxes);
        // Overrides the true passed as Check below, so Home counts as connected over Other's link.
        Dialog.NoQuestion = true;
        EXPECT_EQ(DialAndWait(Dialog, "Home", true), TConnecting::Connected);
        EXPECT_TRUE(Boxes.Shown.empty());
        Dialog.HangUp();
        EXPECT_FALSE(Nmcli.WentDown("Other"));
    }
}

TEST(DialUp, AttemptsCancelAndSecondCaller) {
    // Ten failures: the tenth attempt is shown, then the failure.
    {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}};
        // Exactly as many failures as attempts: an eleventh "up" would find no outcome and never
        // end.
        Nmcli.Outcomes = std::deque<bool>(10, false);
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        TConnecting Dialog(Boxes);
        std::vector<QString> Attempts;
        int First = -9;
        int Second = -9;
        Dialog.SetCredentials("user", "s3cret-pw");
        Dialog.Dial("Home", false, [&](int R) { First = R; });
        EXPECT_TRUE(Dialog.isVisible());
        // A second caller while the dial runs gets the same result.
        Dialog.Dial("Home", false, [&](int R) { Second = R; });
        testsupport::RunEventLoopUntil([&] {
            Attempts.push_back(Dialog.LabAttempt()->text());
            return First != -9;
        });
        EXPECT_EQ(First, TConnecting::Failed);
        EXPECT_EQ(Second, TConnecting::Failed);
        // Ten and not twenty, since the second caller joins the running dial instead of starting
        // its own; for the same reason one message is shown for both.
        EXPECT_EQ(Nmcli.UpCalls(), 10);
        EXPECT_EQ(Dialog.LabAttempt()->text(), QStringLiteral("Attempt 10 of 10"));
        EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Unable to connect: no carrier"});
        EXPECT_EQ(Dialog.ErrorText(), "no carrier");
        EXPECT_FALSE(Dialog.isVisible());
        // The password never reaches an argument list; its file is gone.
        for (const Args& Call : Nmcli.Calls)
            for (const std::string& Arg : Call)
                EXPECT_EQ(Arg.find("s3cret"), std::string::npos);
        // Without this the loop below would pass on an empty list and prove nothing.
        ASSERT_FALSE(Nmcli.PasswordFiles.empty());
        for (const std::string& File : Nmcli.PasswordFiles)
            EXPECT_FALSE(std::filesystem::exists(File)) << File;
    }
    // Cancel stops nmcli, takes down what it may have brought up, gives 1.
    {
        TScriptedNmcli Nmcli;
        Nmcli.Connections = {{"Home", "gsm"}};
        // No outcomes are set, so the first attempt hangs and the dialog stays open for the click.
        Nmcli.Install();
        testsupport::TRecordedMessages Boxes;
        TConnecting Dialog(Boxes);
        int Result = -9;
        Dialog.Dial("Home", false, [&](int R) { Result = R; });
        ASSERT_TRUE(Dialog.isVisible());
        Dialog.CancelButton()->click();
        // The click runs its handler directly, so the result is there without waiting for the
        // event loop.
        EXPECT_EQ(Result, TConnecting::Cancelled);
        EXPECT_EQ(Nmcli.Stopped, 1);
        // The "down" is sent although Home never got into Up, as a stopped dial may have got
        // through.
        EXPECT_TRUE(Nmcli.WentDown("Home"));
        EXPECT_TRUE(Dialog.BroughtUp().empty());
    }
}

// Only the text before the first line break is used, so "pw\nx" gives "pw"; the rest would
// otherwise start a line of its own. The password is repeated for each of the four connection
// types.
TEST(DialUp, PasswordFileLines) {
    EXPECT_EQ(platform::NmcliPasswordFileText("pw\nx"),
              "gsm.password:pw\ncdma.password:pw\npppoe.password:pw\nadsl.password:pw\n");
}

TEST(DialUp, ConnectDialogWithoutEntriesIsGreyed) {
    // No connections are given, so the list of entries is empty and the wanted "Home" can't be
    // found in it.
    TScriptedNmcli Nmcli;
    Nmcli.Install();
    testsupport::TRecordedMessages Boxes;
    TConnecting Connecting(Boxes);
    TConnect Connect(Connecting);
    int Result = -9;
    Connect.Choose("Home", [&](int R) { Result = R; });
    ASSERT_TRUE(Connect.isVisible());
    EXPECT_FALSE(Connect.Connection()->isEnabled());
    EXPECT_FALSE(Connect.Note()->text().isEmpty());
    // Closing the dialog must still answer the caller, or Result would stay at -9.
    Connect.reject();
    EXPECT_EQ(Result, TConnecting::Cancelled);
}

} // namespace
