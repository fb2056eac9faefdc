/*
 * Escapes and unescapes text for addresses and for XML. The percent encoders all end in
 * AppendPercentEncoded, differing only in the extra characters they pass. The XML pair shares one
 * entity table, so both directions cover the same four characters. The functions keep no state
 * between calls.
 */
#include "foundation/UrlEscape.h"

#include "foundation/StringUtil.h"
#include "foundation/TextScan.h"

#include <array>
#include <cstdint>

namespace {

struct XmlEntity {
    std::string_view Text;
    char Character;
};

constexpr std::array<XmlEntity, 4> XmlEntities{{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
}};

} // namespace

std::string PercentEncode(std::string_view s, std::string_view extra) {
    std::string result;
    AppendPercentEncoded(result, s, extra);
    return result;
}

// Bytes above 127 pass through unless `extra` names them. `s` must not view `out`, whose buffer
// the reserve may move.
void AppendPercentEncoded(std::string& out, std::string_view s, std::string_view extra) {
    // The bytes to encode as a 256-bit set: one test per byte, and the runs
    // between them are copied whole.
    std::array<uint64_t, 4> encoded{(uint64_t{1} << 33) - 1, 0, 0, 0}; // 0 to 32
    for (const char c : extra) {
        const auto byte = static_cast<unsigned char>(c);
        // The upper two bits of the byte pick the word, the lower six the bit: "_" (95) is bit 31
        // of word 1.
        encoded[byte >> 6] |= uint64_t{1} << (byte & 63);
    }
    out.reserve(out.size() + s.size());
    size_t plain = 0;
    for (size_t at = 0; at < s.size(); ++at) {
        const auto byte = static_cast<unsigned char>(s[at]);
        if (((encoded[byte >> 6] >> (byte & 63)) & 1) == 0)
            continue;
        out.append(s.substr(plain, at - plain));
        out += '%';
        out += HexByte(byte);
        plain = at + 1;
    }
    // The run after the last encoded byte, or all of `s` when nothing was encoded.
    out.append(s.substr(plain));
}

// "%" is in the set, so existing escapes are encoded again: "%20" becomes "%2520".
std::string QuoteChars(std::string_view S) {
    return PercentEncode(S, "#%+=");
}

std::string QuoteFormChars(std::string_view S) {
    return PercentEncode(S, "#$%&+/=");
}

std::string UnQuoteChars(std::string_view S) {
    std::string result;
    result.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        // A "%" that ends the text has no digits and is kept.
        if (S[i] != '%' || i + 1 == S.size()) {
            result += S[i];
            continue;
        }
        // Holds a single digit when the text ends there; the skip below uses its real size.
        const std::string_view digits = S.substr(i + 1, 2);
        result += static_cast<char>(HexToInt(digits, 32));
        i += digits.size();
    }
    return result;
}

std::string EscapeScriptQuotes(std::string_view S) {
    return EscapeQuotes(S);
}

std::string XMLEncode(std::string_view S) {
    std::string result;
    result.reserve(S.size());
    for (const char c : S) {
        bool encoded = false;
        for (const XmlEntity& entity : XmlEntities) {
            if (c == entity.Character) {
                result += entity.Text;
                encoded = true;
                break;
            }
        }
        if (!encoded)
            result += c;
    }
    return result;
}

// Decodes in one pass, never rereading its output: "&amp;lt;" gives "&lt;", not "<".
std::string XMLDecode(std::string_view S) {
    std::string result;
    result.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        bool decoded = false;
        if (S[i] == '&') {
            for (const XmlEntity& entity : XmlEntities) {
                if (AsciiStartsText(S.substr(i), entity.Text)) {
                    result += entity.Character;
                    i += entity.Text.size();
                    decoded = true;
                    break;
                }
            }
        }
        // An "&" that starts no known entity is copied as it is.
        if (!decoded)
            result += S[i++];
    }
    return result;
}
