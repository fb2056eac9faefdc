#pragma once

#include "sites/RSSData.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A new item of Data with the title, put first in its list.
inline TRSSItem* AddRSSItem(TRSSData& Data, const std::string& Title) {
    std::unique_ptr<TRSSItem> Item = Data.NewItem();
    Item->Title = Title;
    TRSSItem* Raw = Item.get();
    Data.InsertItem(std::move(Item));
    return Raw;
}

// The titles of the items in list order.
inline std::vector<std::string> RSSTitles(const TRSSData& Data) {
    std::vector<std::string> Result;
    for (int I = 0; I < Data.Count(); ++I) {
        Result.push_back(Data.Items(I)->Title);
    }
    return Result;
}

} // namespace testsupport
