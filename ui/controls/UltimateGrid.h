#pragma once

#include "foundation/Classes2.h"
#include "ui/controls/Grids2.h"
#include "ui/controls/UGCells.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QFontMetrics;

// How a column shows its cells.
class TColumnInfo {
public:
    static constexpr std::uint8_t HotLink = 1;
    static constexpr std::uint8_t RightAlign = 2;

    std::uint8_t Flags = 0;

    bool IsHotLink() const { return Flags & HotLink; }
    bool IsRightAligned() const { return Flags & RightAlign; }
};

using TColInfoList = TObjectList<TColumnInfo>;

// The list view of the main window: a read-only grid of typed cells under a
// header row. A click on a header sorts by that column (again: the other
// way round) and the header shows the direction with an arrow; rows can be
// filtered out, carry a second line of text, and hot-link columns report a
// click on their text. Columns can be sized and moved; their count, widths,
// order and the sort are kept in a section of an INI file.
//
// Columns have a logical index (the cells, titles, formats and infos) and a
// display position; the column map turns display positions into logical
// columns. Rows have a storage index (where they were added) and a display
// position (where sorting put them). Line 0 of the grid is the header; line
// r shows display position r - 1.
class TUltimateGrid : public TDrawGrid2 {
    Q_OBJECT

public:
    explicit TUltimateGrid(QWidget* Parent = nullptr);
    // Saves the layout when both layout properties are set.
    ~TUltimateGrid() override;

    // The number of columns: the cells of every row, titles, formats, infos
    // and the map follow it.
    int ColCount() const { return FCells.ColCount(); }
    void SetColCount(int Value);
    // The height of a line; a line whose row has span text is taller by
    // ExtraRowHeight.
    int RowHeight() const { return DefaultRowHeight(); }
    void SetRowHeight(int Value);
    int ExtraRowHeight() const { return FExtraRowHeight; }
    void SetExtraRowHeight(int Value);
    // Where span text starts, in pixels from the first column.
    int SpanTextIndent() const { return FSpanTextIndent; }
    void SetSpanTextIndent(int Value);
    // The sorted column as a display position (kept as the logical column
    // shown there, so it stays with its column when columns move).
    int SortCol() const;
    void SetSortCol(int Value);
    TSortType SortType() const { return FCells.SortType(); }
    void SetSortType(TSortType Value);
    // Sort and lay out again whenever the number of rows changes.
    bool AutoSort() const { return FAutoSort; }
    void SetAutoSort(bool Value);
    // The first data line on screen, from 0.
    int TopRow() const { return TCustomGrid2::TopRow() - 1; }
    void SetTopRow(int Value) { TCustomGrid2::SetTopRow(Value + 1); }
    // The layout file and its section; the layout is read as soon as both
    // are set.
    const std::string& INIFile() const { return FINIFile; }
    void SetINIFile(const std::string& Value);
    const std::string& INISection() const { return FINISection; }
    void SetINISection(const std::string& Value);

    // Changes between the two are not sorted, counted or laid out; closing
    // the bracket does all of that once.
    void BeginUpdate();
    void EndUpdate();
    // All rows, shown or filtered out.
    int DataRowCount() const { return FCells.RowCount(); }
    void SetDataRowCount(int Value);
    // The rows that are not filtered out.
    int VisibleRowCount() const { return FCells.VisibleCount(); }

    // By logical column and storage index.
    TVariable* Cells(int ACol, int ARow) const { return FCells.Cells(ACol, ARow); }
    TUGRow* Rows(int ARow) const { return FCells.Rows(ARow); }
    TColumnInfo* ColumnInfo(int ACol) const { return FColInfos.Items(ACol); }
    const std::string& ColTitle(int ACol) const;
    void SetColTitle(int ACol, const std::string& Value);
    const std::string& ColFormat(int ACol) const;
    void SetColFormat(int ACol, const std::string& Value);
    // The logical column at a display position.
    int ColMap(int DisplayCol) const;
    // The logical column that takes the width the others leave; -1 for
    // none.
    void SetStretchColumn(int Logical);
    // The widths come from a saved layout or from the user.
    bool ColumnsSized() const { return FLayoutRead || UserSizedColumns(); }
    // Fits every column but the stretch column to its content, at most
    // MaxWidth pixels wide.
    void FitColumnsToContent(int MaxWidth);
    TUGCells& Store() { return FCells; }

    // The selection with its rows as storage indexes (-1 where the
    // selection is on no data row).
    TGridRect GetSelection() const;
    // The selection with its rows as display positions from 0.
    TGridRect GetDisplaySelection() const;
    void SetDisplaySelection(const TGridRect& Value);
    // Selects the line showing the row whose storage index is Value.Top;
    // nothing when that row is not shown.
    void SetStoredSelection(const TGridRect& Value);

    // The text shown in a cell, by display column and grid line: the title
    // on line 0, else the formatted cell value.
    std::string CellText(int ACol, int ARow) const;
    // The span text of the row on a grid line; empty for other lines.
    std::string SpanTextOf(int ARow) const;

    void UpdateRowHeights();
    void LoadLayout();
    // Writes the layout through the safe replace of the INI file; raises
    // what the file raises.
    void SaveLayout();

    // Text shortened from its end, with "...", to fit Width pixels.
    static QString ShortenText(const QFontMetrics& Metrics, const QString& Text, int Width);

signals:
    // Clicked on the text of a hot-link cell: its logical column and
    // storage index.
    void OnHotLink(TUltimateGrid* Sender, int ACol, int ARow);
    // A data cell became the current one: its logical column and storage
    // index.
    void OnSelectCell(TUltimateGrid* Sender, int ACol, int ARow);

protected:
    void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& ARect,
                  TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    Qt::CursorShape CursorAt(const QPoint& Point) const override;
    int ContentWidth(int ACol) const override;

    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void StoreChanged();
    void SpanTextChanged(int StorageIndex);
    void HeaderClicked(int ACol);
    bool HasSpanText(int StorageIndex) const;
    int LineHeight(int Position) const;
    // The storage index of the row on a grid line; -1 for other lines.
    int StoredRowOf(int Line) const;
    void HotLinkTest(const QPoint& Point);
    void DrawSortArrow(QPainter& Canvas, const QRect& Rect) const;
    // Puts the stretch on the display column of the stretch column.
    void ApplyStretch();

    TUGCells FCells;
    std::vector<int> FColMap;
    std::vector<std::string> FTitles;
    std::vector<std::string> FFormats;
    TColInfoList FColInfos;
    int FExtraRowHeight = 0;
    int FSpanTextIndent = 0;
    bool FAutoSort = false;
    int FUpdateCount = 0;
    int FStretchLogical = -1;
    bool FLayoutRead = false;
    std::string FINIFile;
    std::string FINISection;

    // The cell whose hot-link text is under the mouse (display column and
    // line), and where the last left press was.
    TGridCoord FHotCell{-1, -1};
    QPoint FLeftPressPoint{-1, -1};
    int FLeftPressLeftCol = -1;
};
