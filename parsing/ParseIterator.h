#pragma once

#include "parsing/FastHTMLData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TFastHTMLParser;

// A cursor over the records of one parser: its tags, their parameters, and
// the strings or addresses hanging under a parameter, with filters by tag
// name, parameter name and tag kind. Created by TFastHTMLParser::NewIterator
// and owned by the parser; filters stay set between reads, so a pass creates
// its iterator once.
class TParseIterator {
public:
    explicit TParseIterator(TFastHTMLParser* AParser);
    ~TParseIterator();
    TParseIterator(const TParseIterator&) = delete;
    TParseIterator& operator=(const TParseIterator&) = delete;

    bool FilterTagNames = false;
    bool FilterParamNames = false;
    bool FilterKinds = false;
    TTagKindSet KindSet;
    // Parameters in state msNew never match: a pass does not visit what it
    // inserted itself.
    bool SkipNew = true;
    // Index within the current parameter's SubParams; -1 on a parameter or tag.
    int SubIndex = -1;
    bool DescendSubParams = false;
    // One flag per identifier.
    std::vector<uint8_t> TagNames;
    std::vector<uint8_t> ParamNames;
    TFastHTMLParser* const Parser;
    int TagIndex = 0;
    // -1 when the cursor stands on a tag.
    int ParamIndex = -1;

    void AddTagName(std::string_view Name);
    void AddParamName(std::string_view Name);
    void AddTagIdent(int Identifier);
    void AddParamIdent(int Identifier);
    void ClearParamNames();

    // Parameters across all tags; sub-parameters follow their parameter.
    bool FindFirst();
    bool FindNext();
    // Tags (and with DescendSubParams the lists under their parameters).
    bool FindFirstTag();
    bool FindNextTag();
    // The parameters (or sub-parameters) of the current tag only.
    bool FindFirstParam();
    bool FindNextParam();

    // Walks of one tag, for a user that knows which tags can match: the stops
    // a walk over every tag makes at the tag at Index, in the same order.
    // The parameter walk within the tag (FindNextParam goes on):
    bool FindFirstParamAt(int Index);
    // The tag walk within the tag: the tag itself, then with DescendSubParams
    // the lists under its parameters (FindNextInTag goes on).
    bool FindFirstTagAt(int Index);
    bool FindNextInTag();

    // The tag at TagIndex, or the SubParams list of the current parameter
    // when inside one; nullptr when there is none.
    TTagData* CurrentTag() const {
        TTagData* Tag = TagAt(TagIndex);
        if (Tag == nullptr || SubIndex == -1)
            return Tag;
        const TParamData* P = ParamOf(Tag, ParamIndex);
        return P != nullptr ? P->SubParams : nullptr;
    }
    // Nullptr when the cursor designates no parameter (also on a tag without
    // parameters).
    TParamData* CurrentParam() const {
        TParamData* P = ParamAtIndex();
        if (SubIndex == -1 || P == nullptr)
            return P;
        return P->SubParams != nullptr ? ParamOf(P->SubParams, SubIndex) : nullptr;
    }

    // Moves over N parameters, e.g. those just inserted behind the current one.
    void Skip(int N);
    // The text between the end of the current tag and the next tag.
    std::string TextAfterTag() const;
    // The text between the tags from the current tag up to its closing tag.
    std::string TextUntilClose() const;
    // The up to Count bytes before the current parameter's value.
    std::string ExtractCharsBeforeValue(int64_t Count) const;
    // The same without a copy; valid until the parser reads again.
    std::string_view CharsBeforeValue(int64_t Count) const;

    // Called by the parser after every read.
    void GrowNameSets(int Count);

private:
    // The walks test every record they pass: these stay inline and read the
    // lists without range checks once the index is known to be in range.
    static TParamData* ParamOf(const TTagData* Tag, int Index) {
        return Index >= 0 && Index < Tag->Params.Count() ? Tag->Params[Index] : nullptr;
    }
    TTagData* TagAt(int Index) const {
        return Index >= 0 && Index < FTags.Count() ? FTags[Index] : nullptr;
    }
    // The parameter at ParamIndex of the tag at TagIndex (SubIndex ignored).
    TParamData* ParamAtIndex() const {
        const TTagData* Tag = TagAt(TagIndex);
        return Tag != nullptr ? ParamOf(Tag, ParamIndex) : nullptr;
    }
    static bool InSet(const std::vector<uint8_t>& Set, int Identifier) {
        return Identifier >= 0 && static_cast<size_t>(Identifier) < Set.size() &&
               Set[static_cast<size_t>(Identifier)] != 0;
    }
    // The name and kind filters on a tag or a list of sub-parameters.
    bool PassesFilters(const TTagData* Tag) const {
        return (!FilterTagNames || InSet(TagNames, Tag->Ident)) &&
               (!FilterKinds || KindSet.Has(Tag->Kind));
    }
    // False for a parameter of the tag (not a sub-parameter) that the name
    // filter rules out: the cheap first test of a walk over parameters.
    bool NameMayMatch(const TParamData* P) const {
        return !FilterParamNames || InSet(ParamNames, P->Ident);
    }
    bool TagMatches() const;
    bool Matches() const;
    bool AdvanceToTagWithParams(int From);
    int NextRealTag(int From) const;
    std::string Gap(const TTagData* Tag, int NextIndex) const;

    const TTagDataList& FTags;
};
