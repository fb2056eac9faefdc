#pragma once

#include "engine/SiteLookup.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// Registered sites and a history of them, as the site list and the site
// history will answer.
class TTestSites : public TSiteLookup, public TSiteHistoryLookup {
public:
    std::vector<TSiteFacts> Sites;
    // Site numbers, newest first; a number without a site is a deleted site.
    std::vector<int32_t> History;

    TSiteFacts& Add(int32_t RefNo, std::string Name) {
        TSiteFacts site;
        site.RefNo = RefNo;
        site.Name = std::move(Name);
        Sites.push_back(site);
        return Sites.back();
    }

    std::optional<TSiteFacts> FindByRefNo(int32_t RefNo) const override {
        const auto found = std::find_if(Sites.begin(), Sites.end(),
                                        [RefNo](const TSiteFacts& S) { return S.RefNo == RefNo; });
        return found == Sites.end() ? std::nullopt : std::optional<TSiteFacts>(*found);
    }
    int Count() const override { return static_cast<int>(History.size()); }
    std::optional<TSiteFacts> GetSite(int Index) const override {
        if (Index < 0 || Index >= Count()) {
            return std::nullopt;
        }
        return FindByRefNo(History[static_cast<std::size_t>(Index)]);
    }
};

} // namespace testsupport
