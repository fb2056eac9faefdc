#pragma once

#include "foundation/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>

// What the active list and the program's own pages read of the registered
// sites, through two narrow lookups that the site list and the site history
// answer. The pages only read, so a lookup hands out a copy of the few facts
// they show; nothing here keeps a site alive.

struct TSiteFacts {
    int32_t RefNo = -1;
    std::string Name;
    // The site is being downloaded or re-processed.
    bool Running = false;
    // The end of the last completed download.
    TDateTime LastUpdate = 0;
    // The action of the last run, as numbered in SiteActionNames: 0 full
    // download, 1 update, 2 continue, 3 none, 4 continue update.
    std::uint8_t LastAction = 3;
    // Pages new in the last run, and pages changed in it.
    int32_t NewPages = 0;
    int32_t ChangedPages = 0;
    // The local file of the site's icon; empty when it has none.
    std::string IconFile;
    // For a site of the history: when its entry's run ended (0 when not
    // known) and what it did (a TRunOutcome, 0 when not known).
    TDateTime RunEnded = 0;
    std::uint8_t Outcome = 0;
};

// Finds a registered site by its number.
class TSiteLookup {
public:
    virtual ~TSiteLookup() = default;
    // Nothing when no site has that number.
    virtual std::optional<TSiteFacts> FindByRefNo(int32_t RefNo) const = 0;
};

// The recently downloaded sites, newest first.
class TSiteHistoryLookup {
public:
    virtual ~TSiteHistoryLookup() = default;
    virtual int Count() const = 0;
    // The site of entry Index; nothing when it no longer exists or Index is
    // outside the entries.
    virtual std::optional<TSiteFacts> GetSite(int Index) const = 0;
};
