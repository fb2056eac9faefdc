/*
 * Keeps a table of entity names and uses it to replace references in text with single bytes. The
 * constructor feeds the built-in entries through AddEscape, which files each name in one map as
 * written and in another lower-cased. DecodeEntities cuts out each candidate and asks FindEscape,
 * which tries the exact map before the lower-cased one. Both sides normalise names the same way,
 * so callers may pass "lt" or "&lt;".
 */
#include "foundation/EscapeList.h"

#include "platform/ByteText.h"

#include <algorithm>

namespace {

struct TEntity {
    const char* Name;
    unsigned char Character;
};

// clang-format off
constexpr TEntity Entities[] = {
    {"lt", 60}, {"gt", 62}, {"amp", 38}, {"quot", 34},
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182},
    {"middot", 183}, {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187},
    {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191},
    {"times", 215}, {"divide", 247},
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Aring", 197},
    {"Atilde", 195}, {"Auml", 196}, {"Ccedil", 199}, {"ETH", 208}, {"Eacute", 201},
    {"Ecirc", 202}, {"Egrave", 200}, {"Euml", 203}, {"Iacute", 205}, {"Icirc", 206},
    {"Igrave", 204}, {"Iuml", 207}, {"Ntilde", 209}, {"Oacute", 211}, {"Ocirc", 212},
    {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"THORN", 222},
    {"Uacute", 218}, {"Ucirc", 219}, {"Ugrave", 217}, {"Uuml", 220}, {"Yacute", 221},
    {"aacute", 225}, {"acirc", 226}, {"aelig", 230}, {"agrave", 224}, {"aring", 229},
    {"atilde", 227}, {"auml", 228}, {"ccedil", 231}, {"eacute", 233}, {"ecirc", 234},
    {"egrave", 232}, {"eth", 240}, {"euml", 235}, {"iacute", 237}, {"icirc", 238},
    {"igrave", 236}, {"iuml", 239}, {"ntilde", 241}, {"oacute", 243}, {"ocirc", 244},
    {"ograve", 242}, {"oslash", 248}, {"otilde", 245}, {"ouml", 246}, {"szlig", 223},
    {"thorn", 254}, {"uacute", 250}, {"ucirc", 251}, {"ugrave", 249}, {"uuml", 252},
    {"yacute", 253}, {"yuml", 255},
};
// clang-format on

std::string_view NormaliseName(std::string_view name) {
    // At most one character goes from each end, so "&&lt;" becomes "&lt" and is not found as "lt".
    if (!name.empty() && name.front() == '&')
        name.remove_prefix(1);
    if (!name.empty() && name.back() == ';')
        name.remove_suffix(1);
    return name;
}

} // namespace

TEscapeList::TEscapeList() {
    for (const TEntity& entity : Entities)
        AddEscape(entity.Name, entity.Character);
}

void TEscapeList::AddEscape(std::string_view Name, unsigned char Character) {
    const std::string_view name = NormaliseName(Name);
    // Adding an existing name replaces its character rather than making a second entry.
    FNames[std::string(name)] = Character;
    const std::string folded = platform::AsciiLowerCase(name);
    // Of two names that differ only in case, the lower-case one answers a
    // name that matches neither exactly.
    if (folded == name || FFolded.find(folded) == FFolded.end())
        FFolded[folded] = Character;
    // DecodeEntities relies on this limit to skip lookups, so it must cover each name added; it
    // counts the name without "&" and ";".
    FLongestName = std::max(FLongestName, name.size());
}

bool TEscapeList::FindEscape(std::string_view Name, unsigned char& Character) const {
    const std::string_view name = NormaliseName(Name);
    auto exact = FNames.find(name);
    if (exact != FNames.end()) {
        Character = exact->second;
        return true;
    }
    // Reached only when the exact spelling is missing, so "Agrave" and "agrave" keep their
    // separate characters. On failure Character is left untouched.
    auto folded = FFolded.find(platform::AsciiLowerCase(name));
    if (folded == FFolded.end())
        return false;
    Character = folded->second;
    return true;
}

std::string TEscapeList::DecodeEntities(std::string_view S) const {
    std::string result;
    // A replaced reference shrinks to one byte and other bytes are copied singly, so the result
    // never outgrows S.
    result.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        if (S[i] == '&') {
            const size_t semicolon = S.find(';', i + 1);
            if (semicolon == std::string_view::npos) {
                // No later ";" for this "&" means none for any later one.
                result.append(S.substr(i));
                break;
            }
            unsigned char character = 0;
            // A name longer than every name in the table cannot match; not
            // looking it up keeps a text full of "&" linear.
            if (semicolon - i - 1 <= FLongestName &&
                FindEscape(S.substr(i, semicolon - i + 1), character)) {
                result += static_cast<char>(character);
                // Continuing behind the semicolon means the decoded character is never scanned
                // again.
                i = semicolon + 1;
                continue;
            }
        }
        // After a failed lookup only the "&" is copied, so a reference starting before the same
        // semicolon is still found: "& &lt;" gives "& <".
        result += S[i++];
    }
    return result;
}
