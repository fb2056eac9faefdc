/*
 * Drives the delete confirmation through its own widgets: one test readies it for a site with and
 * without downloaded files, the other follows its help button before and after a help handler is
 * set. Each test hides and shows a single dialog again, so state left over from an earlier showing
 * would be noticed.
 */
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/controls/HelpTopic.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DeleteConfirm, SiteDeleteOffersFilesOnlyWhenThereAreSomeAndClosesUp) {
    TDeleteConfirm Dialog;
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Delete Site"));
    Dialog.show();
    // Taken before PrepareForSite, while the first warning still shows, as the height the prepared
    // dialog must stay below.
    const int FullHeight = Dialog.height();
    EXPECT_TRUE(Dialog.Warning1()->isVisible());
    Dialog.hide();

    struct Case {
        bool FilesExist;
    };
    for (const Case& C : {Case{false}, Case{true}}) {
        SCOPED_TRACE(C.FilesExist);
        // Both boxes start opposite to what PrepareForSite must leave, so a call that did nothing
        // would fail.
        Dialog.Site()->setChecked(false);
        Dialog.Files()->setChecked(true);
        Dialog.PrepareForSite(C.FilesExist);
        EXPECT_TRUE(Dialog.Site()->isChecked());
        EXPECT_FALSE(Dialog.Files()->isChecked());
        EXPECT_EQ(Dialog.Files()->isEnabled(), C.FilesExist);
        Dialog.show();
        EXPECT_FALSE(Dialog.Warning1()->isVisible());
        EXPECT_FALSE(Dialog.Warning2()->isVisible());
        EXPECT_LT(Dialog.height(), FullHeight);
        // The buttons end 15 pixels above the dialog's bottom.
        const QPoint HelpBottom =
            Dialog.BtnHelp()->mapTo(&Dialog, QPoint(0, Dialog.BtnHelp()->height()));
        EXPECT_EQ(Dialog.height() - HelpBottom.y(), 15);
        // Centred on the screen.
        const QPoint Centre = Dialog.frameGeometry().center();
        const QPoint ScreenCentre = Dialog.screen()->availableGeometry().center();
        // The sum of both offsets may reach 2, which allows one pixel of rounding each way.
        EXPECT_LE((Centre - ScreenCentre).manhattanLength(), 2);
        Dialog.hide();
    }
}

TEST(DeleteConfirm, HelpShowsItsTopicWhileHelpIsInstalled) {
    TDeleteConfirm Dialog;
    Dialog.show();
    EXPECT_FALSE(Dialog.BtnHelp()->isEnabled());
    Dialog.hide();
    std::vector<int> Topics;
    SetHelpHandler([&Topics](int Topic) { Topics.push_back(Topic); });
    Dialog.show();
    ASSERT_TRUE(Dialog.BtnHelp()->isEnabled());
    Dialog.BtnHelp()->click();
    // The handler holds a reference to Topics, so it is taken out before the vector goes.
    SetHelpHandler(nullptr);
    EXPECT_EQ(Topics, std::vector<int>{1030});
    EXPECT_TRUE(Dialog.isVisible());
}

} // namespace
