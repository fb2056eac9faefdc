/*
 * Holds the shared name tables and converts a dial-protection level to its name and back. The
 * position in DialProtectionNames is the level itself, so reordering that table changes what a
 * stored name means.
 */
#include "foundation/GlobalNames.h"

const std::array<std::string_view, 12> SiteDataFileNames = {
    "FileList.cfg", "FileList.dat",  "Strip.log", "Parse.log",      "Recover.log", "Segments.dat",
    "LinkList.dat", "whatsnew.html", "Site.tnw",  "protected.html", "Cookies.dat", "Siteloom.dat"};

const std::array<std::string_view, 5> SiteActionNames = {"Strip", "Update", "ContinueStrip", "None",
                                                         "ContinueUpdate"};

// Runs parallel to SiteActionNames, index by index: index 2 is "ContinueStrip" there and
// "ResumeStrip" here.
const std::array<std::string_view, 5> SiteActionLogNames = {"Strip", "Update", "ResumeStrip",
                                                            "None", "ResumeUpdate"};

const std::array<std::string_view, 5> DialProtectionNames = {"None", "Low", "LowMed", "Medium",
                                                             "Total"};

std::optional<int32_t> DialProtectionLevel(std::string_view Name) {
    for (std::size_t Level = 0; Level < DialProtectionNames.size(); ++Level) {
        if (DialProtectionNames[Level] == Name) {
            return static_cast<int32_t>(Level);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> DialProtectionName(int32_t Level) {
    // Level 4 gives "Total", while -1 and 5 give nothing, so the table is not indexed out of
    // range.
    if (Level < 0 || static_cast<std::size_t>(Level) >= DialProtectionNames.size()) {
        return std::nullopt;
    }
    return DialProtectionNames[static_cast<std::size_t>(Level)];
}
