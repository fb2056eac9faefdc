#pragma once

#include "parsing/FastHTMLData.h"
#include "parsing/ParseFactory.h"

#include <cstddef>
#include <vector>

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
    // them, and empties Tags. The texts given to them are gone too.
    void ReleaseAll(TTagDataList& Tags);
    // The new names and values of the document's records.
    TTextArena& Texts() { return FTexts; }

    // Records of each kind a pool keeps; a document with more gives the rest
    // to the factory. Nearly every page has fewer tags (a documentation tree
    // of 2,000 pages: half below 210, all but a dozen below 4,000); a pool
    // sized for the rare index of every term would hold megabytes in each
    // parser for the rest of the run.
    static constexpr size_t MaxFree = 4096;

private:
    void TakeParams(TTagData* T);
    void Flatten();
    void Trim();

    std::vector<TTagData*> FTags;
    std::vector<TParamData*> FParams;
    TTextArena FTexts;
    // Parameters handed out since the last ReleaseAll: how many the
    // released tags hold, give or take those moved by their users.
    size_t FTaken = 0;
};
