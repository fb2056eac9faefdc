#pragma once

#include "parsing/FastHTMLData.h"

#include <array>
#include <cstdint>
#include <vector>

// The tags at which each link pass of the rewriter can stop, found in one walk
// over a document's records instead of one walk per pass. A pass then visits
// these tags only, with its iterator's own tests and in page order, so it
// stops exactly where a walk over every tag would. A list may hold tags at
// which the pass does not stop (their parameter was deleted meanwhile), but
// never leaves out one at which it would.
class TPassTags {
public:
    enum TPass : uint8_t { Markers, Meta, Scripts, CSS, Applet, Embed, Links, Forms, PassCount };

    // The filters of a pass over real tags: once a pass names tags, only tags
    // of those names are its; once it names parameters, only tags that hold a
    // parameter of those names (as read) are. Scripts and CSS take every list
    // of their kind, in the tag list or under a parameter.
    void AddTagName(TPass Pass, int Ident);
    void AddParamName(TPass Pass, int Ident);

    void Collect(const TTagDataList& Tags);
    const std::vector<int>& operator[](TPass Pass) const { return FTags[Pass]; }

private:
    // One bit per pass.
    using TMask = uint8_t;
    static constexpr TMask Bit(TPass Pass) { return static_cast<TMask>(1u << Pass); }
    static TMask MaskOf(const std::vector<TMask>& Masks, int Ident) {
        return Ident >= 0 && static_cast<size_t>(Ident) < Masks.size()
                   ? Masks[static_cast<size_t>(Ident)]
                   : 0;
    }
    // The pass that walks the lists of script strings or style addresses of
    // Kind (none for a real tag).
    static constexpr TMask ListPass(TTagKind Kind) {
        return Kind == TTagKind::Script ? Bit(Scripts) : Kind == TTagKind::CSS ? Bit(CSS) : 0;
    }
    static void Mark(std::vector<TMask>& Masks, int Ident, TPass Pass);

    std::vector<TMask> FTagNames;
    std::vector<TMask> FParamNames;
    // The passes that filter by tag name and by parameter name.
    TMask FByTagName = 0;
    TMask FByParamName = 0;
    std::array<std::vector<int>, PassCount> FTags;
};
