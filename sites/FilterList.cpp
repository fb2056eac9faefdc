/*
 * Decides whether a site wants an address by testing it against the items of a list. Evaluate,
 * DecidingItem and EvaluateAddress are thin fronts of Decide, which either folds the items in
 * order or runs the compiled expression over their results. The expression is read from FPostfix,
 * so Prepare has to run after a change to the items or the expression and before the next
 * question. The rest turns items into tags of the stored text and back, and keeps the log handed
 * to the expression compiler.
 */
#include "sites/FilterList.h"

#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "foundation/TagModel.h"
#include "sites/StoredValue.h"

#include <algorithm>
#include <memory>
#include <vector>

bool TFilterList::NeedsResponse() const {
    return std::any_of(List().begin(), List().end(),
                       [](const auto& Item) { return Item && Item->NeedsResponse(); });
}

void TFilterList::Prepare() {
    FPostfix.Clear();
    if (FAdvancedFiltering && !FAdvancedExpression.empty()) {
        // Counts with the same test as Decide's loop, so the numbering compiled here fits the
        // Results built there. With three items of which the second is replaced, both see two.
        const int Numbered = static_cast<int>(std::count_if(
            List().begin(), List().end(), [](const auto& Item) { return Item && Item->Active(); }));
        CompileFilterExpression(FAdvancedExpression, Numbered, FPostfix, &GetFilterLog());
    }
}

bool TFilterList::Evaluate(std::string_view URL, std::string_view MimeType,
                           std::int64_t Size) const {
    const TFilterResponse Response{MimeType, Size};
    // Anything short of a definite True counts as not wanted, Unknown included.
    return Decide(URL, &Response) == TFilterTruth::True;
}

int TFilterList::DecidingItem(std::string_view URL, std::string_view MimeType,
                              std::int64_t Size) const {
    const TFilterResponse Response{MimeType, Size};
    int Decider = -1;
    Decide(URL, &Response, &Decider);
    return Decider;
}

TFilterTruth TFilterList::EvaluateAddress(std::string_view URL) const {
    return Decide(URL, nullptr);
}

TFilterTruth TFilterList::Decide(std::string_view URL, const TFilterResponse* Response,
                                 int* Decider) const {
    if (Count() == 0) {
        return TFilterTruth::True;
    }
    const TFilterURLData Data = SplitFilterURL(URL);
    if (FAdvancedFiltering) {
        // Results keeps no gap for a null or replaced item; those after it move up one place.
        std::vector<TFilterTruth> Results;
        for (const auto& Item : List()) {
            if (Item && Item->Active()) {
                Results.push_back(EvaluateItem(*Item, Data, Response));
            }
        }
        return RunFilterExpression(FPostfix, Results);
    }
    // Starts as False, so a list of Include items wants only what one of them matches. Each later
    // item works on the answer so far: Include gif followed by Exclude of a folder gives True,
    // then False for a gif in that folder; with the two swapped it gives False, then True.
    TFilterTruth Result = TFilterTruth::False;
    bool First = true;
    int Position = -1;
    for (const auto& Item : List()) {
        if (!Item || !Item->Active()) {
            continue;
        }
        ++Position;
        const TFilterTruth Before = Result;
        const TFilterTruth Matched = EvaluateItem(*Item, Data, Response);
        switch (Item->Kind) {
        case TFilterKind::Include:
            Result = TruthOr(Result, Matched);
            break;
        case TFilterKind::Exclude:
            // A leading Exclude has no earlier answer to narrow, and False combined by "and" would
            // stay False for every file. It therefore starts from all files except its own
            // matches.
            Result = First ? TruthNot(Matched) : TruthAnd(Result, TruthNot(Matched));
            break;
        case TFilterKind::Required:
            Result = First ? Matched : TruthAnd(Result, Matched);
            break;
        }
        if (Decider != nullptr && (First || Result != Before))
            *Decider = Position;
        First = false;
    }
    return Result;
}

namespace {

// The index of the name that equals Value exactly; 0 when none does.
template <typename Enum, std::size_t N>
void ReadName(const TTag& Tag, std::string_view Name, const std::array<std::string_view, N>& Names,
              Enum& Field) {
    const TAttr* Attr = Tag.FindAttr(Name);
    // Without the attribute the field keeps the default it has in TFilterItem.
    if (Attr == nullptr) {
        return;
    }
    const std::string Value = Attr->Value().AsString();
    const auto Found = std::find(Names.begin(), Names.end(), Value);
    Field = static_cast<Enum>(Found == Names.end() ? 0 : Found - Names.begin());
}

template <typename Enum, std::size_t N>
std::string_view NameOf(Enum Value, const std::array<std::string_view, N>& Names) {
    const auto Index = static_cast<std::size_t>(Value);
    // A value past the table is written as the first name, the same fallback that reading uses.
    return Index < N ? Names[Index] : Names[0];
}

} // namespace

void TFilterList::ReadItemTag(const TTag& Tag) {
    auto Item = std::make_unique<TFilterItem>();
    ReadName(Tag, "kind", FilterKindNames, Item->Kind);
    ReadName(Tag, "field", FilterFieldNames, Item->Field);
    ReadName(Tag, "match", FilterMatchNames, Item->Match);
    if (const TAttr* Value = Tag.FindAttr("value")) {
        Item->Value = StoredValue(*Value);
    }
    Add(std::move(Item));
}

void TFilterList::WriteItems(std::string& Text) const {
    for (const auto& Item : List()) {
        if (!Item) {
            continue;
        }
        Text += "<FilterItem Kind=";
        Text += NameOf(Item->Kind, FilterKindNames);
        Text += " Field=";
        Text += NameOf(Item->Field, FilterFieldNames);
        Text += " Match=";
        Text += NameOf(Item->Match, FilterMatchNames);
        AppendQuotedValue(Text, "Value", Item->Value, '\'');
        Text += "></FilterItem>\r\n";
    }
}

TLog& GetFilterLog() {
    static TLog Log;
    // Follows the data folder, which start-up sets before any list is
    // prepared; never a name relative to the working folder.
    const std::string Name = DataFolder.empty() ? std::string() : DataFolder + "filterlog.log";
    if (Log.FileName() != Name) {
        Log.SetFileName(Name);
    }
    return Log;
}
