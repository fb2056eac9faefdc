// Starting downloads: DoGo, the download and next-action actions, the paused
// sites, and the status windows the main window keeps for them.
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/InAppRSS.h"
#include "engine/MainSupport.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "sites/Site.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/Connect.h"
#include "ui/dialogs/Connecting.h"
#include "ui/dialogs/PausedSites.h"
#include "ui/dialogs/Queued.h"
#include "ui/dialogs/V2Status.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

constexpr int ReadOnlyHelp = 1270;
constexpr int RunningHelp = 10010;
constexpr int FullDownloadHelp = 10070;

const char* const RunningText = "This function is not available while the site is being downloaded";

// Appends the sites under a node, depth first, without the node itself. A category with site 4 and
// a sub-category holding 7 and 9 gives 4, 7, 9. Nothing is cleared and no duplicates are removed.
// Numbers are collected instead of pointers, because a site may be gone by the time a question is
// answered.
void SitesBelow(const TSiteTreeNode& Node, std::vector<std::int32_t>& RefNos) {
    for (const auto& Child : Node.Children()) {
        if (const TSite* Site = Child->Site())
            RefNos.push_back(Site->RefNo());
        SitesBelow(*Child, RefNos);
    }
}

} // namespace

// Needs the engine and FConnecting to exist, and the menus to be built, because
// ConnectDownloadActions adds entries to the Download menu.
void TMainForm::CreateDownloadParts() {
    FStatus = new TV2Status(this, ::DataFolder);
    FPausedSites = new TPausedSites(FBoxes, this);
    FQueued = new TQueued(this);
    FConnect = new TConnect(*FConnecting, this);

    FOneMinTimer = new QTimer(this);
    FOneMinTimer->setObjectName(QStringLiteral("OneMinTimer"));
    // In milliseconds, so one minute. The timer is only prepared here, not started.
    FOneMinTimer->setInterval(60000);
    connect(FOneMinTimer, &QTimer::timeout, this, &TMainForm::OneMinTimerTimer);

    FEngine->OnSiteDone = [this](TDLEngine& Sender, TClientData& Run) { SiteDone(Sender, Run); };
    FEngine->OnAllDownloadsDone = [this](TDLEngine& Sender) { AllDownloadsDone(Sender); };
    FEngine->OnFileDone = [this](TDLEngine& Sender) { FileDone(Sender); };
    FEngine->OnConnectionLost = [this](TClientData& Sender, int& Answer) {
        ConnectionLost(Sender, Answer);
    };
    ConnectDownloadActions();
}

void TMainForm::ConnectDownloadActions() {
    const auto On = [this](const char* Name, auto Handler) {
        connect(Action(QString::fromLatin1(Name)), &QAction::triggered, this, Handler);
    };
    On("acGo", [this] { GoAction(); });
    On("acActionStrip", [this] { SetNextAction(TSiteAction::Strip); });
    On("acActionUpdate", [this] { SetNextAction(TSiteAction::Update); });
    On("acActionContinue", [this] { SetNextAction(TSiteAction::ContinueStrip); });
    On("acResumePaused", [this] { ResumePaused(); });
    // The same pauses as the status window's Quick Pause: the run stops
    // where it is and can be resumed later.
    On("acPause", [this] { PauseSite(CurrentSite()); });
    On("acPauseAll", [this] {
        FEngine->QuickPauseAll();
        UpdateActions();
    });
    // The new value is the opposite of the member, not the check mark, which Qt has already
    // toggled by now. The same holds for the next action.
    On("acAutomatic", [this] { SetAutomatic(!FAutomatic); });
    On("acDisconnect", [this] { SetDisconnectWhenDone(!FDisconnectWhenDone); });
    Action(QStringLiteral("acAutomatic"))->setVisible(false);
    // UpdateActions still enables and checks this action but does not change its visibility, so it
    // stays hidden.
    Action(QStringLiteral("acActionNone"))->setVisible(false);

    // The two windows of the Download menu.
    QMenu* Download = nullptr;
    // The menu is found by the title CreateMenus gave it. If there is none, the two actions are
    // still created and registered, as other code looks them up by name.
    for (QAction* Item : menuBar()->actions())
        if (Item->text() == QStringLiteral("&Download"))
            Download = Item->menu();
    auto* Status = new QAction(QStringLiteral("Download status window"), this);
    Status->setObjectName(QStringLiteral("Downloadstatuswindow1"));
    Status->setCheckable(true);
    connect(Status, &QAction::triggered, this, [this] {
        // The check mark follows the window through its visibility callback.
        if (FStatus->isVisible()) {
            FStatus->hide();
        } else {
            FStatus->SetEngine(FEngine.get());
            FStatus->show();
        }
    });
    auto* Paused = new QAction(QStringLiteral("View paused sites"), this);
    Paused->setObjectName(QStringLiteral("Viewpausedsites1"));
    connect(Paused, &QAction::triggered, this, &TMainForm::ShowPausedSites);
    // DoShowApp and ShowDownloadParts look for the status action under this name.
    FActions[Status->objectName()] = Status;
    FActions[Paused->objectName()] = Paused;
    if (Download != nullptr) {
        Download->addSeparator();
        Download->addAction(Status);
        Download->addAction(Paused);
    }
}

void TMainForm::FirstShowDownloadParts() {
    FStatus->LoadLogs();
    // Idle holds until HandToEngine has started a site.
    FStatus->SetIdle(true);
}

// Links the paused sites window and the status window to the main window. Resume and parse differ
// only in the last argument of DoGo, ParseOnly. Each callback gets a number and looks the site up
// afresh, so one that has gone is ignored.
void TMainForm::ShowDownloadParts() {
    FStatus->SetEngine(FEngine.get());
    FPausedSites->OnResume = [this](TPausedSites&, std::int32_t RefNo) {
        if (TSite* Site = FSiteList->FindByRefNo(RefNo))
            DoGo(Site, FAutomatic, false);
    };
    FPausedSites->OnParse = [this](TPausedSites&, std::int32_t RefNo) {
        if (TSite* Site = FSiteList->FindByRefNo(RefNo))
            DoGo(Site, FAutomatic, true);
    };
    // Takes the entry off the active list only; the site list is left alone.
    FPausedSites->OnRemove = [this](TPausedSites&, std::int32_t RefNo) {
        FActiveList->RemoveRefNo(RefNo);
    };
    QAction* Check = Action(QStringLiteral("Downloadstatuswindow1"));
    FStatus->SetOnVisibleChange([Check](bool Visible) { Check->setChecked(Visible); });
    // The callback tells only of later changes, so the present state is copied once.
    Check->setChecked(FStatus->isVisible());
}

void TMainForm::ShowPausedSites() {
    FPausedSites->Execute(*FActiveList, *FSiteList);
}

// Returns true only if the site went to the engine at once. When a connection has to be dialled
// first, it returns false although the start may still succeed, and Done brings the real outcome
// later. A caller that needs the result should therefore use Done.
bool TMainForm::DoGo(TSite* Site, bool Automatic, bool ParseOnly, TGoDone Done) {
    // Gives the same answer to the callback and to the caller, for the routes that end at once.
    const auto Finish = [&Done](bool Started) {
        if (Done)
            Done(Started);
        return Started;
    };
    FStatus->SetEngine(FEngine.get());
    if (Site == nullptr)
        return Finish(false);
    // Refusals are written to the log in automatic mode, since a box might find nobody there; a
    // user gets the box.
    if (Site->ReadOnly()) {
        if (Automatic)
            GetLog().Add("Site: " + Site->Name() + " could not be downloaded - it is read only.");
        else
            FBoxes.Show({TMessageKind::Error,
                         "This site is read only and cannot be downloaded. If it has been copied "
                         "off CD ensure none of the files are set to read only and try again.",
                         TMessageButtons::Ok, ReadOnlyHelp},
                        {});
        return Finish(false);
    }
    if (Site->Running()) {
        if (!Automatic)
            FBoxes.Show({TMessageKind::Warning, RunningText, TMessageButtons::Ok, RunningHelp}, {});
        GetLog().Add("Site already started: " + Site->Name());
        return Finish(false);
    }
    GetLog().Add("Starting Site: " + Site->Name());
    // Set before dialling, so an attempt that fails for lack of a connection counts too.
    Site->SetLastAttempt(Now());
    Site->Changed();
    if (Automatic)
        AutoLog("Starting site: " + Site->Name());
    if (::UseDialup && !TActiveList::IsDialUpConnected()) {
        DialForGo(Site->RefNo(), Automatic, ParseOnly, std::move(Done));
        // Done has been moved away, so Finish must not be used here; DialForGo reports the
        // outcome.
        return false;
    }
    return Finish(HandToEngine(*Site, Automatic, ParseOnly));
}

// Chooses among three ways to connect. A user without SilentConnect picks the connection;
// automatic mode with SchManStart at 1 asks first; the remaining cases dial at once. The site is
// passed by number, because it may be gone when the dial ends.
void TMainForm::DialForGo(std::int32_t RefNo, bool Automatic, bool ParseOnly, TGoDone Done) {
    // Held by value in the callbacks, which can run after this method has returned. A result other
    // than Connected counts as failure.
    const auto Dialled = [this, RefNo, Automatic, ParseOnly, Done](int Result) {
        const bool Ok = Result == TConnecting::Connected;
        GoDialled(RefNo, Automatic, ParseOnly, Ok, Done);
    };
    if (!::SilentConnect && !Automatic) {
        // The user picks the connection and dials it.
        FConnecting->NoQuestion = false;
        FConnecting->NoMessage = false;
        // Zero drops the time noted by an earlier silent dial.
        FDialTime = 0;
        FConnect->Choose(::Connection, Dialled);
        return;
    }
    // Kept as a function because it runs either directly or after the question is answered with
    // Yes.
    const auto Dial = [this, Automatic, Dialled] {
        if (Automatic) {
            // Noted before the dial, so it is the count as it stood when the connection was
            // opened.
            FFilesAtDialUp = FEngine->GetTotalFileCount();
            AutoLog("Opening dial up connection");
        }
        FConnecting->NoQuestion = true;
        FConnecting->NoMessage = true;
        FConnecting->Dial(::Connection, true, [this, Automatic, Dialled](int Result) {
            if (Result == TConnecting::Connected) {
                // Only a link this dial brought up counts as ours.
                FDialledByUs = FDialledByUs || (Automatic && !FConnecting->BroughtUp().empty());
                FDialTime = Now();
            } else if (Automatic) {
                AutoLog("Unable to open dial up connection: " + FConnecting->ErrorText());
                // Runs before the flag is cleared, so it still sees whether an earlier dial was
                // ours.
                UnattendedFinish();
                FDialledByUs = false;
            }
            // Comes last, so that GoDialled finds the dial time and the flag already updated.
            Dialled(Result);
        });
    };
    if (Automatic && ::SchManStart == 1) {
        // A copy of the number valid when the question is asked. If the member has changed by the
        // time of the answer, the answer is out of date: nothing is dialled and Done is not
        // called.
        const std::uint64_t Token = FGoQuestionToken;
        FBoxes.Show({TMessageKind::Question,
                     "One or more queued sites is due for download. Connect?",
                     TMessageButtons::YesNo},
                    [this, Token, Dial, Done](TMessageAnswer Answer) {
                        // A question that the closing of the window ended
                        // was answered No already.
                        if (Token != FGoQuestionToken)
                            return;
                        if (Answer == TMessageAnswer::Yes) {
                            Dial();
                            return;
                        }
                        // A No does not pass through GoDialled, so the time is noted here and the
                        // scheduled sites are not tried again.
                        FLastCancelledConnection = Now();
                        AutoLog("User cancelled connection request");
                        if (Done)
                            Done(false);
                    });
        return;
    }
    Dial();
}

// Ends the dial route of DoGo. Started becomes true only if the engine took the site; a failed
// dial, a site that has gone and one already running all report false.
void TMainForm::GoDialled(std::int32_t RefNo, bool Automatic, bool ParseOnly, bool Ok,
                          const TGoDone& Done) {
    bool Started = false;
    if (!Ok) {
        // Noted before the scheduled sites are looked at, so that StartScheduledSites runs with
        // the new time in place.
        FLastCancelledConnection = Now();
        StartScheduledSites(true);
    } else {
        // A working connection wipes out the earlier refusal.
        FLastCancelledConnection = 0;
        if (TSite* Site = FSiteList->FindByRefNo(RefNo)) {
            // The site may have been started while the dial ran.
            if (Site->Running())
                GetLog().Add("Site already started: " + Site->Name());
            else
                Started = HandToEngine(*Site, Automatic, ParseOnly);
        }
    }
    if (Done)
        Done(Started);
}

// The common last step of DoGo and GoDialled; both check first that the site is not running. Turns
// an exception into false, so callers need no handler of their own.
bool TMainForm::HandToEngine(TSite& Site, bool Automatic, bool ParseOnly) {
    try {
        GetLog().Add("Setting NewPanelBack.ActiveSite");
        if (FPanel)
            FPanel->SetActiveSite(&Site);
        GetLog().Add("DLEngine.AddSite");
        // If this throws, the steps below are skipped: the site is neither marked as running nor
        // put on the active list.
        FEngine->AddSite(Site, Site.Action(), Automatic, ParseOnly);
        FConnectionKept = false;
        Site.SetSchWhen(1);
        Site.SetRunning(true);
        GetLog().Add("ActiveList.AddSite");
        FActiveList->AddSite(Site);
        FStatus->SetIdle(false);
        // Must follow SetRunning, because ActionInputs reads the running state from the site.
        UpdateActions();
        FNews->CheckRefresh();
        GetLog().Add(".DoGo completed succesfully.");
        return true;
    } catch (const std::exception& Error) {
        // Logged in both modes, as automatic mode shows no box.
        GetLog().Add(std::string("DoGo: ") + Error.what());
        // A start the user asked for says why nothing happens (another
        // process working on the copy, a data folder that is a link).
        if (!Automatic)
            FBoxes.Show({TMessageKind::Warning, Error.what()}, {});
        return false;
    }
}

// Looks at the tree node first, so a selected category or schedule wins over a site picked in the
// sites list. A category asks before it starts its sites, a schedule starts them without asking,
// and otherwise the current site alone is started.
void TMainForm::GoAction() {
    TSiteTreeNode* Node = CurrentTreeNode();
    if (Node != nullptr &&
        (Node->Kind() == TNodeKind::Category || Node->Kind() == TNodeKind::AddedCategory)) {
        std::vector<std::int32_t> RefNos;
        SitesBelow(*Node, RefNos);
        FBoxes.Show({TMessageKind::Question,
                     "Download every site in category " + Node->Text() + "?",
                     TMessageButtons::YesCancel},
                    [this, RefNos](TMessageAnswer Answer) {
                        if (Answer != TMessageAnswer::Yes)
                            return;
                        // A site removed while the question was open gives null, which DoGo turns
                        // down quietly, and the loop goes on.
                        for (std::int32_t RefNo : RefNos)
                            DoGo(FSiteList->FindByRefNo(RefNo), false, false);
                    });
        return;
    }
    if (Node != nullptr && Node->Kind() == TNodeKind::Schedule) {
        std::vector<std::int32_t> RefNos;
        SitesBelow(*Node, RefNos);
        for (std::int32_t RefNo : RefNos)
            DoGo(FSiteList->FindByRefNo(RefNo), false, false);
        return;
    }
    if (TSite* Site = CurrentSite())
        DoGo(Site, false, false);
}

// Three actions share this path. Full download asks first because it replaces files; the others
// are applied at once.
void TMainForm::SetNextAction(TSiteAction Next) {
    TSite* Site = CurrentSite();
    if (Site == nullptr) {
        // The click has already toggled the check mark, so it is set back even though there is no
        // site.
        UpdateActions();
        return;
    }
    const std::int32_t RefNo = Site->RefNo();
    // Finds the site again and tests whether it is running only now, since both can change while
    // the question is open.
    const auto Apply = [this, RefNo, Next] {
        TSite* Target = FSiteList->FindByRefNo(RefNo);
        if (Target == nullptr)
            return;
        if (Target->Running()) {
            FBoxes.Show({TMessageKind::Warning, RunningText, TMessageButtons::Ok, RunningHelp}, {});
        } else if (Next == TSiteAction::ContinueStrip) {
            // Resume stands for two actions. If the site does not offer ContinueStrip, for example
            // because an update was interrupted, ContinueUpdate is set instead.
            Target->SetAction(Target->Actions().Has(TSiteAction::ContinueStrip)
                                  ? TSiteAction::ContinueStrip
                                  : TSiteAction::ContinueUpdate);
        } else {
            Target->SetAction(Next);
        }
        Target->Changed();
        UpdateActions();
    };
    if (Next != TSiteAction::Strip) {
        Apply();
        return;
    }
    // The check mark moves only when the user agrees.
    UpdateActions();
    FBoxes.Show({TMessageKind::Question,
                 "Setting action to Full Download will replace any files already downloaded. "
                 "Continue?",
                 TMessageButtons::OkCancel, FullDownloadHelp},
                [this, Apply](TMessageAnswer Answer) {
                    // Another answer leaves the action as it was and only refreshes the check
                    // marks.
                    if (Answer == TMessageAnswer::Ok || Answer == TMessageAnswer::Yes)
                        Apply();
                    else
                        UpdateActions();
                });
}

void TMainForm::ResumePaused() {
    for (int I = FActiveList->Count() - 1; I >= 0; --I) {
        // DoGo may shorten the list during the loop. If it falls from 5 entries to 2 after index
        // 4, indexes 3 and 2 are skipped and the loop goes on at 1.
        if (I >= FActiveList->Count())
            continue;
        const std::int32_t RefNo = FActiveList->Items(I);
        TSite* Site = FSiteList->FindByRefNo(RefNo);
        if (Site == nullptr) {
            GetLog().Add("Active site can't be found: " + std::to_string(RefNo));
            // A number without a site can't be resumed, so its entry is dropped.
            FActiveList->Delete(I);
            continue;
        }
        DoGo(Site, false, false);
    }
}

// Accepts null, so CurrentSite can be passed straight in. The run is found by comparing site
// addresses, and the first match ends the search. A site without a run only causes a refresh of
// the actions.
void TMainForm::PauseSite(const TSite* Site) {
    if (Site == nullptr)
        return;
    for (int I = 0; I < FEngine->GetClientCount(); ++I) {
        TClientData* Run = FEngine->GetClient(I);
        if (Run != nullptr && &Run->Site() == Site) {
            Run->QuickPause();
            break;
        }
    }
    UpdateActions();
}
