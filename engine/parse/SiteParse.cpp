#include "engine/parse/SiteParse.h"

#include "engine/parse/OrderedWork.h"
#include "engine/parse/PageLinks.h"
#include "engine/parse/ParseLog.h"
#include "engine/parse/ParsedSiteFiles.h"
#include "engine/parse/RecordParse.h"
#include "engine/parse/RunRewrite.h"
#include "platform/ShellNotify.h"
#include "sites/CopyPath.h"
#include "sites/FileList.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The records are parsed on a few workers and their results applied here,
// in the order of the list: the log, the pages' links, the steps that make a
// file final and the progress come out as from one record after another.
//
// What a worker reads of the list does not change while the records are
// parsed: the names by type are given before (GiveTypeNames), and so is what
// a link to each record translates to (LinkAnswers). The one change made
// meanwhile, a record that failed waiting to be fetched again, keeps its
// stored file and so the links that lead to it.
class TSiteParse {
public:
    TSiteParse(TSiteData& Job, TParseProgress& Progress)
        : FJob(Job), FSettings(Job.Settings), FList(Job.FileList), FProgress(Progress),
          FInputs(TRewriteInputs::Of(FSettings)), FLog(FSettings.Folder, FSettings.Secrets),
          FTypeNames(FList),
          // With it a rewrite writes no page: no page's links are kept.
          FShared{Job,        FSettings,  FInputs,
                  FList,      FTypeNames, FFolders,
                  FLeftovers, FSegmented, !FSettings.NoReParse,
                  FAnswers,   false,      FAnswerHashes} {}

    TSiteParseResult Execute() {
        FProgress.Begin();
        // The pages rewritten during the run are all written before this
        // parse looks at any file.
        if (FJob.Rewritten)
            FEarly = FJob.Rewritten->Finish();
        FLog.Open();
        InstallProtectedPage();
        FSegmented = SegmentedFiles(FSettings.DataFolder() + "Segments.dat");
        OpenPageLinks();

        const int Count = FList.Count();
        const int Start = std::clamp(FSettings.NextToParse, 0, Count);
        FKept.assign(static_cast<std::size_t>(Count), false);
        FMarked.assign(static_cast<std::size_t>(Count), false);
        const int I = ParseRecords(Count, Start);
        ClosePageLinks(Count);
        // A stop before the old position leaves the records from there on as
        // they were: the next parse starts there again.
        const bool Stopped = I < Count;
        FResult.NextToParse = Stopped ? std::max(I, Start) : 0;
        FResult.Stopped = Stopped;
        FProgress.End();
        if (FInputs.ChangeExtensions)
            RenameParsedRecords(Stopped ? I : Count);
        FLog.Close();
        FJob.FolderLooks = FFolders.DiskLooks();
        FJob.PagesKept = FPagesKept;
        return FResult;
    }

private:
    // More than four workers were not faster on a copy of 4,000 files, and
    // each holds buffers of its own.
    int WorkerCount() const {
        if (FSettings.Workers > 0)
            return FSettings.Workers;
        return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 4);
    }

    // Parses the records until the end or a stop; gives the number of
    // records done. Those handed to the workers past a stop are dropped
    // once the workers are through with them: their ".temp" copies are
    // still there, and the next parse takes them from there.
    int ParseRecords(int Count, int Start) {
        std::vector<std::unique_ptr<TRecordParser>> Parsers;
        for (int Worker = 0; Worker < WorkerCount(); ++Worker)
            Parsers.push_back(std::make_unique<TRecordParser>(FShared));
        TOrderedWork<TRecordTask> Work(static_cast<int>(Parsers.size()),
                                       [&Parsers](int Worker, TRecordTask& Task) {
                                           Parsers[static_cast<std::size_t>(Worker)]->Parse(Task);
                                       });
        // Enough ahead to keep the workers busy while the results are
        // applied here, and while one of them rewrites a page hundreds of
        // times larger than the others (a site's index of every term): the
        // others go on with the pages after it. A task waiting to be applied
        // holds little more than its log lines and its page's link calls.
        const int Ahead = 128 * Work.Workers();
        int I = 0;
        for (; I < Count && !FJob.Abort; ++I) {
            if (I == 0)
                Prepare(Count);
            for (; FHandedOut < Count && FHandedOut < I + Ahead; ++FHandedOut)
                Work.Add(NewTask(FHandedOut, Start));
            Apply(Work.Front());
            Work.Pop();
            FProgress.Advance(I * 100 / Count);
        }
        return I;
    }

    // What the workers read besides the list, worked out before they start:
    // part of the first record's turn, so that a stop meanwhile ends after
    // that record as a stop during any other does.
    void Prepare(int Count) {
        if (FInputs.ChangeExtensions)
            GiveTypeNames(Count);
        TLinkTranslation Translation = FShared.Translation();
        Translation.Answers = nullptr;
        FAnswers = LinkAnswers(Translation);
        if (FJob.Rewritten)
            FAnswerHashes = AnswerHashesOf(FAnswers);
    }

    TRecordTask NewTask(int Index, int Start) {
        TRecordTask Task;
        Task.Index = Index;
        Task.ParsedBefore = Index < Start;
        if (FOldLinks) {
            if (const TPageLinksEntry* Entry = FOldLinks->Find(Index))
                Task.OldEntry = *Entry;
        }
        if (const auto Early = FEarly.find(Index); Early != FEarly.end()) {
            if (FJob.Rewritten->LoadCalls(Early->second))
                Task.Early = std::move(Early->second);
            FEarly.erase(Early);
        }
        return Task;
    }

    // Applies the result of the record's parse.
    void Apply(TRecordTask& Task) {
        for (const std::string& Line : Task.Lines)
            FLog.Add(Line);
        bool Failed = Task.Failed;
        if (Task.Finish && !Failed) {
            try {
                Task.Finish->Complete();
            } catch (const std::exception& Error) {
                FLog.Add("Parsing error: " + std::string(Error.what()) + " on " + Task.Failure);
                Failed = true;
            }
        }
        if (!Task.DeleteTemp.empty())
            DeleteTemp(Task.DeleteTemp);
        const std::size_t Index = static_cast<std::size_t>(Task.Index);
        FKept[Index] = Task.Kept || Failed;
        FPagesKept += Task.PageKept ? 1 : 0;
        if (FNewLinks) {
            if (Task.NewEntry && !Failed)
                FNewLinks->Add(*Task.NewEntry);
            else if (Task.OldEntry)
                FNewLinks->Add(*Task.OldEntry);
        }
        if (!Failed)
            return;
        FResult.ParseErrorStatus = 11;
        if (Task.WaitsOnFailure) {
            THeldRecord Item(FList, Task.Index);
            Item->SetStatus(TDownloadState::NewWaiting);
        }
    }

    // The names by type of the files links may lead to, given in the order
    // of the list before any worker asks, so that names that clash are
    // numbered the same way whichever page asks first.
    void GiveTypeNames(int Count) {
        for (int Index = 0; Index < Count; ++Index) {
            THeldRecord Item(FList, Index);
            if (LocalFileOf(*Item).empty())
                continue;
            bool Stored = Item->FileOnDisk();
            if (!Stored) {
                const std::unique_ptr<PFileData> End = FList.ResolveRedirect(FList.GetItem(Index));
                Stored = End && End->Index() == Index;
            }
            if (!Stored)
                continue;
            const bool Before = (Item->FileFlags() & TFileFlag::NewExtension) != 0;
            FTypeNames.LocalName(*Item);
            FMarked[static_cast<std::size_t>(Index)] =
                !Before && (Item->FileFlags() & TFileFlag::NewExtension) != 0;
        }
    }

    void InstallProtectedPage() {
        if (!::InstallProtectedPage(FSettings))
            FLog.Add("Unable to copy dial protect file");
    }

    void OpenPageLinks() {
        // Judged as it is opened: a data folder that is or became a symbolic
        // link is neither cleaned nor keeps links.
        const std::string Name = FSettings.DataFolder() + "PageLinks.dat";
        if (!TCopyDataFolder(FSettings.Folder).MayWrite(Name))
            return;
        FLeftovers.Remove(Name);
        if (!FShared.KeepsLinks)
            return;
        FOldLinks = std::make_unique<TPageLinksReader>(Name);
        FNewLinks = std::make_unique<TPageLinksWriter>(Name);
    }

    // The entries of the records not handed out stay for the next parse; a
    // file written since does not match its entry any more. Whatever else
    // the old file held (entries of records the list no longer has, or
    // damage) is dropped.
    void ClosePageLinks(int Count) {
        if (!FNewLinks)
            return;
        FOldLinks->Rest([this](const TPageLinksEntry& Entry) { FNewLinks->Add(Entry); }, FHandedOut,
                        Count);
        FOldLinks.reset();
        // Put in place only into the data folder it was opened in.
        if (TCopyDataFolder(FSettings.Folder).MayWrite(FSettings.DataFolder() + "PageLinks.dat"))
            FNewLinks->Commit();
        FNewLinks.reset();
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
    // but for those whose files stayed under their old names. Those keep
    // their names as they were, also for the next parse: a name whose
    // extension was appended would otherwise have it replaced next time, and
    // the links written now would lead nowhere.
    void RenameParsedRecords(int End) {
        for (int Index = 0; Index < static_cast<int>(FKept.size()); ++Index) {
            if (Index >= End || FKept[static_cast<std::size_t>(Index)]) {
                if (FMarked[static_cast<std::size_t>(Index)]) {
                    THeldRecord Item(FList, Index);
                    Item->SetFileFlags(
                        static_cast<TFileFlags>(Item->FileFlags() & ~TFileFlag::NewExtension));
                }
                continue;
            }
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
    const TRewriteInputs FInputs;
    TParseLog FLog;
    TTypeLocalNames FTypeNames;
    TFolderCheck FFolders;
    TLeftoverParts FLeftovers;
    std::optional<std::set<int>> FSegmented;
    std::vector<std::string> FAnswers;
    // Only for checking the pages rewritten during the run.
    std::vector<std::uint64_t> FAnswerHashes;
    const TParseShared FShared;
    std::unique_ptr<TPageLinksReader> FOldLinks;
    std::unique_ptr<TPageLinksWriter> FNewLinks;
    std::int64_t FPagesKept = 0;
    // What the pages rewritten during the run left to check, by position.
    std::unordered_map<int, TEarlyPage> FEarly;
    // The records handed to the workers: those before it.
    int FHandedOut = 0;
    // Records whose files stay under their names: not parsed, or part files.
    std::vector<bool> FKept;
    // Records whose names by type marked them NewExtension in this parse.
    std::vector<bool> FMarked;
    TSiteParseResult FResult;
};

} // namespace

TSiteParseResult ParseSite(TSiteData& Job, TParseProgress& Progress) {
    return TSiteParse(Job, Progress).Execute();
}
