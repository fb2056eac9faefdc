#include "parsing/FastHTMLParser.h"

#include "foundation/FileUtil.h"
#include "foundation/StreamUtil.h"
#include "parsing/FastHTMLPlugIn.h"
#include "parsing/FastHTMLScan.h"
#include "parsing/NameCache.h"
#include "parsing/ParseFactory.h"
#include "parsing/ParseIterator.h"
#include "platform/ByteText.h"
#include "platform/FreeMemory.h"
#include "platform/ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

using namespace fasthtml;

namespace {

constexpr TCharSet CSSStops("\"'(/@");
// An unquoted style attribute value ends at a blank, ">" or "<".
constexpr TCharSet UnquotedCSSStops(" \"'(/<>@");

int64_t FindCSSStop(std::string_view Text, int64_t P, TStyleEnd Terminator) {
    return Terminator == TStyleEnd::Unquoted ? FindInSet<UnquotedCSSStops>(Text, P)
                                             : FindInSet<CSSStops>(Text, P);
}

constexpr TCharSet ImportStops("\r\n\"'(");

// A scan of an attribute value in single or double quotes ends at that quote.
template <typename TEnd> char AttributeQuote(TEnd Terminator) {
    return Terminator == TEnd::SingleQuoted   ? '\''
           : Terminator == TEnd::DoubleQuoted ? '"'
                                              : NoQuote;
}

} // namespace

// The identifier of the Length bytes of the text at Name: from the cache
// when it knows the name, otherwise from the name table (under its lock).
inline int TFastHTMLParser::InternName(const char* Name, int64_t Length) {
    const auto Available = static_cast<size_t>(FText.data() + FText.size() - Name);
    const int Ident = FNameCache.Find(Name, static_cast<size_t>(Length), Available);
    return Ident >= 0 ? Ident : InternMissing(Name, Length);
}

int TFastHTMLParser::InternMissing(const char* Name, int64_t Length) {
    TIdentifiers::TBatch Batch(ParseFactory().Identifiers);
    const int Ident = Batch.AddPC(Name, Length);
    const auto Available = static_cast<size_t>(FText.data() + FText.size() - Name);
    FNameCache.Store(Name, static_cast<size_t>(Length), Available, &Batch.Names(Ident), Ident);
    return Ident;
}

TFastHTMLParser::TFastHTMLParser() {
    // The factory must outlive every parser, also one of static duration.
    ParseFactory();
}

TFastHTMLParser::~TFastHTMLParser() {
    FDestroying = true;
    while (!FPlugIns.empty()) {
        TFastHTMLPlugIn* P = FPlugIns.back();
        FPlugIns.pop_back();
        delete P;
    }
    while (!FIterators.empty()) {
        TParseIterator* I = FIterators.back();
        FIterators.pop_back();
        delete I;
    }
    FRecords.ReleaseAll(Tags);
}

void TFastHTMLParser::Clear() {
    FListParams.clear();
    FRecords.ReleaseAll(Tags);
    FText.clear();
}

void TFastHTMLParser::ReleaseLargeDocument() {
    // The text a page of common size has room in.
    constexpr size_t LargeText = size_t{1} << 20;
    // The output of a page of common size; a larger one is not kept for the
    // rest of the run by every parser.
    constexpr size_t LargeOutput = size_t{64} << 10;
    if (FOutput.capacity() > LargeOutput)
        std::string().swap(FOutput);
    if (static_cast<size_t>(Tags.Count()) <= TRecordPool::MaxFree && FText.capacity() <= LargeText)
        return;
    // Only a huge page's memory is handed back to the system at once: the
    // room of a merely large one is soon taken again by the next pages, and
    // giving it back would cost faulting it in anew.
    const bool Huge = static_cast<size_t>(Tags.Count()) > 4 * TRecordPool::MaxFree ||
                      FText.capacity() > LargeText;
    Clear();
    Tags.FreeRoom();
    std::string().swap(FText);
    std::vector<TParamData*>().swap(FListParams);
    std::vector<TScriptString>().swap(FScriptStrings);
    if (Huge)
        platform::ReturnFreeMemory();
}

void TFastHTMLParser::LoadText(std::string S) {
    Clear();
    FText = std::move(S);
    SetRecordBudget();
}

void TFastHTMLParser::ReadHTMLFile(const std::string& FileName, TDocumentKind Kind) {
    const int File = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (File < 0) {
        const int Error = errno;
        throw EInOutError("Cannot open file \"" + FileName + "\". " +
                              std::error_code(Error, std::generic_category()).message(),
                          Error);
    }
    // Read into the text's own room, kept from the page before, and over
    // its old bytes (see ReadAllInto): a failed read leaves what came before
    // it, as a stream would.
    std::string Room = std::move(FText);
    Clear();
    platform::ReadAllInto(File, Room);
    close(File);
    FText = std::move(Room);
    ReadLoadedText(Kind);
}

void TFastHTMLParser::ReadHTMLStream(std::istream& Stream, TDocumentKind Kind) {
    Clear();
    FText = StreamToString(Stream, -1);
    ReadLoadedText(Kind);
}

void TFastHTMLParser::ReadHTMLString(std::string S, TDocumentKind Kind) {
    Clear();
    FText = std::move(S);
    ReadLoadedText(Kind);
}

void TFastHTMLParser::SetRecordBudget() {
    FRecordBytes = 0;
    FRecordBudget = RecordBytesPerTextByte * TextLength() + MinRecordBytes;
}

void TFastHTMLParser::ReadLoadedText(TDocumentKind Kind) {
    SetRecordBudget();
    switch (Kind) {
    case TDocumentKind::Page:
        ReadHTML();
        break;
    case TDocumentKind::Script:
        ReadScriptFile();
        break;
    case TDocumentKind::StyleSheet:
        ReadStyleSheet();
        break;
    default:
        throw EFastHTMLParser("Unknown Data type for TFastHTMLParser.ReadHTMLStream");
    }
    // A plug-in may unregister (or free) itself while it runs.
    const std::vector<TFastHTMLPlugIn*> Snapshot = FPlugIns;
    for (TFastHTMLPlugIn* P : Snapshot)
        if (std::find(FPlugIns.begin(), FPlugIns.end(), P) != FPlugIns.end())
            P->Execute(*this);
}

// Whether Record (interned) is named Name. Once one record of that name was
// seen, its identifier answers: names share an identifier exactly when they
// are equal ignoring case.
template <typename TRecord>
bool TFastHTMLParser::IsNamed(const TRecord& Record, int& Ident, std::string_view Name) {
    if (Ident >= 0)
        return Record.Ident == Ident;
    if (Record.Ident < 0 || !Record.NameEquals(Name))
        return false;
    Ident = Record.Ident;
    return true;
}

// One parameter from P, with its name interned; where reading goes on (at a
// character that is no space, or the end). Inlined into the tag reader: a
// page has about one parameter per tag.
[[gnu::always_inline]] inline const char* TFastHTMLParser::ScanParam(const char* P, TTagData* Tag) {
    const char* const Base = FText.data();
    const char* const End = Base + FText.size();
    TParamData* Param = FRecords.NewParamData(Tag);
    Tag->Params.Add(Param);
    FRecordBytes += ParamRecordCost;
    const char* const NameEnd = raw::FindInSet<ParamNameEnds>(P, End);
    const int64_t NameLength = NameEnd - P;
    Param->State = msOld;
    Param->Offset = P - Base;
    Param->NameLength = NameLength;
    Param->Ident = InternName(P, NameLength);
    Param->ValueOffset = -1;
    Param->ValueLength = 0;
    Param->QuoteChar = NoQuote;

    const char* Q = raw::SkipSpaces(NameEnd, End);
    if (Q < End && *Q == '=') {
        Q = raw::SkipSpaces(Q + 1, End);
        if (Q < End) {
            const char C = *Q;
            const char* const Value = Q + 1;
            if (C == '"' || C == '\'') {
                const char* const Close = raw::FindChar(Value, End, C);
                Param->ValueOffset = Value - Base;
                Param->ValueLength = Close - Value;
                if (Close < End) {
                    Param->QuoteChar = C;
                    Q = Close + 1;
                } else {
                    Q = End;
                }
                // Characters glued to the closing quote belong to the span.
                Q = raw::FindInSet<UnquotedValueEnds>(Q, End);
            } else {
                Param->ValueOffset = Q - Base;
                const char* const ValueEnd = raw::FindInSet<UnquotedValueEnds>(Q, End);
                Param->ValueLength = ValueEnd - Q;
                Q = ValueEnd;
            }
            Q = raw::SkipSpaces(Q, End);
        }
    }
    Param->Length = Q - P;
    // A page's event and style attributes get their lists once their tag
    // is read (ReadHTML).
    if (Param->ValueLength > 0 && Param->ValueLength <= MaxListedValue &&
        (IsEventName(P, NameLength) || IsNamed(*Param, FStyleIdent, "style")))
        FListParams.push_back(Param);
    return Q;
}

// The rest of a tag that has its fill of attributes: up to its ">" (a quoted
// value may hold one) or the end of the text; nothing of it is recorded.
const char* TFastHTMLParser::SkipUnreadParams(const char* P, const char* End) {
    while (P < End && *P != '>') {
        if (*P == '"' || *P == '\'') {
            P = raw::FindChar(P + 1, End, *P);
            if (P < End)
                ++P;
        } else {
            ++P;
        }
    }
    return P;
}

// Whether a tag of that name opens a script or style section, whose
// strings or addresses the page reader takes from the text after it.
static bool OpensSection(std::string_view Name) {
    return platform::AsciiSameText(Name, "script") || platform::AsciiSameText(Name, "style");
}

int64_t TFastHTMLParser::ReadHTMLTag(int64_t P) {
    return ReadTag(P);
}

// ReadHTMLTag, inlined into the page loop: one call per tag saved.
[[gnu::always_inline]] inline int64_t TFastHTMLParser::ReadTag(int64_t P) {
    const char* const Base = FText.data();
    const char* const End = Base + FText.size();
    const char* const Lt = Base + P;
    if (End - Lt <= 1)
        return P + 1;
    if (Lt[1] == '!') {
        if (End - Lt <= 2)
            return P + 2;
        if (Lt[2] == ' ' || Lt[2] == '-')
            return SkipToTagEnd(FText, P + 2);
    }
    const char* N = raw::SkipSpaces(Lt + 1, End);
    if (N >= End)
        return N - Base;
    TTagKind Kind = TTagKind::Opening;
    if (*N == '/') {
        Kind = TTagKind::Closing;
        ++N;
        if (N >= End)
            return N - Base;
    }
    if (*N == '>')
        return N - Base;

    const char* const Name = N;
    N = raw::FindInSet<TagNameEnds>(N, End);
    const int Ident = InternName(Name, N - Name);
    if (!KeepBareTags) {
        const char* const Rest = raw::SkipSpaces(N, End);
        if ((Rest >= End || *Rest == '>') &&
            (Kind == TTagKind::Closing || !OpensSection({Name, static_cast<size_t>(N - Name)}))) {
            FRecordBytes += TagRecordCost;
            FDroppedAt = Tags.Count();
            return (Rest < End ? Rest + 1 : Rest) - Base;
        }
    }
    TTagData* Tag = FRecords.NewTagData(this);
    Tags.Append(Tag);
    FRecordBytes += TagRecordCost;
    Tag->State = msOld;
    Tag->Offset = P;
    Tag->NameOffset = Name - Base;
    Tag->NameLength = N - Name;
    Tag->Ident = Ident;
    for (;;) {
        N = raw::SkipSpaces(N, End);
        if (N >= End) {
            Tag->Length = N - Lt;
            break;
        }
        if (*N == '>') {
            Tag->Length = N - Lt + 1;
            ++N;
            break;
        }
        if (*N == '/') {
            Kind = TTagKind::Closed;
            ++N;
        } else if (Tag->Params.Count() < MaxTagParams && Affords(ParamRecordCost)) {
            N = ScanParam(N, Tag);
        } else {
            N = SkipUnreadParams(N, End);
        }
    }
    Tag->Kind = Kind;
    return N - Base;
}

void TFastHTMLParser::ReadHTML() {
    const int64_t Len = TextLength();
    int64_t P = 0;
    FDroppedAt = -1;
    // Past the budget the rest of the page is text.
    while (P < Len && Affords(TagRecordCost)) {
        P = FindChar(FText, P, '<');
        if (P < Len)
            P = ReadTag(P);
        const TTagData* Last = Tags.Count() != FDroppedAt ? Tags.Last() : nullptr;
        if (Last != nullptr && Last->Kind == TTagKind::Opening) {
            TTagData* List = nullptr;
            if (IsNamed(*Last, FScriptIdent, "script"))
                P = ScanScript(P, Len, List, TScriptEnd::Section, false);
            else if (IsNamed(*Last, FStyleIdent, "style"))
                P = ScanCSS(P, Len, List, TStyleEnd::Section, false);
        }
        if (!FListParams.empty())
            ReadAttributeLists();
    }
    UpdateNameTables();
}

void TFastHTMLParser::ReadScriptFile() {
    TTagData* List = nullptr;
    ScanScript(0, TextLength(), List, TScriptEnd::File, false);
}

void TFastHTMLParser::ReadStyleSheet() {
    TTagData* List = nullptr;
    ScanCSS(0, TextLength(), List, TStyleEnd::Sheet, false);
}

// Grows the name sets of the iterators to the names added since the last
// read.
void TFastHTMLParser::UpdateNameTables() {
    const int Count = ParseFactory().Identifiers.Count();
    for (TParseIterator* I : FIterators)
        I->GrowNameSets(Count);
}

// Whether the parameter name at Name is one of an event attribute: three
// characters or more, starting with "on" (in any case).
inline bool TFastHTMLParser::IsEventName(const char* Name, int64_t Length) {
    return Length >= 3 && platform::AsciiLower(Name[0]) == 'o' &&
           platform::AsciiLower(Name[1]) == 'n';
}

// Event attributes get the strings of their script, style attributes the
// addresses of their style sheet, as sub-parameters: each one ScanParam put
// aside, in the order read. Each scan stays inside the attribute's value.
//
// A value is read as the quote that opened it says, also when that quote is
// never closed (the value then runs to the end of the text): a writer that
// changes the value closes the quote, and the value must read the same then.
void TFastHTMLParser::ReadAttributeLists() {
    for (TParamData* P : FListParams) {
        const int64_t End = P->ValueOffset + P->ValueLength;
        // A value that is not quoted starts right after "=" or a blank.
        const char Before = FText[static_cast<size_t>(P->ValueOffset - 1)];
        const char Quote = Before == '"' || Before == '\'' ? Before : NoQuote;
        TTagData* List = nullptr;
        if (IsEventName(FText.data() + P->Offset, P->NameLength)) {
            ScanScript(P->ValueOffset, End, List,
                       Quote == '"' ? TScriptEnd::DoubleQuoted : TScriptEnd::SingleQuoted, true);
        } else {
            const TStyleEnd Terminator = Quote == '"'    ? TStyleEnd::DoubleQuoted
                                         : Quote == '\'' ? TStyleEnd::SingleQuoted
                                                         : TStyleEnd::Unquoted;
            ScanCSS(P->ValueOffset, End, List, Terminator, true);
        }
        if (List != nullptr)
            P->SetSubParams(List);
    }
    FListParams.clear();
}

int64_t TFastHTMLParser::ReadHTMLParam(int64_t P, TTagData* Tag) {
    const int64_t Result = ScanParam(FText.data() + P, Tag) - FText.data();
    TParamData* Param = Tag->Params.Items(Tag->ParamCount() - 1);
    Param->Ident =
        ParseFactory().Identifiers.AddPC(FText.data() + Param->Offset, Param->NameLength);
    return Result;
}

// Whether the "<" at P starts a closing tag of that name, as ReadHTMLTag would
// read it. Markup inside script and style sections is only looked at for
// this, so its names never reach the process-wide name table.
bool TFastHTMLParser::IsClosingTagNamed(int64_t P, std::string_view Name) const {
    const std::string_view Text = FText;
    const int64_t Len = TextLength();
    int64_t N = SkipSpaces(Text, P + 1);
    if (N >= Len || Text[N] != '/')
        return false;
    ++N;
    const int64_t NameEnd = ReadTagName(Text, N);
    return platform::AsciiSameText(
        Text.substr(static_cast<size_t>(N), static_cast<size_t>(NameEnd - N)), Name);
}

TTagData* TFastHTMLParser::NewList(TTagKind Kind, bool Detached) {
    TTagData* List = FRecords.NewTagData(this);
    FRecordBytes += TagRecordCost;
    if (!Detached)
        Tags.Append(List);
    List->Kind = Kind;
    List->State = msOld;
    List->Ident = -1;
    return List;
}

void TFastHTMLParser::AddEntry(TTagData*& List, TTagKind Kind, bool Detached, int64_t ValueOffset,
                               int64_t ValueLength) {
    // Past the budget what a script or style sheet names is not kept.
    if (!Affords(ParamRecordCost + (List == nullptr ? TagRecordCost : 0)))
        return;
    if (List == nullptr)
        List = NewList(Kind, Detached);
    TParamData* Entry = FRecords.NewParamData(List);
    List->Params.Add(Entry);
    FRecordBytes += ParamRecordCost;
    Entry->State = msOld;
    Entry->Ident = -1;
    Entry->Offset = -1;
    Entry->Length = 0;
    Entry->NameLength = 0;
    Entry->ValueOffset = ValueOffset;
    Entry->ValueLength = ValueLength;
    Entry->QuoteChar = NoQuote;
}

// The text cut at End: a scan of a value stays inside it.
std::string_view TFastHTMLParser::TextUpTo(int64_t End) const {
    return std::string_view(FText).substr(0, static_cast<size_t>(End));
}

int64_t TFastHTMLParser::ReadGenericScript(int64_t Start, TTagData*& List, TScriptEnd Terminator) {
    return ScanScript(Start, TextLength(), List, Terminator, false);
}

int64_t TFastHTMLParser::ScanScript(int64_t Start, int64_t End, TTagData*& List,
                                    TScriptEnd Terminator, bool Detached) {
    if (static_cast<unsigned>(Terminator) > static_cast<unsigned>(TScriptEnd::DoubleQuoted))
        throw EFastHTMLParser("ReadGenericScript: unknown script terminator type");
    // A script section ends at its closing tag, also inside a string that is
    // still open there; the value of an event attribute at the quote that
    // encloses it.
    const char EndQuote = AttributeQuote(Terminator);
    int64_t Limit = End;
    if (Terminator == TScriptEnd::Section)
        Limit = FindScriptEnd(Start, End);
    else if (EndQuote != NoQuote)
        Limit = FindChar(TextUpTo(End), Start, EndQuote);
    FScriptStrings.clear();
    // The lexer lists no more strings than the budget can keep.
    const int64_t Room = std::max<int64_t>(0, FRecordBudget - FRecordBytes - TagRecordCost);
    LexScriptStrings(TextUpTo(Limit), Start, Limit, FScriptStrings,
                     static_cast<size_t>(Room / ScriptStringCost));
    for (const TScriptString& S : FScriptStrings)
        AddEntry(List, TTagKind::Script, Detached, S.Offset, S.Length);
    if (Terminator == TScriptEnd::Section)
        return Limit < End ? ReadHTMLTag(Limit) : End;
    return Limit;
}

// Where a script section from P on ends, as a browser ends it; End when it
// does not end before End.
int64_t TFastHTMLParser::FindScriptEnd(int64_t P, int64_t End) const {
    const std::string_view Text = TextUpTo(End);
    for (P = FindChar(Text, P, '<'); P < End; P = FindChar(Text, P + 1, '<'))
        if (IsScriptSectionEnd(Text.substr(static_cast<size_t>(P))))
            return P;
    return End;
}

// The first "<" from P on that starts a closing tag of that name; End when
// there is none before it.
int64_t TFastHTMLParser::FindClosingTag(int64_t P, int64_t End, std::string_view Name) const {
    const std::string_view Text = TextUpTo(End);
    for (P = FindChar(Text, P, '<'); P < End; P = FindChar(Text, P + 1, '<'))
        if (IsClosingTagNamed(P, Name))
            return P;
    return End;
}

int64_t TFastHTMLParser::ReadGenericCSS(int64_t Start, TTagData*& List, TStyleEnd Terminator) {
    return ScanCSS(Start, TextLength(), List, Terminator, false);
}

int64_t TFastHTMLParser::ScanCSS(int64_t Start, int64_t End, TTagData*& List, TStyleEnd Terminator,
                                 bool Detached) {
    if (static_cast<unsigned>(Terminator) > static_cast<unsigned>(TStyleEnd::Unquoted))
        throw EFastHTMLParser("ReadGenericCSS: unknown CSS terminator type");
    // A style section ends at its closing tag, also inside an address, a
    // string or a comment that is still open there.
    const int64_t SectionEnd = End;
    if (Terminator == TStyleEnd::Section)
        End = FindClosingTag(Start, End, "style");
    const std::string_view Text = TextUpTo(End);
    const char EndQuote = AttributeQuote(Terminator);
    int64_t P = Start;
    for (;;) {
        P = FindCSSStop(Text, P, Terminator);
        if (P >= End)
            return End < SectionEnd ? ReadHTMLTag(End) : End;
        switch (Text[P]) {
        case '(': {
            if (P - Start < 3 ||
                !platform::AsciiSameText(Text.substr(static_cast<size_t>(P - 3), 3), "url")) {
                ++P;
                break;
            }
            const int64_t A = SkipSpaces(Text, P + 1);
            if (A >= End)
                return End;
            if (Text[A] == ')') { // an empty url() names nothing
                P = A + 1;
                break;
            }
            if (Text[A] == '"' || Text[A] == '\'') {
                const int64_t Close = FindUnescaped(Text, A + 1, Text[A]);
                AddEntry(List, TTagKind::CSS, Detached, A + 1, Close - (A + 1));
                P = Close < End ? Close + 1 : End;
            } else {
                const int64_t Close = FindUnescaped(Text, A + 1, ')');
                int64_t Last = Close;
                while (Last > A && platform::IsBlankOrControl(Text[Last - 1]))
                    --Last;
                AddEntry(List, TTagKind::CSS, Detached, A, Last - A);
                P = Close < End ? Close + 1 : End;
            }
            break;
        }
        case '/':
            if (P + 1 < End && Text[P + 1] == '*') {
                const size_t Close = Text.find("*/", static_cast<size_t>(P + 2));
                P = Close == std::string_view::npos ? End : static_cast<int64_t>(Close) + 2;
            } else {
                ++P;
            }
            break;
        case '@':
            if (Text.substr(static_cast<size_t>(P), 7) == "@import")
                P = ScanCSSImport(P + 7, End, List, Detached);
            else
                ++P;
            break;
        case '"':
        case '\'': {
            const char C = Text[P];
            if (C == EndQuote)
                return P;
            const int64_t Close = FindChar(Text, P + 1, C);
            P = Close < End ? Close + 1 : End;
            break;
        }
        default: // blank, "<" or ">" of an unquoted style attribute
            return P;
        }
    }
}

// The address of an @import rule, from just after "@import". It may not run
// over a line end: a rule cut by one gives no address.
int64_t TFastHTMLParser::ScanCSSImport(int64_t P, int64_t End, TTagData*& List, bool Detached) {
    const std::string_view Text = TextUpTo(End);
    const int64_t Q = FindCharInSet(Text, P, ImportStops);
    if (Q >= End)
        return End;
    const char C = Text[Q];
    if (C == '\r' || C == '\n')
        return Q;
    char Close = C;
    int64_t Start = Q + 1;
    if (C == '(') {
        while (Start < End && (Text[Start] == ' ' || Text[Start] == '\t'))
            ++Start;
        if (Start < End && (Text[Start] == '"' || Text[Start] == '\'')) {
            Close = Text[Start];
            ++Start;
        } else {
            Close = ')';
        }
    }
    const TCharSet Ends = TCharSet("\r\n").AddRange(static_cast<unsigned char>(Close),
                                                    static_cast<unsigned char>(Close));
    const int64_t E = FindCharInSet(Text, Start, Ends);
    if (E >= End || Text[E] != Close)
        return E;
    int64_t Last = E;
    if (Close == ')')
        while (Last > Start && (Text[Last - 1] == ' ' || Text[Last - 1] == '\t'))
            --Last;
    AddEntry(List, TTagKind::CSS, Detached, Start, Last - Start);
    return E + 1;
}

std::string TFastHTMLParser::ExtractString(int64_t Start, int64_t Count) const {
    const int64_t Len = TextLength();
    if (Count <= 0 || Start < 0 || Start >= Len)
        return {};
    return FText.substr(static_cast<size_t>(Start),
                        static_cast<size_t>(std::min(Count, Len - Start)));
}

std::string TFastHTMLParser::ExtractCharsBefore(int64_t Position, int64_t Count) const {
    Position = std::min(Position, TextLength());
    if (Count <= 0 || Position <= 0)
        return {};
    const int64_t Start = std::max<int64_t>(0, Position - Count);
    return FText.substr(static_cast<size_t>(Start), static_cast<size_t>(Position - Start));
}

TParseIterator* TFastHTMLParser::NewIterator() {
    auto* I = new TParseIterator(this);
    FIterators.push_back(I);
    return I;
}

void TFastHTMLParser::UnregisterIterator(TParseIterator* I) {
    if (FDestroying)
        return;
    FIterators.erase(std::remove(FIterators.begin(), FIterators.end(), I), FIterators.end());
}

void TFastHTMLParser::RegisterPlugIn(TFastHTMLPlugIn* P) {
    if (std::find(FPlugIns.begin(), FPlugIns.end(), P) == FPlugIns.end())
        FPlugIns.push_back(P);
}

void TFastHTMLParser::UnregisterPlugIn(TFastHTMLPlugIn* P) {
    FPlugIns.erase(std::remove(FPlugIns.begin(), FPlugIns.end(), P), FPlugIns.end());
}
