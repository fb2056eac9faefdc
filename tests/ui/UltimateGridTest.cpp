/*
 * Drives a TUltimateGrid through its setters and through simulated mouse and key input, then
 * checks texts, signals, pixels and the saved layout. FilesGrid fills a three-column grid from
 * FileRow records, whose order in the vector is the stored row order. Sorting, hiding and column
 * moves change what is displayed, so the tests keep stored rows apart from lines and logical
 * columns apart from display positions. The layout tests pass column widths, order and sorting
 * through an INI file, which is read once file and section are both set and written when the grid
 * is destroyed.
 */
#include "ui/controls/UltimateGrid.h"

#include "foundation/DateTime.h"
#include "platform/IniFile.h"

#include "tests/support/TempHome.h"
#include "tests/ui/WidgetTesting.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ShowActive;
using testsupport::Snapshot;

struct FileRow {
    std::string Name;
    int Size;
    TDateTime Date;
    bool Visible = true;
};

// Lines are 24 pixels high and columns 64 wide, each with a 1-pixel line
// after it: line r starts at y = 25 r, display column c at x = 65 c.
QPoint CellPoint(int Col, int Line, int X = 10, int Y = 10) {
    return {65 * Col + X, 25 * Line + Y};
}

// A grid of files: "Name", "Size" and "Date", shown in a window.
struct FilesGrid {
    // With Show false the grid stays without a window, which is enough for tests that call methods
    // and send no input. Mouse, key and pixel tests need the window.
    explicit FilesGrid(const std::vector<FileRow>& Rows = {}, bool Show = true) {
        Grid = std::make_unique<TUltimateGrid>();
        Grid->SetOptions(Grid->Options() | goRowSelect);
        Grid->SetColCount(3);
        Grid->SetColTitle(0, "Name");
        Grid->SetColTitle(1, "Size");
        Grid->SetColTitle(2, "Date");
        Fill(Rows);
        Grid->resize(400, 300);
        if (Show) {
            ShowActive(*Grid);
        }
    }
    // Replaces the contents, so a test can call it again with other rows. The row count is set
    // first because the cells and rows are then addressed by stored index.
    void Fill(const std::vector<FileRow>& Rows) {
        Grid->BeginUpdate();
        Grid->SetDataRowCount(static_cast<int>(Rows.size()));
        for (int I = 0; I < static_cast<int>(Rows.size()); ++I) {
            const FileRow& Row = Rows[static_cast<std::size_t>(I)];
            Grid->Cells(0, I)->SetAsString(Row.Name);
            Grid->Cells(1, I)->SetAsInteger(Row.Size);
            Grid->Cells(2, I)->SetAsDateTime(Row.Date);
            Grid->Rows(I)->Visible = Row.Visible;
            // Marks the stored row, so that a test can recognise it after sorting: 102 is stored
            // row 2 on whatever line it is shown.
            Grid->Rows(I)->Tag = 100 + I;
        }
        Grid->EndUpdate();
    }
    // The texts of a display column, line by line.
    std::vector<std::string> Column(int Col) const {
        std::vector<std::string> Result;
        for (int Line = 1; Line <= Grid->VisibleRowCount(); ++Line) {
            Result.push_back(Grid->CellText(Col, Line));
        }
        return Result;
    }
    // Mouse events and pixel positions refer to the viewport; key events go to the grid itself.
    QWidget* Surface() const { return Grid->viewport(); }

    std::unique_ptr<TUltimateGrid> Grid;
};

// Each column sorts these rows differently: by name the stored order is 1, 0, 2, by size 1, 2, 0
// and by date 0, 2, 1. A list sorted by the wrong column therefore cannot pass by chance.
const std::vector<FileRow> ThreeFiles = {
    {"beta.html", 300, 45000.5},
    {"alpha.gif", 100, 45002.5},
    {"gamma.css", 200, 45001.5},
};

TEST(UltimateGrid, ShowsOneEmptyLineWithoutRowsAndHidesFilteredRows) {
    FilesGrid Files;
    // RowCount includes the header, so an empty grid has 2 lines: the header and one blank line.
    EXPECT_EQ(Files.Grid->RowCount(), 2);
    EXPECT_EQ(Files.Grid->CellText(0, 0), "Name");
    EXPECT_EQ(Files.Grid->CellText(0, 1), "");

    std::vector<FileRow> Rows = ThreeFiles;
    Rows[1].Visible = false;
    Files.Fill(Rows);
    // The header and the two visible rows make 3. DataRowCount is also 3, but there it counts the
    // stored rows, the hidden one included.
    EXPECT_EQ(Files.Grid->RowCount(), 3);
    EXPECT_EQ(Files.Grid->VisibleRowCount(), 2);
    EXPECT_EQ(Files.Grid->DataRowCount(), 3);
    EXPECT_EQ(Files.Column(0), (std::vector<std::string>{"beta.html", "gamma.css"}));
    EXPECT_EQ(Files.Grid->Store().IndexMap(2), 1);

    Files.Grid->SetDataRowCount(0);
    EXPECT_EQ(Files.Grid->RowCount(), 2);
    EXPECT_EQ(Files.Grid->CellText(0, 1), "");
}

TEST(UltimateGrid, HeaderClicksSortAndTheArrowShowsTheDirection) {
    FilesGrid Files(ThreeFiles);
    TUltimateGrid& Grid = *Files.Grid;
    Grid.SetSortCol(1);
    Grid.SetSortType(stDescending);
    EXPECT_EQ(Files.Column(1), (std::vector<std::string>{"300", "200", "100"}));
    // The descending arrow's top line is black.
    EXPECT_EQ(Snapshot(Files.Surface()).pixel(65 + 64 - 13, 4), qRgb(0, 0, 0));

    // A click on the header of the column that is already sorted reverses the direction.
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, CellPoint(1, 0));
    EXPECT_EQ(Grid.SortType(), stAscending);
    EXPECT_EQ(Files.Column(1), (std::vector<std::string>{"100", "200", "300"}));
    // The ascending arrow's bottom line is white.
    const QImage Ascending = Snapshot(Files.Surface());
    EXPECT_EQ(Ascending.pixel(65 + 64 - 13, 12), qRgb(255, 255, 255));
    EXPECT_NE(Ascending.pixel(65 + 64 - 13, 4), qRgb(0, 0, 0));

    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, CellPoint(0, 0));
    EXPECT_EQ(Grid.SortCol(), 0);
    EXPECT_EQ(Grid.SortType(), stAscending);
    EXPECT_EQ(Files.Column(0), (std::vector<std::string>{"alpha.gif", "beta.html", "gamma.css"}));
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, CellPoint(0, 0));
    EXPECT_EQ(Files.Column(0), (std::vector<std::string>{"gamma.css", "beta.html", "alpha.gif"}));
}

TEST(UltimateGrid, DatesOfOneDayTieAndGoByTheFirstColumn) {
    // "b" is earlier in the day than "a", yet comes after it: both dates count as day 45000, and
    // the tie is settled by name. Comparing the times as well would give c, b, a.
    FilesGrid Files({{"b", 1, 45000.25}, {"a", 2, 45000.5}, {"c", 3, 44999.9}});
    Files.Grid->SetSortCol(2);
    EXPECT_EQ(Files.Column(0), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(UltimateGrid, SelectingALineReportsItsStoredRowAndLogicalColumn) {
    std::vector<FileRow> Rows = ThreeFiles;
    Rows[0].Visible = false;
    FilesGrid Files(Rows);
    TUltimateGrid& Grid = *Files.Grid;
    // The display order becomes Size, Date, Name. Display column 0 is then logical column 1, which
    // is what the signal has to report.
    Grid.MoveColumn(0, 2);
    QSignalSpy Selected(&Grid, &TUltimateGrid::OnSelectCell);
    // Sorted by Name: alpha (storage 1), gamma (storage 2); beta is hidden.
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, CellPoint(0, 2));
    ASSERT_EQ(Selected.count(), 1);
    EXPECT_EQ(Selected.first().at(1).toInt(), 1);
    EXPECT_EQ(Selected.first().at(2).toInt(), 2);
    EXPECT_EQ(Grid.GetSelection().Top, 2);
    EXPECT_EQ(Grid.GetDisplaySelection().Top, 1);
    EXPECT_EQ(Grid.Rows(Grid.GetSelection().Top)->Tag, 102);

    // Keys move the selection too; there is no line below the last.
    QTest::keyClick(&Grid, Qt::Key_Up);
    ASSERT_EQ(Selected.count(), 2);
    EXPECT_EQ(Selected.last().at(2).toInt(), 1);
    QTest::keyClick(&Grid, Qt::Key_Down);
    // The first Down returns to gamma and brings the third signal. This second one finds no
    // further line, so the count stays at 3.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Selected.count(), 3);
    EXPECT_EQ(Grid.GetSelection().Top, 2);
}

TEST(UltimateGrid, SelectionsByDisplayPositionAndByStoredRow) {
    FilesGrid Files(ThreeFiles, false);
    TUltimateGrid& Grid = *Files.Grid;
    Grid.SetStoredSelection({0, 2, 2, 2});
    // gamma is the third line by name.
    EXPECT_EQ(Grid.GetDisplaySelection(), (TGridRect{0, 2, 2, 2}));
    // The first line by name is alpha, which is stored row 1.
    Grid.SetDisplaySelection({0, 0, 2, 0});
    EXPECT_EQ(Grid.GetSelection().Top, 1);
    Grid.Rows(1)->Visible = false;
    // Nothing is changed between the two calls; the pair closes an update after Visible was set
    // directly on the row.
    Grid.BeginUpdate();
    Grid.EndUpdate();
    // Neither a hidden row nor a stored index past the end, such as 7 below, can be selected; both
    // leave -1 as the selected row.
    Grid.SetStoredSelection({0, 1, 2, 1});
    EXPECT_EQ(Grid.GetSelection().Top, -1);
    Grid.SetStoredSelection({0, 7, 2, 7});
    EXPECT_EQ(Grid.GetSelection().Top, -1);
}

TEST(UltimateGrid, ColumnFormatsShapeTheText) {
    FilesGrid Files({{"a", 3, 0}, {"b", 1234567, EncodeDate(2023, 3, 15)}}, false);
    TUltimateGrid& Grid = *Files.Grid;
    // The integer 3 is converted to fit a floating-point format and gives "3.00".
    Grid.SetColFormat(1, "%.2f");
    Grid.SetColFormat(2, "ddddd");
    EXPECT_EQ(Grid.CellText(1, 1), "3.00");
    // The date 0 stands for no date and is shown as "<unknown>", whatever the column format.
    EXPECT_EQ(Grid.CellText(2, 1), "<unknown>");
    EXPECT_EQ(Grid.CellText(2, 2), "2023-03-15");
    Grid.SetColFormat(1, "%.0n bytes");
    EXPECT_EQ(Grid.CellText(1, 2), "1,234,567 bytes");
    Grid.SetColFormat(0, "[%s]");
    EXPECT_EQ(Grid.CellText(0, 1), "[a]");
    // A format that does not fit shows the value.
    Grid.SetColFormat(0, "%d");
    EXPECT_EQ(Grid.CellText(0, 1), "a");
    // A column or line outside the grid gives an empty text and no error.
    EXPECT_EQ(Grid.CellText(5, 1), "");
    EXPECT_EQ(Grid.CellText(0, 9), "");
}

TEST(UltimateGrid, TextIsShortenedOnlyWhenItDoesNotFit) {
    const QFontMetrics Metrics(QApplication::font());
    const QString Text = "index.html";
    const int Width = Metrics.horizontalAdvance(Text);
    // A text exactly as wide as the space still fits; one pixel less forces the shortening.
    EXPECT_EQ(TUltimateGrid::ShortenText(Metrics, Text, Width), Text);
    const QString Shorter = TUltimateGrid::ShortenText(Metrics, Text, Width - 1);
    EXPECT_TRUE(Shorter.endsWith("...")) << Shorter.toStdString();
    EXPECT_LE(Metrics.horizontalAdvance(Shorter), Width - 1);
    EXPECT_TRUE(Text.startsWith(Shorter.chopped(3)));
    // The dots are the shortest result, even where they are wider than the space.
    EXPECT_EQ(TUltimateGrid::ShortenText(Metrics, Text, 1), "...");
}

TEST(UltimateGrid, HotLinksReactToClicksOnTheirText) {
    FilesGrid Files(ThreeFiles);
    TUltimateGrid& Grid = *Files.Grid;
    Grid.ColumnInfo(0)->Flags = TColumnInfo::HotLink;
    // Wider than the text, so that the cell has room beside it. Column 1 now starts at x = 121,
    // which puts the later click at x = 130 inside it.
    Grid.SetColWidths(0, 120);
    QSignalSpy Links(&Grid, &TUltimateGrid::OnHotLink);

    // "beta.html" is the second line; the mouse over its text shows a hand.
    const QPoint OnText(10, 25 * 2 + 10);
    QTest::mouseMove(Files.Surface(), OnText);
    EXPECT_EQ(Files.Surface()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, OnText);
    ASSERT_EQ(Links.count(), 1);
    EXPECT_EQ(Links.first().at(1).toInt(), 0);
    EXPECT_EQ(Links.first().at(2).toInt(), 0);

    // Beside the text, in another column, or on the header: no link.
    const int TextWidth = QFontMetrics(Grid.font()).horizontalAdvance("beta.html");
    const QPoint Beside(TextWidth + 12, 25 * 2 + 10);
    QTest::mouseMove(Files.Surface(), Beside);
    EXPECT_NE(Files.Surface()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, Beside);
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, QPoint(130, 25 * 2 + 10));
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, QPoint(10, 10));
    // The right button follows no link.
    QTest::mouseClick(Files.Surface(), Qt::RightButton, {}, OnText);
    EXPECT_EQ(Links.count(), 1);
}

TEST(UltimateGrid, SpanTextMakesItsLineTaller) {
    FilesGrid Files(ThreeFiles);
    TUltimateGrid& Grid = *Files.Grid;
    Grid.SetExtraRowHeight(16);
    Grid.SetSpanTextIndent(40);
    Grid.BeginUpdate();
    Grid.Rows(0)->SpanText.SetAsString("Not found");
    Grid.EndUpdate();
    // beta (storage 0) is on line 2, from y = 50.
    EXPECT_EQ(Grid.RowHeights(1), 24);
    EXPECT_EQ(Grid.RowHeights(2), 40);
    EXPECT_EQ(Grid.SpanTextOf(2), "Not found");
    // The span text is drawn under the line's cells, from the indent on.
    const auto Inked = [&](int Left, int Right) {
        const QImage Image = Snapshot(Files.Surface());
        for (int X = Left; X < Right; ++X) {
            for (int Y = 50 + 25; Y < 50 + 40; ++Y) {
                if (qGray(Image.pixel(X, Y)) < 128) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(Inked(0, 40));
    EXPECT_TRUE(Inked(40, 120));

    // Outside an update the height follows the span text at once, both when it is set and when it
    // is cleared.
    Grid.Rows(1)->SpanText.SetAsString("Moved");
    EXPECT_EQ(Grid.RowHeights(1), 40);
    Grid.Rows(0)->SpanText.Clear();
    EXPECT_EQ(Grid.RowHeights(2), 24);
}

TEST(UltimateGrid, PictureLiesBehindTheDataCells) {
    FilesGrid Files(ThreeFiles);
    TUltimateGrid& Grid = *Files.Grid;
    const std::string Path = testsupport::MakeTempFolder("pictures") + "back.png";
    // The colour of a pixel gives the picture row it came from, so a single pixel is enough to
    // check the offset.
    ASSERT_TRUE(testsupport::RowCodedPicture(64, 256).save(QString::fromStdString(Path), "PNG"));
    Grid.SetBackground(Path);
    // Line 3 starts at y = 75; its background comes from the picture, whose
    // top lies at y = 24.
    const QImage Image = Snapshot(Files.Surface());
    // The point is near the lower right corner of the cell, away from the text. The picture row
    // there is 97 - 24 = 73.
    EXPECT_EQ(Image.pixel(62, 97), qRgb(97 - 24, 0, 0));
    // A selected line is highlighted instead.
    QTest::mouseClick(Files.Surface(), Qt::LeftButton, {}, CellPoint(1, 3));
    EXPECT_EQ(Snapshot(Files.Surface()).pixel(62, 97),
              Grid.palette().color(QPalette::Highlight).rgb());
}

// ------------------------------------------------------------- layout

std::string LayoutFile() {
    return testsupport::MakeTempFolder("data") + "Globals.dat";
}

TEST(UltimateGrid, ColumnLayoutIsSavedWhenTheGridGoes) {
    const std::string Path = LayoutFile();
    {
        FilesGrid Files(ThreeFiles);
        TUltimateGrid& Grid = *Files.Grid;
        Grid.SetOptions(Grid.Options() | goColMoving);
        Grid.SetINIFile(Path);
        Grid.SetINISection("FilesGrid");
        Grid.SetColWidths(1, 90);
        Grid.SetSortCol(1);
        Grid.SetSortType(stDescending);
        // Drag display column 0 to position 2.
        QTest::mousePress(Files.Surface(), Qt::LeftButton, {}, CellPoint(0, 0));
        QTest::mouseMove(Files.Surface(), CellPoint(0, 0, 30));
        // Column 1 is 90 wide, so display column 2 starts at 65 + 91 = 156, and the drop point x =
        // 176 lies inside it.
        QTest::mouseMove(Files.Surface(), QPoint(65 + 91 + 20, 10));
        QTest::mouseRelease(Files.Surface(), Qt::LeftButton, {}, QPoint(65 + 91 + 20, 10));
        EXPECT_EQ(Grid.ColMap(0), 1);
        EXPECT_EQ(Grid.CellText(2, 0), "Name");
    }
    // The block above has ended and destroyed the grid, which wrote the layout. Reading the file
    // any earlier would miss it.
    const platform::IniFile Ini(Path);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "Columns", 0), 3);
    // The display order is now Size, Date, Name, stored as logical columns 1, 2, 0. Widths are
    // stored by display position, so the 90 of Size is in ColWidth0.
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColMap0", -1), 1);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColMap1", -1), 2);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColMap2", -1), 0);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColWidth0", 0), 90);
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "ColWidth2", 0), 64);
    // The sorted column moved with its column to display position 0.
    EXPECT_EQ(Ini.ReadInteger("FilesGrid", "SortCol", -1), 0);
    EXPECT_EQ(Ini.ReadString("FilesGrid", "SortAscending", ""), "0");
}

TEST(UltimateGrid, ColumnLayoutIsReadWhenFileAndSectionAreSet) {
    const std::string Path = LayoutFile();
    std::ofstream(Path)
        << "[Settings]\nKeep=1\n[FilesGrid]\nColumns=3\nColWidth0=50\nColWidth1=70\n"
           "ColWidth2=0\nColMap0=2\nColMap1=0\nColMap2=1\nSortCol=1\n"
           "SortAscending=0\n";
    FilesGrid Files(ThreeFiles, false);
    TUltimateGrid& Grid = *Files.Grid;
    Grid.SetINIFile(Path);
    // The file name alone loads nothing; the widths change only when the section is known too. The
    // section is found regardless of upper and lower case.
    EXPECT_EQ(Grid.ColWidths(0), 64);
    Grid.SetINISection("filesgrid");
    EXPECT_EQ(Grid.ColWidths(0), 50);
    EXPECT_EQ(Grid.ColWidths(1), 70);
    EXPECT_EQ(Grid.ColWidths(2), 0);
    // ColMap 2, 0, 1 shows Date, Name, Size. SortCol is a display position as well, so 1 means
    // Name here, and the lines run from gamma down to alpha.
    EXPECT_EQ(Grid.CellText(0, 0), "Date");
    EXPECT_EQ(Grid.CellText(1, 0), "Name");
    EXPECT_EQ(Grid.SortCol(), 1);
    EXPECT_EQ(Grid.SortType(), stDescending);
    EXPECT_EQ(Files.Column(1), (std::vector<std::string>{"gamma.css", "beta.html", "alpha.gif"}));
    // Destroying the grid writes its layout to the file, which the check below depends on.
    Files.Grid.reset();
    // Writing kept the rest of the file.
    EXPECT_EQ(platform::IniFile(Path).ReadInteger("Settings", "Keep", 0), 1);
}

TEST(UltimateGrid, DamagedOrHostileLayoutsLeaveTheGridAsItIs) {
    const std::string Valid = "ColWidth0=50\nColWidth1=70\nColWidth2=30\n";
    // One bad value rejects the whole layout: with SortCol=9 the valid widths 50, 70 and 30 are
    // not applied either. The last entry gives its length of 15 because the zero byte inside would
    // otherwise end the text.
    const std::vector<std::string> Sections = {
        "",
        "Columns=1000000\n",
        "Columns=0\n",
        "Columns=-5\n",
        "Columns=three\n",
        "Columns=3\nColWidth1=-4\n",
        "Columns=3\nColWidth0=99999999\n",
        "Columns=3\nColMap0=1\nColMap1=1\nColMap2=0\n",
        "Columns=3\nColMap2=7\n",
        "Columns=3\nColMap0=-1\n",
        "Columns=3\n" + Valid + "SortCol=9\n",
        "Columns=3\n" + Valid + "SortCol=-1\n",
        std::string("Columns=3\n\0\xff\xfe[\n", 15) + "ColMap0=2\n",
    };
    for (const std::string& Section : Sections) {
        const std::string Path = LayoutFile();
        std::ofstream(Path, std::ios::binary) << "[FilesGrid]\n" << Section;
        FilesGrid Files(ThreeFiles, false);
        TUltimateGrid& Grid = *Files.Grid;
        Grid.SetINIFile(Path);
        Grid.SetINISection("FilesGrid");
        EXPECT_EQ(Grid.ColCount(), 3) << Section;
        for (int Col = 0; Col < 3; ++Col) {
            // 64 is the width of an untouched column, so any value taken from the section would
            // show.
            EXPECT_EQ(Grid.ColWidths(Col), 64) << Section;
            EXPECT_EQ(Grid.ColMap(Col), Col) << Section;
        }
        EXPECT_EQ(Grid.SortCol(), 0) << Section;
        EXPECT_EQ(Grid.SortType(), stAscending) << Section;
    }
}

TEST(UltimateGrid, AnUnwritableLayoutFileCostsNothingButTheLayout) {
    // A folder where the file should be: nothing can be read or written.
    const std::string Path = testsupport::MakeTempFolder("data") + "Globals.dat";
    std::filesystem::create_directory(Path);
    {
        FilesGrid Files(ThreeFiles, false);
        Files.Grid->SetINIFile(Path);
        Files.Grid->SetINISection("FilesGrid");
        EXPECT_EQ(Files.Grid->ColWidths(0), 64);
        // A direct call reports the failure. The destructor at the end of this block meets the
        // same folder, and there no exception gets out.
        EXPECT_THROW(Files.Grid->SaveLayout(), std::exception);
    }
    EXPECT_TRUE(std::filesystem::is_directory(Path));
}

} // namespace
