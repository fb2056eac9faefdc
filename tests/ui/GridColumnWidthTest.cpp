#include "ui/controls/UltimateGrid.h"

#include "platform/IniFile.h"
#include "tests/support/TempHome.h"
#include "tests/ui/WidgetTesting.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::ShowActive;

// A list grid of three columns "Name", "Type" and "Address" of 60, 50 and
// 70 pixels (each with a 1-pixel line after it) whose address column takes
// the width left, in a window of Width pixels.
struct AddressGrid {
    explicit AddressGrid(int Width) {
        Grid = std::make_unique<TUltimateGrid>();
        Grid->SetOptions(Grid->Options() | goColSizing | goColMoving | goRowSelect);
        Grid->SetColCount(3);
        const char* Titles[] = {"Name", "Type", "Address"};
        const int Widths[] = {60, 50, 70};
        for (int Col = 0; Col < 3; ++Col) {
            Grid->SetColTitle(Col, Titles[Col]);
            Grid->SetColWidths(Col, Widths[Col]);
        }
        Grid->SetStretchColumn(2);
        Grid->BeginUpdate();
        Grid->SetDataRowCount(2);
        Grid->Cells(0, 0)->SetAsString("group__members_of_the_board.html");
        Grid->Cells(1, 0)->SetAsString("text/html");
        Grid->Cells(2, 0)->SetAsString("http://example.org/group__members_of_the_board.html");
        Grid->Cells(0, 1)->SetAsString("a.png");
        Grid->Cells(1, 1)->SetAsString("image/png");
        Grid->Cells(2, 1)->SetAsString("http://example.org/a.png");
        Grid->EndUpdate();
        Grid->resize(Width, 200);
        ShowActive(*Grid);
    }
    // The right edge of the last column, its line included: the window's
    // right edge when the columns fill it.
    int ColumnsRight() const {
        int Right = 0;
        for (int Col = 0; Col < Grid->ColCount(); ++Col) {
            Right += Grid->ColWidths(Col) + 1;
        }
        return Right;
    }
    // The x of the border right of display column Col.
    int BorderOf(int Col) const {
        int X = 0;
        for (int I = 0; I <= Col; ++I) {
            X += Grid->ColWidths(I) + 1;
        }
        return X - 1;
    }
    // Every text of the column, its title too, is shown in full.
    bool Fits(int Col) const {
        const QFontMetrics Metrics(Grid->font());
        for (int Line = 0; Line <= Grid->VisibleRowCount(); ++Line) {
            const QString Text = QString::fromStdString(Grid->CellText(Col, Line));
            const int Room =
                Grid->ColWidths(Col) - 4 - (Line == 0 && Col == Grid->SortCol() ? 18 : 0);
            if (TUltimateGrid::ShortenText(Metrics, Text, Room) != Text)
                return false;
        }
        return true;
    }
    QWidget* Surface() const { return Grid->viewport(); }

    std::unique_ptr<TUltimateGrid> Grid;
};

// In a wide window the address column reaches the right edge, and gives the
// width back when the window narrows; it follows its column when columns
// move; a layout keeps the width it was given, not the stretched one.
TEST(GridColumnWidth, TheStretchColumnTakesTheWidthLeft) {
    const std::string Layout = testsupport::MakeTempFolder("data") + "Globals.dat";
    {
        AddressGrid Wide(1500);
        TUltimateGrid& Grid = *Wide.Grid;
        EXPECT_EQ(Wide.ColumnsRight(), Grid.viewport()->width());
        EXPECT_GT(Grid.ColWidths(2), 1000);
        EXPECT_EQ(Grid.ColWidths(0), 60);

        Grid.resize(150, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(Grid.ColWidths(2), 70);
        Grid.resize(800, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(Wide.ColumnsRight(), Grid.viewport()->width());

        // Widening another column takes from the address column.
        const int Before = Grid.ColWidths(2);
        Grid.SetColWidths(1, 150);
        EXPECT_EQ(Grid.ColWidths(2), Before - 100);

        Grid.MoveColumn(2, 0);
        EXPECT_EQ(Grid.CellText(0, 0), "Address");
        EXPECT_EQ(Wide.ColumnsRight(), Grid.viewport()->width());
        EXPECT_EQ(Grid.ColWidths(1), 60);

        Grid.SetINIFile(Layout);
        Grid.SetINISection("FilesGrid");
    }
    const platform::IniFile Ini(Layout);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColMap0", -1), 2);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColWidth0", 0), 70);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColWidth2", 0), 150);

    // Read back into a grid whose stretch column is the address: it is the
    // first display column now, and stretches there.
    AddressGrid Again(900);
    Again.Grid->SetINIFile(Layout);
    Again.Grid->SetINISection("FilesGrid");
    EXPECT_EQ(Again.Grid->CellText(0, 0), "Address");
    EXPECT_EQ(Again.ColumnsRight(), Again.Grid->viewport()->width());
    EXPECT_EQ(Again.Grid->ColWidths(2), 150);
}

// A double click on a column's right border in the header fits the column
// to its longest text, as the platform's lists do; the user's width is what
// the layout keeps.
TEST(GridColumnWidth, DoubleClickOnTheBorderFitsTheColumnToItsContent) {
    AddressGrid Narrow(300);
    TUltimateGrid& Grid = *Narrow.Grid;
    ASSERT_FALSE(Narrow.Fits(0));
    QTest::mouseDClick(Narrow.Surface(), Qt::LeftButton, {}, QPoint(Narrow.BorderOf(0), 8));
    EXPECT_TRUE(Narrow.Fits(0));
    const QFontMetrics Metrics(Grid.font());
    EXPECT_LT(Grid.ColWidths(0),
              Metrics.horizontalAdvance(QStringLiteral("group__members_of_the_board.html")) + 20);

    // A column wider than its content narrows to it.
    Grid.resize(900, 200);
    Grid.SetColWidths(1, 400);
    QTest::mouseDClick(Narrow.Surface(), Qt::LeftButton, {}, QPoint(Narrow.BorderOf(1), 8));
    EXPECT_TRUE(Narrow.Fits(1));
    EXPECT_LT(Grid.ColWidths(1), 200);
    EXPECT_EQ(Grid.GivenColWidth(1), Grid.ColWidths(1));

    // A double click inside a header cell, away from its borders, sizes
    // nothing.
    const int Width = Grid.ColWidths(0);
    QTest::mouseDClick(Narrow.Surface(), Qt::LeftButton, {}, QPoint(Narrow.BorderOf(0) - 20, 8));
    EXPECT_EQ(Grid.ColWidths(0), Width);
}

} // namespace
