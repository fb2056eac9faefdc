#include "foundation/UrlEscape.h"

#include "foundation/StringUtil.h"
#include "foundation/TextScan.h"

#include <algorithm>
#include <array>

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

void AppendPercentEncoded(std::string& out, std::string_view s, std::string_view extra) {
    // The set is a handful of bytes: comparing them in place is cheaper than
    // a search call per byte.
    const auto inExtra = [extra](char c) {
        return std::any_of(extra.begin(), extra.end(), [c](char e) { return e == c; });
    };
    out.reserve(out.size() + s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || inExtra(c)) {
            out += '%';
            out += HexByte(byte);
        } else {
            out += c;
        }
    }
}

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
        if (S[i] != '%' || i + 1 == S.size()) {
            result += S[i];
            continue;
        }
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
        if (!decoded)
            result += S[i++];
    }
    return result;
}
