#include "parsing/ParseFactory.h"

#include <iterator>
#include <new>

namespace {

// Destroys the records from First to Last and gives their room back under
// one hold of the lock.
template <typename T, typename TIterator>
void DeleteRecords(TRecordSlabs<T>& Slabs, std::mutex& Lock, TIterator First, TIterator Last) {
    if (First == Last)
        return;
    for (TIterator R = First; R != Last; ++R)
        (*R)->~T();
    std::lock_guard<std::mutex> Guard(Lock);
    for (TIterator R = First; R != Last; ++R)
        Slabs.Free(*R);
}

template <typename T> void DeleteRecord(TRecordSlabs<T>& Slabs, std::mutex& Lock, T* Record) {
    T* const One[] = {Record};
    DeleteRecords(Slabs, Lock, std::begin(One), std::end(One));
}

// A reset record: the last one of the pool, or a new one.
template <typename T>
T* TakeRecord(std::vector<T*>& Pool, TRecordSlabs<T>& Slabs, std::mutex& Lock) {
    T* Record = nullptr;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        if (!Pool.empty()) {
            Record = Pool.back();
            Pool.pop_back();
        } else {
            Record = new (Slabs.Allocate()) T();
            return Record;
        }
    }
    Record->Reset();
    return Record;
}

// Pools the record while the pool holds at most MaxFree records, else frees it.
template <typename T>
void GiveBack(std::vector<T*>& Pool, TRecordSlabs<T>& Slabs, std::mutex& Lock, T* Record,
              bool Destroying) {
    if (!Destroying) {
        std::lock_guard<std::mutex> Guard(Lock);
        if (static_cast<int>(Pool.size()) <= TParseFactory::MaxFree) {
            Pool.push_back(Record);
            return;
        }
    }
    DeleteRecord(Slabs, Lock, Record);
}

} // namespace

TParseFactory::TParseFactory() = default;

TParseFactory::~TParseFactory() {
    SetDestroying();
    DeleteRecords(FParamSlabs, FParamLock, FFreeParams.begin(), FFreeParams.end());
    FFreeParams.clear();
    // A tag's parameters go back to this factory as it is destroyed.
    for (TTagData* T : FFreeTags)
        T->Params.Clear();
    DeleteRecords(FTagSlabs, FTagLock, FFreeTags.begin(), FFreeTags.end());
    FFreeTags.clear();
}

bool TParseFactory::Destroying() const {
    return FDestroying.load();
}

void TParseFactory::SetDestroying() {
    FDestroying.store(true);
}

TParamData* TParseFactory::NewParamData(TTagData* Tag) {
    TParamData* P = TakeRecord(FFreeParams, FParamSlabs, FParamLock);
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
    GiveBack(FFreeParams, FParamSlabs, FParamLock, P, Destroying());
}

TTagData* TParseFactory::NewTagData(TFastHTMLParser* Parser) {
    TTagData* T = TakeRecord(FFreeTags, FTagSlabs, FTagLock);
    T->Parser = Parser;
    return T;
}

void TParseFactory::ReleaseTagData(TTagData* T) {
    if (T == nullptr)
        return;
    ReleaseParams(T->Params);
    GiveBack(FFreeTags, FTagSlabs, FTagLock, T, Destroying());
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
    DeleteRecords(FParamSlabs, FParamLock, Next, Params.end());
    Params.Forget();
}

namespace {

// Moves the records of Spares from From on into Pool while it holds at most
// MaxFree records, frees the rest, and cuts Spares at From.
template <typename T>
void GiveBackAll(std::vector<T*>& Pool, TRecordSlabs<T>& Slabs, std::mutex& Lock,
                 std::vector<T*>& Spares, size_t From, bool Destroying) {
    auto Next = Spares.begin() + static_cast<std::ptrdiff_t>(std::min(From, Spares.size()));
    const auto First = Next;
    if (!Destroying) {
        std::lock_guard<std::mutex> Guard(Lock);
        while (Next != Spares.end() && static_cast<int>(Pool.size()) <= TParseFactory::MaxFree)
            Pool.push_back(*Next++);
    }
    DeleteRecords(Slabs, Lock, Next, Spares.end());
    Spares.erase(First, Spares.end());
}

} // namespace

void TParseFactory::ReleaseSpares(std::vector<TParamData*>& Params, std::vector<TTagData*>& Tags,
                                  size_t From) {
    GiveBackAll(FFreeParams, FParamSlabs, FParamLock, Params, From, Destroying());
    GiveBackAll(FFreeTags, FTagSlabs, FTagLock, Tags, From, Destroying());
}

int TParseFactory::FreeParamCount() const {
    std::lock_guard<std::mutex> Guard(FParamLock);
    return static_cast<int>(FFreeParams.size());
}

int TParseFactory::FreeTagCount() const {
    std::lock_guard<std::mutex> Guard(FTagLock);
    return static_cast<int>(FFreeTags.size());
}

size_t TParseFactory::ParamSlabCount() const {
    std::lock_guard<std::mutex> Guard(FParamLock);
    return FParamSlabs.SlabCount();
}

size_t TParseFactory::TagSlabCount() const {
    std::lock_guard<std::mutex> Guard(FTagLock);
    return FTagSlabs.SlabCount();
}

TParseFactory& ParseFactory() {
    static TParseFactory Factory;
    return Factory;
}
