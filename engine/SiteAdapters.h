#pragma once

#include "engine/SiteLookup.h"

class TSite;
class TSiteHistory;
class TSiteList;

// The facts the program's own pages show of Site.
TSiteFacts SiteFactsOf(const TSite& Site);

// Answers the active list and the pages from the registered sites.
class TSiteListAdapter : public TSiteLookup {
public:
    // List must outlive the adapter.
    explicit TSiteListAdapter(const TSiteList& List) : FList(List) {}
    std::optional<TSiteFacts> FindByRefNo(int32_t RefNo) const override;

private:
    const TSiteList& FList;
};

// Answers the pages' questions about recent downloads from the site history.
class TSiteHistoryAdapter : public TSiteHistoryLookup {
public:
    // History must outlive the adapter.
    explicit TSiteHistoryAdapter(const TSiteHistory& History) : FHistory(History) {}
    int Count() const override;
    std::optional<TSiteFacts> GetSite(int Index) const override;

private:
    const TSiteHistory& FHistory;
};
