/*
 * Codes form names and values for a request and reads them back, each in a single pass that never
 * looks again at what it has already written.
 */
#include "parsing/FormEncoding.h"

#include "foundation/StringUtil.h"

namespace {

bool StaysPlain(unsigned char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '*' ||
           C == '-' || C == '.' || C == '_';
}

int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

} // namespace

std::string FormURLEncode(std::string_view S) {
    std::string Result;
    AppendFormURLEncoded(Result, S);
    return Result;
}

void AppendFormURLEncoded(std::string& Out, std::string_view S) {
    Out.reserve(Out.size() + S.size());
    for (const char C : S) {
        const auto Byte = static_cast<unsigned char>(C);
        if (StaysPlain(Byte)) {
            Out += C;
        } else if (C == ' ') {
            Out += '+';
        } else {
            Out += '%';
            Out += HexByte(Byte);
        }
    }
}

std::string FormURLDecode(std::string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        const char C = S[I];
        if (C == '+') {
            Result += ' ';
            continue;
        }
        // The length test comes first, so a "%" with fewer than two bytes after it stays as it is
        // and nothing is read beyond the end.
        const int High = C == '%' && I + 2 < S.size() ? HexValue(S[I + 1]) : -1;
        const int Low = High >= 0 ? HexValue(S[I + 2]) : -1;
        if (Low >= 0) {
            // For "%41" High is 4 and Low is 1, so the byte is 4 * 16 + 1 = 65, an "A".
            Result += static_cast<char>(High * 16 + Low);
            I += 2;
        } else {
            // A lone "%" is copied by itself and the next byte is examined afresh: "%%41" gives
            // "%A".
            Result += C;
        }
    }
    return Result;
}
