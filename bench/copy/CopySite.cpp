#include "bench/copy/CopySite.h"

#include "engine/DLEngine.h"
#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptions.h"
#include "foundation/UrlAddress.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/CopyLock.h"
#include "sites/CopyPath.h"
#include "sites/Site.h"
#include "sites/SiteList.h"

#include <QEventLoop>
#include <QTimer>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

// The folder and its data folder exist and take a new file; otherwise why
// not. Checked before the run: the engine would only record each file it
// cannot create and end "complete" with nothing stored.
std::string CheckWritable(const std::string& Folder) {
    const std::string DataFolder = Folder + "Siteloom/";
    std::error_code Error;
    std::filesystem::create_directories(DataFolder, Error);
    if (Error)
        return "cannot create the folder " + DataFolder + ": " + Error.message();
    const std::string Probe = DataFolder + ".write-check";
    bool Written = false;
    {
        std::ofstream Out(Probe, std::ios::binary | std::ios::trunc);
        Written = static_cast<bool>(Out << "check" << std::flush);
    }
    std::filesystem::remove(Probe, Error);
    return Written ? std::string() : "cannot write into the folder " + DataFolder;
}

std::string OwnFileName(const std::string& Folder) {
    return Folder + "Siteloom/" + std::string(SiteDataFileNames[11]);
}

// Writes the site's record into its folder; what failed, empty when nothing.
std::string StoreSite(const TSite& Site, const std::string& Folder) {
    try {
        std::string Tag;
        Site.WriteTag(Tag);
        const std::string Name = TCopyDataFolder(Folder).File(std::string(SiteDataFileNames[11]));
        if (!platform::ReplaceFileSafely(Name, Tag))
            return "cannot write " + OwnFileName(Folder);
    } catch (const std::exception& Error) {
        return std::string("cannot store the site's settings: ") + Error.what();
    }
    return {};
}

// The site of the copy: the one a copy made before left in the folder, or
// a new one; then the stored text of --site, the command line's address,
// depth and settings. Raises what the site's reading raises.
TSite& PrepareSite(TSiteList& List, const TCopyOptions& Options) {
    TSite* Site = nullptr;
    if (std::filesystem::exists(OwnFileName(Options.Folder))) {
        TSiteFolderStatus Status = TSiteFolderStatus::NotOpened;
        Site = List.OpenSiteFolder(Options.Folder, Status);
    }
    if (Site == nullptr)
        Site = List.AddSite();
    if (!Options.SiteFile.empty()) {
        const std::optional<std::string> Text = platform::ReadFileBytes(Options.SiteFile);
        if (!Text)
            throw std::runtime_error("no such site file: " + Options.SiteFile);
        Site->ReadFromTagText(*Text);
    }
    Site->SetFolder(Options.Folder);
    Site->SetStartURL(Options.StartURL);
    if (Site->Name().empty())
        Site->SetName(MakeSiteName(Options.StartURL));
    if (Options.Depth)
        Site->SetPrimaryDepth(*Options.Depth);
    for (const auto& [Name, Value] : Options.Settings)
        Site->ReadAttribute(Name, Value);
    Site->PrepareFilters();
    return *Site;
}

TSiteAction ActionOf(const TCopyOptions& Options) {
    if (Options.Continue)
        return Options.Update ? TSiteAction::ContinueUpdate : TSiteAction::ContinueStrip;
    return Options.Update ? TSiteAction::Update : TSiteAction::Strip;
}

std::string EndStatusText(const TClientData& Run) {
    switch (Run.EndStatus) {
    case TEndStatus::CompleteWorking:
        return {};
    case TEndStatus::CompleteNotWorking:
        return "the copy ended, but stored files could not be handed over (see Siteloom/Strip.log)";
    case TEndStatus::AbortedWorking:
    case TEndStatus::AbortedNotWorking:
        if (!Run.StoppedAnswering.empty())
            return Run.StoppedAnswering + "; --continue goes on from where it stopped";
        return "the copy was aborted";
    case TEndStatus::Paused:
        return "the copy was paused";
    case TEndStatus::NotStarted:
        if (!Run.ListsNotRead.empty())
            return Run.ListsNotRead;
        // The run's own refusals already say what happened to the start
        // address; a failure of the transfer gets that said before it.
        if (Run.NotStartedText.starts_with("the start address"))
            return Run.NotStartedText;
        // The codes above 999 are the engine's own, for failures no server
        // answered: only a status a server sent is shown.
        return "the start address could not be fetched: " +
               (Run.NotStartedCode > 0 && Run.NotStartedCode < 1000
                    ? std::to_string(Run.NotStartedCode) + " "
                    : "") +
               Run.NotStartedText;
    case TEndStatus::StreamError:
        return "a file could not be written into the folder";
    case TEndStatus::ParseError:
        return "a page could not be rewritten";
    case TEndStatus::ConnectionLost:
    case TEndStatus::ConnectionLostAfterAbort:
        return "the connection was lost";
    default:
        return "the copy ended with status " + std::to_string(Run.EndStatus);
    }
}

TCopyProgress Snapshot(TDLEngine& Engine, Clock::time_point Start) {
    TCopyProgress Progress;
    Progress.Seconds = SecondsSince(Start);
    Progress.Bytes = Engine.Pool().BytesReceived;
    if (Engine.GetClientCount() > 0) {
        TClientData& Run = *Engine.GetClient(0);
        Progress.FilesDone = Run.FetchedCount;
        Progress.FilesListed = Run.FileList().Count();
        Progress.Parsing = Run.Phase == TRunPhase::QueuedForParse;
    }
    Progress.ParsePercent = Engine.GetParseStatus().Progress;
    return Progress;
}

std::string Fixed(double Value, int Decimals) {
    char Text[64];
    const auto End =
        std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, Decimals).ptr;
    return std::string(Text, End);
}

} // namespace

TCopyResult CopySite(const TCopyOptions& Options,
                     const std::function<void(const TCopyProgress&)>& OnProgress,
                     const std::atomic<bool>* Stop) {
    TCopyResult Result;
    const Clock::time_point Start = Clock::now();
    SetGlobalDefaults();
    Paralel = Options.Slots;
    // Judged before anything is read or written in the data folder: a
    // folder that is a symbolic link would carry the site's record and the
    // check below to wherever it leads.
    if (const TCopyDataFolder Data(Options.Folder); !Data.Usable()) {
        Result.Failure = Data.RefusalText();
        return Result;
    }
    Result.Failure = CheckWritable(Options.Folder);
    if (!Result.Failure.empty())
        return Result;
    // Held from the first write of the site's record to the last, so that a
    // second copy program or window on the folder is refused before either
    // changes anything; the run takes the same lock.
    const TCopyLock Lock{TCopyDataFolder(Options.Folder)};
    if (Lock.HeldElsewhere()) {
        Result.Failure = Lock.RefusalText();
        return Result;
    }

    TSiteList List;
    TSite* Site = nullptr;
    try {
        Site = &PrepareSite(List, Options);
    } catch (const std::exception& Error) {
        Result.Failure = std::string("the site's settings: ") + Error.what();
        return Result;
    }

    // The site as the run begins, so that a copy killed before its end can
    // be continued.
    if (const std::string Failure = StoreSite(*Site, Options.Folder); !Failure.empty()) {
        Result.Failure = Failure;
        return Result;
    }

    {
        TDLEngine Engine;
        Engine.SetThreadCount(Options.Slots);
        Engine.SetTimeOut(TimeOut);
        QEventLoop Loop;
        bool Done = false;
        bool Pausing = false;
        Engine.OnSiteDone = [&](TDLEngine& Sender, TClientData& Run) {
            Result.EndStatus = Run.EndStatus;
            Result.Failure = EndStatusText(Run);
            if (!Result.Failure.empty() && Pausing && Run.EndStatus != TEndStatus::NotStarted)
                Result.Failure =
                    "the copy was interrupted; --continue goes on from where it stopped";
            Result.Copied = Result.Failure.empty();
            Result.Pages = Run.Site().NewPages() + Run.Site().ChangedPages();
            Result.OtherFiles = Run.Site().NewFiles() + Run.Site().ChangedFiles();
            Result.FilesDone = Run.FetchedCount;
            Result.Bytes = Sender.Pool().BytesReceived;
            Done = true;
            Loop.quit();
        };
        // Each result of a transfer; the last one ends the fetching.
        Engine.OnFileDone = [&](TDLEngine&) { Result.DownloadSeconds = SecondsSince(Start); };
        QTimer Ticker;
        if (OnProgress) {
            QObject::connect(&Ticker, &QTimer::timeout,
                             [&] { OnProgress(Snapshot(Engine, Start)); });
            Ticker.start(1000);
        }
        // A request to stop is looked at a few times a second: it comes from a
        // signal handler, which may do no more than set the flag. It pauses
        // as the window's Pause does: the transfers stop and the lists are
        // saved, without waiting for the pages to be rewritten (the continue
        // does that), so that it takes no longer for a large site.
        QTimer StopCheck;
        if (Stop != nullptr) {
            QObject::connect(&StopCheck, &QTimer::timeout, [&] {
                if (!Pausing && Stop->load()) {
                    Pausing = true;
                    Engine.QuickPauseAll();
                }
            });
            StopCheck.start(100);
        }
        try {
            Engine.AddSite(*Site, ActionOf(Options), false, false);
        } catch (const std::exception& Error) {
            Result.Failure = std::string("the copy could not start: ") + Error.what();
            return Result;
        }
        if (!Done)
            Loop.exec();
    }

    // The site as the run left it, for an update or a continuation later.
    if (const std::string Failure = StoreSite(*Site, Options.Folder);
        !Failure.empty() && Result.Copied) {
        Result.Copied = false;
        Result.Failure = Failure;
    }
    Result.WallSeconds = SecondsSince(Start);
    Result.Usage = ProcessResourceUsage();
    return Result;
}

std::string ProgressLine(const TCopyProgress& P) {
    std::string Line = Fixed(P.Seconds, 0) + " s: " + std::to_string(P.FilesDone) + " of " +
                       std::to_string(P.FilesListed) + " files, " +
                       Fixed(static_cast<double>(P.Bytes) / 1e6, 1) + " MB";
    if (P.Seconds > 0)
        Line += ", " + Fixed(P.FilesDone / P.Seconds, 0) + " files/s";
    if (P.Parsing)
        Line += ", rewriting pages " + std::to_string(P.ParsePercent) + "%";
    return Line;
}

std::string SummaryText(const TCopyResult& R) {
    std::string Text = R.Copied ? "copied" : "failed: " + R.Failure;
    Text += "\npages " + std::to_string(R.Pages) + ", other files " + std::to_string(R.OtherFiles) +
            ", files done " + std::to_string(R.FilesDone) + "\nbytes " + std::to_string(R.Bytes) +
            "\nwall " + Fixed(R.WallSeconds, 3) + " s (fetching " + Fixed(R.DownloadSeconds, 3) +
            " s, after the last transfer " + Fixed(R.WallSeconds - R.DownloadSeconds, 3) +
            " s), cpu " + Fixed(R.Usage.CpuSeconds(), 3) + " s (user " +
            Fixed(R.Usage.UserSeconds, 3) + ", system " + Fixed(R.Usage.SystemSeconds, 3) +
            "), peak memory " + std::to_string(R.Usage.PeakKiB) + " KiB";
    if (R.WallSeconds > 0)
        Text += "\npages/s " + Fixed(R.Pages / R.WallSeconds, 1);
    return Text + "\n";
}
