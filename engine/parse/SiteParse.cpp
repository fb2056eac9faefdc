#include "engine/parse/SiteParse.h"

#include "engine/parse/LinkTranslation.h"
#include "engine/parse/PageLinks.h"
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
          FLog(FSettings.Folder, FSettings.Secrets), FTypeNames(FList),
          FCalls(FSettings.RewriterRemoteRoot(), FSettings.Folder),
          // With it a rewrite writes no page: no page's links are kept.
          FKeepsLinks(!FSettings.NoReParse) {}

    TSiteParseResult Execute() {
        FProgress.Begin();
        FLog.Open();
        MakeRewriter();
        InstallProtectedPage();
        FSegmented = SegmentedFiles(FSettings.DataFolder() + "Segments.dat");
        OpenPageLinks();

        const int Count = FList.Count();
        const int Start = std::clamp(FSettings.NextToParse, 0, Count);
        FKept.assign(static_cast<std::size_t>(Count), false);
        int I = 0;
        for (; I < Count && !FJob.Abort; ++I) {
            FNewEntry = false;
            ParseRecord(I, I < Start);
            if (!FNewEntry)
                KeepEntry(I);
            FProgress.Advance(I * 100 / Count);
        }
        ClosePageLinks();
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
        FJob.PagesKept = FPagesKept;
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
            if (!FRecording) {
                TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded);
                return;
            }
            FLocalIn.assign(LocalName);
            TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded);
            FCalls.Add(URL, PostData, FLocalIn, LocalName, Downloaded);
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
                if (RefreshesStoredCopy(*Item) && !KeptAsItIs(*Item, Local))
                    Recording(*Item, Local, [&] { return RefreshFile(*Item, Local); });
                return;
            }
            Recording(*Item, Local, [&] { return FinishFile(*Item, Local); });
            return;
        }
        FLog.Add("Not Success: " + Item->URL());
        if (HasTemp && !KeepTemp && !FSettings.DontDeleteTempFiles)
            DeleteTemp(Temp);
    }

    bool FinishFile(PFileData& Item, const std::string& Local) {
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
            return false;
        }
        return true;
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

    bool RefreshFile(PFileData& Item, const std::string& Local) {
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
            return false;
        }
        return true;
    }

    void OpenPageLinks() {
        if (!FKeepsLinks)
            return;
        const std::string Name = FSettings.DataFolder() + "PageLinks.dat";
        FOldLinks = std::make_unique<TPageLinksReader>(Name);
        FNewLinks = std::make_unique<TPageLinksWriter>(Name);
    }

    // The entries of the records not reached stay for the next parse; a
    // file written since does not match its entry any more.
    void ClosePageLinks() {
        if (!FNewLinks)
            return;
        FOldLinks->Rest([this](const TPageLinksEntry& Entry) { FNewLinks->Add(Entry); });
        FOldLinks.reset();
        FNewLinks->Commit();
        FNewLinks.reset();
    }

    void KeepEntry(int Index) {
        if (FOldLinks) {
            if (const TPageLinksEntry* Entry = FOldLinks->Find(Index))
                FNewLinks->Add(*Entry);
        }
    }

    // What the rewrite of the record's page reads besides its bytes and its
    // links' answers.
    std::uint64_t EntryKey(PFileData& Item) const {
        std::uint64_t Key = PageLinksHash(FSettings.Folder);
        for (const std::string& Part :
             {FSettings.RewriterRemoteRoot(), Item.URL(), FSettings.DataFolder()}) {
            Key = PageLinksHash(Part, PageLinksHash("\n", Key));
        }
        const char Flags[] = {FSettings.RewriteHTTPS ? '1' : '0', FSettings.IgnoreQuery ? '1' : '0',
                              FSettings.ChangeExtensions ? '1' : '0',
                              FSettings.UseFastStripParser ? '1' : '0',
                              static_cast<char>(Item.FileFlags() & TFileFlag::NoParse)};
        return PageLinksHash({Flags, sizeof Flags}, Key);
    }

    // Whether the stored copy is the one the last rewrite wrote and every
    // link of it translates as it did then: a rewrite would give the same
    // bytes, so the copy is not read at all.
    bool KeptAsItIs(PFileData& Item, const std::string& Local) {
        if (!FOldLinks)
            return false;
        const TPageLinksEntry* Entry = FOldLinks->Find(Item.Index());
        if (Entry == nullptr || FSettings.Folder + Entry->File != Local ||
            Entry->Key != EntryKey(Item) || TFileIdentity::Of(Local) != Entry->Identity)
            return false;
        // A copy whose name no longer fits its type moves.
        if (FSettings.ChangeExtensions && FTypeNames.LocalName(Item) != Local)
            return false;
        const std::optional<std::uint64_t> Digest =
            FCalls.Replay(Entry->Calls, [this](const std::string& URL, const std::string& PostData,
                                               std::string& LocalName, bool& Downloaded) {
                TranslateSiteLink(FTranslation, URL, PostData, LocalName, Downloaded);
            });
        if (Digest != Entry->Digest)
            return false;
        ++FPagesKept;
        return true;
    }

    // Runs Rewrite (true when it went through) and keeps what the page's
    // rewrite depended on, when the rewriter wrote a page.
    template <class TRewrite>
    void Recording(PFileData& Item, const std::string& Local, TRewrite&& Rewrite) {
        if (!FNewLinks) {
            Rewrite();
            return;
        }
        FCalls.Clear();
        FRewriter->OutputFile.clear();
        FRecording = true;
        const bool Done = Rewrite();
        FRecording = false;
        if (!Done || FRewriter->OutputFile != Local || !Local.starts_with(FSettings.Folder))
            return;
        const std::optional<TFileIdentity> Identity = TFileIdentity::Of(Local);
        if (!Identity)
            return;
        FNewEntry = true;
        FEntry.Index = Item.Index();
        FEntry.File.assign(Local, FSettings.Folder.size());
        FEntry.Key = EntryKey(Item);
        FEntry.Identity = *Identity;
        FEntry.Digest = FCalls.Digest();
        FEntry.Calls = FCalls.Bytes();
        FNewLinks->Add(FEntry);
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
    // What each page's rewrite depended on: as the last parse kept it, and
    // as this one keeps it.
    TPageLinkCalls FCalls;
    const bool FKeepsLinks;
    std::unique_ptr<TPageLinksReader> FOldLinks;
    std::unique_ptr<TPageLinksWriter> FNewLinks;
    TPageLinksEntry FEntry;
    std::string FLocalIn;
    bool FRecording = false;
    bool FNewEntry = false;
    std::int64_t FPagesKept = 0;
    std::optional<std::set<int>> FSegmented;
    // Records whose files stay under their names: not parsed, or part files.
    std::vector<bool> FKept;
    TSiteParseResult FResult;
};

} // namespace

TSiteParseResult ParseSite(TSiteData& Job, TParseProgress& Progress) {
    return TSiteParse(Job, Progress).Execute();
}
