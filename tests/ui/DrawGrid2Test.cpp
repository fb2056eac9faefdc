/*
 * Tests TDrawGrid2 through real widgets: mouse and key events go in, and state, signals and
 * painted pixels are checked. GridWindow supplies a shown grid of known size, and CellCenter turns
 * cell numbers into points to click. Those points hold only for default cell sizes and an
 * unscrolled grid, so tests that change either work out their own coordinates. Picture tests save
 * a generated image to the test's temporary home and read colours back from a snapshot.
 */
#include "ui/controls/Grids2.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/TempHome.h"
#include "tests/ui/WidgetTesting.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using testsupport::Drag;
using testsupport::ErrorMessage;
using testsupport::RowCodedPicture;
using testsupport::ShowActive;
using testsupport::Snapshot;

// Default cells are 64 x 24 with 1-pixel lines: cell (c, r) starts at
// (65 c, 25 r) while nothing is scrolled.
QPoint CellCenter(int Col, int Row) {
    // Each step is the cell plus its line, 64 + 1 and 24 + 1. Cell (2, 0) therefore has its centre
    // at (162, 12).
    return {65 * Col + 32, 25 * Row + 12};
}

std::string SavePicture(const QImage& Picture, const std::string& Name) {
    const std::string Path = testsupport::MakeTempFolder("pictures") + Name;
    const char* Format = Name.ends_with(".png") ? "PNG" : "JPEG";
    EXPECT_TRUE(Picture.save(QString::fromStdString(Path), Format));
    return Path;
}

struct GridWindow {
    GridWindow() {
        Grid.resize(400, 200);
        ShowActive(Grid);
    }
    // Cells are painted on the viewport and mouse positions are relative to it, so events and
    // snapshots use it instead of the grid.
    QWidget* Surface() { return Grid.viewport(); }

    TDrawGrid2 Grid;
};

TEST(DrawGrid2, StartsWithTheClassLibraryDefaults) {
    TDrawGrid2 Grid;
    EXPECT_EQ(Grid.ColCount(), 5);
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(Grid.FixedCols(), 1);
    EXPECT_EQ(Grid.FixedRows(), 1);
    EXPECT_EQ(Grid.DefaultColWidth(), 64);
    EXPECT_EQ(Grid.DefaultRowHeight(), 24);
    EXPECT_EQ(Grid.GridLineWidth(), 1);
    EXPECT_EQ(Grid.Options(),
              goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    EXPECT_EQ(Grid.ScrollBars(), ssBoth);
    EXPECT_TRUE(Grid.DefaultDrawing());
    // The first column and row are fixed, so the current cell starts at the first data cell, not
    // at 0.
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);
}

// The background moves with the cells. BgOffsetY adds up the heights of the rows above TopRow,
// lines included, and the header counts as one: with TopRow 1 it is 16 + 1 = 17.
TEST(DrawGrid2, PictureOffsetsCountTheRowsAndColumnsScrolledAway) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetFixedCols(0);
    Grid.SetColCount(1);
    Grid.SetColWidths(0, 30);
    Grid.SetDefaultRowHeight(16);
    Grid.SetRowCount(50);
    Grid.SetBackground(SavePicture(RowCodedPicture(40, 256), "rows.png"));
    EXPECT_EQ(Grid.BgOffsetY(), 17);
    // Right of the only column the picture shows: unscrolled, its top edge
    // lies at y = 16, one pixel above the first data line.
    EXPECT_EQ(qRed(Snapshot(Window.Surface()).pixel(100, 50)), 34);

    Grid.SetTopRow(4);
    EXPECT_EQ(Grid.BgOffsetY(), 4 * 17);
    // Three more rows have scrolled away, so the same point shows a picture row 3 * 17 = 51
    // further down.
    EXPECT_EQ(qRed(Snapshot(Window.Surface()).pixel(100, 50)), 34 + 51);

    Grid.SetColCount(20);
    Grid.SetLeftCol(2);
    // Column 0 takes 30 + 1 pixels and column 1 the default 64 + 1.
    EXPECT_EQ(Grid.BgOffsetX(), 31 + 65);
}

// Grid lines between data cells are drawn only while there is no picture; with one, the picture
// shows through where they were.
TEST(DrawGrid2, DataLinesGiveWayToThePicture) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetFixedCols(0);
    Grid.SetDefaultRowHeight(16);
    // The line under the first data row, inside the first column.
    const QPoint Line(10, 16 + 1 + 16);
    const QRgb Silver = qRgb(192, 192, 192);
    EXPECT_EQ(Snapshot(Window.Surface()).pixel(Line), Silver);

    Grid.SetBackground(SavePicture(RowCodedPicture(64, 256), "rows.png"));
    const QRgb WithPicture = Snapshot(Window.Surface()).pixel(Line);
    // The point lies at y = 33 and the picture starts at y = 16, so picture row 17 is visible.
    EXPECT_EQ(WithPicture, qRgb(17, 0, 0));
    // The header keeps its lines.
    EXPECT_EQ(Snapshot(Window.Surface()).pixel(10, 16), qRgb(0, 0, 0));

    Grid.SetBackground("");
    EXPECT_FALSE(Grid.HasPicture());
    EXPECT_EQ(Snapshot(Window.Surface()).pixel(Line), Silver);
}

TEST(DrawGrid2, PicturesLoadByExtensionAndBadFilesRaise) {
    TDrawGrid2 Grid;
    const QImage Picture = RowCodedPicture(8, 8);
    for (const char* Name : {"a.jpg", "b.jpeg", "c.jpe", "d.png"}) {
        const std::string Path = SavePicture(Picture, Name);
        // "(no error)" is what ErrorMessage returns when nothing was thrown.
        EXPECT_EQ(ErrorMessage([&] { Grid.SetBackground(Path); }), "(no error)") << Name;
        EXPECT_TRUE(Grid.HasPicture()) << Name;
    }
    const std::string Folder = testsupport::MakeTempFolder("bad");
    std::ofstream(Folder + "broken.jpg") << "not a picture";
    std::ofstream(Folder + "notes.xyz") << "text";
    // The three bad files fail for different reasons, each with its own message: the file is
    // missing, the extension is unknown, or the content cannot be decoded.
    EXPECT_EQ(ErrorMessage([&] { Grid.SetBackground(Folder + "missing.jpg"); }),
              "Cannot open file \"" + Folder + "missing.jpg\"");
    EXPECT_EQ(ErrorMessage([&] { Grid.SetBackground(Folder + "notes.xyz"); }),
              "Unknown picture file extension (.xyz)");
    // Only the beginning is compared, which leaves the wording after the file name open.
    EXPECT_EQ(ErrorMessage([&] {
                  Grid.SetBackground(Folder + "broken.jpg");
              }).starts_with("Cannot read picture \"" + Folder + "broken.jpg\""),
              true);
    // A failed load keeps the picture there was.
    EXPECT_TRUE(Grid.HasPicture());
}

// A header press stays a click while the mouse moves less than 5 pixels. At 5 pixels in either
// direction it stops being one: with goColMoving it becomes a column drag, without it the press
// leads to nothing.
TEST(DrawGrid2, HeaderCellsAreButtonsUntilTheMouseMovesAway) {
    const struct {
        int Distance;
        bool ColMoving;
        int Clicks;
        int Moves;
    } Cases[] = {
        {0, false, 1, 0}, {4, true, 1, 0}, {5, true, 0, 1}, {5, false, 0, 0}, {-5, true, 0, 1},
    };
    for (const auto& Case : Cases) {
        GridWindow Window;
        TDrawGrid2& Grid = Window.Grid;
        if (Case.ColMoving) {
            Grid.SetOptions(Grid.Options() | goColMoving);
        }
        QSignalSpy Clicks(&Grid, &TCustomGrid2::OnHeaderClick);
        QSignalSpy Moves(&Grid, &TDrawGrid2::OnColumnMoved);
        const QPoint Press = CellCenter(2, 0);
        QTest::mousePress(Window.Surface(), Qt::LeftButton, {}, Press);
        // Before any movement, every case starts as a pressed button on column 2.
        EXPECT_TRUE(Grid.HeaderPressed());
        EXPECT_EQ(Grid.PressedCol(), 2);
        const QPoint Moved = Press + QPoint(Case.Distance, 0);
        QTest::mouseMove(Window.Surface(), Moved);
        EXPECT_EQ(Grid.HeaderPressed(), Case.Clicks == 1) << Case.Distance;
        EXPECT_EQ(Grid.State() == TGridState::gsColMoving, Case.Moves == 1) << Case.Distance;
        // The release lands on column 4 when the column is dragged.
        const QPoint Release = Case.Moves ? CellCenter(4, 0) : Moved;
        QTest::mouseMove(Window.Surface(), Release);
        QTest::mouseRelease(Window.Surface(), Qt::LeftButton, {}, Release);
        // An assertion that ends the test on failure, because first() below needs a recorded
        // signal.
        ASSERT_EQ(Clicks.count(), Case.Clicks) << Case.Distance;
        if (Case.Clicks) {
            EXPECT_EQ(Clicks.first().at(1).toInt(), 2);
        }
        ASSERT_EQ(Moves.count(), Case.Moves) << Case.Distance;
        if (Case.Moves) {
            // The arguments after the sender are the old and the new position of the column.
            EXPECT_EQ(Moves.first().at(1).toInt(), 2);
            EXPECT_EQ(Moves.first().at(2).toInt(), 4);
        }
        EXPECT_FALSE(Grid.HeaderPressed());
        EXPECT_EQ(Grid.State(), TGridState::gsNormal);
    }
}

// The current cell is put on row 3 first, so that a jump to the clicked column or back to the top
// row would be noticed.
TEST(DrawGrid2, HeaderPressMovesNoSelection) {
    GridWindow Window;
    Window.Grid.SetRow(3);
    QTest::mouseClick(Window.Surface(), Qt::LeftButton, {}, CellCenter(2, 0));
    EXPECT_EQ(Window.Grid.Row(), 3);
    EXPECT_EQ(Window.Grid.Col(), 1);
}

// With goRowSelect a click in one column selects the whole row from the first data column, so the
// rectangle (left, top, right, bottom) runs from column 1 to 4. The right button selects a data
// row in the same way, but clears the selection when it hits the header or the empty area.
TEST(DrawGrid2, RightButtonMovesOrClearsTheSelection) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetOptions(Grid.Options() | goRowSelect);
    QTest::mouseClick(Window.Surface(), Qt::LeftButton, {}, CellCenter(2, 2));
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 2, 4, 2}));

    QTest::mouseClick(Window.Surface(), Qt::RightButton, {}, CellCenter(3, 3));
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 3, 4, 3}));

    QTest::mouseClick(Window.Surface(), Qt::RightButton, {}, CellCenter(2, 0));
    EXPECT_EQ(Grid.Selection().Top, -1);
    EXPECT_EQ(Grid.Selection().Bottom, -1);
    // With nothing selected there is no current row either, so code that uses Row() as an index
    // has to expect -1.
    EXPECT_EQ(Grid.Row(), -1);

    // Outside the cells as well.
    QTest::mouseClick(Window.Surface(), Qt::LeftButton, {}, CellCenter(2, 2));
    // The five columns end at x = 5 * 65 = 325, so 390 lies to the right of them. The left click
    // before it selects a row again; otherwise there would be nothing to clear.
    QTest::mouseClick(Window.Surface(), Qt::RightButton, {}, QPoint(390, 60));
    EXPECT_EQ(Grid.Selection().Top, -1);
}

TEST(DrawGrid2, AnyButtonSizesAndADoubleClickOnABorderSizesToo) {
    // Each button gets a new window, because the drag changes the column width that the next one
    // starts from.
    for (const Qt::MouseButton Button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        GridWindow Window;
        TDrawGrid2& Grid = Window.Grid;
        Grid.SetOptions(Grid.Options() | goColSizing);
        QSignalSpy Clicks(&Grid, &TCustomGrid2::OnHeaderClick);
        // Column 1 ends at x = 65 + 64.
        Drag(Window.Surface(), Button, QPoint(130, 5), QPoint(151, 5));
        // The drag covers 151 - 130 = 21 pixels, and 64 + 21 = 85. The sizing also uses up the
        // press, so no header click is reported.
        EXPECT_EQ(Grid.ColWidths(1), 85) << Button;
        EXPECT_EQ(Clicks.count(), 0) << Button;
    }

    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetOptions(Grid.Options() | goColSizing);
    QSignalSpy DoubleClicks(&Grid, &TDrawGrid2::OnDblClick);
    // A double click ends with the release of its second press.
    QTest::mouseDClick(Window.Surface(), Qt::LeftButton, {}, QPoint(129, 5));
    // On a border the double click starts sizing and is not reported as OnDblClick. The following
    // move of 11 pixels widens the column from 64 to 75.
    EXPECT_EQ(Grid.State(), TGridState::gsColSizing);
    QTest::mouseMove(Window.Surface(), QPoint(140, 5));
    QTest::mouseRelease(Window.Surface(), Qt::LeftButton, {}, QPoint(140, 5));
    EXPECT_EQ(DoubleClicks.count(), 0);
    EXPECT_EQ(Grid.State(), TGridState::gsNormal);
    EXPECT_EQ(Grid.ColWidths(1), 75);
    // The same gesture inside a data cell is reported, which shows that the signal is only held
    // back on borders.
    QTest::mouseDClick(Window.Surface(), Qt::LeftButton, {}, CellCenter(2, 2));
    QTest::mouseRelease(Window.Surface(), Qt::LeftButton, {}, CellCenter(2, 2));
    EXPECT_EQ(DoubleClicks.count(), 1);
    // Below the header the border of a column sizes nothing.
    Drag(Window.Surface(), Qt::LeftButton, QPoint(140, 60), QPoint(160, 60));
    // Column 1 is now 75 wide and ends at x = 65 + 75 = 140, so the drag did start on its border,
    // but in the data rows.
    EXPECT_EQ(Grid.ColWidths(1), 75);
}

// The handler refuses row 4 and nothing else. A key press that would land there leaves the current
// cell where it was, while a jump past it is allowed, since only the target cell is asked about.
TEST(DrawGrid2, KeysMoveTheCurrentCellUnlessTheCellIsRefused) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetRowCount(100);
    QObject::connect(&Grid, &TDrawGrid2::OnSelectCell,
                     [](TDrawGrid2*, int, int ARow, bool& CanSelect) { CanSelect = ARow != 4; });
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.Row(), 2);
    QTest::keyClick(&Grid, Qt::Key_Right);
    EXPECT_EQ(Grid.Col(), 2);
    QTest::keyClick(&Grid, Qt::Key_Down);
    QTest::keyClick(&Grid, Qt::Key_Down);
    // The first of the two presses moves from row 2 to 3; the second would reach row 4 and is
    // refused.
    EXPECT_EQ(Grid.Row(), 3);
    QTest::keyClick(&Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Grid.Row(), 99);
    EXPECT_EQ(Grid.Col(), 4);
    // The last row was scrolled into view.
    EXPECT_GT(Grid.TopRow(), 90);
    QTest::keyClick(&Grid, Qt::Key_Home, Qt::ControlModifier);
    // Home goes to the first data cell, since the fixed row and column cannot become current.
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Grid.TopRow(), 1);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    // Shift keeps the starting cell as the anchor, so two steps down stretch the selection from
    // row 1 to row 3.
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 3}));
}

// The scroll bar counts rows, not pixels, and its value is TopRow. It starts at 1 because the
// header row never scrolls, and it ends where the last rows just fill the view.
TEST(DrawGrid2, ScrollingFollowsTheScrollBarByWholeRows) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetRowCount(1000);
    QSignalSpy Moved(&Grid, &TDrawGrid2::OnTopLeftChanged);
    EXPECT_EQ(Grid.verticalScrollBar()->minimum(), 1);
    EXPECT_EQ(Grid.verticalScrollBar()->maximum(), 1000 - Grid.VisibleRowCount());
    Grid.verticalScrollBar()->setValue(10);
    EXPECT_EQ(Grid.TopRow(), 10);
    EXPECT_EQ(Moved.count(), 1);
    // Far past the end, so the row is limited to the scroll bar's maximum, and both must agree
    // afterwards.
    Grid.SetTopRow(5000);
    EXPECT_EQ(Grid.TopRow(), Grid.verticalScrollBar()->maximum());
    EXPECT_EQ(Grid.verticalScrollBar()->value(), Grid.TopRow());
}

// Painting has to cost the same however large the grid is; this one has 50 * 100000 = 5 million
// cells. The handler counts all drawn cells and, separately, those outside the visible range.
TEST(DrawGrid2, PaintsOnlyTheCellsOnScreen) {
    GridWindow Window;
    TDrawGrid2& Grid = Window.Grid;
    Grid.SetColCount(50);
    Grid.SetRowCount(100000);
    Grid.SetTopRow(50000);
    int Drawn = 0;
    int Beyond = 0;
    QObject::connect(&Grid, &TDrawGrid2::OnDrawCell,
                     [&](TDrawGrid2*, QPainter*, int ACol, int ARow, const QRect&, TGridDrawState) {
                         ++Drawn;
                         // Row 0 is exempt because the fixed header stays on screen at any scroll
                         // position.
                         if ((ARow != 0 && (ARow < 50000 || ARow > 50010)) || ACol > 8) {
                             ++Beyond;
                         }
                     });
    Snapshot(Window.Surface());
    EXPECT_GT(Drawn, 0);
    // The view of 400 x 200 holds about 8 rows and 7 columns, so 90 cells leave room for partly
    // visible ones.
    EXPECT_LE(Drawn, 10 * 9);
    EXPECT_EQ(Beyond, 0);
}

} // namespace
