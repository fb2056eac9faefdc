#include "parsing/FastHTMLWriter.h"

#include "platform/ByteText.h"

#include "foundation/StringUtil.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <ostream>

using namespace fasthtml;

namespace fasthtml {

namespace {

constexpr TCharSet DoubleQuoted("\"");
constexpr TCharSet SingleQuoted("'");
// A bare value ends at a space or ">"; a leading quote would open one; "<"
// and "`" are not allowed bare in HTML either.
constexpr TCharSet Bare = TCharSet("\"'<>`").AddRange(0, 32);

// The next character of Breakers in S from I on; a single breaker (the quote
// of a quoted value) is looked for 16 bytes at a time.
size_t NextBreaker(std::string_view S, size_t I, const TCharSet& Breakers) {
    const auto P = static_cast<int64_t>(I);
    if (Breakers.Listed() && Breakers.ListedCount() == 1 && !Breakers.Spaces())
        return static_cast<size_t>(FindChar(S, P, static_cast<char>(Breakers.ListedChar(0))));
    return static_cast<size_t>(FindCharInSet(S, P, Breakers));
}

} // namespace

const TCharSet& ValueBreakers(char Quote) {
    return Quote == '"' ? DoubleQuoted : Quote == '\'' ? SingleQuoted : Bare;
}

void AppendPercentEncoded(std::string& Out, std::string_view S, const TCharSet& Breakers) {
    size_t Start = 0;
    for (size_t I = NextBreaker(S, 0, Breakers); I < S.size();
         I = NextBreaker(S, I + 1, Breakers)) {
        Out.append(S.substr(Start, I - Start));
        const auto C = static_cast<unsigned char>(S[I]);
        Out += '%';
        Out += HexNibble(C >> 4);
        Out += HexNibble(C);
        Start = I + 1;
    }
    Out.append(S.substr(Start));
}

} // namespace fasthtml

namespace {

// Characters a new parameter name may not hold: they would end the name, the
// tag, or start a value.
constexpr TCharSet NameBreakers = TCharSet("\"'<>/=`").AddRange(0, 32);
// "</script" or "</style" in a new address would end its section.
constexpr TCharSet SectionBreakers("<>");

// The text ends in "=" and blanks.
bool EndsWithEquals(std::string_view S) {
    while (!S.empty() && platform::IsBlankOrControl(S.back()))
        S.remove_suffix(1);
    return !S.empty() && S.back() == '=';
}

bool HasAny(std::string_view S, const TCharSet& Set) {
    return std::any_of(S.begin(), S.end(), [&](char C) { return Set.Has(C); });
}

} // namespace

TFastHTMLWriter::TFastHTMLWriter(const TFastHTMLParser& Parser)
    : FParser(Parser), FText(Parser.Text()) {}

void TFastHTMLWriter::Write(std::string& Out) {
    Write(Out, nullptr, 0);
}

void TFastHTMLWriter::Write(std::string& Out, const std::function<void(std::string_view)>& Sink,
                            size_t Piece) {
    FOut = &Out;
    FDone = 0;
    const size_t Whole = FText.size() + FText.size() / 16;
    Out.reserve(Out.size() + (Sink ? std::min(Whole, Piece + Piece / 4) : Whole));
    for (const TTagData* Tag : FParser.Tags) {
        if (!Tag->Changed)
            continue;
        WriteHTMLTag(*Tag);
        if (Sink && Out.size() >= Piece) {
            Sink(Out);
            Out.clear();
        }
    }
    CopyUpTo(static_cast<int64_t>(FText.size()));
}

void TFastHTMLWriter::CopyUpTo(int64_t X) {
    X = std::min(X, static_cast<int64_t>(FText.size()));
    if (X <= FDone)
        return;
    FOut->append(FText.substr(static_cast<size_t>(FDone), static_cast<size_t>(X - FDone)));
    FDone = X;
}

// Accounts for the text up to X without writing it. The cursor never moves
// back, so no byte of the text is written twice.
void TFastHTMLWriter::SkipTo(int64_t X) {
    X = std::min(X, static_cast<int64_t>(FText.size()));
    FDone = std::max(FDone, X);
}

void TFastHTMLWriter::WriteHTMLTag(const TTagData& Tag) {
    if (Tag.State != msOld)
        throw EFastHTMLParser("TFastHTMLParser.WriteHTMLTag: We can only handle tags which are "
                              "State=msOld");
    switch (Tag.Kind) {
    case TTagKind::Opening:
    case TTagKind::Closing:
    case TTagKind::Closed:
        for (const TParamData* P : Tag.Params)
            if (P->GetState() != msOld)
                WriteHTMLParam(*P);
        return;
    case TTagKind::Script:
    case TTagKind::CSS:
        WriteEntries(Tag, SectionBreakers);
        return;
    }
    throw EFastHTMLParser("TFastHTMLParser.WriteHTMLTag: Unkown tag type");
}

// Script strings and style addresses: each changed one is replaced in place;
// its quotes and everything around it stay as read.
void TFastHTMLWriter::WriteEntries(const TTagData& List, const TCharSet& Context) {
    for (const TParamData* E : List.Params) {
        if (E->GetState() == msOld)
            continue;
        CopyUpTo(E->ValueOffset);
        if (E->NewValue.empty())
            continue;
        AppendEntry(*FOut, *E, Context);
        SkipTo(E->ValueOffset + E->ValueLength);
    }
}

// A new script string or style address, percent-encoded so that it neither
// ends early nor changes when it is read again: the reader takes a string or
// address as it stands, but for the backslashes of a style address, which it
// drops. So a style address is written without the backslashes its value
// keeps in memory (QuoteCSSURL), its characters encoded instead.
void TFastHTMLWriter::AppendEntry(std::string& Out, const TParamData& Entry,
                                  const TCharSet& Context) const {
    TCharSet Breakers = EntryChars(Entry);
    Breakers.Add(Context);
    if (Entry.Tag != nullptr && Entry.Tag->Kind == TTagKind::CSS)
        AppendPercentEncoded(Out, UnquoteCSSURL(Entry.NewValue), Breakers);
    else
        AppendPercentEncoded(Out, Entry.NewValue, Breakers);
}

// What may not stand in a new script string or style address: its own
// delimiter, line ends (control characters for a script string; for a bare
// url() address also blanks, quotes and parentheses) and the backslash, which
// would escape what follows it.
const TCharSet& TFastHTMLWriter::EntryChars(const TParamData& Entry) const {
    static constexpr TCharSet Script = TCharSet("\\").AddRange(0, 31);
    static constexpr TCharSet ScriptInDouble = TCharSet("\"\\").AddRange(0, 31);
    static constexpr TCharSet ScriptInSingle = TCharSet("'\\").AddRange(0, 31);
    static constexpr TCharSet AddressInDouble("\"\r\n\f\\");
    static constexpr TCharSet AddressInSingle("'\r\n\f\\");
    static constexpr TCharSet BareAddress = TCharSet("\"'()\\").AddRange(0, 32);
    const char Before =
        Entry.ValueOffset > 0 ? FText[static_cast<size_t>(Entry.ValueOffset - 1)] : NoQuote;
    if (Entry.Tag != nullptr && Entry.Tag->Kind == TTagKind::Script)
        return Before == '"' ? ScriptInDouble : Before == '\'' ? ScriptInSingle : Script;
    return Before == '"' ? AddressInDouble : Before == '\'' ? AddressInSingle : BareAddress;
}

// The quote that opened the value as read, also when it was never closed.
char TFastHTMLWriter::OpeningQuote(const TParamData& P) const {
    if (P.ValueOffset <= 0 || P.ValueOffset - 1 < P.Offset + P.NameLength)
        return NoQuote;
    const char C = FText[static_cast<size_t>(P.ValueOffset - 1)];
    return (C == '"' || C == '\'') ? C : NoQuote;
}

void TFastHTMLWriter::AppendName(const TParamData& P) {
    const std::string_view Name =
        !P.NewName.empty() ? P.NewName.view()
                           : std::string_view(ParseFactory().Identifiers.Names(P.NewIdent));
    AppendPercentEncoded(*FOut, Name, NameBreakers);
}

// A new parameter must not be read as the value of the one before it: after
// an "=" that no value follows the "=" gets an empty one, and a quote that
// was never closed is closed.
void TFastHTMLWriter::EndPreviousValue(const TParamData& P) {
    const TParamsList& Params = P.Tag->Params;
    const auto At = std::find(Params.begin(), Params.end(), &P);
    if (At == Params.begin() || At == Params.end())
        return;
    // A value written anew is complete; one copied as read may not be.
    const TParamData& Before = **(At - 1);
    const TModifiedState State = Before.GetState();
    if (State == msDeleted || State == msNew ||
        (State == msModified &&
         (!Before.NewValue.empty() || (Before.SubParams != nullptr && Before.SubParams->Changed))))
        return;
    const char Quote = OpeningQuote(Before);
    if (Quote != NoQuote) {
        if (Before.QuoteChar == NoQuote)
            *FOut += Quote;
    } else if (Before.ValueLength == 0 && EndsWithEquals(*FOut)) {
        *FOut += "\"\"";
    }
}

// Whether the first character written after the inserted parameter P is an
// "=": the text at its insertion point, past blanks and the spans of the
// parameters deleted there.
bool TFastHTMLWriter::EqualsFollows(const TParamData& P) const {
    int64_t At = P.Offset;
    for (bool Moved = true; Moved;) {
        Moved = false;
        while (At < static_cast<int64_t>(FText.size()) &&
               platform::IsBlankOrControl(FText[static_cast<size_t>(At)]))
            ++At;
        for (const TParamData* Q : P.Tag->Params)
            if (Q->GetState() == msDeleted && Q->Offset <= At && At < Q->Offset + Q->Length) {
                At = Q->Offset + Q->Length;
                Moved = true;
            }
    }
    return At < static_cast<int64_t>(FText.size()) && FText[static_cast<size_t>(At)] == '=';
}

void TFastHTMLWriter::WriteHTMLParam(const TParamData& P) {
    switch (P.GetState()) {
    case msDeleted:
        CopyUpTo(P.Offset);
        SkipTo(P.Offset + P.Length);
        return;
    case msNew: {
        CopyUpTo(P.Offset);
        EndPreviousValue(P);
        *FOut += ' ';
        AppendName(P);
        if (!P.NewValue.empty()) {
            const char Quote = P.GetQuoteChar();
            *FOut += '=';
            if (Quote != NoQuote)
                *FOut += Quote;
            AppendPercentEncoded(*FOut, P.NewValue, ValueBreakers(Quote));
            if (Quote != NoQuote)
                *FOut += Quote;
        } else if (EqualsFollows(P)) {
            // A name without value would take the "=" that follows as its own.
            *FOut += "=\"\"";
        }
        *FOut += ' ';
        return;
    }
    case msModified:
        WriteModified(P);
        return;
    case msOld:
        break;
    }
    throw EFastHTMLParser("TFastHTMLParser.WriteHTMLParam: Unknown State");
}

void TFastHTMLWriter::WriteModified(const TParamData& P) {
    const bool NameChanged = !P.NewName.empty() || P.NewIdent != -1;
    const bool HasOldValue = P.ValueOffset >= 0;
    const bool SubChanged = P.SubParams != nullptr && P.SubParams->Changed;
    const bool ValueChanged = !P.NewValue.empty() || SubChanged;
    const char ReadQuote = OpeningQuote(P);
    const int64_t ValueStart = ReadQuote != NoQuote ? P.ValueOffset - 1 : P.ValueOffset;

    if (NameChanged) {
        CopyUpTo(P.Offset);
        AppendName(P);
        if (!HasOldValue && !ValueChanged) {
            // No value before and none now: no "=" either; the blanks that
            // followed the old name follow the new one.
            SkipTo(P.Offset + P.NameLength);
            return;
        }
        *FOut += '=';
        if (!ValueChanged) {
            SkipTo(ValueStart);
            return;
        }
    } else if (!HasOldValue) {
        CopyUpTo(P.Offset + P.Length);
        if (!ValueChanged)
            return;
        // An "=" with nothing after it at the end of the text stays in the span.
        if (FText
                .substr(static_cast<size_t>(P.Offset + P.NameLength),
                        static_cast<size_t>(std::max<int64_t>(P.Length - P.NameLength, 0)))
                .find('=') == std::string_view::npos)
            *FOut += '=';
    } else {
        CopyUpTo(ValueStart);
        if (!ValueChanged)
            return;
    }

    char Quote = P.NewQuoteChar != NoQuote ? P.NewQuoteChar : ReadQuote;
    if (!P.NewValue.empty()) {
        if (Quote != NoQuote)
            *FOut += Quote;
        AppendPercentEncoded(*FOut, P.NewValue, ValueBreakers(Quote));
    } else {
        // The rebuilt value may make the quote fall back to the one read.
        const std::string Value = RebuiltValue(P, Quote);
        if (Quote != NoQuote)
            *FOut += Quote;
        *FOut += Value;
    }
    if (Quote != NoQuote)
        *FOut += Quote;
    *FOut += ' ';
    SkipTo(P.Offset + P.Length);
}

// The old value with each changed string or address of its sub-parameters
// replaced. The old text between them is copied as it stands, so when it
// cannot stand inside Quote, the value keeps the quote it was read with.
std::string TFastHTMLWriter::RebuiltValue(const TParamData& P, char& Quote) const {
    const int64_t Start = P.ValueOffset;
    const int64_t End = std::min<int64_t>(int64_t{P.ValueOffset} + P.ValueLength,
                                          static_cast<int64_t>(FText.size()));
    const std::string_view Old = FText.substr(
        static_cast<size_t>(Start), static_cast<size_t>(std::max<int64_t>(End - Start, 0)));
    if (HasAny(Old, ValueBreakers(Quote)))
        Quote = OpeningQuote(P);
    const TCharSet Context = ValueBreakers(Quote);

    std::string Value;
    int64_t Pos = Start;
    for (const TParamData* E : P.SubParams->Params) {
        if (E->GetState() == msOld || E->NewValue.empty() || E->ValueOffset < Pos ||
            E->ValueOffset + E->ValueLength > End)
            continue;
        Value.append(
            FText.substr(static_cast<size_t>(Pos), static_cast<size_t>(E->ValueOffset - Pos)));
        AppendEntry(Value, *E, Context);
        Pos = E->ValueOffset + E->ValueLength;
    }
    if (End > Pos)
        Value.append(FText.substr(static_cast<size_t>(Pos), static_cast<size_t>(End - Pos)));
    return Value;
}

void TFastHTMLParser::WriteHTMLString(std::string& S) const {
    S.clear();
    TFastHTMLWriter(*this).Write(S);
}

void TFastHTMLParser::WriteHTMLPieces(const std::function<void(std::string_view)>& Sink,
                                      size_t Piece) const {
    FOutput.clear();
    TFastHTMLWriter(*this).Write(FOutput, Sink, Piece);
    Sink(FOutput);
}

void TFastHTMLParser::WriteHTMLStream(std::ostream& Stream) const {
    std::string Out;
    try {
        TFastHTMLWriter(*this).Write(Out);
    } catch (...) {
        Stream.write(Out.data(), static_cast<std::streamsize>(Out.size()));
        throw;
    }
    Stream.write(Out.data(), static_cast<std::streamsize>(Out.size()));
}
