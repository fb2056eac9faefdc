#include "parsing/ParseIterator.h"

#include "parsing/FastHTMLReader.h"
#include "parsing/ParseFactory.h"

#include <algorithm>

namespace {

void Mark(std::vector<uint8_t>& Set, int Identifier) {
    if (Identifier < 0)
        return;
    if (static_cast<size_t>(Identifier) >= Set.size())
        Set.resize(static_cast<size_t>(Identifier) + 1, 0);
    Set[static_cast<size_t>(Identifier)] = 1;
}

bool InSet(const std::vector<uint8_t>& Set, int Identifier) {
    return Identifier >= 0 && static_cast<size_t>(Identifier) < Set.size() &&
           Set[static_cast<size_t>(Identifier)] != 0;
}

bool IsRealTag(const TTagData* Tag) {
    return Tag->Kind == TTagKind::Opening || Tag->Kind == TTagKind::Closing ||
           Tag->Kind == TTagKind::Closed;
}

} // namespace

TParseIterator::TParseIterator(TFastHTMLParser* AParser) : Parser(AParser) {
    GrowNameSets(ParseFactory().Identifiers.Count());
}

TParseIterator::~TParseIterator() {
    Parser->UnregisterIterator(this);
}

void TParseIterator::AddTagName(std::string_view Name) {
    Mark(TagNames, ParseFactory().Identifiers.Add(Name));
}

void TParseIterator::AddParamName(std::string_view Name) {
    Mark(ParamNames, ParseFactory().Identifiers.Add(Name));
}

void TParseIterator::AddParamIdent(int Identifier) {
    Mark(ParamNames, Identifier);
}

void TParseIterator::ClearParamNames() {
    std::fill(ParamNames.begin(), ParamNames.end(), 0);
}

void TParseIterator::GrowNameSets(int Count) {
    const auto Size = static_cast<size_t>(std::max(Count, 0));
    if (TagNames.size() < Size)
        TagNames.resize(Size, 0);
    if (ParamNames.size() < Size)
        ParamNames.resize(Size, 0);
}

TTagData* TParseIterator::TagAt(int Index) const {
    if (Index < 0 || Index >= Parser->Tags.Count())
        return nullptr;
    return Parser->Tags.Items(Index);
}

// The parameter at ParamIndex of the tag at TagIndex (SubIndex ignored).
TParamData* TParseIterator::ParamAtIndex() const {
    const TTagData* Tag = TagAt(TagIndex);
    return Tag != nullptr ? Tag->Param(ParamIndex) : nullptr;
}

TTagData* TParseIterator::CurrentTag() const {
    TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr || SubIndex == -1)
        return Tag;
    const TParamData* P = Tag->Param(ParamIndex);
    return P != nullptr ? P->SubParams : nullptr;
}

TParamData* TParseIterator::CurrentParam() const {
    TParamData* P = ParamAtIndex();
    if (SubIndex == -1 || P == nullptr)
        return P;
    return P->SubParams != nullptr ? P->SubParams->Param(SubIndex) : nullptr;
}

bool TParseIterator::HasNames(const TTagData* Tag) const {
    return !FilterTagNames || InSet(TagNames, Tag->Ident);
}

bool TParseIterator::TagMatches() const {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr || Tag->State == msDeleted)
        return false;
    const TTagData* Current = CurrentTag();
    if (Current == nullptr || !HasNames(Current))
        return false;
    return !FilterKinds || KindSet.Has(Current->Kind);
}

bool TParseIterator::Matches() const {
    if (!FilterParamNames)
        return TagMatches();
    const TParamData* P = ParamAtIndex();
    // The name test is the cheapest and fails for most parameters: first.
    if (P == nullptr || !InSet(ParamNames, P->Ident) || P->GetState() == msDeleted)
        return false;
    if (SkipNew && P->GetState() == msNew)
        return false;
    return TagMatches();
}

// Moves TagIndex to the first tag from From on that has parameters, or that
// passes the tag match while tag names are filtered.
bool TParseIterator::AdvanceToTagWithParams(int From) {
    SubIndex = -1;
    const int Count = Parser->Tags.Count();
    for (TagIndex = std::max(From, 0); TagIndex < Count; ++TagIndex) {
        if (TagAt(TagIndex)->ParamCount() > 0 || (FilterTagNames && TagMatches()))
            return true;
    }
    return false;
}

bool TParseIterator::FindFirst() {
    TagIndex = 0;
    ParamIndex = 0;
    SubIndex = -1;
    if (!AdvanceToTagWithParams(0))
        return false;
    return Matches() || FindNext();
}

bool TParseIterator::FindNext() {
    const TParamData* P = ParamAtIndex();
    if (P != nullptr && P->GetState() != msDeleted && P->SubParams != nullptr &&
        (!FilterKinds || KindSet.Has(TTagKind::Script) || KindSet.Has(TTagKind::CSS))) {
        ++SubIndex;
        if (SubIndex < P->SubParams->ParamCount())
            return true;
    }
    SubIndex = -1;
    for (;;) {
        const TTagData* Tag = TagAt(TagIndex);
        if (Tag == nullptr)
            return false;
        if (ParamIndex + 1 >= Tag->ParamCount()) {
            if (!AdvanceToTagWithParams(TagIndex + 1))
                return false;
            ParamIndex = 0;
        } else {
            ++ParamIndex;
        }
        if (Matches())
            return true;
    }
}

bool TParseIterator::FindFirstTag() {
    TagIndex = 0;
    ParamIndex = -1;
    SubIndex = -1;
    if (Parser->Tags.Count() == 0)
        return false;
    return Matches() || FindNextTag();
}

bool TParseIterator::FindNextTag() {
    const int Count = Parser->Tags.Count();
    for (;;) {
        if (DescendSubParams) {
            if (const TTagData* Tag = TagAt(TagIndex)) {
                for (int I = ParamIndex + 1; I < Tag->ParamCount(); ++I) {
                    if (Tag->Param(I)->SubParams == nullptr)
                        continue;
                    ParamIndex = I;
                    SubIndex = 0;
                    if (Matches())
                        return true;
                }
            }
        }
        if (TagIndex >= Count)
            return false;
        ++TagIndex;
        ParamIndex = -1;
        SubIndex = -1;
        if (TagIndex >= Count)
            return false;
        if (Matches())
            return true;
    }
}

bool TParseIterator::FindFirstParam() {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return false;
    if (SubIndex == -1) {
        ParamIndex = 0;
        if (Tag->ParamCount() == 0)
            return false;
    } else {
        const TTagData* List = CurrentTag();
        SubIndex = 0;
        if (List == nullptr || List->ParamCount() == 0)
            return false;
    }
    return Matches() || FindNextParam();
}

bool TParseIterator::FindNextParam() {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return false;
    if (SubIndex != -1) {
        const TTagData* List = CurrentTag();
        if (List == nullptr)
            return false;
        const int Count = List->ParamCount();
        while (++SubIndex < Count)
            if (Matches())
                return true;
        SubIndex = std::max(Count - 1, 0);
        return false;
    }
    const int Count = Tag->ParamCount();
    while (++ParamIndex < Count)
        if (Matches())
            return true;
    ParamIndex = Count - 1;
    return false;
}

void TParseIterator::Skip(int N) {
    if (SubIndex != -1)
        SubIndex += N;
    else
        ParamIndex += N;
}

// The next tag from From on that stands in the text: the lists of script
// strings and style addresses have no place of their own.
int TParseIterator::NextRealTag(int From) const {
    const int Count = Parser->Tags.Count();
    for (int I = std::max(From, 0); I < Count; ++I)
        if (IsRealTag(Parser->Tags.Items(I)))
            return I;
    return -1;
}

std::string TParseIterator::Gap(const TTagData* Tag, int NextIndex) const {
    const int64_t Start = Tag->Offset + Tag->Length;
    const int64_t Stop =
        NextIndex >= 0 ? Parser->Tags.Items(NextIndex)->Offset : Parser->TextLength();
    return Parser->ExtractString(Start, Stop - Start);
}

std::string TParseIterator::TextAfterTag() const {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return {};
    return Gap(Tag, NextRealTag(TagIndex + 1));
}

std::string TParseIterator::TextUntilClose() const {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return {};
    std::string Result;
    int Index = TagIndex;
    for (;;) {
        const int Next = NextRealTag(Index + 1);
        if (Next < 0)
            return Result;
        Result += Gap(Parser->Tags.Items(Index), Next);
        const TTagData* NextTag = Parser->Tags.Items(Next);
        if (NextTag->Kind == TTagKind::Closing && NextTag->Ident == Tag->Ident)
            return Result;
        Index = Next;
    }
}

std::string TParseIterator::ExtractCharsBeforeValue(int64_t Count) const {
    const TParamData* P = CurrentParam();
    if (P == nullptr || P->ValueOffset < 0)
        return {};
    return Parser->ExtractCharsBefore(P->ValueOffset, Count);
}
