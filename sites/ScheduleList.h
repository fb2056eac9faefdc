#pragma once

#include "foundation/Classes2.h"
#include "sites/Schedule.h"

#include <cstdint>

class TDataStreamer;
class TTag;

// The named schedules of the program, stored as schedule tags in the data
// file of the data-file streamer ("NewData.dat"). The list registers its
// reader and writer with the streamer when it is created and unregisters
// them when it is destroyed; the streamer's Load fills it.
class TScheduleList {
public:
    // Registers with the process-wide streamer, or with Streamer.
    TScheduleList();
    explicit TScheduleList(TDataStreamer& Streamer);
    ~TScheduleList();
    TScheduleList(const TScheduleList&) = delete;
    TScheduleList& operator=(const TScheduleList&) = delete;

    // The number the next new schedule gets.
    std::int32_t NextRefNo = 0;

    // A new schedule numbered NextRefNo (which then goes up), appended.
    TSchedule* Add();
    // Becomes a copy of Other: a new schedule per schedule of Other, with
    // every field copied. NextRefNo becomes the higher of the two lists' and
    // ends above every copied number, so a number once given out is never
    // given to a new schedule again by either list.
    void Assign(const TScheduleList& Other);
    void Clear() { FItems.Clear(); }
    // Removes and frees Schedule (the last entry that is it); nothing when it
    // is not in the list.
    void Remove(const TSchedule* Schedule);
    int Count() const { return FItems.Count(); }
    TSchedule* Items(int Index) const { return FItems.Items(Index); }
    // The last schedule numbered RefNo; null when none.
    TSchedule* FindByRefNo(std::int32_t RefNo) const;
    // Raises NextRefNo above RefNo when it is not already: a number that
    // something still names (a site's schedule) is never given to a new
    // schedule.
    void ReserveRefNo(std::int32_t RefNo);

    // Has the streamer write its file, this list's schedules among its
    // records; false when the file was not replaced (see TDataStreamer::Save).
    bool Save();
    // A schedule tag becomes a new schedule (NextRefNo then goes above its
    // number); other tags are ignored.
    void ReadTag(const TTag& Tag);
    // One line per schedule, in order.
    void WriteTags(std::string& Text) const;

private:
    TDataStreamer& FStreamer;
    TObjectList<TSchedule> FItems;
};
