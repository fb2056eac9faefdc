// Painting of the grid: lines, cells, the area beyond the cells and the
// marks of the selection and of a column being moved.
#include "ui/controls/Grids2.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

const QColor LineColor(192, 192, 192);

// The raised inner edge of a button face: light at the top and left, shadow
// at the bottom and right.
void DrawRaisedInner(QPainter& Canvas, const QRect& Rect, const QPalette& Palette) {
    // The last pixel inside the rectangle, so that the edge stays within the cell: x 10 and width
    // 5 give 14, not 15.
    const int Right = Rect.x() + Rect.width() - 1;
    const int Bottom = Rect.y() + Rect.height() - 1;
    Canvas.setPen(Palette.color(QPalette::Light));
    // The light lines stop one pixel short, since the far corners belong to the shadow: with x 10
    // and width 5 the top line covers 10 to 13 and the dark right edge takes 14.
    Canvas.drawLine(Rect.x(), Rect.y(), Right - 1, Rect.y());
    Canvas.drawLine(Rect.x(), Rect.y(), Rect.x(), Bottom - 1);
    Canvas.setPen(Palette.color(QPalette::Dark));
    Canvas.drawLine(Rect.x(), Bottom, Right, Bottom);
    Canvas.drawLine(Right, Rect.y(), Right, Bottom);
}

} // namespace

// Paints from back to front: picture, separators, cells, focus frame, the area beyond the cells
// and last the mark of a moved column. Later steps cover earlier ones, so the order matters.
void TCustomGrid2::paintEvent(QPaintEvent* Event) {
    QPainter Canvas(viewport());
    UpdateBgOffsets();
    const TDrawInfo Info = CalcDrawInfo();
    const QRect Clip = Event->rect();
    const int FixedRight = Info.Horz.FixedBoundary;
    const int FixedBottom = Info.Vert.FixedBoundary;
    const int GridRight = Info.Horz.GridBoundary;
    const int GridBottom = Info.Vert.GridBoundary;

    // The grid lines of the data area give way to the picture; the cells
    // are drawn over it.
    if (HasPicture()) {
        TileBackground(Canvas, QRect(FixedRight, FixedBottom, GridRight - FixedRight,
                                     GridBottom - FixedBottom) &
                                   Clip);
    }
    DrawLines(Canvas, Info);
    // The cells come in four parts: the fixed corner, the fixed columns beside the scrolled rows,
    // the fixed rows above the scrolled columns, and the data cells. In each call the first column
    // and row must be the cell that starts at the given pixel, since DrawCells counts on from
    // there.
    DrawCells(Canvas, Clip, 0, 0, 0, 0, FixedRight, FixedBottom, gdFixed);
    DrawCells(Canvas, Clip, 0, FTopLeft.Y, 0, FixedBottom, FixedRight, GridBottom, gdFixed);
    DrawCells(Canvas, Clip, FTopLeft.X, 0, FixedRight, 0, GridRight, FixedBottom, gdFixed);
    DrawCells(Canvas, Clip, FTopLeft.X, FTopLeft.Y, FixedRight, FixedBottom, GridRight, GridBottom,
              {});

    // The focus frame around the selected rows of a row-selecting grid.
    const TGridRect Sel = Selection();
    if ((FOptions & goRowSelect) && FDefaultDrawing && hasFocus() && Sel.Top >= FFixedRows) {
        const int Top = std::max(Sel.Top, FTopLeft.Y);
        // Rows scrolled out of view are left out, but the row after the last fully visible one may
        // still show in part. Selected rows 3 to 20 with top row 5 and last full row 11 give 5 to
        // 12, if the grid has that many.
        int Bottom = std::min({Sel.Bottom, Info.Vert.LastFullVisibleCell + 1, RowCount() - 1});
        const QRect First = CellRect(FTopLeft.X, Top);
        QRect Last;
        // Steps up past rows whose rectangle is empty. If none is left, Last stays empty and no
        // frame is drawn.
        while (Bottom >= Top && (Last = CellRect(FTopLeft.X, Bottom)).isEmpty()) {
            --Bottom;
        }
        if (!First.isEmpty() && !Last.isEmpty()) {
            QStyleOptionFocusRect Option;
            Option.initFrom(this);
            // The frame runs to the right end of the grid. QRect::bottom() is the last pixel
            // inside, hence the added 1: top 20 and bottom 59 make 40 pixels.
            Option.rect = QRect(First.left(), First.top(), GridRight - First.left(),
                                Last.bottom() - First.top() + 1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Canvas, this);
        }
    }

    // Beyond the last column and below the last row.
    const QRect Right(GridRight, 0, viewport()->width() - GridRight, viewport()->height());
    // Ends at GridRight, so that the lower right corner is painted once, as part of Right.
    const QRect Below(0, GridBottom, GridRight, viewport()->height() - GridBottom);
    for (const QRect& Area : {Right, Below}) {
        // Where the grid reaches the edge of the viewport or goes past it, the width or height is
        // zero or negative and the area counts as empty.
        if (Area.isEmpty() || !Area.intersects(Clip)) {
            continue;
        }
        if (HasPicture()) {
            TileBackground(Canvas, Area);
        } else {
            Canvas.fillRect(Area, FColor);
        }
    }

    if (FGridState == TGridState::gsColMoving) {
        DrawMoveLine(Canvas, Info);
    }
}

void TCustomGrid2::DrawLines(QPainter& Canvas, const TDrawInfo& Info) {
    const TAxisInfo& H = Info.Horz;
    const TAxisInfo& V = Info.Vert;
    const QColor FixedLineColor = FCtl3D ? QColor(Qt::black) : LineColor;
    // The data area has lines only while no picture lies behind it.
    const bool DataLines = !HasPicture() && (FOptions & goHorzLine);

    // The separators after the cells of one axis, across [From, To) of the
    // other axis.
    const auto Separators = [&](const TAxisInfo& Axis, bool Horizontal, bool Fixed, int From,
                                int To, const QColor& Color) {
        if (Axis.EffectiveLineWidth == 0 || From >= To) {
            return;
        }
        const std::vector<int>& Sizes = Extents(Horizontal);
        // Fixed cells are counted from the edge of the grid, scrolled ones from the fixed
        // boundary, where FirstGridCell begins.
        int Position = Fixed ? 0 : Axis.FixedBoundary;
        const int First = Fixed ? 0 : Axis.FirstGridCell;
        const int Last = Fixed ? Axis.FixedCellCount : Axis.GridCellCount;
        const int Limit = Fixed ? Axis.FixedBoundary : Axis.GridBoundary;
        for (int I = First; I < Last && Position < Limit; ++I) {
            // The line follows its cell: from position 0, sizes 50 and 30 with a line width of 1
            // put lines at 50 and 81.
            Position += Sizes[static_cast<std::size_t>(I)];
            const QRect Line = Horizontal
                                   ? QRect(Position, From, Axis.EffectiveLineWidth, To - From)
                                   : QRect(From, Position, To - From, Axis.EffectiveLineWidth);
            Canvas.fillRect(Line, Color);
            Position += Axis.EffectiveLineWidth;
        }
    };

    // Column separators: in the fixed rows, then beside the scrolled rows.
    if (FOptions & goFixedVertLine) {
        // Separators of the fixed columns run down beside the scrolled rows too; those of the
        // scrolled columns stop at the fixed boundary, below which the data lines take over.
        Separators(H, true, true, 0, V.GridBoundary, FixedLineColor);
        Separators(H, true, false, 0, V.FixedBoundary, FixedLineColor);
    }
    if (DataLines && (FOptions & goVertLine)) {
        Separators(H, true, false, V.FixedBoundary, V.GridBoundary, LineColor);
    }
    // Row separators: of the fixed rows, then of the scrolled ones.
    if (FOptions & goFixedHorzLine) {
        Separators(V, false, true, 0, H.GridBoundary, FixedLineColor);
        Separators(V, false, false, 0, H.FixedBoundary, FixedLineColor);
    }
    if (DataLines) {
        Separators(V, false, false, H.FixedBoundary, H.GridBoundary, LineColor);
    }
}

// Draws cells from FirstCol and FirstRow on, the first at StartX, StartY, until one would start at
// or past StopX or StopY, or beyond Clip. A cell that starts before the stop keeps its full size.
// With gdFixed in Include, neither focus nor selection is marked.
void TCustomGrid2::DrawCells(QPainter& Canvas, const QRect& Clip, int FirstCol, int FirstRow,
                             int StartX, int StartY, int StopX, int StopY, TGridDrawState Include) {
    // The gaps left between cells must match the separators of DrawLines, or the cells would be
    // painted over them.
    const int LineX = CalcAxis(true, FTopLeft.X, 0).EffectiveLineWidth;
    const int LineY = CalcAxis(false, FTopLeft.Y, 0).EffectiveLineWidth;
    const TGridRect Sel = Selection();
    const bool Focused = hasFocus();
    const bool Fixed = Include & gdFixed;
    int Y = StartY;
    for (int Row = FirstRow; Row < RowCount() && Y < StopY && Y <= Clip.bottom(); ++Row) {
        const int Height = FRowHeights[static_cast<std::size_t>(Row)];
        // A skipped row still moves Y on, or the rows below it would be misplaced. A height of 0
        // leaves room for the line, while -1 with a line width of 1 takes up none.
        if (Height <= 0 || Y + Height + LineY < Clip.top()) {
            Y += Height + LineY;
            continue;
        }
        int X = StartX;
        for (int Col = FirstCol; Col < ColCount() && X < StopX && X <= Clip.right(); ++Col) {
            const int Width = FColWidths[static_cast<std::size_t>(Col)];
            QRect Where(X, Y, Width, Height);
            // Moved on before the test below, so that a skipped column is still counted.
            X += Width + LineX;
            if (Width <= 0 || !Where.adjusted(0, 0, LineX, LineY).intersects(Clip)) {
                continue;
            }
            TGridDrawState State = Include;
            if (!Fixed) {
                if (Focused && Row == FCurrent.Y && Col == FCurrent.X) {
                    State |= gdFocused;
                }
                if (Col >= Sel.Left && Col <= Sel.Right && Row >= Sel.Top && Row <= Sel.Bottom) {
                    State |= gdSelected;
                }
            }
            // Whatever DrawCell does to the pen, font or clipping must not reach the next cell or
            // the edges drawn below.
            Canvas.save();
            if (FDefaultDrawing) {
                // A selected cell with the focus is highlighted only under goDrawFocusSelected or
                // goRowSelect; otherwise its focus frame alone marks it.
                const bool Highlight =
                    (State & gdSelected) &&
                    (!(State & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
                Canvas.fillRect(Where, Highlight ? palette().color(QPalette::Highlight)
                                                 : (Fixed ? FFixedColor : FColor));
                Canvas.setPen(Highlight ? palette().color(QPalette::HighlightedText)
                                        : palette().color(QPalette::Text));
            } else {
                Where.setHeight(Height + 1);
            }
            Canvas.setFont(font());
            DrawCell(Canvas, Col, Row, Where, State);
            Canvas.restore();
            // Comes after DrawCell, so that the content of the cell cannot cover the edge.
            if (FDefaultDrawing && Fixed && FCtl3D) {
                DrawRaisedInner(Canvas, Where, palette());
            }
            // With goRowSelect, paintEvent draws one frame around the selected rows instead.
            if (FDefaultDrawing && (State & gdFocused) && !(FOptions & goRowSelect)) {
                QStyleOptionFocusRect Option;
                Option.initFrom(this);
                Option.rect = Where;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Canvas, this);
            }
        }
        Y += Height + LineY;
    }
}

void TCustomGrid2::DrawMoveLine(QPainter& Canvas, const TDrawInfo& Info) {
    const QRect Target = CellRect(FMovePos, 0);
    if (Target.isEmpty()) {
        return;
    }
    // Where the column will land: before the target when it moves left,
    // after it when it moves right.
    const int X = FMovePos < FMoveIndex ? Target.left() - 1 : Target.left() + Target.width();
    // Three pixels wide, centred on X. For a target at 100 with width 50, a move to the left
    // covers 98 to 100 and a move to the right 149 to 151.
    Canvas.fillRect(QRect(X - 1, 0, 3, Info.Vert.GridBoundary),
                    palette().color(QPalette::Highlight));
}
