/*
 * Moves a cursor of three indexes (tag, parameter, entry of the list under a parameter) over the
 * parser's records and stops where the filters allow. A FindFirst call places the indexes and the
 * matching FindNext call goes on from them, so a walk keeps no other state. Matches decides on
 * most stops by testing the name sets, kinds and states. The text functions at the end read the
 * page around the cursor without moving it.
 */
#include "parsing/ParseIterator.h"

#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <algorithm>

namespace {

// Grows the set when it is too short: identifier 7 on an empty set makes it 8 long. A negative one
// is ignored, as the cast would turn it into a huge index.
void Mark(std::vector<uint8_t>& Set, int Identifier) {
    if (Identifier < 0)
        return;
    if (static_cast<size_t>(Identifier) >= Set.size())
        Set.resize(static_cast<size_t>(Identifier) + 1, 0);
    Set[static_cast<size_t>(Identifier)] = 1;
}

bool IsRealTag(const TTagData* Tag) {
    return Tag->Kind == TTagKind::Opening || Tag->Kind == TTagKind::Closing ||
           Tag->Kind == TTagKind::Closed;
}

} // namespace

TParseIterator::TParseIterator(TFastHTMLParser* AParser) : Parser(AParser), FTags(AParser->Tags) {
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

void TParseIterator::AddTagIdent(int Identifier) {
    Mark(TagNames, Identifier);
}

void TParseIterator::AddParamIdent(int Identifier) {
    Mark(ParamNames, Identifier);
}

// FilterParamNames stays as it is: while it is on, no parameter matches until a name is added
// again.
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

bool TParseIterator::TagMatches() const {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr || Tag->State == msDeleted)
        return false;
    // Inside a list the name and kind filters apply to the list, while the deleted test above was
    // made on the tag that holds it.
    if (SubIndex != -1) {
        const TParamData* P = ParamOf(Tag, ParamIndex);
        Tag = P != nullptr ? P->SubParams : nullptr;
        if (Tag == nullptr)
            return false;
    }
    return PassesFilters(Tag);
}

// A parameter's state counts only while names are filtered. Inside a list the name tested is that
// of the parameter above the list, not of the entry.
bool TParseIterator::Matches() const {
    if (!FilterParamNames)
        return TagMatches();
    const TParamData* P = ParamAtIndex();
    // The name test is the cheapest and fails for most parameters: first.
    if (P == nullptr || !InSet(ParamNames, P->Ident))
        return false;
    const TModifiedState State = P->GetState();
    if (State == msDeleted || (SkipNew && State == msNew))
        return false;
    return TagMatches();
}

// Moves TagIndex to the first tag from From on that has parameters, or that
// passes the tag match while tag names are filtered.
bool TParseIterator::AdvanceToTagWithParams(int From) {
    // Has to come before the loop: TagMatches would otherwise test a list under a parameter
    // instead of the tag.
    SubIndex = -1;
    const int Count = FTags.Count();
    for (TagIndex = std::max(From, 0); TagIndex < Count; ++TagIndex) {
        if (FTags[TagIndex]->ParamCount() > 0 || (FilterTagNames && TagMatches()))
            return true;
    }
    // TagIndex is now past the last tag, so a further FindNext finds no tag and fails as well.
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
    // Only a list of a kind that is asked for is entered.
    const TParamData* P = ParamAtIndex();
    if (P != nullptr && P->SubParams != nullptr && P->GetState() != msDeleted &&
        (!FilterKinds || KindSet.Has(P->SubParams->Kind))) {
        // From the parameter itself (-1) this goes to entry 0. A list of two gives 0 and 1; at 2
        // the walk leaves it for the next parameter. The entries are not put to Matches.
        ++SubIndex;
        if (SubIndex < P->SubParams->ParamCount())
            return true;
    }
    SubIndex = -1;
    for (;;) {
        const TTagData* Tag = TagAt(TagIndex);
        if (Tag == nullptr)
            return false;
        if (ParamIndex + 1 < Tag->ParamCount()) {
            ++ParamIndex;
            if (Matches())
                return true;
            continue;
        }
        if (!AdvanceToTagWithParams(TagIndex + 1))
            return false;
        ParamIndex = 0;
        // With names filtered a parameter matches only where its tag does:
        // a tag that does not is passed over whole.
        if (FilterParamNames && !TagMatches()) {
            // Standing on the last parameter makes the next round go on to the next tag: with 5
            // parameters, 4 + 1 < 5 fails.
            ParamIndex = std::max(FTags[TagIndex]->ParamCount() - 1, 0);
            continue;
        }
        if (Matches())
            return true;
    }
}

bool TParseIterator::FindFirstTag() {
    TagIndex = 0;
    // -1 stands for the tag itself. There is then no parameter to pass a name test, so with
    // FilterParamNames on only lists under parameters can match.
    ParamIndex = -1;
    SubIndex = -1;
    if (FTags.Count() == 0)
        return false;
    return Matches() || FindNextTag();
}

bool TParseIterator::FindNextInTag() {
    if (!DescendSubParams)
        return false;
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return false;
    for (int I = ParamIndex + 1; I < Tag->ParamCount(); ++I) {
        if (Tag->Params[I]->SubParams == nullptr)
            continue;
        ParamIndex = I;
        // One stop per list, on its first entry: the next call starts at the parameter behind it.
        SubIndex = 0;
        if (Matches())
            return true;
    }
    return false;
}

bool TParseIterator::FindNextTag() {
    const int Count = FTags.Count();
    for (;;) {
        if (FindNextInTag())
            return true;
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

bool TParseIterator::FindFirstTagAt(int Index) {
    TagIndex = Index;
    ParamIndex = -1;
    SubIndex = -1;
    if (TagAt(Index) == nullptr)
        return false;
    return Matches() || FindNextInTag();
}

bool TParseIterator::FindFirstParamAt(int Index) {
    TagIndex = Index;
    SubIndex = -1;
    return FindFirstParam();
}

bool TParseIterator::FindFirstParam() {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return false;
    if (SubIndex == -1) {
        ParamIndex = 0;
        if (Tag->ParamCount() == 0)
            return false;
        if (!NameMayMatch(Tag->Params[0]))
            return FindNextParam();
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
        // Matches looks only at whether SubIndex is -1, not at the entry, so a list gives all its
        // entries or none.
        while (++SubIndex < Count)
            if (Matches())
                return true;
        // Stays on the last entry, so that a repeated call fails again. An empty list gives 0, as
        // -1 would mean that the cursor had left the list.
        SubIndex = std::max(Count - 1, 0);
        return false;
    }
    const int Count = Tag->ParamCount();
    while (++ParamIndex < Count)
        if (NameMayMatch(Tag->Params[ParamIndex]) && Matches())
            return true;
    ParamIndex = Count - 1;
    return false;
}

// Moves the index in use without a range check: from ParamIndex 2, Skip(2) makes it 4, and
// FindNextParam goes on at 5.
void TParseIterator::Skip(int N) {
    if (SubIndex != -1)
        SubIndex += N;
    else
        ParamIndex += N;
}

// The next tag from From on that stands in the text: the lists of script
// strings and style addresses have no place of their own.
int TParseIterator::NextRealTag(int From) const {
    const int Count = FTags.Count();
    for (int I = std::max(From, 0); I < Count; ++I)
        if (IsRealTag(FTags[I]))
            return I;
    return -1;
}

// A negative NextIndex stands for the end of the text. A tag at offset 10 with length 4 and a next
// one at 20 give the 6 bytes from 14.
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

// Joins the gaps between real tags, leaving the tags out. The first closing tag with the same
// identifier ends it, without counting nested tags of that name.
std::string TParseIterator::TextUntilClose() const {
    const TTagData* Tag = TagAt(TagIndex);
    if (Tag == nullptr)
        return {};
    std::string Result;
    int Index = TagIndex;
    for (;;) {
        const int Next = NextRealTag(Index + 1);
        // No closing tag was found: the text behind the last tag is not added.
        if (Next < 0)
            return Result;
        Result += Gap(Parser->Tags.Items(Index), Next);
        const TTagData* NextTag = Parser->Tags.Items(Next);
        if (NextTag->Kind == TTagKind::Closing && NextTag->Ident == Tag->Ident)
            return Result;
        Index = Next;
    }
}

std::string_view TParseIterator::CharsBeforeValue(int64_t Count) const {
    const TParamData* P = CurrentParam();
    if (P == nullptr || P->ValueOffset < 0)
        return {};
    const std::string_view Text = Parser->Text();
    const int64_t Position = std::min<int64_t>(P->ValueOffset, static_cast<int64_t>(Text.size()));
    if (Count <= 0 || Position <= 0)
        return {};
    // With ValueOffset 5 and Count 8 the start is held at 0 and 5 bytes come back.
    const int64_t Start = std::max<int64_t>(0, Position - Count);
    return Text.substr(static_cast<size_t>(Start), static_cast<size_t>(Position - Start));
}

std::string TParseIterator::ExtractCharsBeforeValue(int64_t Count) const {
    return std::string(CharsBeforeValue(Count));
}
