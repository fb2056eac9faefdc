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
