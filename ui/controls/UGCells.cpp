#include "ui/controls/UGCells.h"

#include "platform/ByteText.h"
#include "ui/controls/QuickSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What one cell sorts by, taken once per sort so that comparing never
// converts a value or copies a text. The folded texts of all keys lie in one
// buffer, so the keys stay small and close together.
struct TCellKey {
    TVarType Kind = TVarType::Empty;
    std::uint32_t TextStart = 0;
    std::uint32_t TextLength = 0;
    // The first eight bytes of the folded text, most significant first:
    // most texts differ there, and comparing them needs no other memory.
    std::uint64_t Prefix = 0;
    double Number = 0;
};

// The keys travel with the index map entries, so the scans of the sort
// read them one after the other.
struct TRowKey {
    int Stored = 0;
    bool Visible = true;
    TCellKey Sorted;
    TCellKey First;
};

class TKeyBuilder {
public:
    // Exact: the tie-break on column 0 compares floats and date-times as
    // they are; otherwise floats count as whole numbers and date-times by
    // their day.
    TCellKey KeyOf(const TVariable& Cell, bool Exact) {
        TCellKey Key;
        Key.Kind = Cell.VarType();
        switch (Key.Kind) {
        case TVarType::Empty:
            break;
        case TVarType::Boolean:
        case TVarType::String: {
            const std::string Text = Cell.AsString();
            Key.TextStart = static_cast<std::uint32_t>(Texts.size());
            Key.TextLength = static_cast<std::uint32_t>(Text.size());
            for (std::size_t I = 0; I < Text.size(); ++I) {
                const char Folded = platform::AsciiLower(Text[I]);
                Texts += Folded;
                if (I < 8) {
                    Key.Prefix |= static_cast<std::uint64_t>(static_cast<unsigned char>(Folded))
                                  << (56 - 8 * I);
                }
            }
            break;
        }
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

    std::string_view TextOf(const TCellKey& Key) const {
        return std::string_view(Texts).substr(Key.TextStart, Key.TextLength);
    }

    std::string Texts;
};

// A total order on doubles: NaN before every number.
int CompareNumbers(double A, double B) {
    const bool NanA = std::isnan(A);
    const bool NanB = std::isnan(B);
    if (NanA || NanB) {
        return static_cast<int>(NanB) - static_cast<int>(NanA);
    }
    return A < B ? -1 : (A > B ? 1 : 0);
}

int CompareKeys(const TKeyBuilder& Builder, const TCellKey& A, const TCellKey& B) {
    if (A.Kind != B.Kind) {
        return A.Kind < B.Kind ? -1 : 1;
    }
    switch (A.Kind) {
    case TVarType::Empty:
        return 0;
    case TVarType::Boolean:
    case TVarType::String: {
        if (A.Prefix != B.Prefix) {
            return A.Prefix < B.Prefix ? -1 : 1;
        }
        const int Result = Builder.TextOf(A).compare(Builder.TextOf(B));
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
    FSortCol = Value;
    Changed();
}

void TUGCells::SetSortType(TSortType Value) {
    FSortType = Value;
    Changed();
}

void TUGCells::EndUpdate() {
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
        TKeyBuilder Builder;
        // The keys start in storage order, which reads the rows one after
        // the other; the order is total, so where the sort starts from does
        // not change where it ends.
        for (std::size_t Stored = 0; Stored < Keys.size(); ++Stored) {
            TRowKey& Key = Keys[Stored];
            Key.Stored = static_cast<int>(Stored);
            const TUGRow& Row = *FRows.List()[Stored];
            Key.Visible = Row.Visible;
            const TVariable& Cell = *Row.List()[static_cast<std::size_t>(Column)];
            Key.Sorted = Builder.KeyOf(Cell, false);
            // Texts of column 0 are their own tie-break; numbers are taken
            // again, exactly.
            const TVarType Kind = Cell.VarType();
            Key.First = Column == 0 && (Kind != TVarType::Float && Kind != TVarType::DateTime)
                            ? Key.Sorted
                            : Builder.KeyOf(*Row.List()[0], true);
        }
        const int Direction = FSortType == stDescending ? -1 : 1;
        TQuickSort Sorter;
        Sorter.OnSwap = [&](int I, int J) {
            std::swap(Keys[static_cast<std::size_t>(I)], Keys[static_cast<std::size_t>(J)]);
        };
        Sorter.OnCompare = [&](int I, int J) {
            const TRowKey& A = Keys[static_cast<std::size_t>(I)];
            const TRowKey& B = Keys[static_cast<std::size_t>(J)];
            if (A.Visible != B.Visible) {
                return A.Visible ? -1 : 1;
            }
            if (const int Result = CompareKeys(Builder, A.Sorted, B.Sorted)) {
                return Direction * Result;
            }
            if (const int Result = CompareKeys(Builder, A.First, B.First)) {
                return Direction * Result;
            }
            return A.Stored < B.Stored ? -1 : (A.Stored > B.Stored ? 1 : 0);
        };
        Sorter.Sort(0, RowCount() - 1);
        for (std::size_t Position = 0; Position < Keys.size(); ++Position) {
            FIndexMap[Position] = Keys[Position].Stored;
        }
    }
    CountVisible();
}
