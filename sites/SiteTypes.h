#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

// The enumerations of a site record and the names its stored form gives
// them.

// What a run of the site does: a full download, an update, the continuation
// of an interrupted download or update, or nothing.
enum class TSiteAction : std::uint8_t { Strip, Update, ContinueStrip, None, ContinueUpdate };

// A plain site, a site whose pages are listed in a file, or a site whose
// pages are reached by filling in forms.
enum class TSiteType : std::uint8_t { Standard, MultiPages, FormFilling };

// The groups of files a site downloads.
enum class TFileTypeGroup : std::uint8_t { Text, Graphics, Multimedia, Others };

extern const std::array<std::string_view, 3> SiteTypeNames;      // "Standard" ..
extern const std::array<std::string_view, 4> FileTypeGroupNames; // "Text" ..

// The stored name of a value (SiteActionNames for the actions).
std::string_view SiteActionName(TSiteAction Action);
std::string_view SiteTypeName(TSiteType Type);
std::string_view FileTypeGroupName(TFileTypeGroup Group);

// The value whose stored name equals Name ignoring ASCII case; nothing for
// any other text.
std::optional<TSiteAction> SiteActionByName(std::string_view Name);
std::optional<TSiteType> SiteTypeByName(std::string_view Name);
std::optional<TFileTypeGroup> FileTypeGroupByName(std::string_view Name);

// A set of the values of an enumeration of at most eight values, one bit per
// value.
template <typename Enum, int Size> class TEnumSet {
    static_assert(Size > 0 && Size <= 8);

public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<Enum> Members) {
        for (Enum Member : Members)
            Include(Member);
    }
    // Every value of the enumeration.
    static constexpr TEnumSet All() {
        return FromBits(static_cast<std::uint8_t>((1u << Size) - 1));
    }
    // Bits beyond the enumeration's values are dropped.
    static constexpr TEnumSet FromBits(std::uint8_t Bits) {
        TEnumSet Set;
        Set.FBits = static_cast<std::uint8_t>(Bits & ((1u << Size) - 1));
        return Set;
    }

    constexpr bool Has(Enum Member) const { return (FBits >> Index(Member) & 1u) != 0; }
    constexpr void Include(Enum Member) {
        FBits = static_cast<std::uint8_t>(FBits | 1u << Index(Member));
    }
    constexpr void Exclude(Enum Member) {
        FBits = static_cast<std::uint8_t>(FBits & ~(1u << Index(Member)));
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr unsigned Index(Enum Member) { return static_cast<unsigned>(Member); }

    std::uint8_t FBits = 0;
};

using TSiteActions = TEnumSet<TSiteAction, 5>;
using TFileTypeGroups = TEnumSet<TFileTypeGroup, 4>;
