/*
 * Converts and cuts byte strings: escaping, splitting, replacing, and turning numbers into text
 * and back. Most functions build a fresh result in one pass from left to right and leave their
 * input untouched. The two tokenizers instead advance a position held by the caller, and splitting
 * is a loop over one of them. Integer parsing has a single implementation whose empty result the
 * wrappers turn into an exception or 0. The escape and unescape directions share one letter table,
 * so a change there affects both.
 */
#include "foundation/StringUtil.h"

#include "foundation/Exception.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// The characters the backslash escape replaces, with the letter that stands
// for each; a backslash itself is doubled.
constexpr std::array<std::pair<char, char>, 5> EscapeLetters = {
    {{'>', 'G'}, {'<', 'L'}, {'\n', 'N'}, {'\r', 'R'}, {'"', 'Q'}}};

// Returns -1 for a character that is no hexadecimal digit; both integer parsers rely on the
// negative value to stop.
int HexDigitValue(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    const char Upper = platform::AsciiUpper(C);
    if (Upper >= 'A' && Upper <= 'F') {
        return Upper - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string EscapeString(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (char C : S) {
        const auto It = std::find_if(EscapeLetters.begin(), EscapeLetters.end(),
                                     [C](const auto& Pair) { return Pair.first == C; });
        if (It != EscapeLetters.end()) {
            Result += '\\';
            Result += It->second;
        } else if (C == '\\') {
            // Doubling keeps text that already looks escaped apart from real escapes: \G becomes
            // \\G, which DeEscapeString turns back into \G and not into ">".
            Result += "\\\\";
        } else {
            Result += C;
        }
    }
    return Result;
}

std::string DeEscapeString(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        // Testing for the last character here keeps the read of the following one inside S.
        if (S[I] != '\\' || I + 1 == S.size()) {
            Result += S[I]; // a backslash at the very end stays
            continue;
        }
        // The escaped character is consumed together with its backslash, so the second backslash
        // of a pair cannot start another escape.
        const char Next = S[++I];
        const auto It =
            std::find_if(EscapeLetters.begin(), EscapeLetters.end(), [Next](const auto& Pair) {
                return Pair.second == platform::AsciiUpper(Next);
            });
        // A doubled backslash is undone by the fallback, since the table has no entry for it.
        Result += It != EscapeLetters.end() ? It->first : Next;
    }
    return Result;
}

std::string EscapeQuotes(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (char C : S) {
        if (C == '"' || C == '\'' || C == '\\') {
            Result += '\\';
        }
        Result += C;
    }
    return Result;
}

std::size_t CharPos(char C, const char* P) {
    // strchr also matches the terminating zero, so a search for code 0 has to be turned away
    // before the call.
    if (P == nullptr || C == '\0') {
        return std::string::npos;
    }
    const char* Found = std::strchr(P, C);
    return Found == nullptr ? std::string::npos : static_cast<std::size_t>(Found - P);
}

std::string GetNextToken(std::string_view S, char D, std::size_t& Pos) {
    if (Pos >= S.size()) {
        Pos = std::string::npos;
        return {};
    }
    const std::size_t Start = Pos;
    const std::size_t Found = S.find(D, Start);
    if (Found == std::string_view::npos) {
        Pos = std::string::npos;
        return std::string(S.substr(Start));
    }
    // With "a,b" and Pos 0 this returns "a" and sets Pos to 2; the next call returns "b" and sets
    // npos. For "a," Pos becomes 2, the size of S, so one more call returns an empty token before
    // npos.
    Pos = Found + 1;
    return std::string(S.substr(Start, Found - Start));
}

std::string ExtractStringSegment(std::string_view S, std::size_t& Pos, char D, bool Trim) {
    if (Pos >= S.size()) {
        Pos = std::string::npos;
        return {};
    }
    if (Trim) {
        // Stops at the last character even if that is blank; the trim at the other end then
        // removes it, so a segment of blanks only comes out empty.
        while (Pos + 1 < S.size() && platform::IsBlankOrControl(S[Pos])) {
            ++Pos;
        }
    }
    const std::size_t Start = Pos;
    const std::size_t Found = S.find(D, Start);
    std::size_t End = Found == std::string_view::npos ? S.size() : Found;
    if (Trim) {
        while (End > Start && platform::IsBlankOrControl(S[End - 1])) {
            --End;
        }
    }
    Pos = Found == std::string_view::npos ? std::string::npos : Found;
    return std::string(S.substr(Start, End - Start));
}

std::vector<std::string> SplitString(std::string_view S, char D, bool Trim) {
    std::vector<std::string> Result;
    std::size_t Pos = 0;
    for (;;) {
        Result.push_back(ExtractStringSegment(S, Pos, D, Trim));
        if (Pos == std::string::npos) {
            return Result;
        }
        // For "a," this moves Pos to the size of S, and the next call then yields the empty last
        // item and npos, which ends the loop.
        ++Pos; // over the delimiter
    }
}

std::string ReplaceString(std::string_view S, std::string_view OldText, std::string_view NewText) {
    // An empty match would not move From forward, so the loop below could not be relied on to end.
    if (OldText.empty()) {
        return std::string(S);
    }
    std::string Result;
    std::size_t From = 0;
    for (std::size_t Found;
         (Found = platform::AsciiFindText(S, OldText, From)) != std::string_view::npos;) {
        Result.append(S.substr(From, Found - From));
        Result.append(NewText);
        // The search goes on in S behind the match, so inserted text is never searched.
        From = Found + OldText.size();
    }
    Result.append(S.substr(From));
    return Result;
}

std::string AddThousandSeparators(std::string_view S) {
    const bool Negative = !S.empty() && S.front() == '-';
    const std::string_view Digits = Negative ? S.substr(1) : S;
    // Characters are grouped by count and not checked, so S must hold only digits after an
    // optional minus.
    if (Digits.size() <= 3) {
        return std::string(S);
    }
    std::string Result = Negative ? "-" : "";
    // The first group takes the remainder, or 3 when there is none, which avoids a leading comma:
    // 1234567 gives 1,234,567 and 123456 gives 123,456.
    const std::size_t Lead = Digits.size() % 3 == 0 ? 3 : Digits.size() % 3;
    Result.append(Digits.substr(0, Lead));
    for (std::size_t I = Lead; I < Digits.size(); I += 3) {
        Result += ',';
        Result.append(Digits.substr(I, 3));
    }
    return Result;
}

std::optional<int32_t> TryStrToInt(std::string_view S) {
    std::size_t I = 0;
    while (I < S.size() && S[I] == ' ') {
        ++I;
    }
    bool Negative = false;
    if (I < S.size() && (S[I] == '-' || S[I] == '+')) {
        Negative = S[I] == '-';
        ++I;
    }
    const bool Hex = I < S.size() && S[I] == '$';
    if (Hex) {
        ++I;
    }
    // Rejects an empty text as well as a lone sign or "$".
    if (I == S.size()) {
        return std::nullopt;
    }
    // Accumulated unsigned and checked digit by digit, so no input overflows.
    const uint64_t Limit = Hex ? 0xFFFFFFFFu : (Negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t Value = 0;
    for (; I < S.size(); ++I) {
        const int Digit =
            Hex ? HexDigitValue(S[I]) : (S[I] >= '0' && S[I] <= '9' ? S[I] - '0' : -1);
        if (Digit < 0) {
            return std::nullopt;
        }
        Value = Value * (Hex ? 16 : 10) + static_cast<uint64_t>(Digit);
        // Value is at most 0xFFFFFFFF before each step, so multiplying by 16 and adding a digit
        // fits 64 bits and this test sees the true value.
        if (Value > Limit) {
            return std::nullopt;
        }
    }
    // Two's complement wrap of the 32-bit pattern, then the sign.
    const uint32_t Bits =
        Negative ? 0u - static_cast<uint32_t>(Value) : static_cast<uint32_t>(Value);
    // "-2147483648" reaches this point as 0x80000000, whose negation is the same pattern, the
    // lowest int32_t. A sign also applies to hexadecimal input: "-$FFFFFFFF" gives 1.
    return static_cast<int32_t>(Bits);
}

int32_t StrToInt(std::string_view S) {
    const std::optional<int32_t> Value = TryStrToInt(S);
    if (!Value) {
        throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
    }
    return *Value;
}

// A result of 0 does not tell a valid "0" from invalid text; use TryStrToInt where that matters.
int32_t SafeStrToInt(std::string_view S) {
    return TryStrToInt(S).value_or(0);
}

std::string RemoveWhiteSpace(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    std::copy_if(S.begin(), S.end(), std::back_inserter(Result),
                 [](char C) { return !platform::IsBlankOrControl(C); });
    return Result;
}

char HexNibble(int V) {
    // The mask keeps the index within 0 to 15 for negative V too.
    return "0123456789ABCDEF"[static_cast<unsigned>(V) & 15u];
}

std::string HexByte(int V) {
    return {HexNibble(V >> 4), HexNibble(V)};
}

int32_t HexToInt(std::string_view S, int32_t Default) {
    uint32_t Value = 0;
    for (char C : S) {
        const int Digit = HexDigitValue(C);
        if (Digit < 0) {
            return Default;
        }
        // Only the last eight digits survive: "123456789" gives 0x23456789, and "FFFFFFFF" gives
        // -1.
        Value = (Value << 4) | static_cast<uint32_t>(Digit);
    }
    return static_cast<int32_t>(Value);
}

int MaxInteger(int A, int B) {
    return std::max(A, B);
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    // Also catches negative zero, which therefore loses its sign.
    if (value == 0) {
        return "0";
    }
    char scientific[32];
    // One digit before the point and 14 after make 15 significant digits. The longest output, such
    // as -1.23456789012345e-308, takes 22 characters and fits the buffer.
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, 14);
    const std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
    const auto e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    int exponent = 0;
    const std::string_view exponent_text = text.substr(e + 1);
    // from_chars does not accept a plus sign, so it is stepped over.
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);

    std::string out = value < 0 ? "-" : "";
    // The exponent is taken after rounding to 15 digits. 0.00001 has exponent -5 and stays in
    // fixed notation, while 1e15 becomes 1E15.
    if (exponent >= 15 || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        return out + "E" + std::to_string(exponent);
    }
    if (exponent < 0) {
        // 0.05 has the digit 5 and exponent -2, so one zero goes between the point and the digit.
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // Puts back the zeros stripped above: 1200 has digits "12" and four whole places, so two zeros
    // follow. 1234.5 has more digits than whole places and is split below.
    if (digits.size() <= whole) {
        return out + digits + std::string(whole - digits.size(), '0');
    }
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

namespace {

bool IsContinuationByte(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

} // namespace

std::string ShortenedText(std::string_view S, std::size_t Most) {
    constexpr std::string_view Between = "...";
    // With Most at 3 or less there is no room for text beside the dots, so S comes back whole and
    // may exceed Most.
    if (S.size() <= Most || Most <= Between.size())
        return std::string(S);
    const std::size_t Kept = Most - Between.size();
    // An odd remainder favours the start: Most 10 keeps 7 bytes, 4 at the head and 3 at the tail.
    std::size_t Head = Kept - Kept / 2;
    std::size_t Tail = S.size() - Kept / 2;
    // S[Head] is the first byte dropped; if it continues a character, the cut moves back to that
    // character's start. The tail moves forward likewise, so the result can be shorter than Most
    // but not longer.
    while (Head > 0 && IsContinuationByte(S[Head]))
        --Head;
    while (Tail < S.size() && IsContinuationByte(S[Tail]))
        ++Tail;
    std::string Out;
    Out.reserve(Most);
    Out.append(S.substr(0, Head)).append(Between).append(S.substr(Tail));
    return Out;
}

std::string ShortenLongWords(std::string_view S, std::size_t Most) {
    // The unsigned cast keeps bytes of 128 and above, as in UTF-8 characters, from counting as
    // blanks where char is signed.
    const auto IsBlank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
    std::string Out;
    std::size_t Pos = 0;
    while (Pos < S.size()) {
        std::size_t End = Pos;
        const bool Blank = IsBlank(S[Pos]);
        // The byte at Pos always matches its own kind, so each run has at least one byte and the
        // outer loop advances.
        while (End < S.size() && IsBlank(S[End]) == Blank)
            ++End;
        const std::string_view Run = S.substr(Pos, End - Pos);
        if (Blank || Run.size() <= Most)
            Out.append(Run);
        else
            Out.append(ShortenedText(Run, Most));
        Pos = End;
    }
    return Out;
}
