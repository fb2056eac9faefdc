/*
 * Converts between UTF-8, code points and windows-1252 bytes with one decoder, one encoder and one
 * table. ValidUTF8 runs the decoder over the text and re-encodes from the first fault on.
 * Windows1252ToUTF8 feeds table entries to the encoder, and Windows1252Byte searches the same
 * table backwards. Nothing is kept between calls: the decoder's position belongs to the caller.
 */
#include "foundation/Windows1252.h"

#include <array>

namespace {

// Characters of the bytes 80 to 9F; the rest of the code page is Latin-1.
// The undefined bytes map to the C1 control of their own number.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char Byte) {
    return (Byte & 0xC0) == 0x80;
}

} // namespace

char32_t NextUTF8(std::string_view S, std::size_t& Pos) {
    const auto Lead = static_cast<unsigned char>(S[Pos]);
    if (Lead < 0x80) {
        ++Pos;
        return Lead;
    }
    std::size_t Length = 0;
    char32_t Code = 0;
    // The smallest code that needs this length: E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    char32_t Least = 0;
    // C0 and C1 could only begin overlong forms; like stray continuation bytes and F5 to FF, they
    // leave Length at 0.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1F;
        Least = 0x80;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0F;
        Least = 0x800;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07;
        Least = 0x10000;
    }
    // Must come before the loop, which reads up to S[Pos + Length - 1].
    if (Length == 0 || Pos + Length > S.size()) {
        ++Pos;
        return Replacement;
    }
    for (std::size_t I = 1; I < Length; ++I) {
        const auto Byte = static_cast<unsigned char>(S[Pos + I]);
        if (!IsContinuation(Byte)) {
            // Only the lead is skipped, so the byte that broke the sequence is read afresh: E2 41
            // gives U+FFFD, then "A".
            ++Pos;
            return Replacement;
        }
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        Code = Code << 6 | (Byte & 0x3F);
    }
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
        ++Pos;
        return Replacement;
    }
    Pos += Length;
    return Code;
}

void AppendUTF8(std::string& Out, char32_t Code) {
    if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
        Code = Replacement;
    }
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | Code >> 6);
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | Code >> 12);
        Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | Code >> 18);
        Out += static_cast<char>(0x80 | (Code >> 12 & 0x3F));
        Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

std::string ValidUTF8(std::string_view S) {
    std::size_t Pos = 0;
    // Most text is plain ASCII or valid already: copy it whole.
    while (Pos < S.size()) {
        const std::size_t At = Pos;
        // A U+FFFD that the text itself holds decodes to the same value; its three bytes tell it
        // from a fault.
        if (NextUTF8(S, Pos) == Replacement && !S.substr(At).starts_with("\xEF\xBF\xBD")) {
            std::string Out(S.substr(0, At));
            Out.reserve(S.size() + 8);
            // Back to the faulty byte, so that the loop writes its replacement too.
            Pos = At;
            while (Pos < S.size()) {
                AppendUTF8(Out, NextUTF8(S, Pos));
            }
            return Out;
        }
    }
    return std::string(S);
}

std::string Windows1252ToUTF8(std::string_view S) {
    std::string Out;
    Out.reserve(S.size() + S.size() / 8);
    for (const char C : S) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x80) {
            Out += C;
        } else if (Byte < 0xA0) {
            AppendUTF8(Out, HighControls[Byte - 0x80]);
        } else {
            // From A0 up the byte is its own code point: E9 becomes C3 A9.
            AppendUTF8(Out, Byte);
        }
    }
    return Out;
}

int Windows1252Byte(char32_t Code) {
    if (Code < 0x80 || (Code >= 0xA0 && Code <= 0xFF)) {
        return static_cast<int>(Code);
    }
    for (std::size_t I = 0; I < HighControls.size(); ++I) {
        // The undefined bytes have no character to give back.
        if (HighControls[I] == Code && (Code < 0x80 || Code > 0x9F)) {
            return static_cast<int>(0x80 + I);
        }
    }
    return -1;
}
