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
    FByTagName |= Bit(Pass);
    Mark(FTagNames, Ident, Pass);
}

void TPassTags::AddParamName(TPass Pass, int Ident) {
    FByParamName |= Bit(Pass);
    Mark(FParamNames, Ident, Pass);
}

TPassTags::TMask TPassTags::PassesOf(const TTagData& Tag) const {
    if (Tag.Kind == TTagKind::Script)
        return Bit(Scripts);
    if (Tag.Kind == TTagKind::CSS)
        return Bit(CSS);
    TMask Named = 0;
    TMask Lists = 0;
    for (const TParamData* P : Tag.Params) {
        Named |= MaskOf(FParamNames, P->Ident);
        if (P->SubParams != nullptr) {
            if (P->SubParams->Kind == TTagKind::Script)
                Lists |= Bit(Scripts);
            else if (P->SubParams->Kind == TTagKind::CSS)
                Lists |= Bit(CSS);
        }
    }
    constexpr TMask ListPasses = Bit(Scripts) | Bit(CSS);
    const TMask ByTag = MaskOf(FTagNames, Tag.Ident) | static_cast<TMask>(~FByTagName);
    const TMask ByParam = Named | static_cast<TMask>(~FByParamName);
    return static_cast<TMask>((ByTag & ByParam & ~ListPasses) | Lists);
}

void TPassTags::Collect(const TTagDataList& Tags) {
    for (std::vector<int>& List : FTags)
        List.clear();
    const int Count = Tags.Count();
    for (int I = 0; I < Count; ++I) {
        for (TMask Passes = PassesOf(*Tags[I]); Passes != 0; Passes &= Passes - 1)
            FTags[static_cast<size_t>(std::countr_zero(Passes))].push_back(I);
    }
}
