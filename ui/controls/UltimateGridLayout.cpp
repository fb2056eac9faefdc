// The column layout of a list grid in its section of an INI file.
#include "ui/controls/UltimateGrid.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

namespace {

// Bounds of a layout the grid takes; a file beyond them was damaged or
// written by someone else, and the grid keeps the layout it has.
constexpr int MaxLayoutColumns = 256;
constexpr int MaxLayoutWidth = 10000;

struct TLayout {
    int Columns = 0;
    std::vector<int> Widths;
    std::vector<int> Map;
    int SortCol = 1;
    bool Ascending = true;
};

// The layout of the section, or nothing when there is none or it does not
// describe the columns of one grid: a count out of range, a width that is
// negative or huge, a map that names a column twice or one that does not
// exist, or a sorted column that does not exist.
std::optional<TLayout> ReadLayout(const platform::IniFile& Ini, const std::string& Section) {
    TLayout Layout;
    Layout.Columns = Ini.ReadInteger(Section, "Columns", -1);
    if (Layout.Columns < 1 || Layout.Columns > MaxLayoutColumns) {
        return std::nullopt;
    }
    std::vector<bool> Named(static_cast<std::size_t>(Layout.Columns), false);
    for (int I = 0; I < Layout.Columns; ++I) {
        const int Width = Ini.ReadInteger(Section, "ColWidth" + std::to_string(I), 40);
        const int Logical = Ini.ReadInteger(Section, "ColMap" + std::to_string(I), I);
        if (Width < 0 || Width > MaxLayoutWidth || Logical < 0 || Logical >= Layout.Columns ||
            Named[static_cast<std::size_t>(Logical)]) {
            return std::nullopt;
        }
        Named[static_cast<std::size_t>(Logical)] = true;
        Layout.Widths.push_back(Width);
        Layout.Map.push_back(Logical);
    }
    if (Ini.ValueExists(Section, "SortCol")) {
        Layout.SortCol = Ini.ReadInteger(Section, "SortCol", -1);
        if (Layout.SortCol < 0 || Layout.SortCol >= Layout.Columns) {
            return std::nullopt;
        }
    } else {
        Layout.SortCol = std::min(Layout.SortCol, Layout.Columns - 1);
    }
    Layout.Ascending = Ini.ReadBool(Section, "SortAscending", true);
    return Layout;
}

} // namespace

void TUltimateGrid::LoadLayout() {
    if (FINIFile.empty() || FINISection.empty()) {
        return;
    }
    std::optional<TLayout> Layout;
    try {
        const platform::IniFile Ini(FINIFile);
        Layout = ReadLayout(Ini, FINISection);
    } catch (const std::exception&) {
        // An unreadable file is no layout.
    }
    if (!Layout) {
        return;
    }
    SetColCount(Layout->Columns);
    for (int I = 0; I < Layout->Columns; ++I) {
        SetColWidths(I, Layout->Widths[static_cast<std::size_t>(I)]);
    }
    FColMap = Layout->Map;
    ApplyStretch();
    FLayoutRead = true;
    SetSortCol(Layout->SortCol);
    SetSortType(Layout->Ascending ? stAscending : stDescending);
    Invalidate();
}

void TUltimateGrid::SaveLayout() {
    if (FINIFile.empty() || FINISection.empty()) {
        return;
    }
    platform::IniFile Ini(FINIFile);
    Ini.WriteInteger(FINISection, "Columns", ColCount());
    for (int I = 0; I < ColCount(); ++I) {
        Ini.WriteInteger(FINISection, "ColWidth" + std::to_string(I), GivenColWidth(I));
        Ini.WriteInteger(FINISection, "ColMap" + std::to_string(I), ColMap(I));
    }
    Ini.WriteInteger(FINISection, "SortCol", SortCol());
    Ini.WriteBool(FINISection, "SortAscending", SortType() == stAscending);
    Ini.UpdateFile();
}
