/*
 * Holds the rows of a grid in storage order and shows them in sorted order without moving them:
 * FIndexMap gives the storage index for each shown position, and sorting swaps entries of that map
 * only. A change to the row count or the sort settings ends in Changed, which sorts and then tells
 * the listener, or does nothing while an update is open; the last EndUpdate then does it once.
 * Hidden rows sort behind the visible ones, so the visible rows take the first FVisibleCount
 * positions.
 */
#include "ui/UGCells.h"

#include "foundation/AsciiCase.h"
#include "ui/QuickSort.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// What one cell sorts by, taken once per sort so that comparing never
// converts a value or copies a text.
struct TCellKey {
    TVarType Kind = TVarType::Empty;
    double Number = 0;
    std::string Text;
};

// Keys are stored by storage index, so they stay in place while the sort swaps positions.
struct TRowKey {
    bool Visible = true;
    TCellKey Sorted;
    TCellKey First;
};

// Exact: the tie-break on column 0 compares floats and date-times as they
// are; otherwise floats count as whole numbers and date-times by their day.
TCellKey KeyOf(const TVariable& Cell, bool Exact) {
    // Only Text or Number is filled, depending on the kind. Without Exact, 1.6 and 2.4 both count
    // as 2, and two times on one day are equal, which leaves the order to column 0.
    TCellKey Key;
    Key.Kind = Cell.VarType();
    switch (Key.Kind) {
    case TVarType::Empty:
    case TVarType::Boolean:
    case TVarType::String:
        Key.Text = AsciiLowerCase(Cell.AsString());
        break;
    case TVarType::Integer:
        Key.Number = Cell.AsInteger();
        break;
    case TVarType::Float:
        Key.Number = Exact ? Cell.AsFloat() : std::round(Cell.AsFloat());
        break;
    case TVarType::DateTime:
        Key.Number = Exact ? Cell.AsDateTime() : std::floor(Cell.AsDateTime());
        break;
    }
    return Key;
}

// A total order on doubles: NaN before every number.
int CompareNumbers(double A, double B) {
    // Plain comparisons with NaN are false, which would make it equal to 1 and to 2 although 1 <
    // 2. Here NaN against a number gives 0 - 1 = -1, and two NaNs give 0.
    const bool NanA = std::isnan(A);
    const bool NanB = std::isnan(B);
    if (NanA || NanB) {
        return static_cast<int>(NanB) - static_cast<int>(NanA);
    }
    return A < B ? -1 : (A > B ? 1 : 0);
}

int CompareKeys(const TCellKey& A, const TCellKey& B) {
    // Cells of different kinds go by the order of the kinds, not by value, so an integer and a
    // float are never compared as numbers.
    if (A.Kind != B.Kind) {
        return A.Kind < B.Kind ? -1 : 1;
    }
    switch (A.Kind) {
    case TVarType::Empty:
    case TVarType::Boolean:
    case TVarType::String: {
        const int Result = A.Text.compare(B.Text);
        return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    }
    default:
        return CompareNumbers(A.Number, B.Number);
    }
}

} // namespace

std::unique_ptr<TUGRow> TUGCells::NewRow(int StorageIndex) {
    auto Row = std::make_unique<TUGRow>();
    for (int I = 0; I < FColCount; ++I) {
        Row->Add(std::make_unique<TVariable>());
    }
    // The captured index stays right because rows are added and deleted only at the end of
    // storage. The handler also holds this, so the object must not move while its rows live.
    Row->SpanText.OnChange = [this, StorageIndex](TCustomVariable*) {
        if (!Updating() && OnSpanTextChange) {
            OnSpanTextChange(StorageIndex);
        }
    };
    return Row;
}

void TUGCells::SetRowCount(int Value) {
    Value = std::max(Value, 0);
    if (Value == RowCount()) {
        return;
    }
    if (Value > RowCount()) {
        FRows.SetCapacity(Value);
        FIndexMap.reserve(static_cast<std::size_t>(Value));
        for (int I = RowCount(); I < Value; ++I) {
            FIndexMap.push_back(FRows.Add(NewRow(I)));
        }
    } else {
        while (RowCount() > Value) {
            FRows.Delete(RowCount() - 1);
        }
        // The rows deleted are the last in storage, wherever they are shown. Cutting {2, 0, 1} to
        // two rows leaves {0, 1}.
        std::erase_if(FIndexMap, [Value](int Index) { return Index >= Value; });
    }
    Changed();
}

void TUGCells::SetColCount(int Value) {
    Value = std::max(Value, 0);
    if (Value == FColCount) {
        return;
    }
    for (const std::unique_ptr<TUGRow>& Row : FRows.List()) {
        while (Row->Count() < Value) {
            Row->Add(std::make_unique<TVariable>());
        }
        while (Row->Count() > Value) {
            Row->Delete(Row->Count() - 1);
        }
    }
    FColCount = Value;
    // The inner max keeps the upper bound at 0 when no columns are left; std::clamp needs it not
    // to be below the lower one.
    FSortCol = std::clamp(FSortCol, 0, std::max(Value - 1, 0));
}

int TUGCells::IndexMap(int Position) const {
    CheckListIndex(Position, static_cast<int>(FIndexMap.size()));
    return FIndexMap[static_cast<std::size_t>(Position)];
}

int TUGCells::PositionOf(int StorageIndex) const {
    const auto Found = std::find(FIndexMap.begin(), FIndexMap.end(), StorageIndex);
    return Found == FIndexMap.end() ? -1 : static_cast<int>(Found - FIndexMap.begin());
}

void TUGCells::SetSortCol(int Value) {
    // Stored unchecked; Sort clamps it to the columns there are.
    FSortCol = Value;
    Changed();
}

void TUGCells::SetSortType(TSortType Value) {
    FSortType = Value;
    Changed();
}

void TUGCells::EndUpdate() {
    // Updates nest, and an EndUpdate without a matching begin does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        Changed();
    }
}

void TUGCells::Changed() {
    if (!Updating()) {
        Sort();
        if (OnChange) {
            OnChange();
        }
    }
}

void TUGCells::CountVisible() {
    FVisibleCount = static_cast<int>(
        std::count_if(FRows.List().begin(), FRows.List().end(),
                      [](const std::unique_ptr<TUGRow>& Row) { return Row->Visible; }));
}

void TUGCells::Sort() {
    if (RowCount() > 0 && FColCount > 0) {
        const int Column = std::clamp(FSortCol, 0, FColCount - 1);
        std::vector<TRowKey> Keys(static_cast<std::size_t>(RowCount()));
        for (int I = 0; I < RowCount(); ++I) {
            const TUGRow& Row = *FRows.List()[static_cast<std::size_t>(I)];
            TRowKey& Key = Keys[static_cast<std::size_t>(I)];
            Key.Visible = Row.Visible;
            Key.Sorted = KeyOf(*Row.List()[static_cast<std::size_t>(Column)], false);
            Key.First = KeyOf(*Row.List()[0], true);
        }
        const int Direction = FSortType == stDescending ? -1 : 1;
        TQuickSort Sorter;
        Sorter.OnSwap = [this](int I, int J) {
            std::swap(FIndexMap[static_cast<std::size_t>(I)],
                      FIndexMap[static_cast<std::size_t>(J)]);
        };
        Sorter.OnCompare = [&](int I, int J) {
            const int StoredA = FIndexMap[static_cast<std::size_t>(I)];
            const int StoredB = FIndexMap[static_cast<std::size_t>(J)];
            const TRowKey& A = Keys[static_cast<std::size_t>(StoredA)];
            const TRowKey& B = Keys[static_cast<std::size_t>(StoredB)];
            // Direction is left out here, so hidden rows stay last in a descending sort too.
            if (A.Visible != B.Visible) {
                return A.Visible ? -1 : 1;
            }
            if (const int Result = CompareKeys(A.Sorted, B.Sorted)) {
                return Direction * Result;
            }
            if (const int Result = CompareKeys(A.First, B.First)) {
                return Direction * Result;
            }
            // Quicksort does not keep equal rows in order, so the storage index settles ties, the
            // same way in both directions.
            return StoredA < StoredB ? -1 : (StoredA > StoredB ? 1 : 0);
        };
        Sorter.Sort(0, RowCount() - 1);
    }
    CountVisible();
}
