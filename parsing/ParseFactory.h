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

    // A record is pooled only while its pool holds at most MaxFree records:
    // enough for a new parser to read a page of common size without
    // allocating. The records of a larger document are freed, so that one
    // huge page does not keep its memory for the rest of the process.
    static constexpr int MaxFree = 4096;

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
