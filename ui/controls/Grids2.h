#pragma once

#include "foundation/Exception.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFlags>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QTimer;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goTabs = 1u << 10,
    goRowSelect = 1u << 11,
    goThumbTracking = 1u << 12,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum class TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

// Cells from (Left, Top) to (Right, Bottom), both corners included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// A picture file that cannot be used as a background.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A grid operation on a cell that does not exist.
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

// A grid of cells drawn by the subclass: fixed rows and columns at the top
// and left, columns and rows of their own sizes that the user can size and
// move, a selection of cells (or rows), and scrolling by whole cells.
//
// Beyond a plain draw grid: a picture can be tiled behind the data cells
// (which then have no grid lines), the cells of the top row act as push
// buttons that report a click, a column is dragged only once the mouse has
// moved away from the press, sizing works with any mouse button, and the
// right button moves the selection.
//
// Only the visible cells are ever laid out or drawn, so a grid of a hundred
// thousand rows scrolls as quickly as one of ten.
class TCustomGrid2 : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TCustomGrid2(QWidget* Parent = nullptr);
    ~TCustomGrid2() override;

    // Counts are at least 1; fixed rows and columns are fewer than all.
    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int Value);
    int RowCount() const { return static_cast<int>(FRowHeights.size()); }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    // Setting a default size gives every column (row) that size.
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int ColWidths(int ACol) const;
    // For the stretch column the value given becomes its least width.
    void SetColWidths(int ACol, int Value);
    // The column (a display index) that takes the width the others leave
    // in the window, never less than the width last given to it; -1 for
    // none. It follows its column when columns move.
    int StretchCol() const { return FStretchCol; }
    void SetStretchCol(int ACol);
    // The width a column was given, by the program or by the user's sizing,
    // before any stretching: what a layout keeps.
    int GivenColWidth(int ACol) const;
    // The user sized a column (by dragging or double-clicking its border).
    bool UserSizedColumns() const { return FUserSizedColumns; }
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // Whether the grid fills each cell (and frames the fixed ones) before
    // the cell is drawn.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor& Value);

    // The current cell; setting one moves the selection there.
    int Col() const { return FCurrent.X; }
    void SetCol(int Value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int Value);
    // The first scrollable column and row on screen.
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int Value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int Value);
    // The rectangle between the current cell and the anchor. Setting it
    // moves the anchor to its top left and the current cell to its bottom
    // right; a Top of -1 selects nothing.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& Value);
    // Scrollable columns and rows that fit wholly on screen.
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // The cell's rectangle on screen (without its grid lines); empty when
    // the cell is scrolled out of view.
    QRect CellRect(int ACol, int ARow) const;
    // The cell under a point of the viewport; -1 for a column or row where
    // there is none.
    TGridCoord MouseCoord(int X, int Y) const;

    // A non-empty file name tiles that picture behind the data cells; an
    // empty one removes it. Raises EInvalidGraphic when the file cannot be
    // read as a picture (".jpg", ".jpeg" and ".jpe" are JPEG; the other
    // formats are those the platform's image readers know).
    void SetBackground(const std::string& FileName);
    bool HasPicture() const { return !FPicture.isNull(); }
    // Pixels scrolled out of view to the left and above, as the tiles of
    // the picture follow them; the fixed cells count.
    int BgOffsetX();
    int BgOffsetY();

    // The top-row cell held down as a button, if any.
    bool HeaderPressed() const { return FHeaderPressed; }
    int PressedCol() const { return FPressedCol; }
    TGridState State() const { return FGridState; }

    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void InvalidateCell(int ACol, int ARow);
    void Invalidate();

signals:
    // A top-row cell was clicked as a button.
    void OnHeaderClick(TCustomGrid2* Sender, int ACol);

protected:
    // Draws one cell into ARect. Without default drawing the rectangle
    // reaches one pixel further down, over the grid line below the cell.
    virtual void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& ARect,
                          TGridDrawState AState) = 0;
    // Asked before a cell becomes the current one; false keeps it from it.
    virtual bool SelectCell(int ACol, int ARow);
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void TopLeftChanged();
    virtual void Click();
    virtual void DblClick();
    // Asked when a column drag is about to start; false keeps the column
    // where it is.
    virtual bool BeginColumnDrag(int& Origin, int& Destination, const QPoint& MousePoint);
    // The mouse cursor over a point of the viewport while no button is down.
    virtual Qt::CursorShape CursorAt(const QPoint& Point) const;
    // The width that shows all of column ACol; 0 when the grid cannot tell.
    // A double click on the column's right border fits it to this width.
    virtual int ContentWidth(int ACol) const;

    // Sets the heights of the rows from First on to HeightOf(row) at once,
    // laying the grid out once instead of after every row.
    void AssignRowHeights(int First, const std::function<int(int)>& HeightOf);
    // Tiles the picture over Target with the phase that makes it scroll
    // with the cells.
    void TileBackground(QPainter& Canvas, const QRect& Target);
    // Makes the cell current, moving the anchor there too unless a range is
    // being extended, and scrolls it into view when Show is set.
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    void ClampInView(const TGridCoord& Coord);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    // The layout of one axis as far as it is on screen.
    struct TAxisInfo {
        int EffectiveLineWidth = 0;
        int FixedBoundary = 0;
        int GridBoundary = 0;
        int GridExtent = 0;
        int LastFullVisibleCell = 0;
        int FullVisBoundary = 0;
        int FixedCellCount = 0;
        int FirstGridCell = 0;
        int GridCellCount = 0;
    };
    struct TDrawInfo {
        TAxisInfo Horz;
        TAxisInfo Vert;
    };

    const std::vector<int>& Extents(bool Horizontal) const {
        return Horizontal ? FColWidths : FRowHeights;
    }
    TAxisInfo CalcAxis(bool Horizontal, int FirstCell, int GridExtent) const;
    TDrawInfo CalcDrawInfo() const;
    // -1 when Position lies beyond the last cell on screen.
    int CalcAxisCell(const TAxisInfo& Axis, bool Horizontal, int Position) const;
    // The largest first row (column) that still fills the screen.
    int CalcMaxTop(bool Horizontal) const;
    void UpdateScrollBars();
    void ScrollBarMoved();
    void MoveTopLeft(int ALeft, int ATop);
    void ChangeSize(int NewColCount, int NewRowCount);
    void ClampCurrent();
    void ExtentsChanged();
    void UpdateBgOffsets();
    // Widens the stretch column to the width left; true when it changed.
    bool FitStretchCol();

    // Painting.
    void DrawLines(QPainter& Canvas, const TDrawInfo& Info);
    void DrawCells(QPainter& Canvas, const QRect& Clip, int FirstCol, int FirstRow, int StartX,
                   int StartY, int StopX, int StopY, TGridDrawState Include);
    void DrawMoveLine(QPainter& Canvas, const TDrawInfo& Info);

    // Mouse.
    struct TSizingHit {
        TGridState State = TGridState::gsNormal;
        int Index = -1;
        // Where the sized cell starts on screen, and the distance of the
        // mouse from its far edge.
        int Start = 0;
        int Offset = 0;
    };
    TSizingHit CalcSizingState(const QPoint& Point) const;
    void StartSizing(const TSizingHit& Hit, Qt::MouseButton Button);
    void TrackSizing(const QPoint& Point);
    void FinishState();
    void StartColumnMove(const QPoint& Point);
    void TrackColumnMove(int X);
    void TrackSelection(const QPoint& Point);
    void ScrollTimerTick();

    std::vector<int> FColWidths;
    int FStretchCol = -1;
    bool FUserSizedColumns = false;
    int FStretchBase = 0;
    bool FFittingStretch = false;
    std::vector<int> FRowHeights;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    TGridOptions FOptions;
    TScrollStyle FScrollBars = ssBoth;
    bool FDefaultDrawing = true;
    bool FCtl3D = true;
    QColor FColor;
    QColor FFixedColor;

    TGridCoord FCurrent;
    TGridCoord FAnchor;
    TGridCoord FTopLeft;
    bool FUpdatingScrollBars = false;

    QPixmap FPicture;
    int FBgOffsetX = 0;
    int FBgOffsetY = 0;
    int FBgLeftCol = -1;
    int FBgTopRow = -1;

    bool FHeaderPressed = false;
    int FPressedCol = -1;
    QPoint FPressPoint;

    TGridState FGridState = TGridState::gsNormal;
    Qt::MouseButton FStateButton = Qt::NoButton;
    TSizingHit FSizing;
    int FMoveIndex = -1;
    int FMovePos = -1;
    QPoint FLastMouse;
    QTimer* FScrollTimer;
};

// The draw grid: a grid whose cells are drawn by the OnDrawCell event.
class TDrawGrid2 : public TCustomGrid2 {
    Q_OBJECT

public:
    explicit TDrawGrid2(QWidget* Parent = nullptr);

signals:
    // Draw into Rect of Canvas; the event must not keep the painter.
    void OnDrawCell(TDrawGrid2* Sender, QPainter* Canvas, int ACol, int ARow, const QRect& Rect,
                    TGridDrawState State);
    // A cell is about to become the current one; setting CanSelect to
    // false keeps it from it.
    void OnSelectCell(TDrawGrid2* Sender, int ACol, int ARow, bool& CanSelect);
    void OnColumnMoved(TDrawGrid2* Sender, int FromIndex, int ToIndex);
    void OnRowMoved(TDrawGrid2* Sender, int FromIndex, int ToIndex);
    void OnTopLeftChanged(TDrawGrid2* Sender);
    void OnClick(TDrawGrid2* Sender);
    void OnDblClick(TDrawGrid2* Sender);

protected:
    void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& ARect,
                  TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void TopLeftChanged() override;
    void Click() override;
    void DblClick() override;
};
