// The texts of the list grid's cells and how a cell is drawn.
#include "ui/controls/UltimateGrid.h"

#include "foundation/Exception.h"
#include "ui/controls/CellFormat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QString Ellipsis = QStringLiteral("...");
// The header of the sorted column keeps room for its arrow.
constexpr int ArrowRoom = 18;

// Booleans, integers and empty values share the float path with floats. A zero date-time reads as
// unknown only when the column has a format; without one the cell's plain text is returned.
std::string FormattedText(const TVariable& Cell, const std::string& Format) {
    if (Format.empty()) {
        return Cell.AsString();
    }
    try {
        switch (Cell.VarType()) {
        case TVarType::DateTime:
            return Cell.AsDateTime() == 0 ? "<unknown>" : FormatDateTime(Format, Cell.AsDateTime());
        case TVarType::String:
            return FormatStringArgument(Format, Cell.AsString());
        default:
            return FormatFloatArgument(Format, Cell.AsFloat());
        }
    } catch (const EConvertError&) {
        // A format that does not fit the value shows the value as it is.
        return Cell.AsString();
    }
}

// The first pixel past the rectangle, unlike QRect::right(), which is one less: x 10 and width 50
// give 60 here and 59 there.
int RightOf(const QRect& Rect) {
    return Rect.x() + Rect.width();
}

} // namespace

// Painting, measuring and the hot-link test all take their text from here, so they agree on what a
// cell shows. Titles, formats and cells are indexed by logical column, so the display column is
// mapped first.
std::string TUltimateGrid::CellText(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= static_cast<int>(FColMap.size())) {
        return {};
    }
    const int Logical = FColMap[static_cast<std::size_t>(ACol)];
    if (ARow == 0) {
        return FTitles[static_cast<std::size_t>(Logical)];
    }
    const int Stored = StoredRowOf(ARow);
    // The empty data line has no row behind it and shows nothing.
    if (Stored < 0) {
        return {};
    }
    return FormattedText(*FCells.Cells(Logical, Stored),
                         FFormats[static_cast<std::size_t>(Logical)]);
}

int TUltimateGrid::ContentWidth(int ACol) const {
    if (ACol < 0 || ACol >= ColCount()) {
        return 0;
    }
    const QFontMetrics Metrics(font());
    const auto Advance = [&Metrics](const std::string& Text) {
        return Metrics.horizontalAdvance(QString::fromStdString(Text));
    };
    // A sorted header 60 pixels wide counts as 78 with its arrow. If the widest cell takes 90, the
    // result is 98 with the margins.
    int Widest = Advance(CellText(ACol, 0)) + (ACol == SortCol() ? ArrowRoom : 0);
    // Rows that are filtered out have no line and do not widen the column; span text is not
    // measured either.
    for (int Line = 1; Line <= VisibleRowCount(); ++Line) {
        Widest = std::max(Widest, Advance(CellText(ACol, Line)));
    }
    // The text's margins in the cell and a little air.
    return Widest + 4 + 4;
}

void TUltimateGrid::FitColumnsToContent(int MaxWidth) {
    for (int Col = 0; Col < ColCount(); ++Col) {
        if (Col != StretchCol()) {
            // The limit itself is at least 40: with MaxWidth 10, content of 120 pixels gets 40,
            // while content of 25 keeps 25.
            SetColWidths(Col, std::min(ContentWidth(Col), std::max(MaxWidth, 40)));
        }
    }
}

std::string TUltimateGrid::SpanTextOf(int ARow) const {
    const int Stored = StoredRowOf(ARow);
    return Stored < 0 ? std::string() : FCells.Rows(Stored)->SpanText.AsString();
}

QString TUltimateGrid::ShortenText(const QFontMetrics& Metrics, const QString& Text, int Width) {
    if (Metrics.horizontalAdvance(Text) <= Width) {
        return Text;
    }
    // The longest start of the text that fits with the ellipsis; widths
    // grow with the length, so a binary search finds it.
    const auto Fits = [&](qsizetype Length) {
        return Metrics.horizontalAdvance(Text.left(Length) + Ellipsis) <= Width;
    };
    // Length 0 is the fallback and is not tested, so a width too small even for the dots still
    // returns the dots alone. The full length is left out because it has just been found too wide.
    qsizetype Low = 0;
    qsizetype High = Text.size() - 1;
    while (Low < High) {
        // Rounding up guarantees progress: with Low 5 and High 6, rounding down would give 5 again
        // and loop forever. For ten characters of which six fit, the middles are 5, 7 and 6.
        const qsizetype Middle = (Low + High + 1) / 2;
        if (Fits(Middle)) {
            Low = Middle;
        } else {
            High = Middle - 1;
        }
    }
    // Never split a character of two UTF-16 units.
    if (Low > 0 && Text.at(Low - 1).isHighSurrogate()) {
        --Low;
    }
    return Text.left(Low) + Ellipsis;
}

void TUltimateGrid::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& ARect,
                             TGridDrawState AState) {
    const bool Data = ARow > 0;
    const bool Selected = Data && (AState & gdSelected);
    QRect Rect = ARect;
    // Without vertical grid lines the cell paints one pixel further to the right and downwards.
    if (Data && !(Options() & goVertLine)) {
        Rect.adjust(0, 0, 1, 1);
    }
    QFont Font = font();
    const QColor Highlight = palette().color(QPalette::Highlight);
    const QColor HighlightText = palette().color(QPalette::HighlightedText);
    QColor TextColor = Selected ? HighlightText : palette().color(QPalette::Text);
    // The picture lies under data cells only, and a selected cell is filled over it.
    if (Data && HasPicture()) {
        TileBackground(Canvas, Rect);
        if (Selected) {
            Canvas.fillRect(Rect, Highlight);
        }
    } else {
        Canvas.fillRect(Rect, Selected ? Highlight : (Data ? Color() : FixedColor()));
    }

    // A cell outside the columns gets a background but no column info, so ColMap is not asked for
    // an index it does not have.
    const bool Column = ACol >= 0 && ACol < ColCount();
    const TColumnInfo* Info = Column ? FColInfos.Items(ColMap(ACol)) : nullptr;
    if (Data && Info && Info->IsHotLink()) {
        // The underline is set before the metrics are made, so text is measured in the same font
        // that HotLinkTest uses. Selection overrides the blue, which keeps the text readable on
        // the highlight.
        Font.setUnderline(true);
        TextColor = Selected ? HighlightText : QColor(0, 0, 255);
    }
    const bool SortedHeader = !Data && Column && ACol == SortCol();
    const QFontMetrics Metrics(Font);
    // Two pixels of margin on each side, plus the arrow's room: a 100 pixel sorted header leaves
    // 78 for its title.
    const int Available = Rect.width() - 4 - (SortedHeader ? ArrowRoom : 0);
    const QString Text =
        ShortenText(Metrics, QString::fromStdString(CellText(ACol, ARow)), Available);
    // Saving and restoring confines the inset clip to this text; the span text and the header's
    // edges below reach further.
    Canvas.save();
    Canvas.setClipRect(Rect.adjusted(2, 1, -2, -1), Qt::IntersectClip);
    Canvas.setFont(Font);
    Canvas.setPen(TextColor);
    // Right-aligned text ends 2 pixels before the edge, or 20 in a sorted header to clear the
    // arrow. With the edge at 200 and a 50 pixel text, X is 148 or 130.
    const int X = Info && Info->IsRightAligned()
                      ? RightOf(Rect) - (SortedHeader ? 20 : 2) - Metrics.horizontalAdvance(Text)
                      : Rect.left() + 2;
    // drawText takes the baseline, so the ascent is added to the top of the text.
    Canvas.drawText(X, Rect.top() + 1 + Metrics.ascent(), Text);
    Canvas.restore();

    // The second line belongs to the whole row: each cell draws the part of
    // it that lies over the cell.
    const QString Span = Data ? QString::fromStdString(SpanTextOf(ARow)) : QString();
    if (!Span.isEmpty()) {
        // All cells of the row must shorten and place the text alike for their pieces to join. The
        // width therefore sums all columns, scrolled out or not, and the start shifts left by what
        // is scrolled out: an indent of 20 behind one 100 pixel column and a 1 pixel line starts
        // at -81.
        int AllColumns = 0;
        int ScrolledOut = 0;
        for (int Col = 0; Col < TCustomGrid2::ColCount(); ++Col) {
            AllColumns += ColWidths(Col);
        }
        for (int Col = 0; Col < LeftCol(); ++Col) {
            ScrolledOut += ColWidths(Col) + GridLineWidth();
        }
        // Uses the grid's plain font, so a hot-link column does not underline its piece of the
        // span text.
        const QFontMetrics SpanMetrics(font());
        Canvas.save();
        Canvas.setClipRect(Rect, Qt::IntersectClip);
        Canvas.setFont(font());
        Canvas.setPen(Selected ? HighlightText : palette().color(QPalette::Text));
        Canvas.drawText(FSpanTextIndent - ScrolledOut,
                        Rect.top() + RowHeight() + 1 + SpanMetrics.ascent(),
                        ShortenText(SpanMetrics, Span, AllColumns - FSpanTextIndent));
        Canvas.restore();
    }

    // Light top and left edges with dark bottom and right ones make the header look raised; the
    // header being pressed goes without them and looks flat.
    if (!Data && Ctl3D() && !(HeaderPressed() && PressedCol() == ACol)) {
        const int Right = RightOf(Rect) - 1;
        const int Bottom = Rect.y() + Rect.height() - 1;
        Canvas.setPen(palette().color(QPalette::Light));
        Canvas.drawLine(Rect.left(), Rect.top(), Right - 1, Rect.top());
        Canvas.drawLine(Rect.left(), Rect.top(), Rect.left(), Bottom - 1);
        Canvas.setPen(palette().color(QPalette::Dark));
        Canvas.drawLine(Rect.left(), Bottom, Right, Bottom);
        Canvas.drawLine(Right, Rect.top(), Right, Bottom);
    }
    if (SortedHeader) {
        DrawSortArrow(Canvas, Rect);
    }
    Canvas.setPen(Qt::white);
}

// A small triangle drawn as three lines, lit from the top left: pointing
// up for ascending, down for descending.
void TUltimateGrid::DrawSortArrow(QPainter& Canvas, const QRect& Rect) const {
    // Offsets count back from the right edge, between 7 and 16 pixels, so the arrow stays inside
    // the 18 pixels of ArrowRoom whatever the column's width.
    const int R = RightOf(Rect);
    const int T = Rect.top();
    const QColor White(Qt::white);
    const QColor Black(Qt::black);
    const auto Line = [&Canvas](const QColor& Color, int X1, int Y1, int X2, int Y2) {
        Canvas.setPen(Color);
        Canvas.drawLine(X1, Y1, X2, Y2);
    };
    // Both shapes have their tip at R - 11; ascending puts it at T + 4 above a base at T + 12, and
    // descending swaps the two heights.
    if (SortType() == stAscending) {
        Line(White, R - 15, T + 12, R - 7, T + 12);
        Line(White, R - 7, T + 12, R - 11, T + 4);
        Line(Black, R - 11, T + 4, R - 16, T + 12);
    } else {
        Line(Black, R - 15, T + 4, R - 7, T + 4);
        Line(White, R - 7, T + 4, R - 11, T + 12);
        Line(Black, R - 11, T + 12, R - 16, T + 3);
    }
}
