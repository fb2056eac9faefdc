#pragma once

#include "parsing/FastHTMLData.h"
#include "parsing/Identifiers.h"

#include <atomic>
#include <mutex>
#include <vector>

// The one factory that all page parsers of all threads share: it owns the
// name table and recycles parameter and tag records. Each pool has its own
// lock; the name table locks itself.
class TParseFactory {
public:
    TParseFactory();
    ~TParseFactory();
    TParseFactory(const TParseFactory&) = delete;
    TParseFactory& operator=(const TParseFactory&) = delete;

    TIdentifiers Identifiers;

    // A reset record, recycled when one is pooled.
    TParamData* NewParamData(TTagData* Tag);
    void ReleaseParamData(TParamData* P);
    TTagData* NewTagData(TFastHTMLParser* Parser);
    void ReleaseTagData(TTagData* T);
    // Releases every parameter of the list (under one hold of the pool's
    // lock) and empties it.
    void ReleaseParams(TParamsList& Params);
    // Takes over the records of Params and Tags from index From on, each
    // without parameters or lists under it (a parser's spare records), under
    // one hold of each lock, and cuts the vectors there.
    void ReleaseSpares(std::vector<TParamData*>& Params, std::vector<TTagData*>& Tags,
                       size_t From = 0);

    // A record is pooled only while its pool holds at most MaxFree records.
    // The pools keep the records of the largest documents read, so that the
    // next read of a parser takes them back instead of allocating.
    static constexpr int MaxFree = 65535;

    // Set by the destructor: records released from then on are freed.
    bool Destroying() const;
    void SetDestroying();

    int FreeParamCount() const;
    int FreeTagCount() const;

private:
    std::vector<TParamData*> FFreeParams;
    std::vector<TTagData*> FFreeTags;
    std::atomic<bool> FDestroying{false};
    mutable std::mutex FParamLock;
    mutable std::mutex FTagLock;
};

// The process-wide factory, created on first use and destroyed at exit.
TParseFactory& ParseFactory();

// The records one parser recycles from one read to the next. Only the
// parser's thread uses them, so they are taken and given back without a
// lock; what the pool cannot hold goes to the factory, and so does all it
// holds when the parser goes away.
//
// Giving back a document costs one copy of its list of tags: a tag keeps its
// parameters (and they their lists) until it is taken again, when they are
// moved to the pool beside it. So the records are touched only when they are
// used anew, and the next read takes them in the order this one did. Only a
// document with more records than the pool keeps is taken apart at once.
class TRecordPool {
public:
    TRecordPool() = default;
    ~TRecordPool();
    TRecordPool(const TRecordPool&) = delete;
    TRecordPool& operator=(const TRecordPool&) = delete;

    // A reset record, as from the factory.
    TTagData* NewTagData(TFastHTMLParser* Parser) {
        if (FTags.empty())
            return ParseFactory().NewTagData(Parser);
        TTagData* T = FTags.back();
        FTags.pop_back();
        if (T->ParamCount() != 0)
            TakeParams(T);
        T->Reset();
        T->Parser = Parser;
        return T;
    }
    TParamData* NewParamData(TTagData* Tag) {
        ++FTaken;
        if (FParams.empty())
            return ParseFactory().NewParamData(Tag);
        TParamData* P = FParams.back();
        FParams.pop_back();
        P->Reset();
        P->Tag = Tag;
        return P;
    }
    // Takes back every tag of Tags with its parameters and the lists under
    // them, and empties Tags.
    void ReleaseAll(TTagDataList& Tags);

    // Records of each kind a pool keeps; a document with more gives the rest
    // to the factory.
    static constexpr size_t MaxFree = 16384;

private:
    void TakeParams(TTagData* T);
    void Flatten();
    void Trim();

    std::vector<TTagData*> FTags;
    std::vector<TParamData*> FParams;
    // Parameters handed out since the last ReleaseAll: how many the
    // released tags hold, give or take those moved by their users.
    size_t FTaken = 0;
};
