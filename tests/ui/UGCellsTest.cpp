/*
 * Checks a grid store whose rows stay where they are while a separate map gives their display
 * order. Cells and Rows take storage indexes, IndexMap turns a display position into a storage
 * index, and PositionOf goes the other way. Fill loads a name and a value column within one
 * BeginUpdate and EndUpdate bracket; the tests then change sorting, visibility or size and compare
 * the whole map. Sorting waits for the end of a bracket, while a new sort column or direction
 * outside one takes effect at once.
 */
#include "ui/controls/UGCells.h"

#include "foundation/DateTime.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The storage indexes in display order.
std::vector<int> Order(const TUGCells& Cells) {
    std::vector<int> Result;
    for (int I = 0; I < Cells.RowCount(); ++I) {
        Result.push_back(Cells.IndexMap(I));
    }
    return Result;
}

// A store of two columns: a name and a value set by Fill.
void Fill(TUGCells& Cells, const std::vector<std::string>& Names,
          const std::function<void(TVariable&, int)>& Fill) {
    // One bracket around the whole load, so the rows are sorted once, with their values already in
    // place.
    Cells.BeginUpdate();
    Cells.SetColCount(2);
    Cells.SetRowCount(static_cast<int>(Names.size()));
    for (int I = 0; I < static_cast<int>(Names.size()); ++I) {
        Cells.Cells(0, I)->SetAsString(Names[static_cast<std::size_t>(I)]);
        // Calls the parameter, which hides the function of the same name; this is no recursion.
        Fill(*Cells.Cells(1, I), I);
    }
    // Sorts by the value column, which leaves the names in column 0 to decide ties.
    Cells.SetSortCol(1);
    Cells.EndUpdate();
}

TEST(UGCells, SortsTheMapNotTheRows) {
    TUGCells Cells;
    const std::vector<int> Values{30, 10, 20};
    Fill(Cells, {"c", "a", "b"}, [&](TVariable& Cell, int I) { Cell.SetAsInteger(Values[I]); });
    // Storage rows 1, 2 and 0 hold 10, 20 and 30. The cells themselves have not moved, so row 0
    // still reads 30 below.
    EXPECT_EQ(Order(Cells), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Cells.Cells(1, 0)->AsInteger(), 30);
    EXPECT_EQ(Cells.PositionOf(0), 2);
    Cells.SetSortType(stDescending);
    EXPECT_EQ(Order(Cells), (std::vector<int>{0, 2, 1}));
}

TEST(UGCells, ValuesTieByKindAndTiesGoByColumnZero) {
    // Floats compare as if rounded to whole numbers: 1.2 and 1.4 both count as 1 and the name
    // decides, while 1.2 and 1.7 count as 1 and 2. The integers are the two ends of the int range,
    // whose difference overflows, so a comparison by subtraction would fail here. "Zebra" follows
    // "apple" although a capital Z has the smaller character code.
    const struct {
        const char* Name;
        std::function<void(TVariable&, int)> Values;
        std::vector<int> Ascending;
    } Cases[] = {
        // Storage 0 is named "b", storage 1 "a": a tie puts 1 first.
        {"date-times six hours apart",
         [](TVariable& Cell, int I) { Cell.SetAsDateTime(45000.25 + 0.25 * (1 - I)); },
         {1, 0}},
        {"date-times a day apart",
         [](TVariable& Cell, int I) { Cell.SetAsDateTime(45000.5 + I); },
         {0, 1}},
        {"floats 1.2 and 1.4",
         [](TVariable& Cell, int I) { Cell.SetAsFloat(I == 0 ? 1.2 : 1.4); },
         {1, 0}},
        {"floats 1.2 and 1.7",
         [](TVariable& Cell, int I) { Cell.SetAsFloat(I == 0 ? 1.2 : 1.7); },
         {0, 1}},
        {"integers",
         [](TVariable& Cell, int I) { Cell.SetAsInteger(I == 0 ? -2147483647 - 1 : 2147483647); },
         {0, 1}},
        {"texts ignoring case",
         [](TVariable& Cell, int I) { Cell.SetAsString(I == 0 ? "Apple" : "apple"); },
         {1, 0}},
        {"texts",
         [](TVariable& Cell, int I) { Cell.SetAsString(I == 0 ? "Zebra" : "apple"); },
         {1, 0}},
        {"empty before any value",
         [](TVariable& Cell, int I) {
             // Storage 1 gets no value and stays empty, and it ranks before even a negative
             // number.
             if (I == 0) {
                 Cell.SetAsInteger(-5);
             }
         },
         {1, 0}},
    };
    for (const auto& Case : Cases) {
        TUGCells Cells;
        Fill(Cells, {"b", "a"}, Case.Values);
        EXPECT_EQ(Order(Cells), Case.Ascending) << Case.Name;
        // Descending turns the value and the tie-break around.
        Cells.SetSortType(stDescending);
        EXPECT_EQ(Order(Cells), (std::vector<int>{Case.Ascending[1], Case.Ascending[0]}))
            << Case.Name;
    }
}

TEST(UGCells, FilteredRowsSortLastAndAreNotCounted) {
    TUGCells Cells;
    Fill(Cells, {"a", "b", "c"}, [](TVariable& Cell, int I) { Cell.SetAsInteger(I); });
    // The bracket is what brings the changed flag into the map: the rows are sorted again at
    // EndUpdate.
    Cells.BeginUpdate();
    Cells.Rows(0)->Visible = false;
    Cells.EndUpdate();
    EXPECT_EQ(Order(Cells), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Cells.VisibleCount(), 2);
    Cells.SetSortType(stDescending);
    // The direction turns only the order among visible rows; the hidden row 0 stays last both
    // ways.
    EXPECT_EQ(Order(Cells), (std::vector<int>{2, 1, 0}));
}

TEST(UGCells, NothingIsSortedInsideTheBracketAndChangesAreReported) {
    TUGCells Cells;
    int Changes = 0;
    Cells.OnChange = [&] { ++Changes; };
    Fill(Cells, {"c", "b", "a"}, [](TVariable& Cell, int I) { Cell.SetAsInteger(3 - I); });
    // The many calls inside Fill are reported once, when its bracket ends.
    EXPECT_EQ(Changes, 1);
    Cells.BeginUpdate();
    Cells.SetSortType(stDescending);
    Cells.SetRowCount(5);
    // The new direction waits for EndUpdate, so the old order 2, 1, 0 still stands. The added rows
    // are already in the map, at its end and under their own indexes.
    EXPECT_EQ(Order(Cells), (std::vector<int>{2, 1, 0, 3, 4}));
    EXPECT_EQ(Changes, 1);
    Cells.EndUpdate();
    EXPECT_EQ(Changes, 2);
    // 3, 2, 1, then the two empty rows in their storage order.
    EXPECT_EQ(Order(Cells), (std::vector<int>{0, 1, 2, 3, 4}));
    // A single cell changes nothing.
    Cells.Cells(1, 3)->SetAsInteger(100);
    EXPECT_EQ(Changes, 2);
}

TEST(UGCells, DeletingRowsTakesThemFromTheEndOfTheStorageOrder) {
    TUGCells Cells;
    Fill(Cells, {"e", "d", "c", "b", "a"}, [](TVariable& Cell, int I) { Cell.SetAsInteger(-I); });
    // The values are 0 to -4, so the display order is the reverse of the storage order.
    EXPECT_EQ(Order(Cells), (std::vector<int>{4, 3, 2, 1, 0}));
    Cells.SetRowCount(2);
    // Rows 2 to 4 go because of their storage index, although they were shown first. The map has
    // to lose just those entries and keep the others in order.
    EXPECT_EQ(Order(Cells), (std::vector<int>{1, 0}));
    EXPECT_EQ(Cells.VisibleCount(), 2);
    EXPECT_EQ(Cells.Rows(1)->Count(), 2);
    Cells.SetColCount(3);
    EXPECT_EQ(Cells.Rows(0)->Count(), 3);
    EXPECT_TRUE(Cells.Cells(2, 1)->IsEmpty());
    Cells.SetColCount(1);
    EXPECT_EQ(Cells.Rows(1)->Count(), 1);
    // The sort column was 1 and no longer exists with a single column, so it falls back to 0.
    EXPECT_EQ(Cells.SortCol(), 0);
}

TEST(UGCells, SpanTextChangesOutsideTheBracketAreReported) {
    TUGCells Cells;
    std::vector<int> Reported;
    Cells.OnSpanTextChange = [&](int Row) { Reported.push_back(Row); };
    Fill(Cells, {"a", "b"}, [](TVariable& Cell, int I) { Cell.SetAsInteger(I); });
    Cells.BeginUpdate();
    Cells.Rows(0)->SpanText.SetAsString("inside");
    Cells.EndUpdate();
    Cells.Rows(1)->SpanText.SetAsString("outside");
    // Neither Fill nor the bracketed write may appear here.
    EXPECT_EQ(Reported, (std::vector<int>{1}));
}

// The order of the rows does not depend on the order the map had before:
// the comparison is a strict weak order even for a column of mixed kinds
// with many near-equal values.
TEST(UGCells, TheOrderIsOneWhateverTheMapHeldBefore) {
    // A fixed seed gives the same rows in each run, so a failure can be repeated.
    std::mt19937 Random(3);
    TUGCells Cells;
    constexpr int Count = 3000;
    Cells.BeginUpdate();
    Cells.SetColCount(3);
    Cells.SetRowCount(Count);
    for (int I = 0; I < Count; ++I) {
        // Three names for 3000 rows make ties in column 0 common as well, so the rows need a last
        // rule that still gives one fixed order.
        Cells.Cells(0, I)->SetAsString(std::string(1, static_cast<char>('a' + Random() % 3)));
        TVariable& Cell = *Cells.Cells(1, I);
        switch (Random() % 6) {
        case 0:
            break;
        case 1:
            Cell.SetAsInteger(static_cast<int>(Random() % 10));
            break;
        case 2:
            Cell.SetAsFloat((Random() % 100) / 10.0);
            break;
        case 3:
            Cell.SetAsDateTime(45000 + (Random() % 100) / 24.0);
            break;
        case 4:
            Cell.SetAsString(Random() % 2 ? "X" : "x");
            break;
        default:
            Cell.SetAsBoolean(Random() % 2);
            break;
        }
        // Random numbers whose only use is to mix up the map when the rows are sorted by this
        // column.
        Cells.Cells(2, I)->SetAsInteger(static_cast<int>(Random()));
        Cells.Rows(I)->Visible = Random() % 5 != 0;
    }
    Cells.SetSortCol(1);
    Cells.EndUpdate();
    const std::vector<int> First = Order(Cells);
    for (const TSortType Type : {stAscending, stDescending}) {
        // Sorting by column 2 in between leaves the map in another order on each pass. If the
        // result depended on what the map held before, the last sort would not give First again.
        Cells.SetSortCol(2);
        Cells.SetSortType(Type);
        Cells.SetSortCol(1);
        Cells.SetSortType(stAscending);
        EXPECT_EQ(Order(Cells), First);
    }
    // Visible rows first, and the kinds in their order.
    for (int I = 1; I < Count; ++I) {
        const TUGRow& A = *Cells.Rows(Cells.IndexMap(I - 1));
        const TUGRow& B = *Cells.Rows(Cells.IndexMap(I));
        // true counts as greater than false, so this fails if a hidden row comes before a visible
        // one. Comparing neighbours is enough, as the relation carries along the whole list.
        ASSERT_GE(A.Visible, B.Visible) << I;
        if (A.Visible == B.Visible) {
            ASSERT_LE(A.List()[1]->VarType(), B.List()[1]->VarType()) << I;
        }
    }
}

} // namespace
