#pragma once

#include "engine/parse/ParsedSiteFiles.h"
#include "engine/parse/RecordParse.h"
#include "engine/parse/SiteData.h"
#include "platform/ScratchFile.h"
#include "sites/CopyPath.h"
#include "sites/LocalName.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class TFileList;

// Rewrites the pages of a run while its transfers go on, so that the parse
// after the last transfer finds most of them done and only checks them.
//
// A page is taken once its links have been read and every record they were
// taken in as has its result for the run (a link's local form depends on
// whether its file was stored, failed or was left out). It is rewritten into
// its place from its ".temp" copy, which stays: what a link answers may still
// change (a record found later, a redirect resolved), so the parse compares
// what each page's answers rested on with the finished list (the records
// its links were found as, and the links that could be taken by a record
// listed later) and rewrites the page again from the ".temp" copy when any
// answer differs. A page whose
// place holds a stored copy (an update, a continue) is left to the parse, so
// that an unchanged copy is never written.
//
// Pages are only taken when the copy rewrites its pages at all, and with
// names by type only a page whose name fits its type: a name changed to fit
// may be numbered by the names of files found later.
//
// The list and the settings are the run's.
class TRunRewrite {
public:
    TRunRewrite(TSiteParseSettings Settings, TFileList& List, TSiteAction Action);
    // Waits for the pages in hand, as Finish does.
    ~TRunRewrite();
    TRunRewrite(const TRunRewrite&) = delete;
    TRunRewrite& operator=(const TRunRewrite&) = delete;

    // Whether a run with these settings rewrites pages ahead at all.
    static bool Applies(const TSiteParseSettings& Settings);

    // The owner's thread: the page at Page was read for links, which were
    // taken in as the records at Targets (a link refused is -1).
    void PageRead(int Page, const std::vector<int>& Targets);
    // The owner's thread: the record at Index has its result for the run.
    void Settled(int Index);

    // Any thread: takes no more pages, drops those not begun, waits for
    // those in hand and gives what each page rewritten left for the parse
    // to check, by position. Later calls give nothing.
    std::unordered_map<int, TEarlyPage> Finish();

    // Any thread: brings back the calls of a page Finish gave that wait in
    // the scratch file; false when they cannot be read.
    bool LoadCalls(TEarlyPage& Page) const;

    // Pages rewritten so far.
    int Rewritten();

private:
    bool Unsettled(int Page, int Target);
    // Waits for the page's next record without a result, or hands the page
    // to the workers when none is left.
    void Advance(int Page);
    void Submit(int Page);
    // Moves the page's calls and what its answers rest on to the scratch
    // file; they stay in Page when it cannot take them.
    void Park(TEarlyPage& Page);
    void Work(int Worker);

    TSiteData FJob;
    const TRewriteInputs FInputs;
    TTypeLocalNames FTypeNames;
    TFolderCheck FFolders;
    TLeftoverParts FLeftovers;
    const std::optional<std::set<int>> FSegmented;
    const std::vector<std::string> FNoAnswers;
    const std::vector<std::uint64_t> FNoHashes;
    const TParseShared FShared;

    // The owner's thread only: which records have their results, and the
    // pages waiting for the others.
    std::vector<char> FSettled;
    // By page: the records of its links it may still wait for (those before
    // Next have their results), and, while it waits for one, the next page
    // that waits for the same record (-1 for none).
    struct TPending {
        std::vector<int> Targets;
        std::size_t Next = 0;
        bool Waiting = false;
        int NextWaiter = -1;
    };
    std::vector<TPending> FPending;
    // By record: the first page that waits for it (-1 for none).
    std::vector<int> FFirstWaiter;

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<int> FQueue;
    bool FStopping = false;
    // Workers waiting for a page: only they need a wake-up.
    int FIdle = 0;
    std::unordered_map<int, TEarlyPage> FDone;
    // The calls of the pages done: the parse needs them only at the end,
    // and on a large site they grow with every page.
    platform::TScratchFile FCalls;
    std::vector<std::unique_ptr<TRecordParser>> FParsers;
    std::vector<std::thread> FThreads;
};
