#include "tests/ui/content/ContentFixture.h"

#include <QFontMetrics>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::ContentFixture;
using testsupport::TFixtureFile;

class GridWidths : public ::testing::Test, public ContentFixture {};

// In a wide window the file grid's address column reaches the right edge,
// and until the user sizes the columns the others show their texts in full
// (up to some forty characters).
TEST_F(GridWidths, FilesGridUsesTheWindowsWidth) {
    const std::string Long = "group__members_of_the_board.html";
    TSite* Site = MakeSite("wide", {{Long, "image/png", TDownloadState::Success, true, false},
                                    {"a.html", "text/html", TDownloadState::Success, true, false}});
    Area.resize(1500, 700);
    Area.show();
    Show(Site);
    Area.NewPages->setCurrentWidget(Area.NewFiles);
    TUltimateGrid& Grid = *Area.NewFilesGrid;
    int Right = 0;
    for (int Col = 0; Col < Grid.ColCount(); ++Col)
        Right += Grid.ColWidths(Col) + 1;
    EXPECT_EQ(Right, Grid.viewport()->width());
    EXPECT_EQ(Grid.CellText(Grid.ColCount() - 1, 0), "Remote file");
    const QFontMetrics Metrics(Grid.font());
    for (int Col = 0; Col < 3; ++Col)
        for (int Line = 1; Line <= Grid.VisibleRowCount(); ++Line) {
            const QString Text = QString::fromStdString(Grid.CellText(Col, Line));
            EXPECT_EQ(TUltimateGrid::ShortenText(Metrics, Text, Grid.ColWidths(Col) - 4), Text)
                << Text.toStdString();
        }
}

} // namespace
