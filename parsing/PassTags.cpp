/*
 * Sorts the indexes of a document's tags into one list per pass. The Add calls come first and
 * build a mask of passes per identifier; Collect then combines these into a mask for each tag, and
 * can run again for the next document with the same filters.
 */
#include "parsing/PassTags.h"

#include <bit>

static_assert(TPassTags::PassCount <= 8, "one bit per pass in TMask");

void TPassTags::Mark(std::vector<TMask>& Masks, int Ident, TPass Pass) {
    if (Ident < 0)
        return;
    if (static_cast<size_t>(Ident) >= Masks.size())
        Masks.resize(static_cast<size_t>(Ident) + 1, 0);
    Masks[static_cast<size_t>(Ident)] |= Bit(Pass);
}

void TPassTags::AddTagName(TPass Pass, int Ident) {
    // Set even for a negative Ident, which Mark ignores: a pass given no other name then takes no
    // real tag.
    FByTagName |= Bit(Pass);
    Mark(FTagNames, Ident, Pass);
}

void TPassTags::AddParamName(TPass Pass, int Ident) {
    FByParamName |= Bit(Pass);
    Mark(FParamNames, Ident, Pass);
}

void TPassTags::Collect(const TTagDataList& Tags) {
    for (std::vector<int>& List : FTags)
        List.clear();
    constexpr TMask ListPasses = Bit(Scripts) | Bit(CSS);
    // A real tag is a pass's when its name and its parameters' names pass
    // the pass's filters; a filter the pass does not set passes everything.
    const auto AnyTag = static_cast<TMask>(~FByTagName & ~ListPasses);
    const auto AnyParams = static_cast<TMask>(~FByParamName & ~ListPasses);
    const int Count = Tags.Count();
    for (int I = 0; I < Count; ++I) {
        const TTagData& Tag = *Tags[I];
        TMask Passes = 0;
        if (Tag.Kind == TTagKind::Script || Tag.Kind == TTagKind::CSS) {
            Passes = ListPass(Tag.Kind);
        } else {
            TMask Named = AnyParams;
            for (const TParamData* P : Tag.Params) {
                Named |= MaskOf(FParamNames, P->Ident);
                if (P->SubParams != nullptr)
                    Passes |= ListPass(P->SubParams->Kind);
            }
            Passes |= (MaskOf(FTagNames, Tag.Ident) | AnyTag) & Named & ~ListPasses;
        }
        for (; Passes != 0; Passes &= Passes - 1)
            FTags[static_cast<size_t>(std::countr_zero(Passes))].push_back(I);
    }
}
