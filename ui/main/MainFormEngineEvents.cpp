// What the main window does when the engine reports back: a run has ended,
// every run is parsing, a file is done, the connection was lost.
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/MainSupport.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "sites/DiskFileList.h"
#include "sites/FileData.h"
#include "sites/Site.h"
#include "sites/SiteHistory.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/Connecting.h"
#include "ui/dialogs/V2Status.h"

#include <QTabWidget>
#include <QTimer>

namespace {

// The continue that follows an interrupted run of the action Next.
TSiteAction ContinueOf(TSiteAction Next) {
    return Next == TSiteAction::Update || Next == TSiteAction::None ||
                   Next == TSiteAction::ContinueUpdate
               ? TSiteAction::ContinueUpdate
               : TSiteAction::ContinueStrip;
}

// After a run that failed: update when the site allows it, else a full
// download.
TSiteAction RestartOf(const TSite& Site) {
    return Site.Actions().Has(TSiteAction::Update) ? TSiteAction::Update : TSiteAction::Strip;
}

// How many files of the site the run could not get. The icon the program
// asks every server for on its own is no file of the site: a site without
// one has nothing missing.
int FailedFileCount(TDiskFileList& List) {
    int Failed = 0;
    for (int Index = 0; Index < List.Count(); ++Index) {
        std::unique_ptr<PFileData> Item = List.GetItem(Index);
        Failed += IsFailedFile(*Item) && (Item->FileFlags() & TFileFlag::FavIcon) == 0 ? 1 : 0;
        List.ReleaseItem(Item);
    }
    return Failed;
}

// What a run that ended with End did, for its line in the history.
TRunOutcome RunOutcomeOf(std::uint8_t End, bool ServerStopped, bool Errors) {
    switch (End) {
    case TEndStatus::CompleteWorking:
    case TEndStatus::ParseError:
        return Errors ? TRunOutcome::CompletedWithErrors : TRunOutcome::Completed;
    case TEndStatus::Paused:
        return TRunOutcome::Paused;
    case TEndStatus::AbortedWorking:
        return ServerStopped ? TRunOutcome::ServerStopped : TRunOutcome::Paused;
    default:
        return TRunOutcome::Failed;
    }
}

} // namespace

void TMainForm::SiteDone(TDLEngine& Sender, TClientData& Run) {
    TSite& Site = Run.Site();
    ::Paralel = Sender.GetThreadCount();
    // The engine has cleared the running flag already, so that the site may
    // be started again from here.
    Site.SetRunning(false);
    GetLog().Add("Site done: " + Site.Name());

    if (FPanel) {
        const bool ShowIt =
            FPanel->CurrentPage() == ppSpecial &&
            FContent->NewPages->tabText(FContent->NewPages->indexOf(FContent->NewSpecial)) ==
                QStringLiteral("Active");
        FPanel->SiteDone(&Site, ShowIt);
    }

    const std::uint8_t End = Run.EndStatus;
    // A run that can be continued stays listed, so that a crash or a close
    // does not forget it.
    if (End == TEndStatus::AbortedWorking || End == TEndStatus::Paused ||
        End == TEndStatus::ConnectionLostAfterAbort)
        GetLog().Add("Status=AbortedAndWorking/PausedNotParsed, so not writing active list");
    else
        FActiveList->RemoveSite(Site);

    Site.SetLastAction(Site.Action());
    bool Errors = false;
    switch (End) {
    case TEndStatus::ParseError:
    case TEndStatus::CompleteWorking:
        if (End == TEndStatus::ParseError) {
            ErrorLine(Site.Name() + ": One or more errors occured during parsing.  Some files may "
                                    "not be browseable.");
            Errors = true;
        }
        // A run that could not get some of the site's files did not
        // complete without errors.
        if (const int Failed = FailedFileCount(Run.FileList()); Failed > 0) {
            ErrorLine(Site.Name() + ": " + std::to_string(Failed) +
                      (Failed == 1 ? " file" : " files") +
                      " could not be downloaded (the site's Errors tab lists them).");
            Errors = true;
        }
        Site.SetAction(TSiteAction::Update);
        Site.SetActions(TSiteActions::FromBits(11));
        Site.SetLastUpdate(Now());
        break;
    case TEndStatus::AbortedWorking:
    case TEndStatus::ConnectionLostAfterAbort:
        // A run that paused itself says why; Resume goes on from there.
        if (!Run.StoppedAnswering.empty()) {
            ErrorLine(Site.Name() + ": " + Run.StoppedAnswering);
            Errors = true;
        }
        Site.SetAction(ContinueOf(Site.Action()));
        Site.SetActions(TSiteActions::FromBits(31));
        Site.SetLastUpdate(Now());
        break;
    case TEndStatus::Paused:
        Site.SetRootFile({});
        Site.SetAction(ContinueOf(Site.Action()));
        Site.SetActions(TSiteActions::FromBits(29));
        break;
    case TEndStatus::NotStarted:
        if (Run.NotStartedCode != 1001) {
            ErrorLine(Site.Name() + ": Error downloading site: " + Run.NotStartedText);
            Errors = true;
        }
        break;
    case TEndStatus::StreamError:
        ErrorLine(Site.Name() + ": A disk error occured. Downloading has been aborted.");
        Site.SetRootFile({});
        Site.SetAction(RestartOf(Site));
        Errors = true;
        break;
    default:
        Site.SetRootFile({});
        ErrorLine(End == TEndStatus::AbortedNotWorking
                      ? Site.Name() + ": An unrecoverable error occured while downloading - this "
                                      "probably means you've run out of disk space"
                      : Site.Name() + ": Dial up was disconnected and an error occured.");
        Site.SetAction(RestartOf(Site));
        Errors = true;
        break;
    }
    Site.Changed();

    const bool Unattended = FAutomatic || Run.Automatic();
    if (Unattended)
        AutoLog(Site.Name() +
                (Errors ? " completed - there were errors." : " completed without errors."));
    if (Sender.GetSiteCount() < 2) {
        FStatus->SetIdle(true);
        if (FDisconnectWhenDone || ::Disconnect)
            FConnecting->HangUp();
        if (Unattended)
            UnattendedFinish();
    }

    FDisconnectWhenDone = false;
    // A run that never started downloaded nothing: it is no download of
    // the history.
    if (End != TEndStatus::NotStarted) {
        FHistory->Add(Site, nullptr, Now(),
                      RunOutcomeOf(End, !Run.StoppedAnswering.empty(), Errors));
        // Saved now: a crash later must not lose the line.
        if (!FHistory->SaveToFile())
            GetLog().Add("Unable to write " + FHistory->FileName());
    }
    UpdateActions();
    SaveSettings();
    SaveSiteList();
    StartScheduledSites(FAutomatic);
    if (FPanel && FPanel->CurrentPage() == ppWelcome)
        FPanel->ShowWelcome();
}

void TMainForm::AllDownloadsDone(TDLEngine& /*Sender*/) {
    HangUpAfterDownloads();
    if (FDisconnectWhenDone || ::Disconnect)
        FConnecting->HangUp();
    FDisconnectWhenDone = false;
    const int Page = FStatus->Pages()->currentIndex();
    if (Page == TV2Status::ThreadsPage || Page == TV2Status::SitesPage)
        FStatus->Pages()->setCurrentIndex(TV2Status::ParsingPage);
}

void TMainForm::FileDone(TDLEngine& /*Sender*/) {
    // The limits pause runs, which must not happen inside the engine's
    // handling of a transfer: they are checked on the next turn.
    if (!FAutomatic || FFileCheckQueued)
        return;
    FFileCheckQueued = true;
    QTimer::singleShot(0, this, &TMainForm::CheckFileLimits);
}

void TMainForm::CheckFileLimits() {
    FFileCheckQueued = false;
    if (!FAutomatic)
        return;
    if (::SchMaxAllFiles > 0 && FEngine->GetTotalFileCount() - FFilesAtDialUp > ::SchMaxAllFiles) {
        AutoLog("Max file count exceeded (all sites) - aborting");
        FEngine->PauseAndParseAll();
    }
    if (::SchMaxSiteFiles <= 0)
        return;
    std::vector<TClientData*> Over;
    for (int I = 0; I < FEngine->GetClientCount(); ++I) {
        TClientData* Run = FEngine->GetClient(I);
        if (Run != nullptr && Run->EndStatus == TEndStatus::Running &&
            Run->FetchedCount > ::SchMaxSiteFiles)
            Over.push_back(Run);
    }
    for (TClientData* Run : Over) {
        AutoLog(Run->Site().Name() + ": Max file count exceeded - aborting");
        Run->PauseAndParse();
    }
}

void TMainForm::ConnectionLost(TClientData& /*Sender*/, int& Answer) {
    Answer = 0;
    // Without dial-up there is no link of ours to bring back.
    if (!::UseDialup || TActiveList::IsDialUpConnected())
        return;
    // Every run that loses the link meanwhile waits for the same attempt.
    Answer = 2;
    if (FReconnecting)
        return;
    FReconnecting = true;
    // The question and the dial run on the event loop, never inside the
    // transfer that noticed the loss.
    QTimer::singleShot(0, this, &TMainForm::Reconnect);
}

void TMainForm::Reconnect() {
    if (FAutomatic && ::SchManStart == 0) {
        AutoLog("Dial up connection lost - reopening");
        FConnecting->NoMessage = true;
        FConnecting->Dial(::Connection, false, [this](int Result) {
            if (Result == TConnecting::Connected) {
                AutoLog("Reconnected succesfully");
                ReconnectFinished(0);
            } else {
                AutoLog("Unable to reopen dial up connection: " + FConnecting->ErrorText());
                ReconnectFinished(1);
            }
        });
        return;
    }
    FBoxes.Show(
        {TMessageKind::Question,
         "The dial up connection has been lost. Would you like to reconnect?",
         TMessageButtons::YesNo},
        [this](TMessageAnswer Answer) {
            if (Answer != TMessageAnswer::Yes) {
                AutoLog("Disconnected.  User cancelled reconnection request.");
                ReconnectFinished(1);
                return;
            }
            if (FAutomatic)
                AutoLog("Reconnecting after user confirmation");
            FConnecting->NoMessage = false;
            FConnecting->Dial(::Connection, false, [this](int Result) {
                if (Result == TConnecting::Connected) {
                    if (FAutomatic)
                        AutoLog("Reconnection successful");
                    ReconnectFinished(0);
                    return;
                }
                FBoxes.Show({TMessageKind::Error, "Unable to re-open dial up connection"}, {});
                if (FAutomatic)
                    AutoLog("Reconnection failed");
                ReconnectFinished(1);
            });
        });
}

void TMainForm::ReconnectFinished(int Result) {
    FReconnecting = false;
    FEngine->ReconnectDone(Result == 1);
}
