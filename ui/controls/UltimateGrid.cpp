/*
 * Keeps a store of typed rows and a scrolling base grid in step, translating between storage rows
 * and grid lines, and between logical and display columns. Changes go to the store first; its
 * callback then sets the line count, and the line heights are assigned afterwards because they
 * depend on the sorted order. The column map must have as many entries as the titles, formats and
 * infos, since display code indexes them through it. Update brackets are counted here and in the
 * store together, so sorting and layout wait for the outermost close. Mouse events share one
 * remembered hot cell, which also picks the cursor.
 */
#include "ui/controls/UltimateGrid.h"

#include "foundation/Logging.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

TUltimateGrid::TUltimateGrid(QWidget* Parent) : TDrawGrid2(Parent) {
    // The callbacks are connected before the first row count is set, so that change already
    // reaches StoreChanged.
    FCells.OnChange = [this] { StoreChanged(); };
    FCells.OnSpanTextChange = [this](int StorageIndex) { SpanTextChanged(StorageIndex); };
    // The base grid counts the header as a line, so the store gets one row fewer.
    FCells.SetRowCount(RowCount() - 1);
    // The store still has no columns here, so the base's count is asked for by its qualified name.
    // SetColCount then starts from 0 and creates a title, format, info and map entry for each
    // column.
    SetColCount(TCustomGrid2::ColCount());
    SetFixedCols(0);
    SetDefaultDrawing(false);
    connect(this, &TCustomGrid2::OnHeaderClick, this,
            [this](TCustomGrid2*, int ACol) { HeaderClicked(ACol); });
    SetAutoSort(true);
}

TUltimateGrid::~TUltimateGrid() {
    try {
        SaveLayout();
    } catch (const std::exception& Error) {
        // A destructor cannot hand the failure on; the log keeps it.
        GetLog().Add("Grid layout not saved: " + std::string(Error.what()));
    }
}

// ------------------------------------------------------------- properties

void TUltimateGrid::SetColCount(int Value) {
    // At least one column stays, which also gives the clamp in SetSortCol a valid range.
    Value = std::max(Value, 1);
    const int Old = FCells.ColCount();
    FCells.SetColCount(Value);
    if (Value > Old) {
        // New columns take the next logical indexes and appear at the end of the display order,
        // wherever older columns have been moved.
        for (int Logical = Old; Logical < Value; ++Logical) {
            FTitles.emplace_back();
            FFormats.emplace_back();
            FColInfos.Add(std::make_unique<TColumnInfo>());
            FColMap.push_back(Logical);
        }
    } else {
        // Logical columns go from the highest down, so the lists lose their last entry each time.
        // The map is searched by value because a moved column can stand anywhere: {2, 0, 1} cut to
        // two columns becomes {0, 1}.
        for (int Logical = Old - 1; Logical >= Value; --Logical) {
            FTitles.pop_back();
            FFormats.pop_back();
            FColInfos.Delete(Logical);
            std::erase(FColMap, Logical);
        }
    }
    // The base learns the count last, when the map and the lists already have their new length.
    TCustomGrid2::SetColCount(Value);
    ApplyStretch();
}

void TUltimateGrid::SetStretchColumn(int Logical) {
    FStretchLogical = Logical;
    ApplyStretch();
}

// The base knows columns by display position, so the logical column is looked up again. With the
// map {2, 0, 1}, logical column 0 gives position 1; a column that is not in the map turns
// stretching off.
void TUltimateGrid::ApplyStretch() {
    const auto Found = std::find(FColMap.begin(), FColMap.end(), FStretchLogical);
    SetStretchCol(FStretchLogical < 0 || Found == FColMap.end()
                      ? -1
                      : static_cast<int>(Found - FColMap.begin()));
}

void TUltimateGrid::SetRowHeight(int Value) {
    SetDefaultRowHeight(Value);
    UpdateRowHeights();
}

void TUltimateGrid::SetExtraRowHeight(int Value) {
    FExtraRowHeight = Value;
    UpdateRowHeights();
}

void TUltimateGrid::SetSpanTextIndent(int Value) {
    FSpanTextIndent = Value;
    UpdateRowHeights();
}

// Falls back to position 0 when the store's sort column is not in the map.
int TUltimateGrid::SortCol() const {
    const auto Found = std::find(FColMap.begin(), FColMap.end(), FCells.SortCol());
    return Found == FColMap.end() ? 0 : static_cast<int>(Found - FColMap.begin());
}

void TUltimateGrid::SetSortCol(int Value) {
    FCells.SetSortCol(ColMap(std::clamp(Value, 0, ColCount() - 1)));
    // Sorting moves rows to other lines, and the extra height for span text has to move with them.
    UpdateRowHeights();
}

void TUltimateGrid::SetSortType(TSortType Value) {
    FCells.SetSortType(Value);
    UpdateRowHeights();
}

void TUltimateGrid::SetAutoSort(bool Value) {
    FAutoSort = Value;
    if (Value) {
        FCells.Sort();
        // Called directly so that the line count follows the fresh count of visible rows before
        // the heights are assigned.
        StoreChanged();
        UpdateRowHeights();
    }
}

void TUltimateGrid::SetINIFile(const std::string& Value) {
    FINIFile = Value;
    LoadLayout();
}

void TUltimateGrid::SetINISection(const std::string& Value) {
    FINISection = Value;
    LoadLayout();
}

int TUltimateGrid::ColMap(int DisplayCol) const {
    CheckListIndex(DisplayCol, static_cast<int>(FColMap.size()));
    return FColMap[static_cast<std::size_t>(DisplayCol)];
}

const std::string& TUltimateGrid::ColTitle(int ACol) const {
    CheckListIndex(ACol, static_cast<int>(FTitles.size()));
    return FTitles[static_cast<std::size_t>(ACol)];
}

void TUltimateGrid::SetColTitle(int ACol, const std::string& Value) {
    CheckListIndex(ACol, static_cast<int>(FTitles.size()));
    FTitles[static_cast<std::size_t>(ACol)] = Value;
    // Titles are kept by logical column, but the header cell to repaint is found by display
    // position.
    const auto Shown = std::find(FColMap.begin(), FColMap.end(), ACol);
    if (Shown != FColMap.end()) {
        InvalidateCell(static_cast<int>(Shown - FColMap.begin()), 0);
    }
}

const std::string& TUltimateGrid::ColFormat(int ACol) const {
    CheckListIndex(ACol, static_cast<int>(FFormats.size()));
    return FFormats[static_cast<std::size_t>(ACol)];
}

void TUltimateGrid::SetColFormat(int ACol, const std::string& Value) {
    CheckListIndex(ACol, static_cast<int>(FFormats.size()));
    FFormats[static_cast<std::size_t>(ACol)] = Value;
    // A format affects the column's cells in all rows, so the whole grid is repainted.
    Invalidate();
}

// ------------------------------------------------------------- rows

void TUltimateGrid::BeginUpdate() {
    ++FUpdateCount;
    FCells.BeginUpdate();
}

void TUltimateGrid::EndUpdate() {
    // A close without an open is ignored before either counter changes, which keeps this count and
    // the store's in step.
    if (FUpdateCount == 0) {
        return;
    }
    --FUpdateCount;
    // Closing the store's bracket sorts and counts, and StoreChanged sets
    // the lines.
    FCells.EndUpdate();
    // Heights are assigned by display position, so they have to wait until the store has sorted.
    // Inner brackets leave this to the outermost one.
    if (FUpdateCount == 0) {
        UpdateRowHeights();
        Invalidate();
    }
}

void TUltimateGrid::SetDataRowCount(int Value) {
    FCells.SetRowCount(Value);
    if (FUpdateCount == 0 && FAutoSort) {
        UpdateRowHeights();
    }
}

// The store sorted and counted: one line per visible row under the header,
// and one empty data line when nothing is visible.
void TUltimateGrid::StoreChanged() {
    // No visible rows give 2 lines and seven give 8. The repaint below is needed even when the
    // count stays the same, because a sort may have reordered the rows.
    const int Lines = std::max(FCells.VisibleCount() + 1, 2);
    if (RowCount() != Lines) {
        SetRowCount(Lines);
    }
    Invalidate();
}

bool TUltimateGrid::HasSpanText(int StorageIndex) const {
    const TVariable& Span = FCells.Rows(StorageIndex)->SpanText;
    // An empty value and a string without characters both count as no span text.
    return !Span.IsEmpty() && !Span.AsString().empty();
}

int TUltimateGrid::LineHeight(int Position) const {
    // The empty data line shown when no row is visible has no entry to look up, so it gets the
    // plain height.
    if (Position >= FCells.VisibleCount()) {
        return RowHeight();
    }
    return RowHeight() + (HasSpanText(FCells.IndexMap(Position)) ? FExtraRowHeight : 0);
}

void TUltimateGrid::UpdateRowHeights() {
    if (FUpdateCount > 0) {
        return;
    }
    // Which rows have span text, read in storage order.
    std::vector<char> Spans(static_cast<std::size_t>(FCells.RowCount()));
    for (int Stored = 0; Stored < FCells.RowCount(); ++Stored) {
        Spans[static_cast<std::size_t>(Stored)] = HasSpanText(Stored) ? 1 : 0;
    }
    AssignRowHeights(1, [&](int Line) {
        const int Position = Line - 1;
        const bool Span = Position < FCells.VisibleCount() &&
                          Spans[static_cast<std::size_t>(FCells.IndexMap(Position))] != 0;
        return RowHeight() + (Span ? FExtraRowHeight : 0);
    });
    Invalidate();
}

// Span text plays no part in the sort order, so one line's height is enough. Inside a bracket
// nothing is done, as EndUpdate assigns all heights.
void TUltimateGrid::SpanTextChanged(int StorageIndex) {
    if (FUpdateCount > 0) {
        return;
    }
    const int Position = FCells.PositionOf(StorageIndex);
    // Hidden rows sort behind the visible ones and have no line; the last test makes sure the grid
    // already has this line.
    if (Position >= 0 && Position < FCells.VisibleCount() && Position + 1 < RowCount()) {
        SetRowHeights(Position + 1, LineHeight(Position));
    }
}

int TUltimateGrid::StoredRowOf(int Line) const {
    return Line >= 1 && Line <= FCells.VisibleCount() ? FCells.IndexMap(Line - 1) : -1;
}

// ------------------------------------------------------------- selection

TGridRect TUltimateGrid::GetSelection() const {
    TGridRect Result = Selection();
    // Only the rows are translated; Left and Right remain display columns. Storage indexes do not
    // follow display order, so Top can come out greater than Bottom.
    Result.Top = StoredRowOf(Result.Top);
    Result.Bottom = StoredRowOf(Result.Bottom);
    return Result;
}

TGridRect TUltimateGrid::GetDisplaySelection() const {
    TGridRect Result = Selection();
    Result.Top = std::max(Result.Top - 1, -1);
    Result.Bottom = std::max(Result.Bottom - 1, -1);
    return Result;
}

void TUltimateGrid::SetDisplaySelection(const TGridRect& Value) {
    SetSelection({Value.Left, Value.Top + 1, Value.Right, Value.Bottom + 1});
}

void TUltimateGrid::SetStoredSelection(const TGridRect& Value) {
    const int Position =
        Value.Top >= 0 && Value.Top < FCells.RowCount() ? FCells.PositionOf(Value.Top) : -1;
    // A row that is filtered out or does not exist clears the selection. Otherwise one line is
    // selected, and Value.Bottom is not used.
    if (Position < 0 || Position >= FCells.VisibleCount()) {
        SetSelection({0, -1, 0, -1});
        return;
    }
    SetSelection({Value.Left, Position + 1, Value.Right, Position + 1});
}

// ------------------------------------------------------------- events

void TUltimateGrid::HeaderClicked(int ACol) {
    if (ACol < 0 || ACol >= ColCount()) {
        return;
    }
    if (ACol != SortCol()) {
        // The bracket turns the change of column and direction into a single sort.
        BeginUpdate();
        SetSortCol(ACol);
        SetSortType(stAscending);
        EndUpdate();
    } else {
        SetSortType(SortType() == stAscending ? stDescending : stAscending);
    }
}

void TUltimateGrid::ColumnMoved(int FromIndex, int ToIndex) {
    // ToIndex is the position after the column has been taken out: moving 0 to 2 in {0, 1, 2, 3}
    // gives {1, 2, 3} and then {1, 2, 0, 3}. The store sorts by logical column, so the move needs
    // no new sort.
    const int Logical = FColMap[static_cast<std::size_t>(FromIndex)];
    FColMap.erase(FColMap.begin() + FromIndex);
    FColMap.insert(FColMap.begin() + ToIndex, Logical);
    TDrawGrid2::ColumnMoved(FromIndex, ToIndex);
}

bool TUltimateGrid::SelectCell(int ACol, int ARow) {
    const int Stored = StoredRowOf(ARow);
    // The header and the empty data line send no signal, though the result is true for them as
    // well.
    if (Stored >= 0 && ACol >= 0 && ACol < ColCount()) {
        emit OnSelectCell(this, ColMap(ACol), Stored);
    }
    return true;
}

// ------------------------------------------------------------- hot links

void TUltimateGrid::HotLinkTest(const QPoint& Point) {
    // Cleared first, so each early return below leaves no hot cell.
    FHotCell = {-1, -1};
    const int LineWidth = (Options() & (goFixedHorzLine | goHorzLine)) ? GridLineWidth() : 0;
    int Top = RowHeights(0) + LineWidth;
    if (Point.y() < Top) {
        return;
    }
    int Line = TCustomGrid2::TopRow();
    // Top is the upper edge of the line being tested. With a 20 pixel header, 20 pixel rows and 1
    // pixel lines, y = 50 passes the line at 21 and stops at the one starting at 42.
    while (Line < RowCount() && Top + RowHeights(Line) + LineWidth <= Point.y()) {
        Top += RowHeights(Line) + LineWidth;
        ++Line;
    }
    if (StoredRowOf(Line) < 0) {
        return;
    }
    // A release where the press was measures from the columns of the
    // press, even when the press scrolled the grid.
    int Col = Point == FLeftPressPoint ? FLeftPressLeftCol : LeftCol();
    int X = Point.x();
    if (X < 0) {
        return;
    }
    while (Col < ColCount() && X >= ColWidths(Col)) {
        X -= ColWidths(Col);
        ++Col;
    }
    if (Col >= ColCount() || !ColumnInfo(ColMap(Col))->IsHotLink()) {
        return;
    }
    // The zone is the text as drawn.
    QFont LinkFont = font();
    LinkFont.setUnderline(true);
    const QFontMetrics Metrics(LinkFont);
    const int Width = ColWidths(Col);
    const QString Text =
        ShortenText(Metrics, QString::fromStdString(CellText(Col, Line)), Width - 4);
    const int TextWidth = Metrics.horizontalAdvance(Text);
    // These edges follow the 2 pixel text margins in DrawCell. A 40 pixel text in a 100 pixel
    // column is hit at 3 to 42 when left-aligned and at 58 to 97 when right-aligned.
    const bool InText = ColumnInfo(ColMap(Col))->IsRightAligned()
                            ? X >= Width - 2 - TextWidth && X < Width - 2
                            : X > 2 && X <= TextWidth + 2;
    const int Y = Point.y() - Top;
    // The height limit keeps the span text below the first line out of the link.
    if (InText && !Text.isEmpty() && Y >= 2 && Y <= RowHeight()) {
        FHotCell = {Col, Line};
    }
}

Qt::CursorShape TUltimateGrid::CursorAt(const QPoint& Point) const {
    // Relies on the hot cell of the latest mouse event, so the mouse handlers run HotLinkTest
    // before they call the base.
    return FHotCell.X >= 0 ? Qt::PointingHandCursor : TDrawGrid2::CursorAt(Point);
}

void TUltimateGrid::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        // Stored before the test and before the base handles the press, which may scroll the grid;
        // a release at the same point still needs the old left column.
        FLeftPressPoint = Event->position().toPoint();
        FLeftPressLeftCol = LeftCol();
    }
    HotLinkTest(Event->position().toPoint());
    TDrawGrid2::mousePressEvent(Event);
}

void TUltimateGrid::mouseMoveEvent(QMouseEvent* Event) {
    HotLinkTest(Event->position().toPoint());
    TDrawGrid2::mouseMoveEvent(Event);
}

void TUltimateGrid::mouseReleaseEvent(QMouseEvent* Event) {
    HotLinkTest(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && FHotCell.X >= 0) {
        // The hot cell is copied and cleared before the signal, so a slot that re-enters the grid
        // does not find it still set.
        const TGridCoord Hot = FHotCell;
        FHotCell = {-1, -1};
        emit OnHotLink(this, ColMap(Hot.X), StoredRowOf(Hot.Y));
    }
    FHotCell = {-1, -1};
    TDrawGrid2::mouseReleaseEvent(Event);
}
