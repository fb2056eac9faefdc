#include "parsing/ParseFactory.h"

#include <iterator>

namespace {

// A reset record: the last one of the pool, or a new one.
template <typename T> T* TakeRecord(std::vector<T*>& Pool, std::mutex& Lock) {
    T* Record = nullptr;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        if (!Pool.empty()) {
            Record = Pool.back();
            Pool.pop_back();
        }
    }
    if (Record == nullptr)
        return new T();
    Record->Reset();
    return Record;
}

// Pools the record while the pool holds at most MaxFree records, else frees it.
template <typename T>
void GiveBack(std::vector<T*>& Pool, std::mutex& Lock, T* Record, bool Destroying) {
    if (!Destroying) {
        std::lock_guard<std::mutex> Guard(Lock);
        if (static_cast<int>(Pool.size()) <= TParseFactory::MaxFree) {
            Pool.push_back(Record);
            return;
        }
    }
    delete Record;
}

} // namespace

TParseFactory::TParseFactory() = default;

TParseFactory::~TParseFactory() {
    SetDestroying();
    for (TParamData* P : FFreeParams)
        delete P;
    for (TTagData* T : FFreeTags)
        delete T;
}

bool TParseFactory::Destroying() const {
    return FDestroying.load();
}

void TParseFactory::SetDestroying() {
    FDestroying.store(true);
}

TParamData* TParseFactory::NewParamData(TTagData* Tag) {
    TParamData* P = TakeRecord(FFreeParams, FParamLock);
    P->Tag = Tag;
    return P;
}

void TParseFactory::ReleaseParamData(TParamData* P) {
    if (P == nullptr)
        return;
    if (P->SubParams != nullptr) {
        ReleaseTagData(P->SubParams);
        P->SubParams = nullptr;
    }
    GiveBack(FFreeParams, FParamLock, P, Destroying());
}

TTagData* TParseFactory::NewTagData(TFastHTMLParser* Parser) {
    TTagData* T = TakeRecord(FFreeTags, FTagLock);
    T->Parser = Parser;
    return T;
}

void TParseFactory::ReleaseTagData(TTagData* T) {
    if (T == nullptr)
        return;
    ReleaseParams(T->Params);
    GiveBack(FFreeTags, FTagLock, T, Destroying());
}

// All parameters of a list under one hold of the pool's lock: a document's
// records go back in a few steps.
void TParseFactory::ReleaseParams(TParamsList& Params) {
    for (TParamData* P : Params) {
        if (P->SubParams != nullptr) {
            ReleaseTagData(P->SubParams);
            P->SubParams = nullptr;
        }
    }
    auto Next = Params.begin();
    if (!Destroying()) {
        std::lock_guard<std::mutex> Guard(FParamLock);
        while (Next != Params.end() && static_cast<int>(FFreeParams.size()) <= MaxFree)
            FFreeParams.push_back(*Next++);
    }
    for (; Next != Params.end(); ++Next)
        delete *Next;
    Params.Forget();
}

namespace {

// Moves the records of Spares from From on into Pool while it holds at most
// MaxFree records, frees the rest, and cuts Spares at From.
template <typename T>
void GiveBackAll(std::vector<T*>& Pool, std::mutex& Lock, std::vector<T*>& Spares, size_t From,
                 bool Destroying) {
    auto Next = Spares.begin() + static_cast<std::ptrdiff_t>(std::min(From, Spares.size()));
    const auto First = Next;
    if (!Destroying) {
        std::lock_guard<std::mutex> Guard(Lock);
        while (Next != Spares.end() && static_cast<int>(Pool.size()) <= TParseFactory::MaxFree)
            Pool.push_back(*Next++);
    }
    for (; Next != Spares.end(); ++Next)
        delete *Next;
    Spares.erase(First, Spares.end());
}

} // namespace

void TParseFactory::ReleaseSpares(std::vector<TParamData*>& Params, std::vector<TTagData*>& Tags,
                                  size_t From) {
    GiveBackAll(FFreeParams, FParamLock, Params, From, Destroying());
    GiveBackAll(FFreeTags, FTagLock, Tags, From, Destroying());
}

int TParseFactory::FreeParamCount() const {
    std::lock_guard<std::mutex> Guard(FParamLock);
    return static_cast<int>(FFreeParams.size());
}

int TParseFactory::FreeTagCount() const {
    std::lock_guard<std::mutex> Guard(FTagLock);
    return static_cast<int>(FFreeTags.size());
}

TParseFactory& ParseFactory() {
    static TParseFactory Factory;
    return Factory;
}

// ---- TRecordPool ----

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
    FTags.insert(FTags.end(), std::make_reverse_iterator(Tags.end()),
                 std::make_reverse_iterator(Tags.begin()));
    Tags.Forget();
    // What a document larger than the pool leaves goes to the factory now,
    // not when its tags are taken again, which may be never.
    if (FTags.size() > MaxFree || FTaken > MaxFree) {
        Flatten();
        Trim();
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
