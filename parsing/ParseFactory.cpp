#include "parsing/ParseFactory.h"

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
    TParamData* P = nullptr;
    {
        std::lock_guard<std::mutex> Guard(FParamLock);
        if (!FFreeParams.empty()) {
            P = FFreeParams.back();
            FFreeParams.pop_back();
        }
    }
    if (P == nullptr)
        P = new TParamData();
    else
        P->Reset();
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
    if (!Destroying()) {
        std::lock_guard<std::mutex> Guard(FParamLock);
        if (static_cast<int>(FFreeParams.size()) <= MaxFree) {
            FFreeParams.push_back(P);
            return;
        }
    }
    delete P;
}

TTagData* TParseFactory::NewTagData(TFastHTMLParser* Parser) {
    TTagData* T = nullptr;
    {
        std::lock_guard<std::mutex> Guard(FTagLock);
        if (!FFreeTags.empty()) {
            T = FFreeTags.back();
            FFreeTags.pop_back();
        }
    }
    if (T == nullptr)
        T = new TTagData();
    else
        T->Reset();
    T->Parser = Parser;
    return T;
}

void TParseFactory::ReleaseTagData(TTagData* T) {
    if (T == nullptr)
        return;
    ReleaseParams(T->Params);
    if (!Destroying()) {
        std::lock_guard<std::mutex> Guard(FTagLock);
        if (static_cast<int>(FFreeTags.size()) <= MaxFree) {
            FFreeTags.push_back(T);
            return;
        }
    }
    delete T;
}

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
