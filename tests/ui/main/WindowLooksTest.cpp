#include "ui/main/MainForm.h"

#include "foundation/Globals.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "tests/ui/main/FreshWindowGlobals.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A first start takes two thirds of the screen, at most twice the size the
// window was designed at; later starts take the size the user left.
TEST(WindowLooks, FirstStartFitsTheScreen) {
    const struct {
        QSize Screen, Window;
    } Cases[] = {
        {{1600, 1000}, {1066, 666}},
        {{1024, 768}, {682, 512}},
        {{3840, 2160}, {1484, 1440}},
        {{7680, 4320}, {1484, 1692}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TMainForm::FirstStartSize(Case.Screen), Case.Window) << Case.Screen.width();

    FreshWindowGlobals(); // the window starts for the first time
    testsupport::TRecordedMessages Boxes;
    const QSize Free = QGuiApplication::primaryScreen()->availableGeometry().size();
    QSize Kept;
    {
        TMainForm Form(Boxes);
        Form.show();
        EXPECT_EQ(Form.size(), TMainForm::FirstStartSize(Free));
        Kept = Form.size() - QSize(40, 30);
        Form.resize(Kept);
        Form.SaveSettings();
    }
    TMainForm Later(Boxes);
    Later.show();
    EXPECT_EQ(Later.size(), Kept);
}

// Words of the menus name what Linux has.
TEST(WindowLooks, OpenFolderNamesTheFileManagersFolder) {
    FreshWindowGlobals(); // the window starts for the first time
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    EXPECT_EQ(Form.Action(QStringLiteral("acExplore"))->text(), QStringLiteral("Open &Folder"));
}

// The Help button shows the theme's help icon, or Qt's question mark where
// the theme has none, never the red life ring that reads as "close".
TEST(WindowLooks, HelpButtonShowsAHelpIcon) {
    FreshWindowGlobals(); // the window starts for the first time
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    const QImage Shown = Form.Action(QStringLiteral("acHelpContents"))->icon().pixmap(20).toImage();
    const QStyle* Style = QApplication::style();
    if (QIcon::hasThemeIcon(QStringLiteral("help-contents")))
        EXPECT_EQ(Shown, QIcon::fromTheme(QStringLiteral("help-contents")).pixmap(20).toImage());
    else
        EXPECT_EQ(Shown,
                  Style->standardIcon(QStyle::SP_TitleBarContextHelpButton).pixmap(20).toImage());
    EXPECT_NE(Shown, Style->standardIcon(QStyle::SP_DialogHelpButton).pixmap(20).toImage());
}

} // namespace
