#pragma once

#include "foundation/Classes2.h"
#include "foundation/Variables.h"

#include <cstdint>
#include <functional>
#include <vector>

enum TSortType { stAscending, stDescending };

// One row of a list grid: its cells as typed values, plus a word of the
// caller's, whether it is shown, and an optional second line of text.
class TUGRow : public TVarList {
public:
    // The caller's own value (the content panel keeps a site or a file
    // record index here).
    std::intptr_t Tag = 0;
    // Rows that are not visible sort behind all visible ones and are not
    // shown.
    bool Visible = true;
    // Drawn as a second line under the row when its text is not empty.
    TVariable SpanText;
};

// The cells of a list grid. Rows stay where they were added (their storage
// index); the index map lists the storage indexes in display order, and
// sorting permutes only the map.
//
// Whenever the store changes outside an update bracket (sort column or type
// set, row count set, bracket closed) it sorts, counts the visible rows and
// calls OnChange; a change of a single cell does neither.
//
// The order is visible rows first; then the sort column, compared by the
// kind of value (empty < boolean < integer < float < date-time < string when
// kinds differ): texts ignoring ASCII case, integers exactly, floats as
// rounded to whole numbers and date-times by their day, so 1.2 ties with
// 1.4 and two times of one day tie; then column 0 (floats and date-times
// exactly); descending turns both around. Rows that are still equal keep
// their storage order, so every sort gives one result.
class TUGCells {
public:
    TUGCells() = default;
    TUGCells(const TUGCells&) = delete;
    TUGCells& operator=(const TUGCells&) = delete;

    int RowCount() const { return FRows.Count(); }
    // Adds empty rows at the end of the storage order or deletes rows from
    // there.
    void SetRowCount(int Value);
    int ColCount() const { return FColCount; }
    // Adds or removes the last cell of every row.
    void SetColCount(int Value);

    TUGRow* Rows(int StorageIndex) const { return FRows.Items(StorageIndex); }
    TVariable* Cells(int ACol, int ARow) const { return Rows(ARow)->Items(ACol); }
    // The storage index of the row at a display position.
    int IndexMap(int Position) const;
    // The display position of a row; -1 when it has none.
    int PositionOf(int StorageIndex) const;

    // The logical column sorted by.
    int SortCol() const { return FSortCol; }
    void SetSortCol(int Value);
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    int VisibleCount() const { return FVisibleCount; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Sorts and counts now.
    void Sort();

    // After every sort and count outside an update bracket.
    std::function<void()> OnChange;
    // A row's span text changed outside an update bracket.
    std::function<void(int StorageIndex)> OnSpanTextChange;

private:
    void Changed();
    void CountVisible();
    std::unique_ptr<TUGRow> NewRow(int StorageIndex);

    TObjectList<TUGRow> FRows;
    std::vector<int> FIndexMap;
    int FColCount = 0;
    int FSortCol = 0;
    TSortType FSortType = stAscending;
    int FUpdateCount = 0;
    int FVisibleCount = 0;
};
