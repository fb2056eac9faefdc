#pragma once

#include "engine/DLEngine.h"
#include "engine/MainSupport.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "platform/DialUp.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "tests/ui/main/FreshWindowGlobals.h"
#include "ui/dialogs/V2Status.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A dial-up service whose dials end as the test says: each outcome in
// Outcomes answers one dial on the next turn of the event loop; with none
// left a dial waits until Finish.
class TScriptedDialUp : public platform::DialUp {
public:
    std::vector<std::string> Entries() override { return {"Modem"}; }
    std::vector<std::string> OpenConnections() override { return Open; }
    void Dial(const std::string& Entry, const std::string&, const std::string&,
              DialDone Done) override {
        ++Dials;
        FPending = std::move(Done);
        FEntry = Entry;
        if (!Outcomes.empty()) {
            const bool Ok = Outcomes.front();
            Outcomes.pop_front();
            QTimer::singleShot(0, [this, Ok] { Finish(Ok); });
        }
    }
    bool HangUp(const std::string& Entry) override {
        HungUp.push_back(Entry);
        std::erase(Open, Entry);
        return true;
    }
    // Ends the dial that waits.
    void Finish(bool Ok) {
        if (!FPending)
            return;
        DialDone Done = std::move(FPending);
        FPending = nullptr;
        if (Ok)
            Open.push_back(FEntry);
        Done({Ok, Ok ? std::string() : std::string("no carrier")});
    }
    bool Dialling() const { return static_cast<bool>(FPending); }

    std::vector<std::string> Open;
    std::deque<bool> Outcomes;
    std::vector<std::string> HungUp;
    int Dials = 0;

private:
    DialDone FPending;
    std::string FEntry;
};

// A main window in a data folder of its own, with boxes answered by the
// test, a scripted dial-up and sites served by the in-process test server.
class DownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshWindowGlobals();
        Paralel = 4;
        UseDialup = false;
        Connection = "Modem";
        auto Owned = std::make_unique<TScriptedDialUp>();
        Dialer = Owned.get();
        platform::SetDialUp(std::move(Owned));
        Web.Set("/index.html", "<html><body><a href=\"a.html\">a</a></body></html>");
        Web.Set("/a.html", "<html><body>a</body></html>");
    }

    void TearDown() override {
        Form.reset();
        platform::SetDialUp(nullptr);
    }

    TMainForm& MakeForm() {
        Form = std::make_unique<TMainForm>(Boxes);
        return *Form;
    }

    // A site of the window's list under the first category, downloading
    // the test server's pages into a folder of its own.
    TSite& AddSite(const std::string& Name, TSiteTreeNode* Category = nullptr) {
        TSiteList& List = Form->SiteList();
        TSite* Site = List.AddSite();
        Site->SetName(Name);
        Site->SetFolder(MakeTempFolder(Name));
        Site->SetStartURL(Server.Url("/index.html"));
        Site->SetSchWhen(1);
        TSiteTreeNode* Parent = Category != nullptr ? Category : List.SiteTree().First();
        List.AddSiteNode(List.SiteTree(), Parent, Site);
        return *Site;
    }

    std::string AutoLogText() const {
        return Form->StatusWindow().AutoList()->toPlainText().toStdString();
    }
    std::string ErrorText() const {
        return Form->StatusWindow().ErrorList()->toPlainText().toStdString();
    }
    bool LogHas(const std::string& Line) const {
        return ReadFileText(DataFolder + "Log.log").find(Line) != std::string::npos;
    }
    std::string ActiveFile() const { return ReadFileText(DataFolder + "active.dat"); }
    bool WaitUntilIdle() {
        return RunEventLoopUntil([this] { return Form->Engine().GetSiteCount() == 0; });
    }

    TRecordedMessages Boxes;
    HttpTestServer Server;
    HttpTestSite Web{Server};
    TScriptedDialUp* Dialer = nullptr;
    std::unique_ptr<TMainForm> Form;
};

} // namespace testsupport
