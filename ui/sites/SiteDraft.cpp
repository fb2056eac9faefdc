#include "ui/sites/SiteDraft.h"

#include "foundation/TagTokenizer.h"

#include <memory>

namespace {

// The start addresses and web actions of From replace those of To. They go
// through their stored attributes, the one form in which every kind of web
// action can be copied.
void CopyStartsAndActions(const TSite& From, TSite& To) {
    const std::string Text = "<site" + From.StartURLs().GetAttributesText() +
                             From.WebActionList().GetAttributesText() + ">";
    To.StartURLs().Clear();
    To.WebActionList().Clear();
    TParseHTML Parser;
    Parser.SetFreeTags(true);
    Parser.OnTagDone = [&To](TCustomParseHTML*, TTag* Tag) {
        if (Tag->Name() == "site")
            To.ReadAttributes(*Tag);
    };
    Parser.ParseString(Text);
}

void CopyFilters(const TSite& From, TSite& To, bool Commit) {
    TFilterList& List = To.FilterList();
    List.Clear();
    for (const auto& Item : From.FilterList().List()) {
        if (Commit && !Item->Active())
            continue;
        auto Copy = std::make_unique<TFilterItem>();
        Copy->Assign(*Item);
        if (Commit)
            Copy->EditState = TFilterEditState::Unchanged;
        List.Add(std::move(Copy));
    }
    To.SetAdvancedFiltering(From.AdvancedFiltering());
    To.SetAdvancedExpression(From.AdvancedExpression());
}

} // namespace

TSiteDraft::TSiteDraft(const TSite& Site) {
    CopyStartsAndActions(Site, FWork);
    CopyFilters(Site, FWork, false);
}

void TSiteDraft::CommitTo(TSite& Site) const {
    CopyStartsAndActions(FWork, Site);
    CopyFilters(FWork, Site, true);
}
