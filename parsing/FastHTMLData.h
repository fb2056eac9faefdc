#pragma once

#include "foundation/Classes2.h"

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

class TFastHTMLParser;
class TTagData;

// What a record of the page parser stands for. Script and CSS are no real
// tags: they hold the quoted strings of one script (section, file or event
// attribute) or the addresses of one style sheet (section, file or style
// attribute).
enum class TTagKind : uint8_t { Opening = 0, Closing = 1, Closed = 2, Script = 3, CSS = 4 };

// A set of tag kinds (bit n for the kind of value n).
class TTagKindSet {
public:
    constexpr TTagKindSet() = default;
    constexpr TTagKindSet(std::initializer_list<TTagKind> Kinds) {
        for (TTagKind Kind : Kinds)
            FBits |= Bit(Kind);
    }
    constexpr bool Has(TTagKind Kind) const { return (FBits & Bit(Kind)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }

private:
    static constexpr uint8_t Bit(TTagKind Kind) {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(Kind));
    }
    uint8_t FBits = 0;
};

// Where a record stands relative to the text as read.
enum TModifiedState : uint8_t { msOld = 0, msModified = 1, msNew = 2, msDeleted = 3 };

// Names used by the diagnostic dump.
const char* TagKindName(TTagKind Kind);
const char* StateName(TModifiedState State);

// No quote: a value written bare, or a quote that was never closed.
inline constexpr char NoQuote = '\0';

// A position or length in the text of a parser. Records are read in their
// thousands for a large page, so they hold 32 bits: a text longer than
// MaxRecordedText is not read for records at all (it is written back as it
// stands), and every position and every sum of a position and a length
// within the text fits.
using TTextPos = int32_t;
inline constexpr int64_t MaxRecordedText = std::numeric_limits<TTextPos>::max();

// The new names and values that the records of one document are given. They
// are many small texts that all die together, when the document is cleared:
// each is cut from a block of the arena instead of being a heap block of its
// own. Clearing keeps the first block for the next document and frees the
// rest, so a huge page leaves no memory behind. Used by one thread at a time.
class TTextArena {
public:
    TTextArena() = default;
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;
    ~TTextArena();

    // Size bytes, aligned for a TLazyText's header; valid until Clear.
    char* Allocate(size_t Size);
    // Every text given out so far is gone.
    void Clear();
    // Bytes held in blocks.
    size_t Held() const;

    // The last texts allocated: a rewrite often gives one value twice in a
    // row (an address and the marker that keeps it), and the second may
    // share the first's room.
    static constexpr size_t RecentCount = 4;
    char* const* Recent() const { return FRecent; }
    void NoteRecent(char* Text) {
        for (size_t I = RecentCount - 1; I > 0; --I)
            FRecent[I] = FRecent[I - 1];
        FRecent[0] = Text;
    }

    static constexpr size_t FirstBlock = 4096;
    static constexpr size_t LargestBlock = 256 * 1024;

private:
    struct TBlock {
        std::unique_ptr<char[]> Data;
        size_t Size;
    };
    std::vector<TBlock> FBlocks;
    size_t FUsed = 0;
    char* FRecent[RecentCount] = {};
};

// A text that most records never set: it costs one pointer until it is set,
// so that a page of countless attributes costs that much less. When set, the
// characters stand behind their size and room, in the text arena of the
// record's parser (a record without one owns its block). A page whose every
// link gets a new value and a marker holds one such text per link. Read as a
// view of the text (empty when never set).
class TLazyText {
public:
    TLazyText() = default;
    TLazyText(const TLazyText&) = delete;
    TLazyText& operator=(const TLazyText&) = delete;
    ~TLazyText() { FreeOwned(); }

    // Into Arena, or into a block of its own when Arena is null. The text
    // set before is overwritten where it has room and no other text shares
    // it; an equal text just set in Arena is shared.
    void Assign(std::string_view S, TTextArena* Arena);
    TLazyText& operator=(std::string_view S) {
        Assign(S, nullptr);
        return *this;
    }
    bool empty() const { return Block() == nullptr || Header().Size == 0; }
    // Forgets the text without looking at it: its arena may already have
    // been cleared.
    void clear() {
        FreeOwned();
        FBits = 0;
    }
    std::string_view view() const {
        return Block() == nullptr ? std::string_view()
                                  : std::string_view(Block() + sizeof(THeader), Header().Size);
    }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    friend bool operator==(const TLazyText& A, std::string_view B) { return A.view() == B; }
    friend std::ostream& operator<<(std::ostream& Out, const TLazyText& T);

    static constexpr size_t Alignment = 4;

private:
    struct THeader {
        uint32_t Size;
        uint32_t Room;
    };
    // The block's address, with bit 0 set when the text owns it.
    static constexpr uintptr_t OwnedBit = 1;
    char* Block() const { return reinterpret_cast<char*>(FBits & ~OwnedBit); }
    THeader& Header() const { return *std::launder(reinterpret_cast<THeader*>(Block())); }
    void FreeOwned() {
        if ((FBits & OwnedBit) != 0)
            delete[] Block();
    }
    uintptr_t FBits = 0;
};

// One parameter of a tag (an attribute), one quoted string of a script or one
// address of a style sheet. Positions are 0-based byte offsets into the text
// of the parser that owns the tag; -1 means none.
class TParamData final {
public:
    // The fields the tokenizer sets come first: they share the record's
    // first cache line.
    TTagData* Tag = nullptr;
    // Strings or addresses found in this parameter's value (event and style
    // attributes); released with the parameter.
    TTagData* SubParams = nullptr;
    // First character of the name (-1 for nameless entries). Length runs up to
    // the next parameter or the tag's end: name, blanks, "=", blanks, the value
    // with its quotes, characters glued to the closing quote, trailing blanks.
    TTextPos Offset = 0;
    TTextPos Length = 0;
    TTextPos NameLength = 0;
    // First value character inside the quotes; -1 when there is no "=".
    TTextPos ValueOffset = 0;
    TTextPos ValueLength = 0;
    int Ident = -1;
    int NewIdent = -1;
    TModifiedState State = msOld;
    char QuoteChar = NoQuote;
    char NewQuoteChar = NoQuote;
    TLazyText NewName;
    // An empty new value means "no new value".
    TLazyText NewValue;

    // Records are cut from shared slabs (RecordSlabs.h), not a heap block
    // each.
    static void* operator new(size_t Size);
    static void operator delete(void* Record);
    // Slabs that hold parameter records.
    static size_t SlabCount();

    const std::string& GetName() const;
    int GetIdent() const { return NewIdent != -1 ? NewIdent : Ident; }
    char GetQuoteChar() const { return NewQuoteChar != NoQuote ? NewQuoteChar : QuoteChar; }
    TModifiedState GetState() const;
    // NewValue when set, else the value as it stands in the text; for an
    // address of a style sheet the CSS escapes are removed.
    std::string GetValue() const;
    // The same value as a view: into the record or the text, or into Storage
    // when CSS escapes had to be removed.
    std::string_view ValueView(std::string& Storage) const;
    // NewValue when set, else the value as it stands in the text, as a view
    // and with CSS escapes left in: what GetValue gives for every record but
    // the addresses of a style sheet.
    std::string_view RawValue() const { return NewValue.empty() ? OldValue() : NewValue.view(); }
    // The value as it stands in the text, without copying.
    std::string_view OldValue() const;
    bool NameEquals(std::string_view S) const;

    void SetState(TModifiedState S);
    void SetNewName(const std::string& S);
    void SetNewIdent(int I);
    void SetNewQuoteChar(char Q);
    void SetValue(const std::string& S);
    void Delete();
    void SetSubParams(TTagData* T);

    // Back to a new record's state; a list under it goes back to the factory.
    void Reset() {
        if (SubParams != nullptr)
            ReleaseSubParams();
        Tag = nullptr;
        State = msOld;
        Ident = -1;
        Offset = Length = NameLength = ValueOffset = ValueLength = 0;
        QuoteChar = NoQuote;
        NewIdent = -1;
        NewName.clear();
        NewValue.clear();
        NewQuoteChar = NoQuote;
    }

private:
    bool IsCSSEntry() const;
    TTextArena* Texts() const;
    void ReleaseSubParams();
};

// The parameters of one tag in text order. Records go back to the parse
// factory when the list is cleared or destroyed. The first two pointers stand
// in the list itself: most tags have that few parameters (half of a page's
// tags are closing ones, with none), and reading their list then touches no
// memory beside the tag. A longer list keeps its room while its tag is
// recycled.
class TParamsList {
public:
    TParamsList() = default;
    TParamsList(const TParamsList&) = delete;
    TParamsList& operator=(const TParamsList&) = delete;
    ~TParamsList();

    int Count() const { return FCount; }
    // A bad index raises EListError, as with the other lists.
    TParamData* Items(int Index) const {
        if (static_cast<unsigned>(Index) >= static_cast<unsigned>(FCount))
            CheckListIndex(Index, Count()); // raises
        return FData[Index];
    }
    // Unchecked: for loops whose index is already known to be in range.
    TParamData* operator[](int Index) const { return FData[Index]; }
    void Add(TParamData* P) {
        if (FCount == FCapacity)
            Grow();
        FData[FCount++] = P;
    }
    void Insert(int Index, TParamData* P);
    // Gives every record back to the factory.
    void Clear() {
        if (FCount != 0)
            ReleaseAll();
    }
    // Empties the list without releasing: the factory has taken the records.
    void Forget() { FCount = 0; }

    TParamData* const* begin() const { return FData; }
    TParamData* const* end() const { return FData + FCount; }

private:
    static constexpr int InlineCapacity = 2;

    void ReleaseAll();
    void Grow();

    TParamData** FData = FInline;
    int FCount = 0;
    int FCapacity = InlineCapacity;
    TParamData* FInline[InlineCapacity] = {};
};

// One tag of a page, or the list of strings or addresses of one script or
// style sheet. Offset is the "<"; Length runs to the ">" inclusive, or to the
// end of the text for a tag that is never closed.
class TTagData final {
public:
    // Fields are ordered so that a record fills one cache line.
    TParamsList Params;
    TFastHTMLParser* Parser = nullptr;
    // Set when a parameter changes state or receives sub-parameters; the writer
    // looks only at changed tags.
    bool Changed = false;
    TTagKind Kind = TTagKind::Opening;
    TModifiedState State = msOld;
    int Ident = -1;
    TTextPos Offset = 0;
    TTextPos Length = 0;
    TTextPos NameOffset = 0;
    TTextPos NameLength = 0;

    TParamData* AddParam();
    // A new parameter in state msNew at Index; its position is the end of the
    // parameter before it (or of the tag name), so the writer puts it there.
    TParamData* InsertParam(int Index);
    int ParamCount() const { return Params.Count(); }

    // Records are cut from shared slabs (RecordSlabs.h), not a heap block
    // each.
    static void* operator new(size_t Size);
    static void operator delete(void* Record);
    // Slabs that hold tag records.
    static size_t SlabCount();
    // Nullptr when Index designates no parameter.
    TParamData* Param(int Index) const {
        return Index >= 0 && Index < Params.Count() ? Params[Index] : nullptr;
    }
    bool NameEquals(std::string_view S) const;

    // Back to a new record's state; its parameters go back to the factory.
    void Reset() {
        Params.Clear();
        Parser = nullptr;
        Changed = false;
        Kind = TTagKind::Opening;
        State = msOld;
        Offset = Length = NameOffset = NameLength = 0;
        Ident = -1;
    }

private:
    TParamData* NewParam();
};

// A large page has a record per tag: keep each within one cache line.
static_assert(sizeof(void*) != 8 || sizeof(TTagData) <= 64, "a tag record outgrew 64 bytes");
static_assert(sizeof(void*) != 8 || sizeof(TParamData) <= 64,
              "a parameter record outgrew 64 bytes");

inline TModifiedState TParamData::GetState() const {
    if (State == msDeleted)
        return msDeleted;
    if (SubParams != nullptr && SubParams->Changed)
        return msModified;
    return State;
}

// The tags of one parser in the order they were recorded. Records go back to
// the parse factory when deleted or cleared.
class TTagDataList {
public:
    TTagDataList() = default;
    TTagDataList(const TTagDataList&) = delete;
    TTagDataList& operator=(const TTagDataList&) = delete;
    ~TTagDataList();

    // A new tag from the factory for Parser, appended.
    TTagData* Add(TFastHTMLParser* Parser);
    // Appends a tag the caller took from a pool.
    void Append(TTagData* T) { FItems.push_back(T); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // A bad index raises EListError, as with the other lists.
    TTagData* Items(int Index) const {
        if (static_cast<size_t>(Index) >= FItems.size())
            CheckListIndex(Index, Count()); // raises
        return FItems[static_cast<size_t>(Index)];
    }
    // Unchecked: for loops whose index is already known to be in range.
    TTagData* operator[](int Index) const { return FItems[static_cast<size_t>(Index)]; }
    TTagData* Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    int IndexOf(const TTagData* Tag) const;
    void Delete(int Index);
    // Removes the tag without releasing it; the caller takes it over.
    TTagData* Extract(int Index);
    void Clear();
    // Empties the list without releasing: a pool has taken the records.
    void Forget() { FItems.clear(); }
    // Gives up the room an empty list kept for the largest document.
    void FreeRoom() { std::vector<TTagData*>().swap(FItems); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TTagData*> FItems;
};

// Puts a backslash before every character that may not stand bare in a CSS
// address: control characters and blank, both quotes, "(", ")" and ",".
std::string QuoteCSSURL(std::string_view S);
// Drops every backslash but a last one; the character after each stays.
std::string UnquoteCSSURL(std::string_view S);
