#include "parsing/TagNesting.h"

#include "platform/ByteText.h"

#include <algorithm>
#include <array>

namespace {

// Elements that hold no elements (HTML's void elements and their older kin,
// and the script and style sections, which hold text), and markup that is no
// element ("!doctype", "?xml").
constexpr std::array<std::string_view, 21> VoidNames = {
    "area",  "base",   "basefont", "bgsound", "br",      "col",    "embed",
    "frame", "hr",     "img",      "input",   "keygen",  "link",   "meta",
    "param", "source", "track",    "wbr",     "isindex", "script", "style"};

// Elements whose end tag may be left out: the next one of their kind ends
// them.
constexpr std::array<std::string_view, 17> SiblingNames = {
    "p",     "li",    "dt",    "dd", "option", "optgroup", "tr",  "td", "th",
    "thead", "tbody", "tfoot", "rb", "rt",     "rp",       "rtc", "a"};

bool IsOneOf(std::string_view Name, const auto& Names) {
    return std::any_of(Names.begin(), Names.end(),
                       [&](std::string_view Each) { return platform::AsciiSameText(Name, Each); });
}

} // namespace

TTagNesting::TKind TTagNesting::KindOf(int Ident, std::string_view Name) {
    if (Ident < 0)
        return TKind::Other;
    const auto Index = static_cast<std::size_t>(Ident);
    if (Index >= FKinds.size())
        FKinds.resize(Index + 1, TKind::Unknown);
    TKind& Kind = FKinds[Index];
    if (Kind == TKind::Unknown) {
        if (Name.empty() || Name.front() == '!' || Name.front() == '?' || IsOneOf(Name, VoidNames))
            Kind = TKind::Void;
        else if (IsOneOf(Name, SiblingNames))
            Kind = TKind::Sibling;
        else
            Kind = TKind::Other;
    }
    return Kind;
}

bool TTagNesting::CloseNearest(int Ident) {
    const auto Found = std::find(FOpen.rbegin(), FOpen.rend(), Ident);
    if (Found == FOpen.rend())
        return false;
    FOpen.erase(std::next(Found).base(), FOpen.end());
    return true;
}

bool TTagNesting::Beyond(int Ident, std::string_view Name) {
    if (FOpen.size() < MaxDepth)
        return false;
    switch (KindOf(Ident, Name)) {
    case TKind::Void:
        return false;
    case TKind::Sibling:
        // It would end an open one of its kind, and so stand no deeper.
        return std::find(FOpen.begin(), FOpen.end(), Ident) == FOpen.end();
    default:
        return true;
    }
}

void TTagNesting::Opened(int Ident, std::string_view Name) {
    switch (KindOf(Ident, Name)) {
    case TKind::Void:
        return;
    case TKind::Sibling:
        CloseNearest(Ident);
        break;
    default:
        break;
    }
    FOpen.push_back(Ident);
}

void TTagNesting::Closed(int Ident) {
    CloseNearest(Ident);
}
