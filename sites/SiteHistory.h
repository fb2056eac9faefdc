#pragma once

#include "foundation/Classes2.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

class TSchedule;
class TSite;
class TSiteList;

// What the run an entry stands for did; Unknown for an entry of an older
// file, which said nothing of it.
enum class TRunOutcome : std::uint8_t {
    Unknown,
    // It fetched every file it could.
    Completed,
    // It ended, but some files could not be fetched or rewritten.
    CompletedWithErrors,
    // The user paused (stopped) it; Resume carries on.
    Paused,
    // It paused itself because its server stopped answering.
    ServerStopped,
    // It could not go on (disk or connection failure).
    Failed,
    // The program was closed while it ran.
    Interrupted,
};

// The word an outcome is stored as; empty for Unknown.
std::string_view RunOutcomeName(TRunOutcome Outcome);
// The outcome a stored word names; Unknown for any other text.
TRunOutcome RunOutcomeOf(std::string_view Name);

// One recently opened or downloaded site.
struct TSiteHistoryItem {
    // The site's number in the site list.
    std::int32_t SiteRefNo = -1;
    // The named schedule it ran under; -1 for none.
    std::int32_t ScheduleRefNo = -1;
    // -1.0 when none was given.
    TDateTime Date = -1.0;
    TRunOutcome Outcome = TRunOutcome::Unknown;
};

// The sites the user opened or that were downloaded most recently, newest
// first, so that the main window and the content panel can step back and
// forth through them.
//
// Kept in "history.dat" in the data folder: one line per entry, newest
// first, each the site's folder, ";", the schedule number, ";" and the
// date-time (sites are found again by folder, since site numbers are not
// stored), and, for an entry whose outcome is known, ";" and its word;
// entries of sites no longer in the list are left out. A line that is only
// a number is an entry of an older form: a site number.
class TSiteHistory {
public:
    // Loads FileName (a missing file is an empty history).
    TSiteHistory(std::string FileName, std::int32_t MaxCount, const TSiteList& SiteList);
    // Writes the file; a failure goes to the event log.
    ~TSiteHistory();
    TSiteHistory(const TSiteHistory&) = delete;
    TSiteHistory& operator=(const TSiteHistory&) = delete;

    const std::string& FileName() const { return FFileName; }
    const TSiteList& SiteList() const { return FSiteList; }
    const TObjectList<TSiteHistoryItem>& Items() const { return FItems; }
    int Count() const { return FItems.Count(); }

    std::int32_t MaxCount() const { return FMaxCount; }
    // Never below 0; drops the oldest entries beyond it.
    void SetMaxCount(std::int32_t Value);
    void Trim();

    // Site goes to the front, once; Schedule may be null.
    void Add(const TSite& Site, const TSchedule* Schedule, TDateTime Date,
             TRunOutcome Outcome = TRunOutcome::Unknown);
    // The site of entry Index; null when it is no longer in the list.
    TSite* GetSite(int Index) const;
    // The last entry of Site; -1 when none.
    int IndexOfSite(const TSite* Site) const;
    // The sites of the first and the last entry; null for an empty history.
    TSite* First() const;
    TSite* Last() const;
    // The site of the entry after Site's (the first entry's for a site not in
    // the history, First for null); null after the last.
    TSite* NextSite(const TSite* Site) const;
    // The site of the entry before Site's (Last for null); null before the
    // first and for a site not in the history.
    TSite* PreviousSite(const TSite* Site) const;

    void LoadFromFile();
    // Replaces the file safely; false (the old file kept) when it could not
    // be written.
    bool SaveToFile() const;

private:
    void ReadLine(std::string_view Line);

    TObjectList<TSiteHistoryItem> FItems;
    std::string FFileName;
    const TSiteList& FSiteList;
    std::int32_t FMaxCount = 0;
};
