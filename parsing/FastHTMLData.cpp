/*
 * Holds what a page parser finds, as records for tags and their parameters, and the changes made
 * to them afterwards. The text as read is never altered here: old names and values are views into
 * the parser's text by offset and length, while new ones are kept beside it in the parser's arena.
 * A setter on a parameter stores the new part, moves the record's state and marks the owning tag
 * as changed. Records are cut from slabs shared by all threads under a lock, and the lists hand
 * them back through the parse factory. Once an arena is cleared, the texts cut from it must be
 * dropped with clear() before they are read or assigned again.
 */
#include "parsing/FastHTMLData.h"

#include "foundation/Classes2.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/FastHTMLScan.h"
#include "parsing/ParseFactory.h"
#include "parsing/RecordSlabs.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>

const char* TagKindName(TTagKind Kind) {
    switch (Kind) {
    case TTagKind::Opening:
        return "Opening";
    case TTagKind::Closing:
        return "Closing";
    case TTagKind::Closed:
        return "Closed";
    case TTagKind::Script:
        return "Script";
    case TTagKind::CSS:
        return "CSS";
    }
    return "";
}

const char* StateName(TModifiedState State) {
    switch (State) {
    case msOld:
        return "Old";
    case msModified:
        return "Modified";
    case msNew:
        return "New";
    case msDeleted:
        return "Deleted";
    }
    return "";
}

// ---- TTextArena ----

TTextArena::~TTextArena() = default;

// Only the last block is cut from, and FUsed counts the bytes taken there. A request of 13 bytes
// takes 16, which keeps FUsed a multiple of the alignment.
char* TTextArena::Allocate(size_t Size) {
    // Rounded up so that the next text's header is aligned.
    const size_t Rounded = (Size + TLazyText::Alignment - 1) & ~(TLazyText::Alignment - 1);
    // What is left at the end of the previous block is given up, not searched again.
    if (FBlocks.empty() || FBlocks.back().Size - FUsed < Rounded) {
        // Each block doubles the one before: 4096 bytes, then 8192, up to 4096 << 6 = 262144,
        // which equals LargestBlock. The cap of 6 also keeps the shift in range however many
        // blocks there are. A single text larger than that gets a block of exactly its rounded
        // size.
        const size_t Grown = FirstBlock << std::min<size_t>(FBlocks.size(), 6);
        const size_t BlockSize = std::max(std::min(Grown, LargestBlock), Rounded);
        FBlocks.push_back(TBlock{std::make_unique_for_overwrite<char[]>(BlockSize), BlockSize});
        FUsed = 0;
    }
    char* Result = FBlocks.back().Data.get() + FUsed;
    FUsed += Rounded;
    return Result;
}

void TTextArena::Clear() {
    if (!FBlocks.empty()) {
        // The first block can be larger than FirstBlock when the first text asked for more; it is
        // then freed too, so that one huge value does not stay held.
        const bool KeepFirst = FBlocks.front().Size <= FirstBlock;
        FBlocks.erase(FBlocks.begin() + (KeepFirst ? 1 : 0), FBlocks.end());
    }
    FUsed = 0;
    // The remembered texts lie in blocks that were just freed or will be written over, so a later
    // Assign must not compare with them.
    std::fill(std::begin(FRecent), std::end(FRecent), nullptr);
}

size_t TTextArena::Held() const {
    size_t Sum = 0;
    for (const TBlock& B : FBlocks)
        Sum += B.Size;
    return Sum;
}

// ---- TLazyText ----

void TLazyText::Assign(std::string_view S, TTextArena* Arena) {
    if (S.empty()) {
        // Nothing written into the block: another text may share it.
        clear();
        return;
    }
    // The header keeps size and room in 32 bits.
    if (S.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("TLazyText: text too long");
    // Rewrites in place, whether the block is owned or lies in an arena. A shared text has room 0
    // and S is not empty here, so sharing always fails this test and moves on to another block.
    if (Block() != nullptr && Header().Room >= S.size()) {
        std::memcpy(Block() + sizeof(THeader), S.data(), S.size());
        Header().Size = static_cast<uint32_t>(S.size());
        return;
    }
    FreeOwned();
    // Set before allocating: if that throws, the text is left empty and does not point at a freed
    // block.
    FBits = 0;
    const size_t Size = sizeof(THeader) + S.size();
    if (Arena == nullptr) {
        char* Own = new char[Size];
        new (Own) THeader{static_cast<uint32_t>(S.size()), static_cast<uint32_t>(S.size())};
        std::memcpy(Own + sizeof(THeader), S.data(), S.size());
        // The address of a new char array has bit 0 clear, which leaves that bit free to mark
        // ownership.
        FBits = reinterpret_cast<uintptr_t>(Own) | OwnedBit;
        return;
    }
    // Entries are filled from the front, so the first null ends the search. A remembered block may
    // have been rewritten in place since; the comparison uses its present header and characters.
    for (size_t I = 0; I < TTextArena::RecentCount; ++I) {
        char* Shared = Arena->Recent()[I];
        if (Shared == nullptr)
            break;
        auto* H = std::launder(reinterpret_cast<THeader*>(Shared));
        if (H->Size == S.size() && std::memcmp(Shared + sizeof(THeader), S.data(), S.size()) == 0) {
            // Shared room is never written again: no room to grow into.
            H->Room = 0;
            FBits = reinterpret_cast<uintptr_t>(Shared);
            return;
        }
    }
    // Exactly the room asked for: most texts are set once and never grow.
    char* NewBlock = Arena->Allocate(Size);
    new (NewBlock) THeader{static_cast<uint32_t>(S.size()), static_cast<uint32_t>(S.size())};
    std::memcpy(NewBlock + sizeof(THeader), S.data(), S.size());
    FBits = reinterpret_cast<uintptr_t>(NewBlock);
    Arena->NoteRecent(NewBlock);
}

std::ostream& operator<<(std::ostream& Out, const TLazyText& T) {
    return Out << T.view();
}

// ---- Record room ----

namespace {

// The slabs of one kind of record, shared by every thread. Created once and
// never destroyed: records of parsers of static duration may be deleted
// after every other static object is gone.
template <typename T> struct TSharedSlabs {
    // Guards Slabs; allocating, freeing and counting all take it. Each record type has its own
    // lock, so tags and parameters do not wait for each other.
    std::mutex Lock;
    TRecordSlabs<T> Slabs;

    static TSharedSlabs& Get() {
        static auto* Shared = new TSharedSlabs();
        return *Shared;
    }
};

// The classes are final: every record has the size of its class.
template <typename T> void* AllocateRecord() {
    TSharedSlabs<T>& Shared = TSharedSlabs<T>::Get();
    std::lock_guard<std::mutex> Guard(Shared.Lock);
    return Shared.Slabs.Allocate();
}

template <typename T> void FreeRecord(void* Record) {
    if (Record == nullptr)
        return;
    TSharedSlabs<T>& Shared = TSharedSlabs<T>::Get();
    std::lock_guard<std::mutex> Guard(Shared.Lock);
    Shared.Slabs.Free(Record);
}

template <typename T> size_t CountSlabs() {
    TSharedSlabs<T>& Shared = TSharedSlabs<T>::Get();
    std::lock_guard<std::mutex> Guard(Shared.Lock);
    return Shared.Slabs.SlabCount();
}

} // namespace

void* TParamData::operator new([[maybe_unused]] size_t Size) {
    return AllocateRecord<TParamData>();
}

void TParamData::operator delete(void* Record) {
    FreeRecord<TParamData>(Record);
}

size_t TParamData::SlabCount() {
    return CountSlabs<TParamData>();
}

void* TTagData::operator new([[maybe_unused]] size_t Size) {
    return AllocateRecord<TTagData>();
}

void TTagData::operator delete(void* Record) {
    FreeRecord<TTagData>(Record);
}

size_t TTagData::SlabCount() {
    return CountSlabs<TTagData>();
}

// ---- TParamData ----

const std::string& TParamData::GetName() const {
    return ParseFactory().Identifiers.Names(Ident);
}

// The range is clipped to the text: with 100 bytes of text, an offset of 95 and a length of 10
// give the last 5 bytes. A negative length gives an empty view.
std::string_view TParamData::OldValue() const {
    if (ValueOffset < 0 || Tag == nullptr || Tag->Parser == nullptr)
        return {};
    const std::string& Text = Tag->Parser->Text();
    const auto Size = static_cast<int64_t>(Text.size());
    if (ValueOffset >= Size)
        return {};
    const int64_t Count = std::min<int64_t>(ValueLength, Size - ValueOffset);
    return std::string_view(Text).substr(static_cast<size_t>(ValueOffset),
                                         static_cast<size_t>(std::max<int64_t>(Count, 0)));
}

bool TParamData::IsCSSEntry() const {
    return Tag != nullptr && Tag->Kind == TTagKind::CSS;
}

std::string TParamData::GetValue() const {
    std::string Storage;
    return std::string(ValueView(Storage));
}

// The result may point into Storage, so Storage must outlive it and stay unchanged while the view
// is in use.
std::string_view TParamData::ValueView(std::string& Storage) const {
    const std::string_view Value = RawValue();
    // Only a backslash is a CSS escape; most addresses have none.
    if (!IsCSSEntry() || Value.find('\\') == std::string_view::npos)
        return Value;
    Storage = UnquoteCSSURL(Value);
    return Storage;
}

// Compares with the name as it stands in the parser's text; a name or ident set later is not
// looked at.
bool TParamData::NameEquals(std::string_view S) const {
    if (Offset < 0 || Tag == nullptr || Tag->Parser == nullptr)
        return false;
    if (static_cast<int64_t>(S.size()) != NameLength)
        return false;
    const std::string& Text = Tag->Parser->Text();
    if (Offset + NameLength > static_cast<int64_t>(Text.size()))
        return false;
    return platform::AsciiSameText(
        std::string_view(Text).substr(static_cast<size_t>(Offset), static_cast<size_t>(NameLength)),
        S);
}

// A record that counts as new stays new, since it has no old text to be a modification of. The tag
// is only ever marked here, never unmarked, because other parameters may have changed as well.
void TParamData::SetState(TModifiedState S) {
    if (GetState() != msNew)
        State = S;
    if (GetState() != msOld && Tag != nullptr)
        Tag->Changed = true;
}

// The arena of the parser the record belongs to; none for a record of no
// parser.
TTextArena* TParamData::Texts() const {
    return Tag != nullptr && Tag->Parser != nullptr ? &Tag->Parser->NewTexts() : nullptr;
}

void TParamData::SetNewName(const std::string& S) {
    NewName.Assign(S, Texts());
    SetState(msModified);
}

void TParamData::SetNewIdent(int I) {
    SetState(msModified);
    NewIdent = I;
}

// NoQuote means "no new quote" to GetQuoteChar, so setting it brings back the quote that was read.
void TParamData::SetNewQuoteChar(char Q) {
    NewQuoteChar = Q;
    SetState(msModified);
}

// An empty S clears NewValue, after which reads fall back to the value in the text, although the
// state still moves. For a style sheet address, a(1).png is stored as a\(1\).png and ValueView
// removes the backslashes again.
void TParamData::SetValue(const std::string& S) {
    if (IsCSSEntry())
        NewValue.Assign(QuoteCSSURL(S), Texts());
    else
        NewValue.Assign(S, Texts());
    SetState(msModified);
}

void TParamData::Delete() {
    // Written directly, because SetState would leave a new record in state msNew.
    State = msDeleted;
    if (Tag != nullptr)
        Tag->Changed = true;
}

// Takes over T and releases the list held before. Passing the same list again keeps it; passing
// null just releases the old one.
void TParamData::SetSubParams(TTagData* T) {
    if (SubParams != nullptr && SubParams != T)
        ParseFactory().ReleaseTagData(SubParams);
    SubParams = T;
    if (Tag != nullptr)
        Tag->Changed = true;
}

void TParamData::ReleaseSubParams() {
    ParseFactory().ReleaseTagData(SubParams);
    SubParams = nullptr;
}

// ---- TParamsList ----

TParamsList::~TParamsList() {
    Clear();
    if (FData != FInline)
        delete[] FData;
}

void TParamsList::Insert(int Index, TParamData* P) {
    // One more than Count, so that Index == Count is allowed and appends.
    CheckListIndex(Index, Count() + 1);
    if (FCount == FCapacity)
        Grow();
    // Source and target overlap by all but one place, so the pointers are moved from the last one
    // down.
    std::copy_backward(FData + Index, FData + FCount, FData + FCount + 1);
    FData[Index] = P;
    ++FCount;
}

// Twice the room, on the heap; a list keeps it while its tag is recycled.
void TParamsList::Grow() {
    const int Capacity = FCapacity * 2;
    auto* Data = new TParamData*[static_cast<size_t>(Capacity)];
    std::copy(FData, FData + FCount, Data);
    // The two inline places are part of the list itself and must not be deleted.
    if (FData != FInline)
        delete[] FData;
    FData = Data;
    FCapacity = Capacity;
}

void TParamsList::ReleaseAll() {
    ParseFactory().ReleaseParams(*this);
}

// ---- TTagData ----

// A parser's tag takes its new parameters from the parser's pool, without a
// lock (a parser is used by one thread at a time); others from the factory.
TParamData* TTagData::NewParam() {
    return Parser != nullptr ? Parser->NewParamData(this) : ParseFactory().NewParamData(this);
}

TParamData* TTagData::AddParam() {
    TParamData* P = NewParam();
    Params.Add(P);
    return P;
}

TParamData* TTagData::InsertParam(int Index) {
    // Checked before a record is taken, so that a bad index does not leave a record belonging to
    // no list.
    CheckListIndex(Index, Params.Count() + 1);
    TParamData* P = NewParam();
    P->State = msNew;
    P->Ident = -1;
    P->ValueOffset = -1;
    // After a parameter at offset 10 with length 7, the new one stands at 17 with length 0: it
    // covers none of the old text.
    if (Index > 0) {
        const TParamData* Before = Params.Items(Index - 1);
        P->Offset = Before->Offset + Before->Length;
    } else {
        P->Offset = NameOffset + NameLength;
    }
    P->Length = 0;
    Params.Insert(Index, P);
    return P;
}

bool TTagData::NameEquals(std::string_view S) const {
    if (Parser == nullptr || static_cast<int64_t>(S.size()) != NameLength)
        return false;
    const std::string& Text = Parser->Text();
    if (NameOffset < 0 || NameOffset + NameLength > static_cast<int64_t>(Text.size()))
        return false;
    return platform::AsciiSameText(std::string_view(Text).substr(static_cast<size_t>(NameOffset),
                                                                 static_cast<size_t>(NameLength)),
                                   S);
}

// ---- TTagDataList ----

TTagDataList::~TTagDataList() {
    Clear();
}

TTagData* TTagDataList::Add(TFastHTMLParser* Parser) {
    TTagData* T = ParseFactory().NewTagData(Parser);
    FItems.push_back(T);
    return T;
}

int TTagDataList::IndexOf(const TTagData* Tag) const {
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I] == Tag)
            return static_cast<int>(I);
    return -1;
}

// Taken out of the list first, so the list never holds a tag that has been released.
void TTagDataList::Delete(int Index) {
    TTagData* T = Extract(Index);
    ParseFactory().ReleaseTagData(T);
}

TTagData* TTagDataList::Extract(int Index) {
    CheckListIndex(Index, Count());
    TTagData* T = FItems[static_cast<size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    return T;
}

void TTagDataList::Clear() {
    // Destroying an empty list does not touch the factory.
    if (FItems.empty())
        return;
    TParseFactory& Factory = ParseFactory();
    while (!FItems.empty()) {
        TTagData* T = FItems.back();
        FItems.pop_back();
        Factory.ReleaseTagData(T);
    }
}

// ---- CSS address escapes ----

std::string QuoteCSSURL(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (char C : S) {
        if (platform::IsBlankOrControl(C) || C == '"' || C == '\'' || C == '(' || C == ')' ||
            C == ',')
            Result += '\\';
        Result += C;
    }
    return Result;
}

std::string UnquoteCSSURL(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        // Skipping to the next character copies it unexamined, so two backslashes in a row give
        // one. A backslash at the very end has nothing to skip to and is copied itself.
        if (S[I] == '\\' && I + 1 < S.size())
            ++I;
        Result += S[I];
    }
    return Result;
}
