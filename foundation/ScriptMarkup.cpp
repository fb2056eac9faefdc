#include "foundation/ScriptMarkup.h"

#include "platform/ByteText.h"

#include <cstdint>

namespace {

bool IsAttributeBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

// The length of the quote at P of a string's contents: a quote, or one
// escaped with a backslash; 0 when there is none. Its character in Quote.
int64_t QuoteAt(std::string_view S, size_t P, char& Quote) {
    size_t At = P;
    if (At < S.size() && S[At] == '\\')
        ++At;
    if (At >= S.size() || (S[At] != '"' && S[At] != '\''))
        return 0;
    Quote = S[At];
    return static_cast<int64_t>(At + 1 - P);
}

// Where the name of an address attribute ends when one starts at P of S
// ("src" or "href", after a blank or a "<" of a tag, followed by "="), else
// npos.
size_t AddressAttributeAt(std::string_view S, size_t P) {
    if (P > 0 && !IsAttributeBlank(S[P - 1]))
        return std::string_view::npos;
    for (std::string_view Name : {std::string_view("src"), std::string_view("href")}) {
        if (S.size() - P < Name.size() || !platform::AsciiSameText(S.substr(P, Name.size()), Name))
            continue;
        size_t At = P + Name.size();
        while (At < S.size() && IsAttributeBlank(S[At]))
            ++At;
        if (At < S.size() && S[At] == '=')
            return At + 1;
    }
    return std::string_view::npos;
}

// Whether S ends with an address attribute whose quoted value it opens
// ('<img src="').
bool OpensAddressValue(std::string_view S) {
    size_t End = S.size();
    if (End == 0 || (S[End - 1] != '"' && S[End - 1] != '\''))
        return false;
    --End;
    if (End > 0 && S[End - 1] == '\\')
        --End;
    while (End > 0 && IsAttributeBlank(S[End - 1]))
        --End;
    if (End == 0 || S[End - 1] != '=')
        return false;
    --End;
    while (End > 0 && IsAttributeBlank(S[End - 1]))
        --End;
    for (std::string_view Name : {std::string_view("src"), std::string_view("href")})
        if (End > Name.size() &&
            platform::AsciiSameText(S.substr(End - Name.size(), Name.size()), Name) &&
            (IsAttributeBlank(S[End - Name.size() - 1])))
            return true;
    return false;
}

} // namespace

std::vector<std::string_view> MarkupAddresses(std::string_view S, std::string_view Previous) {
    std::vector<std::string_view> Found;
    const bool Finishes = OpensAddressValue(Previous);
    if (!Finishes && S.find('<') == std::string_view::npos)
        return Found;
    const auto Add = [&](size_t From, size_t To) {
        if (To > From)
            Found.push_back(S.substr(From, To - From));
    };
    size_t P = 0;
    char Quote = '\0';
    if (Finishes) {
        while (P < S.size() && QuoteAt(S, P, Quote) == 0)
            ++P;
        Add(0, P);
    }
    for (; P < S.size(); ++P) {
        const size_t ValueAt = AddressAttributeAt(S, P);
        if (ValueAt == std::string_view::npos)
            continue;
        size_t At = ValueAt;
        while (At < S.size() && IsAttributeBlank(S[At]))
            ++At;
        char Close = '\0';
        size_t End = At;
        if (const int64_t Open = QuoteAt(S, At, Quote); Open > 0) {
            End = At + static_cast<size_t>(Open);
            const size_t First = End;
            while (End < S.size() && !(QuoteAt(S, End, Close) > 0 && Close == Quote))
                ++End;
            // A value still open where the string ends is computed.
            if (End < S.size())
                Add(First, End);
        } else {
            while (End < S.size() && !IsAttributeBlank(S[End]) && S[End] != '>' &&
                   QuoteAt(S, End, Close) == 0)
                ++End;
            if (End < S.size())
                Add(At, End);
        }
        P = End;
    }
    return Found;
}
