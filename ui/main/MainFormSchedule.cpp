// Scheduled downloads: the one-minute timer, the pass that starts due sites,
// automatic mode, the time online and the unattended finish.
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/MainSupport.h"
#include "engine/TnwTimerComm.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "platform/DialUp.h"
#include "sites/Site.h"
#include "ui/dialogs/Connecting.h"
#include "ui/dialogs/FinishCountdown.h"
#include "ui/dialogs/V2Status.h"

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr TDateTime OneMinute = 1.0 / (24 * 60);

std::string DateTimeText(TDateTime D) {
    return ShortDateStr(D) + " " + LongTimeStr(D);
}

} // namespace

void TMainForm::StartScheduling() {
    if (!FOneMinTimer->isActive()) {
        GetLog().Add("OneMinTimer not enabled");
        FOneMinTimer->start();
        if (!FOneMinTimer->isActive())
            GetLog().Add("OneMinTimer still not enabled");
    } else {
        GetLog().Add("OneMinTimerEnabled");
    }
    StartScheduledSites(true);
}

void TMainForm::SetAutomatic(bool Value) {
    FAutomatic = Value;
    Action(QStringLiteral("acAutomatic"))->setChecked(Value);
}

void TMainForm::StartScheduledSites(bool Automatic) {
    // A pass that waits for its question or its dial goes on from the
    // answer; a second one would ask again or start a site twice.
    if (FPassWaiting) {
        GetLog().Add("StartScheduledSites: waiting for the last pass");
        return;
    }
    if (::UseDialup && !TActiveList::IsDialUpConnected() &&
        Now() - 20 * OneMinute < FLastCancelledConnection)
        return;
    GetLog().Add("StartScheduledSites: " + LongTimeStr(Now()));
    SchedulePass(Automatic, Now() + OneMinute / 2, 0);
}

void TMainForm::SchedulePass(bool Automatic, TDateTime Limit, TDateTime Next) {
    for (;;) {
        TDateTime Time = 0;
        TSite* Candidate = FSiteList->NextDueSite(Time);
        if (Candidate != nullptr) {
            const TDateTime Remembered = Candidate->LastAttempt();
            GetLog().Add(Candidate->Name() + ": LastAttempt: " + DateTimeText(Remembered));
            GetLog().Add(DateTimeText(Time));
            Candidate->SetLastAttempt(Limit);
            const TDateTime NewNext = Candidate->NextDownloadTime();
            GetLog().Add("NewNext: " + DateTimeText(NewNext));
            if (Next < 1.0 || NewNext < Next)
                Next = NewNext;
            Candidate->SetLastAttempt(Remembered);
            GetLog().Add("NextScheduled at: " + DateTimeText(Time));
        }
        if (Candidate == nullptr || Now() < Time) {
            EndSchedulePass(Time, Limit, Next);
            return;
        }
        // DoGo answers at once, or later after a question or a dial: the
        // pass goes on from whichever it is.
        struct TState {
            bool Returned = false;
            std::optional<bool> Started;
        };
        auto State = std::make_shared<TState>();
        const std::int32_t RefNo = Candidate->RefNo();
        FPassWaiting = true;
        DoGo(Candidate, Automatic, false,
             [this, State, Automatic, Limit, Next, RefNo](bool Started) {
                 if (!State->Returned) {
                     State->Started = Started;
                     return;
                 }
                 if (!FPassWaiting)
                     return;
                 FPassWaiting = false;
                 if (Started) {
                     SetAutomatic(true);
                     SchedulePass(Automatic, Limit, Next);
                     return;
                 }
                 const TSite* Site = FSiteList->FindByRefNo(RefNo);
                 EndSchedulePass(Site != nullptr ? Site->NextDownloadTime() : 0, Limit, Next);
             });
        State->Returned = true;
        if (!State->Started)
            return; // waiting
        FPassWaiting = false;
        if (!*State->Started) {
            EndSchedulePass(Time, Limit, Next);
            return;
        }
        SetAutomatic(true);
    }
}

void TMainForm::EndSchedulePass(TDateTime Time, TDateTime Limit, TDateTime Next) {
    GetLog().Add("Now:" + DateTimeText(Limit) + " Time: " + DateTimeText(Time) +
                 " Next:" + DateTimeText(Next));
    if (Time < 1.0 || (Next > 1.0 && Next < Time)) {
        GetLog().Add("Setting Time to Next");
        Time = Next;
    }
    if (!::SchStartAutomatic || !FTimerComm)
        return;
    try {
        if (Time != 0)
            FTimerComm->SetAutoStart();
        else if (!::ShowInTray)
            FTimerComm->RemoveAutoStart();
    } catch (const std::exception& Error) {
        ErrorLine(std::string("Error setting timer: ") + Error.what());
    }
}

void TMainForm::EndWaitingPass() {
    if (!FPassWaiting)
        return;
    // Closing answers the open question No.
    ++FGoQuestionToken;
    FPassWaiting = false;
    FLastCancelledConnection = Now();
    AutoLog("User cancelled connection request");
}

void TMainForm::OneMinTimerTimer() {
    StartScheduledSites(true);
    if (!(FDialledByUs || (FAutomatic && ::UseDialup)) || ::SchMaxTime <= 0 || FDialTime == 0 ||
        FConnecting->isVisible())
        return;
    // A day or more online is as valid as an hour.
    const TDateTime Limit = FDialTime + ::SchMaxTime * OneMinute;
    if (Now() < Limit)
        return;
    AutoLog("Maximum time online expired - disconnecting");
    if (FEngine->GetClientCount() == 0)
        Disconnect();
    else
        FEngine->PauseAndParseAll();
}

bool TMainForm::OwnLinkToHangUp() {
    // Only the link this program brought up goes down.
    const std::string Link = FConnecting->BroughtUp();
    if (!(FDialledByUs || FAutomatic) || !::SchDisconnect || !::UseDialup || Link.empty())
        return false;
    const std::vector<std::string> Open = platform::TheDialUp().OpenConnections();
    return std::find(Open.begin(), Open.end(), Link) != Open.end();
}

void TMainForm::Disconnect() {
    try {
        if (!OwnLinkToHangUp())
            return;
        const std::string Link = FConnecting->BroughtUp();
        AutoLog("Disconnecting dial up connection");
        FConnecting->HangUp();
        const std::vector<std::string> Left = platform::TheDialUp().OpenConnections();
        if (std::find(Left.begin(), Left.end(), Link) != Left.end())
            AutoLog("Error disconnecting: " + Link + " is still connected");
        FDialledByUs = false;
        FDisconnectWhenDone = false;
    } catch (const std::exception&) {
        AutoLog("Exception while disconnecting");
    }
}

namespace {

// The end of "Quillfen will ... in 30 s." for what is to be done.
QString FinishWords(bool HangUp, bool Close, bool PowerOff) {
    if (PowerOff)
        return QStringLiteral("switch the computer off");
    if (Close)
        return HangUp ? QStringLiteral("hang up and close") : QStringLiteral("close");
    return QStringLiteral("hang up");
}

} // namespace

TFinishCountdown* TMainForm::FinishCountdown() const {
    return FCountdown;
}

bool TMainForm::OwnLinkToHangUpNow() {
    // A user who kept the link after the last downloads keeps it until the
    // next run.
    if (FConnectionKept)
        return false;
    try {
        return OwnLinkToHangUp();
    } catch (const std::exception&) {
        AutoLog("Exception while disconnecting");
        return false;
    }
}

void TMainForm::HangUpAfterDownloads() {
    if (OwnLinkToHangUpNow())
        StartFinishCountdown({true, false, false});
}

void TMainForm::UnattendedFinish() {
    const TFinishPlan Plan{OwnLinkToHangUpNow(), FPlannedDownload && ::SchClose,
                           FPlannedDownload && ::schShutDown};
    if (!Plan.HangUp && !Plan.Close && !Plan.PowerOff) {
        FDialTime = 0;
        return;
    }
    StartFinishCountdown(Plan);
}

void TMainForm::StartFinishCountdown(TFinishPlan Plan) {
    // One countdown at a time: the one on the screen does what it says, and
    // gives way to one that does more (a hang-up, then the close).
    if (FCountdown) {
        const TFinishPlan Shown = FCountdownPlan;
        if ((!Plan.HangUp || Shown.HangUp) && (!Plan.Close || Shown.Close) &&
            (!Plan.PowerOff || Shown.PowerOff))
            return;
        Plan = {Plan.HangUp || Shown.HangUp, Plan.Close || Shown.Close,
                Plan.PowerOff || Shown.PowerOff};
        FCountdown->disconnect(this);
        FCountdown->close();
        FCountdown = nullptr;
    }
    // The program was left to finish on its own, yet someone may be at the
    // screen using it: they get the time to keep it.
    FCountdownPlan = Plan;
    FCountdown = new TFinishCountdown(FinishWords(Plan.HangUp, Plan.Close, Plan.PowerOff),
                                      FinishCountdownSeconds, this);
    FCountdown->setAttribute(Qt::WA_DeleteOnClose);
    connect(FCountdown, &QDialog::accepted, this, [this, Plan] { FinishUnattendedNow(Plan); });
    connect(FCountdown, &QDialog::rejected, this, [this, Plan] {
        if (Plan.HangUp)
            FConnectionKept = true;
        AutoLog(Plan.Close || Plan.PowerOff
                    ? "The user kept Quillfen after the planned downloads"
                    : "The user kept the connection after the planned downloads");
    });
    FCountdown->show();
}

bool TMainForm::RunsDownloading() const {
    for (int Index = 0; Index < FEngine->GetClientCount(); ++Index) {
        if (FEngine->GetClient(Index)->Phase != TRunPhase::QueuedForParse)
            return true;
    }
    return false;
}

void TMainForm::FinishUnattendedNow(TFinishPlan Plan) {
    // A download started meanwhile finishes again when it ends. Runs that
    // only parse need no link, but the program does not close under them.
    const bool Closing = Plan.Close || Plan.PowerOff;
    if (Closing ? FEngine->GetClientCount() > 0 : RunsDownloading()) {
        AutoLog(Closing ? "Downloads are running: Quillfen stays"
                        : "Downloads are running: the connection stays");
        return;
    }
    Disconnect();
    FDialTime = 0;
    if (!FPlannedDownload)
        return;
    // The options as they are now: the user may have turned them off
    // meanwhile.
    if (Plan.Close && ::SchClose)
        RequestClose();
    if (Plan.PowerOff && ::schShutDown)
        RequestShutDown();
}

void TMainForm::AutoLog(const std::string& Text) {
    FStatus->AddAutoLog(Text);
}

void TMainForm::ErrorLine(const std::string& Text) {
    FStatus->AddError(Text);
}
