#include "engine/parse/SiteParse.h"

#include "engine/parse/LinkTranslation.h"
#include "engine/parse/ParseLog.h"
#include "engine/parse/ParsedSiteFiles.h"
#include "engine/pool/DownloadClient.h"
#include "foundation/FileUtil.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "platform/ShellNotify.h"
#include "sites/CopyPath.h"
#include "sites/DownloadedFile.h"
#include "sites/FileList.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"
#include "sites/SiteFolder.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TSiteParse {
public:
    TSiteParse(TSiteData& Job, TParseProgress& Progress)
        : FJob(Job), FSettings(Job.Settings), FList(Job.FileList), FProgress(Progress),
          FLog(FSettings.Folder, FSettings.Secrets), FTypeNames(FList) {}

    TSiteParseResult Execute() {
        FProgress.Begin();
        FLog.Open();
        MakeRewriter();
        InstallProtectedPage();
        FSegmented = SegmentedFiles(FSettings.DataFolder() + "Segments.dat");

        const int Count = FList.Count();
        const int Start = std::clamp(FSettings.NextToParse, 0, Count);
        FKept.assign(static_cast<std::size_t>(Count), false);
        int I = 0;
        for (; I < Count && !FJob.Abort; ++I) {
            ParseRecord(I, I < Start);
            FProgress.Advance(I * 100 / Count);
        }
        // A stop before the old position leaves the records from there on as
        // they were: the next parse starts there again.
        const bool Stopped = I < Count;
        FResult.NextToParse = Stopped ? std::max(I, Start) : 0;
        FResult.Stopped = Stopped;
        FProgress.End();
        if (FSettings.ChangeExtensions)
            RenameParsedRecords(Stopped ? I : Count);
        FLog.Close();
        FJob.FolderLooks = FFolders.DiskLooks();
        return FResult;
    }

private:
    void MakeRewriter() {
        if (FSettings.UseFastStripParser)
            FRewriter = std::make_unique<TFastStripParser>();
        else
            FRewriter = std::make_unique<TTagStripParser>();
        FTranslation.FileList = &FList;
        FTranslation.RewriteHTTPS = FSettings.RewriteHTTPS;
        FTranslation.IgnoreQuery = FSettings.IgnoreQuery;
        FTranslation.ChangeExtensions = FSettings.ChangeExtensions;
        FTranslation.TypeNames = &FTypeNames;
        FRewriter->SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL,
                                             const std::string& PostData, std::string& LocalName,
                                             bool& Downloaded) {
            TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded);
        });
        FRewriter->SetRemoteRoot(FSettings.RewriterRemoteRoot());
        FRewriter->SetLocalRoot(FSettings.Folder);
        FRewriter->RewriteHTTPS = FSettings.RewriteHTTPS;
        FRewriter->SetProtectedPage(FSettings.DataFolder() + "protected.html");
    }

    void InstallProtectedPage() {
        if (!::InstallProtectedPage(FSettings))
            FLog.Add("Unable to copy dial protect file");
    }

    void ParseRecord(int Index, bool ParsedBefore) {
        THeldRecord Item(FList, Index);
        const std::string Local = LocalFileOf(*Item);
        // A record whose local name was refused has no file in the site.
        if (Local.empty() || !FFolders.MayStoreRecordFile(*Item, FSettings.Folder)) {
            if (!ParsedBefore && !Item->FileOnDisk())
                FLog.Add("Not Success: " + Item->URL());
            return;
        }
        const std::string Temp = Local + ".temp";
        const bool HasTemp = IsFileThere(Temp);
        const bool OnDisk = Item->FileOnDisk();
        // The part files of a paused download stay as they are, under their
        // names, for its next run. When the list of them cannot be read, no
        // ".temp" copy of an unfinished file is deleted.
        const bool Segmented = FSegmented && FSegmented->count(Index) != 0;
        const bool KeepTemp = Segmented || (!FSegmented && !OnDisk);
        if (Segmented)
            FKept[static_cast<std::size_t>(Index)] = true;
        if (ParsedBefore && !HasTemp)
            return;
        if (OnDisk) {
            if (Segmented)
                return;
            // Without ".temp" copy, a stored copy is in place already: a file
            // an update or a continue did not fetch again, whose links are
            // brought up to date with what the run stored or lost, in place;
            // or a parse run again over a finished copy.
            if (!HasTemp && IsFileThere(Local)) {
                if (RefreshesStoredCopy(*Item))
                    RefreshFile(*Item, Local);
                return;
            }
            FinishFile(*Item, Local);
            return;
        }
        FLog.Add("Not Success: " + Item->URL());
        if (HasTemp && !KeepTemp && !FSettings.DontDeleteTempFiles)
            DeleteTemp(Temp);
    }

    void FinishFile(PFileData& Item, const std::string& Local) {
        const std::string State(DownloadStateName(Item.Status()));
        FLog.Add(Local + " " + State);
        try {
            FinishDownloadedFile(FList, *FRewriter, Local, Item.URL(), Item.Index(),
                                 TAbstractStripParser::ModeRewrite, FSettings.ChangeExtensions,
                                 FSettings.NoReParse, &FTypeNames, &FFolders);
        } catch (const std::exception& Error) {
            // The rewriter writes through a temporary name and a move is one
            // step, so the stored copy and the ".temp" copy are as they were.
            FResult.ParseErrorStatus = 11;
            FLog.Add("Parsing error: " + std::string(Error.what()) + " on " + Local + " (" + State +
                     ")");
            Item.SetStatus(TDownloadState::NewWaiting);
            FKept[static_cast<std::size_t>(Item.Index())] = true;
        }
    }

    // The stored copies of an update or a continue that its download did
    // not replace (untouched, or answered without a new copy), but for a
    // redirection's record, whose file is its target's.
    bool RefreshesStoredCopy(PFileData& Item) const {
        const bool Refreshing = FJob.Action == TSiteAction::Update ||
                                FJob.Action == TSiteAction::ContinueStrip ||
                                FJob.Action == TSiteAction::ContinueUpdate;
        const bool Untouched = (Item.FileOnDisk() && Item.Status() != TDownloadState::Success) ||
                               !Item.ContinueThisGo();
        return Refreshing && Untouched && Item.RedirectsTo() == -1 && Item.RedirectsTo2() == -1;
    }

    void RefreshFile(PFileData& Item, const std::string& Local) {
        try {
            RefreshStoredFile(FList, *FRewriter, Local, Item.URL(), Item.Index(),
                              FSettings.ChangeExtensions, FSettings.NoReParse, &FTypeNames,
                              &FFolders);
        } catch (const std::exception& Error) {
            // The stored copy is as it was: the rewriter replaces a file in
            // one step.
            FResult.ParseErrorStatus = 11;
            FLog.Add("Parsing error: " + std::string(Error.what()) + " on " + Local);
            FKept[static_cast<std::size_t>(Item.Index())] = true;
        }
    }

    void DeleteTemp(const std::string& Temp) {
        std::error_code Error;
        if (!fs::remove(Temp, Error) || Error) {
            FLog.Add("Error deleting file: " + Temp);
            return;
        }
        if (FSettings.Notify)
            platform::NotifyShellChange(platform::ShellChange::ItemDeleted, Temp);
    }

    // The records before End take the names their files were written under,
    // but for those whose files stayed under their old names.
    void RenameParsedRecords(int End) {
        for (int Index = 0; Index < End; ++Index) {
            if (FKept[static_cast<std::size_t>(Index)])
                continue;
            THeldRecord Item(FList, Index);
            const std::string Name = FTypeNames.LocalName(*Item);
            if (Name.empty() || Name == Item->Destination())
                continue;
            Item->SetDestination(Name);
            FList.IndexRecord(*Item);
        }
    }

    TSiteData& FJob;
    const TSiteParseSettings& FSettings;
    TFileList& FList;
    TParseProgress& FProgress;
    TParseLog FLog;
    TTypeLocalNames FTypeNames;
    TFolderCheck FFolders;
    TLinkTranslation FTranslation;
    std::unique_ptr<TAbstractStripParser> FRewriter;
    std::optional<std::set<int>> FSegmented;
    // Records whose files stay under their names: not parsed, or part files.
    std::vector<bool> FKept;
    TSiteParseResult FResult;
};

} // namespace

TSiteParseResult ParseSite(TSiteData& Job, TParseProgress& Progress) {
    return TSiteParse(Job, Progress).Execute();
}
