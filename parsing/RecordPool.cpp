#include "parsing/RecordPool.h"

#include <iterator>

TRecordPool::~TRecordPool() {
    Flatten();
    ParseFactory().ReleaseSpares(FParams, FTags);
}

// The parameters a pooled tag kept go to the pool, the last one first, so
// that they are taken again in their order. A list comes under a parameter
// through SetSubParams, which marks the tag changed: the parameters of other
// tags are not looked at, since that would cost a cache miss per parameter.
// A list set by other means stays under its parameter until the parameter is
// reset or leaves the pool.
void TRecordPool::TakeParams(TTagData* T) {
    if (T->Changed) {
        for (TParamData* P : T->Params) {
            if (P->SubParams != nullptr) {
                FTags.push_back(P->SubParams);
                P->SubParams = nullptr;
            }
        }
    }
    for (int I = T->ParamCount() - 1; I >= 0; --I)
        FParams.push_back(T->Params[I]);
    T->Params.Forget();
    if (FParams.size() > MaxFree)
        Trim();
}

// The last tag goes back first, so that the next read takes the records in
// the order this one did: the same records at the same addresses, one after
// the other, which the processor's prefetching follows.
void TRecordPool::ReleaseAll(TTagDataList& Tags) {
    // Of a document larger than the pool only the first tags could stay: the
    // others go to the factory at once, without a copy of their list.
    auto Kept = Tags.end();
    if (static_cast<size_t>(Tags.Count()) > MaxFree) {
        Kept = Tags.begin() + static_cast<std::ptrdiff_t>(MaxFree);
        TParseFactory& Factory = ParseFactory();
        for (auto T = Kept; T != Tags.end(); ++T)
            Factory.ReleaseTagData(*T);
    }
    FTags.insert(FTags.end(), std::make_reverse_iterator(Kept),
                 std::make_reverse_iterator(Tags.begin()));
    Tags.Forget();
    // The records keep their texts' addresses until they are reset, which
    // forgets them unread.
    FTexts.Clear();
    // What a document larger than the pool leaves goes to the factory now,
    // not when its tags are taken again, which may be never.
    if (FTags.size() > MaxFree || FTaken > MaxFree) {
        Flatten();
        Trim();
        // The lists had room for the whole document.
        FTags.shrink_to_fit();
        FParams.shrink_to_fit();
    }
    FTaken = 0;
}

// Every parameter off its tag and every list off its parameter, into the
// pool: each record is then bare, as the factory takes them.
void TRecordPool::Flatten() {
    size_t NextTag = 0;
    size_t NextParam = 0;
    while (NextTag < FTags.size() || NextParam < FParams.size()) {
        for (; NextTag < FTags.size(); ++NextTag) {
            TTagData* T = FTags[NextTag];
            FParams.insert(FParams.end(), T->Params.begin(), T->Params.end());
            T->Params.Forget();
        }
        for (; NextParam < FParams.size(); ++NextParam) {
            TParamData* P = FParams[NextParam];
            if (P->SubParams != nullptr) {
                FTags.push_back(P->SubParams);
                P->SubParams = nullptr;
            }
        }
    }
}

// The records of each kind beyond MaxFree go to the factory: the tags with
// what they hold, the parameters bare. They are those at the bottom of the
// pool, so that the next read still takes the records of this one in order.
void TRecordPool::Trim() {
    TParseFactory& Factory = ParseFactory();
    if (FTags.size() > MaxFree) {
        const auto Excess = static_cast<std::ptrdiff_t>(FTags.size() - MaxFree);
        for (auto T = FTags.begin(); T != FTags.begin() + Excess; ++T)
            Factory.ReleaseTagData(*T);
        FTags.erase(FTags.begin(), FTags.begin() + Excess);
    }
    if (FParams.size() > MaxFree) {
        const auto Excess = static_cast<std::ptrdiff_t>(FParams.size() - MaxFree);
        std::vector<TParamData*> Spares(FParams.begin(), FParams.begin() + Excess);
        FParams.erase(FParams.begin(), FParams.begin() + Excess);
        for (TParamData* P : Spares) {
            if (P->SubParams != nullptr) {
                Factory.ReleaseTagData(P->SubParams);
                P->SubParams = nullptr;
            }
        }
        std::vector<TTagData*> NoTags;
        Factory.ReleaseSpares(Spares, NoTags);
    }
}
