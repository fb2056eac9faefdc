/*
 * Turns registered sites and history entries into the small copies of facts that the pages read.
 * Both lookups build them through SiteFactsOf; the history one then adds what belongs to the entry
 * itself, its end date and outcome.
 */
#include "engine/SiteAdapters.h"

#include "sites/SiteHistory.h"
#include "sites/SiteList.h"

TSiteFacts SiteFactsOf(const TSite& Site) {
    TSiteFacts Facts;
    Facts.RefNo = Site.RefNo();
    Facts.Name = Site.Name();
    Facts.Running = Site.Running();
    Facts.LastUpdate = Site.LastUpdate();
    Facts.LastAction = static_cast<std::uint8_t>(Site.LastAction());
    Facts.NewPages = Site.NewPages();
    Facts.ChangedPages = Site.ChangedPages();
    Facts.IconFile = Site.IconFile();
    return Facts;
}

std::optional<TSiteFacts> TSiteListAdapter::FindByRefNo(int32_t RefNo) const {
    const TSite* Site = FList.FindByRefNo(RefNo);
    return Site == nullptr ? std::nullopt : std::optional<TSiteFacts>(SiteFactsOf(*Site));
}

int TSiteHistoryAdapter::Count() const {
    return FHistory.Count();
}

std::optional<TSiteFacts> TSiteHistoryAdapter::GetSite(int Index) const {
    // Checked first, because Index is used directly on Items() further down.
    if (Index < 0 || Index >= FHistory.Count())
        return std::nullopt;
    const TSite* Site = FHistory.GetSite(Index);
    if (Site == nullptr)
        return std::nullopt;
    TSiteFacts Facts = SiteFactsOf(*Site);
    const TSiteHistoryItem& Item = *FHistory.Items()[Index];
    // A date of 0 or below is passed on as 0, not known.
    Facts.RunEnded = Item.Date > 0 ? Item.Date : 0;
    Facts.Outcome = static_cast<std::uint8_t>(Item.Outcome);
    return Facts;
}
