#pragma once

#include "foundation/DataStreamer.h"
#include "sites/ScheduleList.h"
#include "sites/SiteOwner.h"

// A list of sites as the sites see it: named schedules of its own (kept
// apart from the process-wide data file) and a strict or lenient reader.
struct TTestSiteOwner : TSiteOwner {
    explicit TTestSiteOwner(bool IsStrict = true) : List(Streamer), IsStrict(IsStrict) {}
    const TScheduleList* Schedules() const override { return &List; }
    bool Strict() const override { return IsStrict; }

    TDataStreamer Streamer;
    TScheduleList List;
    bool IsStrict;
};
