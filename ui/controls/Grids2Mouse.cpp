// Mouse handling of the grid: header buttons, sizing, column moves and
// selecting with the mouse.
#include "ui/controls/Grids2.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// How far the mouse may move from a header press before the press becomes
// a column drag.
constexpr int ClickSlack = 4;
// The width of the zone around a cell border where a press sizes the cell.
constexpr int SizingZone = 7;

// Qt reports the position in fractions of a pixel; toPoint rounds it, so hit tests and drag
// distances all work in whole pixels.
QPoint PointOf(const QMouseEvent* Event) {
    return Event->position().toPoint();
}

} // namespace

// Column borders are found only beside the fixed rows and row borders only beside the fixed
// columns, so a press among the data cells never starts sizing. The result keeps State gsNormal
// and Index -1 when no border is near.
TCustomGrid2::TSizingHit TCustomGrid2::CalcSizingState(const QPoint& Point) const {
    TSizingHit Hit;
    if (!(FOptions & (goColSizing | goRowSizing))) {
        return Hit;
    }
    const TDrawInfo Info = CalcDrawInfo();
    const auto AxisState = [&](const TAxisInfo& Axis, bool Horizontal, int Position,
                               TGridState NewState) {
        const std::vector<int>& Sizes = Extents(Horizontal);
        int Range = Axis.EffectiveLineWidth;
        int Back = 0;
        // A thin grid line gets a wider zone centred on it. With a line width of 1, Range is 7 and
        // Back is 3, so a border at 100 answers to positions 97 through 104.
        if (Range < SizingZone) {
            Range = SizingZone;
            Back = (Range - Axis.EffectiveLineWidth) / 2;
        }
        int Line = Axis.FixedBoundary;
        // The walk starts after the fixed cells, so their own borders cannot be dragged.
        for (int I = Axis.FirstGridCell; I < Axis.GridCellCount; ++I) {
            const int Start = Line;
            Line += Sizes[static_cast<std::size_t>(I)];
            // A cell cut off by the window's edge has no far border on screen to grab.
            if (Line > Axis.GridBoundary) {
                break;
            }
            // The first match wins: where the zones of narrow neighbours overlap, the cell nearer
            // the start of the axis is sized.
            if (Position >= Line - Back && Position <= Line - Back + Range) {
                Hit = {NewState, I, Start, Line - Position};
                return;
            }
            Line += Axis.EffectiveLineWidth;
        }
    };
    if (Point.x() > Info.Horz.FixedBoundary && (FOptions & goColSizing)) {
        if (Point.y() < Info.Vert.FixedBoundary) {
            AxisState(Info.Horz, true, Point.x(), TGridState::gsColSizing);
        }
    } else if (Point.y() > Info.Vert.FixedBoundary && (FOptions & goRowSizing)) {
        if (Point.x() < Info.Horz.FixedBoundary) {
            AxisState(Info.Vert, false, Point.y(), TGridState::gsRowSizing);
        }
    }
    return Hit;
}

Qt::CursorShape TCustomGrid2::CursorAt(const QPoint& Point) const {
    switch (CalcSizingState(Point).State) {
    case TGridState::gsColSizing:
        return Qt::SplitHCursor;
    case TGridState::gsRowSizing:
        return Qt::SplitVCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The hit is kept for the whole drag because TrackSizing measures from its Start and Offset. The
// button is kept so that only its own release ends the sizing.
void TCustomGrid2::StartSizing(const TSizingHit& Hit, Qt::MouseButton Button) {
    FSizing = Hit;
    FGridState = Hit.State;
    FStateButton = Button;
}

void TCustomGrid2::TrackSizing(const QPoint& Point) {
    const bool Columns = FGridState == TGridState::gsColSizing;
    // Adding Offset keeps the border from jumping to the mouse. For a cell from 60 to 124 pressed
    // at 122, Offset is 2; moving to 132 gives 132 + 2 - 60 = 74, ten pixels more for ten pixels
    // of movement.
    const int NewSize = (Columns ? Point.x() : Point.y()) + FSizing.Offset - FSizing.Start;
    // Sizes of 1 or less are ignored, so dragging past the cell's start leaves its last accepted
    // size.
    if (NewSize > 1) {
        if (Columns) {
            FUserSizedColumns = true;
            SetColWidths(FSizing.Index, NewSize);
        } else {
            SetRowHeights(FSizing.Index, NewSize);
        }
    }
}

// Relies on FPressedCol still holding the pressed column after FHeaderPressed is cleared.
// BeginColumnDrag takes both indexes by reference, so an override can change them as well as
// refuse the drag.
void TCustomGrid2::StartColumnMove(const QPoint& Point) {
    int Origin = FPressedCol;
    int Destination = Origin;
    if (Origin < FFixedCols || !BeginColumnDrag(Origin, Destination, Point)) {
        return;
    }
    FGridState = TGridState::gsColMoving;
    FStateButton = Qt::LeftButton;
    FMoveIndex = Origin;
    FMovePos = Destination;
    FScrollTimer->start();
    TrackColumnMove(Point.x());
}

// Left of the scrollable columns the target is the first one on screen, and past the last cell it
// is the last one wholly visible. In between it is the column under X, raised to FFixedCols so
// that a column never lands among the fixed ones.
void TCustomGrid2::TrackColumnMove(int X) {
    const TAxisInfo Axis = CalcDrawInfo().Horz;
    int Target = FMovePos;
    if (X < Axis.FixedBoundary) {
        Target = FTopLeft.X;
    } else if (X >= Axis.GridBoundary) {
        Target = std::min(Axis.LastFullVisibleCell, ColCount() - 1);
    } else {
        Target = std::max(CalcAxisCell(Axis, true, X), FFixedCols);
    }
    if (Target != FMovePos) {
        FMovePos = Target;
    }
    Invalidate();
}

// The anchor stays put, so the selection stretches from the pressed cell. Points over fixed cells
// or outside the cells change nothing here; the scroll timer handles those.
void TCustomGrid2::TrackSelection(const QPoint& Point) {
    const TGridCoord Cell = MouseCoord(Point.x(), Point.y());
    if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows &&
        (Cell.X != FCurrent.X || Cell.Y != FCurrent.Y)) {
        MoveCurrent(Cell.X, Cell.Y, false, true);
    }
}

// While a button drives a selection or a column move outside the cells, the
// grid scrolls one cell a tick towards the mouse.
void TCustomGrid2::ScrollTimerTick() {
    if (FGridState != TGridState::gsSelecting && FGridState != TGridState::gsColMoving) {
        FScrollTimer->stop();
        return;
    }
    const TDrawInfo Info = CalcDrawInfo();
    int DX = 0;
    int DY = 0;
    // A tick carries no mouse position, so the handlers must keep FLastMouse current. A last cell
    // that is only partly visible already counts as outside and scrolls.
    if (FLastMouse.x() < Info.Horz.FixedBoundary) {
        DX = -1;
    } else if (FLastMouse.x() >= Info.Horz.FullVisBoundary) {
        DX = 1;
    }
    if (FLastMouse.y() < Info.Vert.FixedBoundary) {
        DY = -1;
    } else if (FLastMouse.y() >= Info.Vert.FullVisBoundary) {
        DY = 1;
    }
    if (FGridState == TGridState::gsColMoving) {
        if (DX != 0) {
            SetLeftCol(FTopLeft.X + DX);
            // After scrolling, another column may lie under the same X, so the target is worked
            // out again although the mouse stood still.
            TrackColumnMove(FLastMouse.x());
        }
        return;
    }
    if (DX == 0 && DY == 0) {
        return;
    }
    // In row selection the current column stays and the view scrolls sideways instead. The clamp
    // needs fewer fixed columns than columns, or its bounds would cross.
    const int NewCol = (FOptions & goRowSelect)
                           ? FCurrent.X
                           : std::clamp(FCurrent.X + DX, FFixedCols, ColCount() - 1);
    // A current row above the data is first raised to FFixedRows. With 1 fixed row and 10 rows,
    // stepping down from -1 gives 2, and from 9 stays at 9.
    const int NewRow =
        std::clamp(std::max(FCurrent.Y, FFixedRows) + DY, FFixedRows, RowCount() - 1);
    if (FOptions & goRowSelect) {
        SetLeftCol(FTopLeft.X + DX);
    }
    if (NewCol != FCurrent.X || NewRow != FCurrent.Y) {
        MoveCurrent(NewCol, NewRow, false, true);
    }
}

// The state is reset before MoveColumn, so code run by the move sees an idle grid. Sizing needs no
// final step, as each mouse move has already applied its size.
void TCustomGrid2::FinishState() {
    const TGridState Finished = FGridState;
    FGridState = TGridState::gsNormal;
    FStateButton = Qt::NoButton;
    FScrollTimer->stop();
    if (Finished == TGridState::gsColMoving) {
        if (FMovePos != FMoveIndex && FMovePos >= FFixedCols) {
            MoveColumn(FMoveIndex, FMovePos);
        }
        FMoveIndex = -1;
        FMovePos = -1;
        Invalidate();
    }
}

void TCustomGrid2::mousePressEvent(QMouseEvent* Event) {
    const QPoint Point = PointOf(Event);
    FLastMouse = Point;
    // A second button pressed during a drag is ignored and cannot replace FStateButton.
    if (FGridState != TGridState::gsNormal) {
        return;
    }
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    // Sizing zones take any button.
    const TSizingHit Hit = CalcSizingState(Point);
    if (Hit.State != TGridState::gsNormal) {
        StartSizing(Hit, Event->button());
        return;
    }
    const TGridCoord Cell = MouseCoord(Point.x(), Point.y());
    const bool DataCell = Cell.X >= FFixedCols && Cell.Y >= FFixedRows;
    if (Event->button() == Qt::LeftButton) {
        // Fixed columns have header buttons too, though StartColumnMove refuses to drag them. The
        // early return leaves the selection alone.
        if (FFixedRows > 0 && Cell.Y == 0 && Cell.X >= 0) {
            FHeaderPressed = true;
            FPressedCol = Cell.X;
            FPressPoint = Point;
            InvalidateCell(Cell.X, 0);
            return;
        }
        if (!DataCell) {
            return;
        }
        // Extending with Shift is a single step: the selecting state is not entered, so later
        // mouse moves do not stretch the range.
        if ((Event->modifiers() & Qt::ShiftModifier) && (FOptions & goRangeSelect)) {
            MoveCurrent(Cell.X, Cell.Y, false, true);
        } else {
            FGridState = TGridState::gsSelecting;
            FStateButton = Qt::LeftButton;
            FScrollTimer->start();
            MoveCurrent(Cell.X, Cell.Y, true, true);
        }
        Click();
    } else if (Event->button() == Qt::RightButton) {
        if (DataCell) {
            MoveCurrent(Cell.X, Cell.Y, true, true);
        } else {
            // A right press outside the data cells, header included, clears the selection.
            SetSelection({0, -1, 0, -1});
        }
    }
}

void TCustomGrid2::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint Point = PointOf(Event);
    FLastMouse = Point;
    switch (FGridState) {
    case TGridState::gsColSizing:
    case TGridState::gsRowSizing:
        TrackSizing(Point);
        return;
    case TGridState::gsColMoving:
        TrackColumnMove(Point.x());
        return;
    case TGridState::gsSelecting:
        TrackSelection(Point);
        return;
    case TGridState::gsNormal:
        break;
    }
    if (FHeaderPressed) {
        // A press at x = 50 remains a click up to x = 54; at 55 it is given up, even when columns
        // cannot be moved, and its release then reports no click.
        if (std::abs(Point.x() - FPressPoint.x()) > ClickSlack ||
            std::abs(Point.y() - FPressPoint.y()) > ClickSlack) {
            FHeaderPressed = false;
            InvalidateCell(FPressedCol, 0);
            if (FOptions & goColMoving) {
                StartColumnMove(Point);
            }
        }
        return;
    }
    if (Event->buttons() == Qt::NoButton) {
        viewport()->setCursor(CursorAt(Point));
    }
}

void TCustomGrid2::mouseReleaseEvent(QMouseEvent* Event) {
    FLastMouse = PointOf(Event);
    if (FHeaderPressed && Event->button() == Qt::LeftButton) {
        const int Pressed = FPressedCol;
        emit OnHeaderClick(this, Pressed);
        FHeaderPressed = false;
        InvalidateCell(Pressed, 0);
    }
    // Releasing any button other than the one that began the state leaves the drag running.
    if (FGridState != TGridState::gsNormal && Event->button() == FStateButton) {
        FinishState();
    }
}

// Qt delivers this event in place of the second press, so sizing has to be started here as well.
void TCustomGrid2::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QPoint Point = PointOf(Event);
    FLastMouse = Point;
    if (FGridState != TGridState::gsNormal) {
        return;
    }
    // A double click on a column's border fits the column to its content,
    // as the platform's lists do; on a row's border it sizes, like a single
    // press there.
    const TSizingHit Hit = CalcSizingState(Point);
    if (Hit.State == TGridState::gsColSizing) {
        // A width of 0 means the content cannot be measured; the double click then falls through
        // and starts ordinary sizing.
        if (const int Width = ContentWidth(Hit.Index); Width > 0) {
            FUserSizedColumns = true;
            SetColWidths(Hit.Index, Width);
            return;
        }
    }
    if (Hit.State != TGridState::gsNormal) {
        StartSizing(Hit, Event->button());
        return;
    }
    if (Event->button() == Qt::LeftButton) {
        DblClick();
    }
}
