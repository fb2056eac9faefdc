/*
 * Converts the enumerations of a site record to their stored names and back. Both directions use
 * the same table for an enumeration, in which a value's number is its index.
 */
#include "sites/SiteTypes.h"

#include "foundation/GlobalNames.h"
#include "platform/ByteText.h"

// The order must follow the enumerators. A changed name would no longer match in tags already
// stored.
const std::array<std::string_view, 3> SiteTypeNames = {"Standard", "MultiPages", "FormFilling"};
const std::array<std::string_view, 4> FileTypeGroupNames = {"Text", "Graphics", "Multimedia",
                                                            "Others"};

namespace {

template <typename Enum, std::size_t N>
std::string_view NameOf(Enum Value, const std::array<std::string_view, N>& Names) {
    // A value beyond the table gives an empty name and no access past its end.
    const auto Index = static_cast<std::size_t>(Value);
    return Index < N ? Names[Index] : std::string_view();
}

template <typename Enum, std::size_t N>
std::optional<Enum> ValueOf(std::string_view Name, const std::array<std::string_view, N>& Names) {
    // "graphics" matches entry 1 and gives TFileTypeGroup::Graphics.
    for (std::size_t Index = 0; Index < N; ++Index)
        if (platform::AsciiSameText(Names[Index], Name))
            return static_cast<Enum>(Index);
    return std::nullopt;
}

} // namespace

std::string_view SiteActionName(TSiteAction Action) {
    return NameOf(Action, SiteActionNames);
}

std::string_view SiteTypeName(TSiteType Type) {
    return NameOf(Type, SiteTypeNames);
}

std::string_view FileTypeGroupName(TFileTypeGroup Group) {
    return NameOf(Group, FileTypeGroupNames);
}

// The enumeration is named explicitly because the arguments do not determine it.
std::optional<TSiteAction> SiteActionByName(std::string_view Name) {
    return ValueOf<TSiteAction>(Name, SiteActionNames);
}

std::optional<TSiteType> SiteTypeByName(std::string_view Name) {
    return ValueOf<TSiteType>(Name, SiteTypeNames);
}

std::optional<TFileTypeGroup> FileTypeGroupByName(std::string_view Name) {
    return ValueOf<TFileTypeGroup>(Name, FileTypeGroupNames);
}
