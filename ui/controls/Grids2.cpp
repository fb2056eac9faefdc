/*
 * Keeps the geometry, scrolling, selection and tiled background of a grid whose first rows and
 * columns stay fixed, and in the derived draw grid passes its events on as signals. Cell
 * positions, mouse hits and scroll ranges are all worked out from the size vectors through
 * CalcAxis. A change of sizes ends in ExtentsChanged, which renews the scroll bars and the screen,
 * so indexes have to be clamped before it runs. Scrolling by bar, key or program meets in
 * MoveTopLeft, and moves of the current cell meet in MoveCurrent.
 */
#include "ui/controls/Grids2.h"

#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Milliseconds between two ticks of the scroll timer.
constexpr int ScrollInterval = 60;

// Runs before the size vectors are indexed with a caller's value, so a bad index raises instead of
// reading past the end.
void CheckIndex(int Index, int Count) {
    if (Index < 0 || Index >= Count) {
        throw EInvalidGridOperation("Grid index out of range");
    }
}

template <class T> void MoveItem(std::vector<T>& Items, int From, int To) {
    // Copied first, because erase shifts the items behind it. To is the index in the finished
    // list: moving 0 to 2 in a, b, c, d gives b, c, a, d.
    const T Item = Items[static_cast<std::size_t>(From)];
    Items.erase(Items.begin() + From);
    Items.insert(Items.begin() + To, Item);
}

// The image format a file name stands for; JPEG under all its extensions.
QByteArray PictureFormat(const std::string& FileName) {
    const std::string Extension = std::filesystem::path(FileName).extension().string();
    // "Photo.JPE" yields ".jpe" here, then loses the dot and ends as "jpeg".
    QByteArray Format = QByteArray::fromStdString(Extension).toLower();
    if (Format.startsWith('.')) {
        Format.remove(0, 1);
    }
    if (Format == "jpg" || Format == "jpeg" || Format == "jpe") {
        return "jpeg";
    }
    return Format;
}

} // namespace

TCustomGrid2::TCustomGrid2(QWidget* Parent)
    : QAbstractScrollArea(Parent),
      FOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect),
      FColor(palette().color(QPalette::Base)), FFixedColor(palette().color(QPalette::Button)),
      FScrollTimer(new QTimer(this)) {
    // The vectors are filled before anything below works out a layout, which needs at least one
    // column and one row.
    FColWidths.assign(5, FDefaultColWidth);
    FRowHeights.assign(5, FDefaultRowHeight);
    FCurrent = {FFixedCols, FFixedRows};
    FAnchor = FCurrent;
    FTopLeft = FCurrent;
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the viewport before a paint, so painting has to cover every pixel of the
    // area it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    FScrollTimer->setInterval(ScrollInterval);
    connect(FScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollBarMoved(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollBarMoved(); });
    // The thumb scrolls the cells while dragged only with goThumbTracking.
    verticalScrollBar()->setTracking(false);
    horizontalScrollBar()->setTracking(false);
    SetScrollBars(ssBoth);
    UpdateScrollBars();
}

TCustomGrid2::~TCustomGrid2() = default;

// ------------------------------------------------------------- properties

void TCustomGrid2::SetColCount(int Value) {
    ChangeSize(std::max(Value, 1), RowCount());
}

void TCustomGrid2::SetRowCount(int Value) {
    ChangeSize(ColCount(), std::max(Value, 1));
}

// Cells that remain keep their sizes and new ones get the default. The fixed counts shrink so that
// at least one column and one row can scroll: with 2 fixed rows, a new count of 2 leaves 1 fixed.
// ClampCurrent relies on this, and it runs before ExtentsChanged because the layout starts at
// FTopLeft.
void TCustomGrid2::ChangeSize(int NewColCount, int NewRowCount) {
    if (NewColCount == ColCount() && NewRowCount == RowCount()) {
        return;
    }
    FColWidths.resize(static_cast<std::size_t>(NewColCount), FDefaultColWidth);
    FRowHeights.resize(static_cast<std::size_t>(NewRowCount), FDefaultRowHeight);
    FFixedCols = std::min(FFixedCols, NewColCount - 1);
    FFixedRows = std::min(FFixedRows, NewRowCount - 1);
    if (FStretchCol >= NewColCount) {
        FStretchCol = -1;
    }
    ClampCurrent();
    ExtentsChanged();
}

void TCustomGrid2::SetFixedCols(int Value) {
    // A value equal to the count is refused too: ClampCurrent would then call std::clamp with a
    // lower bound above the upper one, which is undefined.
    if (Value < 0 || Value >= ColCount()) {
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    }
    FFixedCols = Value;
    ClampCurrent();
    ExtentsChanged();
}

void TCustomGrid2::SetFixedRows(int Value) {
    if (Value < 0 || Value >= RowCount()) {
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    }
    FFixedRows = Value;
    ClampCurrent();
    ExtentsChanged();
}

// Keeps the current cell, the anchor and the top left corner on cells that
// exist after a change of the counts; an empty selection stays empty.
void TCustomGrid2::ClampCurrent() {
    const auto Clamp = [this](TGridCoord& Coord) {
        Coord.X = std::clamp(Coord.X, FFixedCols, ColCount() - 1);
        if (Coord.Y >= 0) {
            Coord.Y = std::clamp(Coord.Y, FFixedRows, RowCount() - 1);
        }
    };
    Clamp(FCurrent);
    Clamp(FAnchor);
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, ColCount() - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, RowCount() - 1);
}

void TCustomGrid2::SetDefaultColWidth(int Value) {
    FDefaultColWidth = Value;
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    ExtentsChanged();
}

void TCustomGrid2::SetDefaultRowHeight(int Value) {
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    ExtentsChanged();
}

int TCustomGrid2::ColWidths(int ACol) const {
    CheckIndex(ACol, ColCount());
    return FColWidths[static_cast<std::size_t>(ACol)];
}

// For the stretch column the value is only the least width, and FitStretchCol may widen it at
// once. For another column a new width changes the room left over, so the stretch column is fitted
// before the scroll ranges are renewed.
void TCustomGrid2::SetColWidths(int ACol, int Value) {
    CheckIndex(ACol, ColCount());
    int& Width = FColWidths[static_cast<std::size_t>(ACol)];
    if (ACol == FStretchCol) {
        FStretchBase = std::max(Value, 0);
        Width = FStretchBase;
        FitStretchCol();
        ExtentsChanged();
    } else if (Width != Value) {
        Width = std::max(Value, 0);
        FitStretchCol();
        ExtentsChanged();
    }
}

// For the stretch column this is the width it was given, not the widened one on screen.
int TCustomGrid2::GivenColWidth(int ACol) const {
    return ACol == FStretchCol ? FStretchBase : ColWidths(ACol);
}

// Puts the former stretch column back to its given width, then notes the new column's width before
// FitStretchCol overwrites it. An index among the fixed columns or past the last one turns
// stretching off.
void TCustomGrid2::SetStretchCol(int ACol) {
    if (ACol == FStretchCol) {
        return;
    }
    if (FStretchCol >= 0) {
        FColWidths[static_cast<std::size_t>(FStretchCol)] = FStretchBase;
    }
    FStretchCol = ACol >= FFixedCols && ACol < ColCount() ? ACol : -1;
    if (FStretchCol >= 0) {
        FStretchBase = FColWidths[static_cast<std::size_t>(FStretchCol)];
        FitStretchCol();
    }
    ExtentsChanged();
}

// Changes the width without refreshing anything; the result tells the caller whether the layout
// has changed.
bool TCustomGrid2::FitStretchCol() {
    if (FStretchCol < 0) {
        return false;
    }
    // The same rule for the line width as in CalcAxis, so that the fitted width matches the
    // layout.
    const TGridOptions Lines = goFixedVertLine | goVertLine;
    const int Line = (FOptions & Lines) ? FGridLineWidth : 0;
    int Others = 0;
    for (int I = 0; I < ColCount(); ++I) {
        if (I != FStretchCol) {
            Others += FColWidths[static_cast<std::size_t>(I)] + Line;
        }
    }
    // In a viewport of 500 with other columns of 100 and 150 and lines of 1, Others is 252 and the
    // column gets 247, its own line taking the last pixel. With a base of 300 it stays at 300 and
    // the grid has to scroll.
    const int Width = std::max(FStretchBase, viewport()->width() - Others - Line);
    int& Current = FColWidths[static_cast<std::size_t>(FStretchCol)];
    if (Current == Width) {
        return false;
    }
    Current = Width;
    return true;
}

int TCustomGrid2::ContentWidth(int) const {
    return 0;
}

int TCustomGrid2::RowHeights(int ARow) const {
    CheckIndex(ARow, RowCount());
    return FRowHeights[static_cast<std::size_t>(ARow)];
}

void TCustomGrid2::SetRowHeights(int ARow, int Value) {
    CheckIndex(ARow, RowCount());
    int& Height = FRowHeights[static_cast<std::size_t>(ARow)];
    if (Height != Value) {
        Height = std::max(Value, 0);
        ExtentsChanged();
    }
}

// Sets many heights with one refresh at the end, where calls of SetRowHeights would renew the
// scroll ranges for each changed row. HeightOf is asked once for each row from First on, and a
// negative answer counts as 0.
void TCustomGrid2::AssignRowHeights(int First, const std::function<int(int)>& HeightOf) {
    bool Changed = false;
    for (int Row = std::max(First, 0); Row < RowCount(); ++Row) {
        int& Height = FRowHeights[static_cast<std::size_t>(Row)];
        const int Value = std::max(HeightOf(Row), 0);
        Changed = Changed || Height != Value;
        Height = Value;
    }
    if (Changed) {
        ExtentsChanged();
    }
}

void TCustomGrid2::SetGridLineWidth(int Value) {
    FGridLineWidth = std::max(Value, 0);
    ExtentsChanged();
}

void TCustomGrid2::SetOptions(TGridOptions Value) {
    if (FOptions == Value) {
        return;
    }
    FOptions = Value;
    if (FOptions & goRowSelect) {
        // A selected row is kept as two corners, the anchor in the last column and the current
        // cell in the first data column, so that Selection spans all data columns.
        FAnchor.X = ColCount() - 1;
        FCurrent.X = FFixedCols;
    }
    verticalScrollBar()->setTracking(FOptions & goThumbTracking);
    horizontalScrollBar()->setTracking(FOptions & goThumbTracking);
    ExtentsChanged();
}

void TCustomGrid2::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
}

void TCustomGrid2::SetDefaultDrawing(bool Value) {
    FDefaultDrawing = Value;
    Invalidate();
}

void TCustomGrid2::SetCtl3D(bool Value) {
    FCtl3D = Value;
    Invalidate();
}

void TCustomGrid2::SetColor(const QColor& Value) {
    FColor = Value;
    Invalidate();
}

void TCustomGrid2::SetFixedColor(const QColor& Value) {
    FFixedColor = Value;
    Invalidate();
}

void TCustomGrid2::Invalidate() {
    viewport()->update();
}

void TCustomGrid2::InvalidateCell(int ACol, int ARow) {
    // Empty for a cell that is scrolled out of view, which then needs no repaint.
    const QRect Rect = CellRect(ACol, ARow);
    if (!Rect.isEmpty()) {
        // The cell with the grid lines beside it, which cells may draw over.
        viewport()->update(Rect.adjusted(0, 0, FGridLineWidth + 1, FGridLineWidth + 1));
    }
}

// Sizes changed: the picture's phase, the scroll ranges and the screen.
void TCustomGrid2::ExtentsChanged() {
    // No column or row has the index -1, so the next UpdateBgOffsets adds the sums up anew even if
    // the top left cell is still the same.
    FBgLeftCol = -1;
    FBgTopRow = -1;
    UpdateScrollBars();
    Invalidate();
}

// ------------------------------------------------------------- layout

TCustomGrid2::TAxisInfo TCustomGrid2::CalcAxis(bool Horizontal, int FirstCell,
                                               int GridExtent) const {
    // Lays out one direction: the fixed cells first, then the cells from FirstCell on until the
    // extent is used up. A cell takes its size plus the line width, which counts as soon as either
    // line option of that direction is on.
    const std::vector<int>& Sizes = Extents(Horizontal);
    TAxisInfo Axis;
    const TGridOptions Lines =
        Horizontal ? (goFixedVertLine | goVertLine) : (goFixedHorzLine | goHorzLine);
    Axis.EffectiveLineWidth = (FOptions & Lines) ? FGridLineWidth : 0;
    Axis.FixedCellCount = Horizontal ? FFixedCols : FFixedRows;
    Axis.FirstGridCell = FirstCell;
    Axis.GridCellCount = static_cast<int>(Sizes.size());
    Axis.GridExtent = GridExtent;
    for (int I = 0; I < Axis.FixedCellCount; ++I) {
        Axis.FixedBoundary += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
    }
    Axis.GridBoundary = Axis.FixedBoundary;
    Axis.FullVisBoundary = Axis.FixedBoundary;
    // A first cell too large for the view still counts as visible, so a page is at least one cell.
    Axis.LastFullVisibleCell = FirstCell;
    for (int I = FirstCell; I < Axis.GridCellCount; ++I) {
        Axis.GridBoundary += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
        // The line after the last cell may fall outside. With an extent of 100, lines of 1, a
        // fixed cell of 20 and others of 39, the boundary runs 21, 61, 101, and the second cell is
        // still wholly visible because 101 is not above 101. A third would reach 141, so
        // GridBoundary is cut to 100.
        if (Axis.GridBoundary > GridExtent + Axis.EffectiveLineWidth) {
            Axis.GridBoundary = GridExtent;
            break;
        }
        Axis.LastFullVisibleCell = I;
        Axis.FullVisBoundary = Axis.GridBoundary;
    }
    return Axis;
}

TCustomGrid2::TDrawInfo TCustomGrid2::CalcDrawInfo() const {
    return {CalcAxis(true, FTopLeft.X, viewport()->width()),
            CalcAxis(false, FTopLeft.Y, viewport()->height())};
}

// Finds the cell under a pixel, or -1 before the grid and beyond its last cell. A line belongs to
// the cell before it: with one fixed cell of 20 and a line of 1, pixel 20 is still cell 0 and
// pixel 21 is in the first scrolled cell.
int TCustomGrid2::CalcAxisCell(const TAxisInfo& Axis, bool Horizontal, int Position) const {
    const std::vector<int>& Sizes = Extents(Horizontal);
    if (Position < 0) {
        return -1;
    }
    int Line = 0;
    if (Position < Axis.FixedBoundary) {
        for (int I = 0; I < Axis.FixedCellCount; ++I) {
            Line += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
            if (Position < Line) {
                return I;
            }
        }
        return -1;
    }
    if (Position >= Axis.GridBoundary) {
        return -1;
    }
    Line = Axis.FixedBoundary;
    for (int I = Axis.FirstGridCell; I < Axis.GridCellCount; ++I) {
        Line += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
        if (Position < Line) {
            return I;
        }
    }
    return -1;
}

// The two parts are found separately, so a point right of the last column can have a column of -1
// and a valid row.
TGridCoord TCustomGrid2::MouseCoord(int X, int Y) const {
    const TDrawInfo Info = CalcDrawInfo();
    return {CalcAxisCell(Info.Horz, true, X), CalcAxisCell(Info.Vert, false, Y)};
}

QRect TCustomGrid2::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount()) {
        return {};
    }
    const TDrawInfo Info = CalcDrawInfo();
    // Gives the pixel where a cell starts, or -1 if the cell is scrolled away behind the fixed
    // ones or starts beyond the extent. A start inside the extent is enough, so a cell cut off at
    // the edge is still found.
    const auto Start = [this](const TAxisInfo& Axis, bool Horizontal, int Cell) {
        const std::vector<int>& Sizes = Extents(Horizontal);
        int Position = 0;
        if (Cell < Axis.FixedCellCount) {
            for (int I = 0; I < Cell; ++I) {
                Position += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
            }
            return Position;
        }
        if (Cell < Axis.FirstGridCell) {
            return -1;
        }
        Position = Axis.FixedBoundary;
        for (int I = Axis.FirstGridCell; I < Cell; ++I) {
            Position += Sizes[static_cast<std::size_t>(I)] + Axis.EffectiveLineWidth;
            if (Position >= Axis.GridExtent) {
                return -1;
            }
        }
        return Position < Axis.GridExtent ? Position : -1;
    };
    const int Left = Start(Info.Horz, true, ACol);
    const int Top = Start(Info.Vert, false, ARow);
    if (Left < 0 || Top < 0) {
        return {};
    }
    // The full size without the grid line, even where the viewport cuts the cell off.
    return {Left, Top, FColWidths[static_cast<std::size_t>(ACol)],
            FRowHeights[static_cast<std::size_t>(ARow)]};
}

int TCustomGrid2::VisibleColCount() const {
    const TAxisInfo Axis = CalcDrawInfo().Horz;
    return std::max(Axis.LastFullVisibleCell - FTopLeft.X + 1, 1);
}

int TCustomGrid2::VisibleRowCount() const {
    const TAxisInfo Axis = CalcDrawInfo().Vert;
    return std::max(Axis.LastFullVisibleCell - FTopLeft.Y + 1, 1);
}

// The last position worth scrolling to, found by filling the view backwards from the last cell.
// With 10 rows of 20, one of them fixed, lines of 1 and a height of 100, 79 pixels are free; rows
// 9, 8 and 7 leave 58, 37 and 16, row 6 does not fit, and the result is 7.
int TCustomGrid2::CalcMaxTop(bool Horizontal) const {
    const std::vector<int>& Sizes = Extents(Horizontal);
    const TAxisInfo Axis = CalcAxis(Horizontal, Horizontal ? FFixedCols : FFixedRows,
                                    Horizontal ? viewport()->width() : viewport()->height());
    const int Fixed = Axis.FixedCellCount;
    int Available = Axis.GridExtent - Axis.FixedBoundary;
    int Top = static_cast<int>(Sizes.size()) - 1;
    while (Top >= Fixed) {
        Available -= Sizes[static_cast<std::size_t>(Top)] + Axis.EffectiveLineWidth;
        if (Available < 0) {
            break;
        }
        --Top;
    }
    // If even the last cell is too large for the view, Top + 1 is past the end and the clamp
    // brings it back to that cell.
    return std::clamp(Top + 1, Fixed, std::max(static_cast<int>(Sizes.size()) - 1, Fixed));
}

void TCustomGrid2::UpdateScrollBars() {
    // A new range can pull the bar's value along and emit valueChanged; the flag keeps
    // ScrollBarMoved from taking that for a scroll by the user.
    FUpdatingScrollBars = true;
    const int MaxLeft = CalcMaxTop(true);
    const int MaxTop = CalcMaxTop(false);
    horizontalScrollBar()->setRange(FFixedCols, MaxLeft);
    horizontalScrollBar()->setPageStep(std::max(VisibleColCount(), 1));
    verticalScrollBar()->setRange(FFixedRows, MaxTop);
    verticalScrollBar()->setPageStep(std::max(VisibleRowCount(), 1));
    FUpdatingScrollBars = false;
    // After cells were removed or the view grew, the old corner may lie beyond the new limit.
    // MoveTopLeft then moves it, so that TopLeftChanged runs too; otherwise only the bars are
    // brought into line.
    const TGridCoord Wanted{std::min(FTopLeft.X, MaxLeft), std::min(FTopLeft.Y, MaxTop)};
    if (Wanted == FTopLeft) {
        FUpdatingScrollBars = true;
        horizontalScrollBar()->setValue(FTopLeft.X);
        verticalScrollBar()->setValue(FTopLeft.Y);
        FUpdatingScrollBars = false;
    } else {
        MoveTopLeft(Wanted.X, Wanted.Y);
    }
}

void TCustomGrid2::ScrollBarMoved() {
    if (!FUpdatingScrollBars) {
        MoveTopLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
}

void TCustomGrid2::scrollContentsBy(int, int) {
    // Scrolling is by whole cells: the scroll bars' values are the first
    // column and row, followed in ScrollBarMoved.
}

// Callers may ask for a position outside the range, such as a page above the first row: the clamp
// takes the nearest one, and if that is the present corner nothing is repainted or reported.
void TCustomGrid2::MoveTopLeft(int ALeft, int ATop) {
    const TGridCoord NewTopLeft{std::clamp(ALeft, FFixedCols, CalcMaxTop(true)),
                                std::clamp(ATop, FFixedRows, CalcMaxTop(false))};
    if (NewTopLeft == FTopLeft) {
        return;
    }
    FTopLeft = NewTopLeft;
    FUpdatingScrollBars = true;
    horizontalScrollBar()->setValue(FTopLeft.X);
    verticalScrollBar()->setValue(FTopLeft.Y);
    FUpdatingScrollBars = false;
    // The whole screen, the strip of the header row right of the last
    // column included, since cells move by whole rows and columns.
    Invalidate();
    // Called last, when the corner and both bars already agree, so an override sees the finished
    // state.
    TopLeftChanged();
}

void TCustomGrid2::SetLeftCol(int Value) {
    MoveTopLeft(Value, FTopLeft.Y);
}

void TCustomGrid2::SetTopRow(int Value) {
    MoveTopLeft(FTopLeft.X, Value);
}

void TCustomGrid2::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    // The stretch width decides how far the columns reach, so it is settled before the scroll
    // ranges.
    FitStretchCol();
    UpdateScrollBars();
}

bool TCustomGrid2::viewportEvent(QEvent* Event) {
    // A scroll bar that comes or goes changes the width left for the
    // stretch column.
    if (Event->type() == QEvent::Resize && !FFittingStretch) {
        // ExtentsChanged can show or hide a scroll bar, which resizes the viewport and leads back
        // here; the flag stops that from fitting again and again.
        FFittingStretch = true;
        if (FitStretchCol()) {
            ExtentsChanged();
        }
        FFittingStretch = false;
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TCustomGrid2::ClampInView(const TGridCoord& Coord) {
    // Fixed cells do not scroll, and a negative row stands for no selection, so the view stays
    // where it is.
    if (Coord.X < FFixedCols || Coord.Y < FFixedRows) {
        return;
    }
    const TDrawInfo Info = CalcDrawInfo();
    // Picks the first cell that needs the least scrolling: Cell itself when going back, the
    // present one if Cell is wholly visible, else the one that puts Cell last. With 79 free pixels
    // and rows of 20 plus a line of 1, going down to row 6 leaves 58, 37 and 16 after rows 6, 5
    // and 4, and row 4 becomes the first.
    const auto NewFirst = [this](const TAxisInfo& Axis, bool Horizontal, int First, int Cell) {
        if (Cell < First) {
            return Cell;
        }
        if (Cell <= Axis.LastFullVisibleCell) {
            return First;
        }
        // The first cell that shows Cell as the last one wholly on screen.
        const std::vector<int>& Sizes = Extents(Horizontal);
        int Available = Axis.GridExtent - Axis.FixedBoundary;
        int Result = Cell;
        while (Result >= Axis.FixedCellCount) {
            Available -= Sizes[static_cast<std::size_t>(Result)] + Axis.EffectiveLineWidth;
            if (Available < 0) {
                break;
            }
            --Result;
        }
        // For a cell larger than the view the loop ends at once with Result + 1 past Cell, and the
        // minimum makes Cell itself the first.
        return std::min(Result + 1, Cell);
    };
    MoveTopLeft(NewFirst(Info.Horz, true, FTopLeft.X, Coord.X),
                NewFirst(Info.Vert, false, FTopLeft.Y, Coord.Y));
}

// ------------------------------------------------------------- selection

TGridRect TCustomGrid2::Selection() const {
    // The anchor can lie on either side of the current cell, so the corners are sorted here.
    return {std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
            std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
}

// Takes the corners as given, without asking SelectCell, scrolling or calling Click; keeping them
// inside the grid is the caller's part.
void TCustomGrid2::SetSelection(const TGridRect& Value) {
    FAnchor = {Value.Left, Value.Top};
    FCurrent = {Value.Right, Value.Bottom};
    Invalidate();
}

// Raises for a cell outside the grid before anything changes, and leaves everything as it was if
// SelectCell refuses. The anchor stays behind only with goRangeSelect and MoveAnchor false; the
// selection then stretches from it to the new cell.
void TCustomGrid2::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) {
        throw EInvalidGridOperation("Grid index out of range");
    }
    if (!SelectCell(ACol, ARow)) {
        return;
    }
    FCurrent = {ACol, ARow};
    if (MoveAnchor || !(FOptions & goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions & goRowSelect) {
            FAnchor.X = ColCount() - 1;
        }
    }
    if (FOptions & goRowSelect) {
        FCurrent.X = FFixedCols;
    }
    if (Show) {
        // Shows the requested column, not FCurrent.X, which row selection has just set back. So
        // End in row mode scrolls to the last column.
        ClampInView({ACol, ARow});
    }
    Invalidate();
}

// Click follows the move in each case, also when SelectCell refused the cell; MoveCurrent alone
// does not call it.
void TCustomGrid2::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    Click();
}

void TCustomGrid2::SetCol(int Value) {
    if (Value != FCurrent.X) {
        // With no row selected FCurrent.Y is negative and MoveCurrent would raise, so the first
        // data row is taken.
        FocusCell(Value, std::max(FCurrent.Y, FFixedRows), true);
    }
}

void TCustomGrid2::SetRow(int Value) {
    if (Value != FCurrent.Y) {
        FocusCell(FCurrent.X, Value, true);
    }
}

// Moves the width and leaves the contents to ColumnMoved. The current cell and the anchor keep
// their indexes, so they may stand on another column's contents afterwards.
void TCustomGrid2::MoveColumn(int FromIndex, int ToIndex) {
    CheckIndex(FromIndex, ColCount());
    CheckIndex(ToIndex, ColCount());
    if (FromIndex == ToIndex) {
        return;
    }
    MoveItem(FColWidths, FromIndex, ToIndex);
    // The stretching goes along with its column. If that is column 3, moving column 1 to 4 makes
    // it 2, and moving column 5 to 2 makes it 4.
    if (FStretchCol == FromIndex) {
        FStretchCol = ToIndex;
    } else if (FromIndex < FStretchCol && ToIndex >= FStretchCol) {
        --FStretchCol;
    } else if (FromIndex > FStretchCol && ToIndex <= FStretchCol && FStretchCol >= 0) {
        ++FStretchCol;
    }
    ColumnMoved(FromIndex, ToIndex);
    ExtentsChanged();
}

void TCustomGrid2::MoveRow(int FromIndex, int ToIndex) {
    CheckIndex(FromIndex, RowCount());
    CheckIndex(ToIndex, RowCount());
    if (FromIndex == ToIndex) {
        return;
    }
    MoveItem(FRowHeights, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    ExtentsChanged();
}

// Defaults for derived grids to override: each cell may be selected, and the notices do nothing.
bool TCustomGrid2::SelectCell(int, int) {
    return true;
}
void TCustomGrid2::ColumnMoved(int, int) {}
void TCustomGrid2::RowMoved(int, int) {}
void TCustomGrid2::TopLeftChanged() {}
void TCustomGrid2::Click() {}
void TCustomGrid2::DblClick() {}

bool TCustomGrid2::BeginColumnDrag(int&, int&, const QPoint&) {
    return true;
}

// ------------------------------------------------------------- keyboard

void TCustomGrid2::keyPressEvent(QKeyEvent* Event) {
    if (RowCount() <= FFixedRows || ColCount() <= FFixedCols) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    const bool RowSelect = FOptions & goRowSelect;
    const bool Control = Event->modifiers() & Qt::ControlModifier;
    const bool Shift = Event->modifiers() & Qt::ShiftModifier;
    // Read before any scrolling, since the number of visible rows can differ at the new position
    // when heights vary.
    const int Page = VisibleRowCount();
    // Without a selected row, steps count from the first data row, and Up and Down both land on
    // that row.
    const int CurrentRow = std::max(FCurrent.Y, FFixedRows);
    TGridCoord Target{FCurrent.X, CurrentRow};
    switch (Event->key()) {
    case Qt::Key_Up:
        Target.Y = FCurrent.Y < FFixedRows ? FFixedRows : CurrentRow - 1;
        break;
    case Qt::Key_Down:
        Target.Y = FCurrent.Y < FFixedRows ? FFixedRows : CurrentRow + 1;
        break;
    case Qt::Key_PageUp:
        SetTopRow(FTopLeft.Y - Page);
        Target.Y = CurrentRow - Page;
        break;
    case Qt::Key_PageDown:
        // The view and the current cell move by the same page: with 10 visible rows, top row 1 and
        // current row 3 become 11 and 13 as long as there are enough rows.
        SetTopRow(FTopLeft.Y + Page);
        Target.Y = CurrentRow + Page;
        break;
    case Qt::Key_Left:
        if (RowSelect) {
            // In row mode there is no single column to step from, so the key scrolls the view by
            // one column and the selection stays.
            SetLeftCol(FTopLeft.X - 1);
            return;
        }
        Target.X -= 1;
        break;
    case Qt::Key_Right:
        if (RowSelect) {
            SetLeftCol(FTopLeft.X + 1);
            return;
        }
        Target.X += 1;
        break;
    case Qt::Key_Home:
        if (Control || RowSelect) {
            Target.Y = FFixedRows;
        }
        Target.X = FFixedCols;
        break;
    case Qt::Key_End:
        if (Control || RowSelect) {
            Target.Y = RowCount() - 1;
        }
        Target.X = ColCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(FOptions & goTabs) || Control) {
            QAbstractScrollArea::keyPressEvent(Event);
            return;
        }
        // Past the last column Tab goes on in the first data column of the next row, and Backtab
        // runs the other way: in a grid of 5 columns, Tab in column 4 of row 2 leads to row 3.
        if (Event->key() == Qt::Key_Backtab) {
            if (--Target.X < FFixedCols) {
                Target.X = ColCount() - 1;
                --Target.Y;
            }
        } else if (++Target.X >= ColCount()) {
            Target.X = FFixedCols;
            ++Target.Y;
        }
        break;
    default:
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    // The steps above may run past the edges; without the clamp MoveCurrent would raise, or a
    // fixed cell would become the current one.
    Target.X = std::clamp(Target.X, FFixedCols, ColCount() - 1);
    Target.Y = std::clamp(Target.Y, FFixedRows, RowCount() - 1);
    // Compared with FCurrent, not with CurrentRow, so that a key pressed while nothing is selected
    // selects a row. At an edge nothing changes and Click is not called.
    if (Target.X != FCurrent.X || Target.Y != FCurrent.Y) {
        FocusCell(Target.X, Target.Y, !(Shift && (FOptions & goRangeSelect)));
    }
    Event->accept();
}

bool TCustomGrid2::focusNextPrevChild(bool Next) {
    // With goTabs the Tab key moves between cells instead of controls.
    if (FOptions & goTabs) {
        // On false Qt delivers Tab as an ordinary key press, which keyPressEvent turns into a
        // move.
        return false;
    }
    return QAbstractScrollArea::focusNextPrevChild(Next);
}

void TCustomGrid2::focusInEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusInEvent(Event);
    Invalidate();
}

void TCustomGrid2::focusOutEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusOutEvent(Event);
    Invalidate();
}

// ------------------------------------------------------------- background

void TCustomGrid2::SetBackground(const std::string& FileName) {
    if (FileName.empty()) {
        FPicture = QPixmap();
        Invalidate();
        return;
    }
    // The file is checked, its format looked up and the image read before FPicture is touched, so
    // after an EInvalidGraphic the earlier picture is still in place. With the error code passed
    // in, a missing path gives false instead of a filesystem_error.
    std::error_code Error;
    if (!std::filesystem::is_regular_file(FileName, Error)) {
        throw EInvalidGraphic("Cannot open file \"" + FileName + "\"");
    }
    const QByteArray Format = PictureFormat(FileName);
    if (!QImageReader::supportedImageFormats().contains(Format)) {
        throw EInvalidGraphic("Unknown picture file extension (." + Format.toStdString() + ")");
    }
    QImageReader Reader(QString::fromStdString(FileName), Format);
    const QImage Image = Reader.read();
    if (Image.isNull()) {
        throw EInvalidGraphic("Cannot read picture \"" + FileName +
                              "\": " + Reader.errorString().toStdString());
    }
    FPicture = QPixmap::fromImage(Image);
    Invalidate();
}

// Adds up the pixels before the top left cell, with one pixel for each line whatever
// FGridLineWidth is: three rows of 20 give 63. The sums are kept together with the index they
// belong to, so repaints at the same position do not add them up again.
void TCustomGrid2::UpdateBgOffsets() {
    const auto Sum = [](const std::vector<int>& Sizes, int Before, int Line) {
        int Result = 0;
        for (int I = 0; I < Before; ++I) {
            Result += Sizes[static_cast<std::size_t>(I)] + Line;
        }
        return Result;
    };
    if (FBgTopRow != FTopLeft.Y) {
        FBgOffsetY = Sum(FRowHeights, FTopLeft.Y, 1);
        FBgTopRow = FTopLeft.Y;
    }
    if (FBgLeftCol != FTopLeft.X) {
        FBgOffsetX = Sum(FColWidths, FTopLeft.X, 1);
        FBgLeftCol = FTopLeft.X;
    }
}

int TCustomGrid2::BgOffsetX() {
    UpdateBgOffsets();
    return FBgOffsetX;
}

int TCustomGrid2::BgOffsetY() {
    UpdateBgOffsets();
    return FBgOffsetY;
}

void TCustomGrid2::TileBackground(QPainter& Canvas, const QRect& Target) {
    // A null picture has a width and height of 0, and the remainders below would divide by zero.
    if (FPicture.isNull() || Target.isEmpty()) {
        return;
    }
    UpdateBgOffsets();
    const int W = FPicture.width();
    const int H = FPicture.height();
    // The tile origin: unscrolled, the picture's top edge lies one pixel
    // above the first data line.
    const int OriginX = -(FBgOffsetX % W);
    // With all rows 20 high, one of them fixed, and a picture 100 high, the unscrolled offset is
    // 21 and the origin 41 - 21 = 20, while the first data row starts at 21. Scrolling by one row
    // makes the offset 42 and the origin -1, so the picture moves up with the cells.
    const int OriginY = 2 * FRowHeights[0] + 1 - (FBgOffsetY % H);
    // Turns a position on the canvas into one inside the picture. A C++ remainder takes the sign
    // of the dividend: position 5 with origin 20 and size 100 gives -15, which is raised to 85.
    const auto Phase = [](int Position, int Origin, int Size) {
        const int Offset = (Position - Origin) % Size;
        return Offset < 0 ? Offset + Size : Offset;
    };
    Canvas.drawTiledPixmap(
        Target, FPicture,
        QPoint(Phase(Target.left(), OriginX, W), Phase(Target.top(), OriginY, H)));
}

// ------------------------------------------------------------- TDrawGrid2

TDrawGrid2::TDrawGrid2(QWidget* Parent) : TCustomGrid2(Parent) {}

// The painter is lent for the length of the emit, so a handler has to draw before it returns.
void TDrawGrid2::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& ARect,
                          TGridDrawState AState) {
    emit OnDrawCell(this, &Canvas, ACol, ARow, ARect, AState);
}

bool TDrawGrid2::SelectCell(int ACol, int ARow) {
    // Stays true when no handler is connected. The answer is read right after the emit, so a
    // handler needs a direct connection; a queued one would run too late to refuse the cell.
    bool CanSelect = true;
    emit OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}

void TDrawGrid2::ColumnMoved(int FromIndex, int ToIndex) {
    // Comes after the width has moved and before the base class asks for the repaint, the time for
    // a handler to reorder the data of its columns.
    emit OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid2::RowMoved(int FromIndex, int ToIndex) {
    emit OnRowMoved(this, FromIndex, ToIndex);
}

void TDrawGrid2::TopLeftChanged() {
    emit OnTopLeftChanged(this);
}

void TDrawGrid2::Click() {
    // Reached through FocusCell, so arrow keys and calls of SetCol and SetRow raise it as well.
    emit OnClick(this);
}

void TDrawGrid2::DblClick() {
    emit OnDblClick(this);
}
