/*
 * Turns text from a feed into HTML that can stand in the program's own pages. SanitizeFeedHTML
 * walks the input once from left to right: text up to the next "<" goes through AppendText, and
 * what starts at the "<" is skipped, shown as text or read by ReadTag. Output tags are built anew
 * from the tag's name, so nothing else of the source tag gets through except an href that
 * SafeFeedLink accepts. The names of open tags are kept on a stack, which keeps the output's end
 * tags in balance with its start tags.
 */
#include "engine/FeedHTML.h"

#include "foundation/UrlEscape.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// The window name the browser pane hands to the user's web browser.
constexpr std::string_view kOutsideFrame = "quillfen";

// Compared with names that ReadTag has lower-cased, so entries must be in lower case. A tag that
// has no end tag needs its own case in SanitizeFeedHTML, as br has, or it would be pushed on the
// stack and given an end tag.
constexpr std::array<std::string_view, 10> kAllowedTags{"p",      "br", "b",  "i",  "em",
                                                        "strong", "ul", "ol", "li", "a"};

bool IsAllowed(std::string_view Name) {
    return std::find(kAllowedTags.begin(), kAllowedTags.end(), Name) != kAllowedTags.end();
}

// The cast is needed because std::isalpha is undefined for negative values, which bytes above 127
// have where char is signed.
bool IsAlpha(char C) {
    return std::isalpha(static_cast<unsigned char>(C)) != 0;
}

bool IsAlnum(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) != 0;
}

bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

char Lower(char C) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

// Only S is lower-cased; an upper-case letter in Prefix would never match.
bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
    if (S.size() < Prefix.size()) {
        return false;
    }
    for (std::size_t I = 0; I < Prefix.size(); ++I) {
        if (Lower(S[I]) != Prefix[I]) {
            return false;
        }
    }
    return true;
}

// The length of the entity reference at the start of S ("&amp;", "&#38;",
// "&#x26;"), 0 when there is none. Such a reference only ever shows a
// character, so it may stay as it is.
std::size_t EntityLength(std::string_view S) {
    std::size_t I = 1;
    if (I < S.size() && S[I] == '#') {
        ++I;
        const bool Hex = I < S.size() && (S[I] == 'x' || S[I] == 'X');
        I += Hex ? 1 : 0;
        const std::size_t Digits = I;
        // At most 7 digits are taken. An eighth would stand where the ";" is expected, and the
        // result is then 0.
        while (I < S.size() && I - Digits < 7 &&
               (Hex ? std::isxdigit(static_cast<unsigned char>(S[I])) != 0
                    : std::isdigit(static_cast<unsigned char>(S[I])) != 0)) {
            ++I;
        }
        if (I == Digits) {
            return 0;
        }
    } else {
        const std::size_t Start = I;
        while (I < S.size() && I - Start < 32 && IsAlnum(S[I])) {
            ++I;
        }
        // A name has to begin with a letter, so "&1a;" is no reference and its "&" gets escaped.
        if (I == Start || !IsAlpha(S[Start])) {
            return 0;
        }
    }
    return I < S.size() && S[I] == ';' ? I + 1 : 0;
}

void AppendText(std::string& Out, std::string_view Text) {
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '&') {
            const std::size_t Length = EntityLength(Text.substr(I));
            if (Length > 0) {
                Out.append(Text.substr(I, Length));
                I += Length - 1;
            } else {
                Out += "&amp;";
            }
        } else if (C == '<') {
            Out += "&lt;";
        } else if (C == '>') {
            Out += "&gt;";
        } else if (C == '"') {
            Out += "&quot;";
        } else {
            Out += C;
        }
    }
}

// One tag as read: its lower-cased name, whether it is an end tag, its href
// and where the text after it starts.
struct TReadTag {
    std::string Name;
    bool End = false;
    std::string Href;
    std::size_t Next = 0;
};

// Reads the tag at Pos ("<" followed by a letter, or "</" and a letter);
// false when the "<" starts no tag and is text. A tag without its ">" runs
// to the end of the text.
bool ReadTag(std::string_view S, std::size_t Pos, TReadTag& Tag) {
    std::size_t I = Pos + 1;
    Tag.End = I < S.size() && S[I] == '/';
    I += Tag.End ? 1 : 0;
    if (I >= S.size() || !IsAlpha(S[I])) {
        return false;
    }
    while (I < S.size() && (IsAlnum(S[I]) || S[I] == '-' || S[I] == ':')) {
        Tag.Name += Lower(S[I++]);
    }
    // Each round reads one attribute and is sure to move on: a character that is not white space,
    // "/" or ">" either goes into the name or is the "=" consumed below.
    while (I < S.size()) {
        while (I < S.size() && (IsSpace(S[I]) || S[I] == '/')) {
            ++I;
        }
        if (I >= S.size()) {
            break;
        }
        if (S[I] == '>') {
            Tag.Next = I + 1;
            return true;
        }
        std::string Name;
        while (I < S.size() && !IsSpace(S[I]) && S[I] != '=' && S[I] != '>' && S[I] != '/') {
            Name += Lower(S[I++]);
        }
        while (I < S.size() && IsSpace(S[I])) {
            ++I;
        }
        std::string_view Value;
        if (I < S.size() && S[I] == '=') {
            ++I;
            while (I < S.size() && IsSpace(S[I])) {
                ++I;
            }
            std::size_t End;
            if (I < S.size() && (S[I] == '"' || S[I] == '\'')) {
                const char Quote = S[I++];
                End = std::min(S.find(Quote, I), S.size());
                Value = S.substr(I, End - I);
                I = End + 1;
            } else {
                End = I;
                // A "/" does not end an unquoted value, since addresses contain it.
                while (End < S.size() && !IsSpace(S[End]) && S[End] != '>') {
                    ++End;
                }
                Value = S.substr(I, End - I);
                I = End;
            }
        }
        // Other attributes are read only to find the end of the tag, so that a ">" inside a quoted
        // value does not count as one. When href occurs more than once, the last one wins.
        if (Name == "href") {
            Tag.Href = std::string(Value);
        }
    }
    Tag.Next = S.size();
    return true;
}

// The position after the end tag of a raw-text element (script, style)
// starting at From; the end of the text when it has none.
std::size_t SkipRawText(std::string_view S, std::size_t From, std::string_view Name) {
    for (std::size_t I = S.find("</", From); I != std::string_view::npos; I = S.find("</", I + 2)) {
        const std::string_view Rest = S.substr(I + 2);
        // The name must end here as well: while skipping a script element, an end tag named
        // "scripts" does not match and the search goes on.
        if (StartsWithNoCase(Rest, Name) &&
            (Rest.size() == Name.size() || !IsAlnum(Rest[Name.size()]))) {
            const std::size_t Close = S.find('>', I);
            return Close == std::string_view::npos ? S.size() : Close + 1;
        }
    }
    return S.size();
}

} // namespace

std::string SafeFeedLink(std::string_view URL) {
    // Spaces and control characters around the address go first; a leading line break would
    // otherwise make a good address fail the test below.
    while (!URL.empty() && static_cast<unsigned char>(URL.front()) <= ' ') {
        URL.remove_prefix(1);
    }
    while (!URL.empty() && static_cast<unsigned char>(URL.back()) <= ' ') {
        URL.remove_suffix(1);
    }
    // Names what is accepted instead of what is refused, so a scheme nobody thought of is turned
    // away too.
    if (!StartsWithNoCase(URL, "http://") && !StartsWithNoCase(URL, "https://")) {
        return std::string();
    }
    return XMLEncode(URL);
}

std::string SanitizeFeedHTML(std::string_view HTML) {
    std::string Out;
    std::vector<std::string> Open;
    std::size_t Pos = 0;
    while (Pos < HTML.size()) {
        const std::size_t Next = HTML.find('<', Pos);
        if (Next != Pos) {
            AppendText(Out, HTML.substr(Pos, Next == std::string_view::npos ? std::string_view::npos
                                                                            : Next - Pos));
            if (Next == std::string_view::npos) {
                break;
            }
            Pos = Next;
        }
        const std::string_view Rest = HTML.substr(Pos);
        // Tested before the general "<!" case, because a comment may contain ">" and ends only at
        // "-->". One that never ends takes the rest of the text with it.
        if (Rest.starts_with("<!--")) {
            const std::size_t End = HTML.find("-->", Pos + 4);
            Pos = End == std::string_view::npos ? HTML.size() : End + 3;
            continue;
        }
        if (Rest.starts_with("<!") || Rest.starts_with("<?")) {
            const std::size_t End = HTML.find('>', Pos);
            Pos = End == std::string_view::npos ? HTML.size() : End + 1;
            continue;
        }
        TReadTag Tag;
        if (!ReadTag(HTML, Pos, Tag)) {
            // In "a < b" a space follows the "<", so it is written as text and reading resumes one
            // character later.
            Out += "&lt;";
            ++Pos;
            continue;
        }
        Pos = Tag.Next;
        // Has to come before the IsAllowed test, which drops just the tag and would let the
        // script's source appear as text.
        if (!Tag.End && (Tag.Name == "script" || Tag.Name == "style")) {
            Pos = SkipRawText(HTML, Pos, Tag.Name);
            continue;
        }
        if (!IsAllowed(Tag.Name)) {
            continue;
        }
        if (Tag.Name == "br") {
            Out += Tag.End ? "" : "<br>";
            continue;
        }
        if (Tag.End) {
            // Searches from the innermost open tag outwards. With b and then i open, the end tag
            // of b is found at distance 1, so Count is 2 and i is closed before b.
            const auto Found = std::find(Open.rbegin(), Open.rend(), Tag.Name);
            if (Found != Open.rend()) {
                // Closes what was opened inside it as well.
                const auto Count = static_cast<std::size_t>(Found - Open.rbegin()) + 1;
                for (std::size_t I = 0; I < Count; ++I) {
                    Out += "</" + Open.back() + ">";
                    Open.pop_back();
                }
            }
            continue;
        }
        if (Tag.Name == "a") {
            // Decoded first, so that the scheme test sees the address itself and the escaping in
            // SafeFeedLink is not put on top of the feed's own.
            const std::string Link = SafeFeedLink(XMLDecode(Tag.Href));
            // An a without a usable link is still written and pushed, so that its end tag finds
            // its partner.
            Out += Link.empty()
                       ? std::string("<a>")
                       : "<a href=\"" + Link + "\" target=\"" + std::string(kOutsideFrame) + "\">";
        } else {
            Out += "<" + Tag.Name + ">";
        }
        Open.push_back(Tag.Name);
    }
    while (!Open.empty()) {
        Out += "</" + Open.back() + ">";
        Open.pop_back();
    }
    return Out;
}
