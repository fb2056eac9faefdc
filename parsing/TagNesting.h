#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// How deep the elements of a page stand, as far as its tags tell: a stack of
// the open elements by name identifier. A browser also stops nesting at a
// depth like MaxDepth; the page reader keeps no record of an opening tag
// beyond it (the tag is read as text), so a page of endlessly nested tags
// costs no more than its text.
//
// The count errs low, never high: void elements ("br", "img", ...) open
// nothing; an element whose end tag may be left out ("p", "li", "td", ...)
// is closed by the next one of its kind; an end tag closes the nearest open
// element of its name and everything opened inside it; an end tag of no open
// element is ignored.
class TTagNesting {
public:
    static constexpr std::size_t MaxDepth = 512;

    void Clear() { FOpen.clear(); }
    std::size_t Depth() const { return FOpen.size(); }
    // Whether an opening tag of that name stands beyond MaxDepth: a void
    // element never does.
    bool Beyond(int Ident, std::string_view Name);
    // An opening tag of that name was recorded.
    void Opened(int Ident, std::string_view Name);
    // An end tag of that name was recorded.
    void Closed(int Ident);

private:
    enum class TKind : std::uint8_t { Unknown, Void, Sibling, Other };
    TKind KindOf(int Ident, std::string_view Name);
    // Closes the nearest open element of that identifier; false when none.
    bool CloseNearest(int Ident);

    std::vector<int> FOpen;
    // By name identifier, as first seen.
    std::vector<TKind> FKinds;
};
