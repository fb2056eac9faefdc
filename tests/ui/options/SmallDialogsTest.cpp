/*
 * Tests three small dialogs and windows through what a user would see: the delete confirmation,
 * the splash picture and the window that runs the self-tests. The splash test writes its own tiny
 * picture and also loads the program's. The self-test window is given short shell commands in
 * place of the real program, so its output, exit code and a failed start can be foreseen.
 */
#include "tests/support/TempHome.h"
#include "ui/controls/HelpTopic.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/SelfTestWindow.h"
#include "ui/dialogs/Splash.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(DeleteConfirm, SiteDeleteOffersFilesOnlyWhenThereAreSomeAndClosesUp) {
    TDeleteConfirm Dialog;
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Delete Site"));
    Dialog.show();
    // Measured with the warnings still in place; after PrepareForSite the dialog must have closed
    // up below this.
    const int FullHeight = Dialog.height();
    EXPECT_TRUE(Dialog.Warning1()->isVisible());
    Dialog.hide();

    struct Case {
        bool FilesExist;
    };
    for (const Case& C : {Case{false}, Case{true}}) {
        SCOPED_TRACE(C.FilesExist);
        // Set the wrong way round on purpose, so that PrepareForSite has to tick one box and clear
        // the other in both rounds.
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
    // Shown anew after the handler is set, since this is when the button is expected to come
    // alive.
    Dialog.show();
    ASSERT_TRUE(Dialog.BtnHelp()->isEnabled());
    Dialog.BtnHelp()->click();
    // Removed before Topics goes out of scope, as the handler refers to it.
    SetHelpHandler(nullptr);
    EXPECT_EQ(Topics, std::vector<int>{1030});
    EXPECT_TRUE(Dialog.isVisible());
}

TEST(Splash, ShowsThePicturePremultipliedWithItsTransparentPixelsCutAway) {
    // Transparent, half-transparent red, opaque blue.
    QImage Fixture(3, 1, QImage::Format_ARGB32);
    // One pixel for each case. PNG keeps colours and alpha without loss, so exact values can be
    // expected after loading.
    Fixture.setPixel(0, 0, qRgba(0, 255, 0, 0));
    Fixture.setPixel(1, 0, qRgba(255, 0, 0, 128));
    Fixture.setPixel(2, 0, qRgba(0, 0, 255, 255));
    const std::string File = testsupport::MakeTempFolder("pictures") + "Splash.png";
    ASSERT_TRUE(Fixture.save(QString::fromStdString(File)));

    TSplash2 Splash(File);
    EXPECT_EQ(Splash.size(), QSize(3, 1));
    // Reads the pixels as they are stored. Premultiplied, the half-transparent red holds 255 * 128
    // / 255 = 128 instead of 255, while opaque blue stays as it was.
    const auto* Pixels = reinterpret_cast<const QRgb*>(Splash.Picture().constScanLine(0));
    EXPECT_EQ(qRed(Pixels[1]), 128);
    EXPECT_EQ(qAlpha(Pixels[1]), 128);
    EXPECT_EQ(Pixels[2], qRgba(0, 0, 255, 255));
    const QRegion Shown = Splash.mask();
    // Only the pixel with alpha 0 falls out of the window's shape; alpha 128 still belongs to it.
    EXPECT_FALSE(Shown.contains(QPoint(0, 0)));
    EXPECT_TRUE(Shown.contains(QPoint(1, 0)));
    EXPECT_TRUE(Shown.contains(QPoint(2, 0)));
    EXPECT_TRUE(Splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Splash.windowFlags() & Qt::FramelessWindowHint);

    // The program's own picture, centred on the screen.
    const char* Resources = std::getenv("TARNWICK_RESOURCES");
    // Whoever runs the test must set the variable; building a string from a null pointer below
    // would be undefined.
    ASSERT_NE(Resources, nullptr);
    TSplash2 Program(std::string(Resources) + "/pictures/Splash.png");
    ASSERT_FALSE(Program.Picture().isNull());
    EXPECT_TRUE(Program.Picture().hasAlphaChannel());
    Program.ShowSplash();
    EXPECT_TRUE(Program.isVisible());
    const QPoint Centre = Program.frameGeometry().center();
    EXPECT_LE((Centre - Program.screen()->availableGeometry().center()).manhattanLength(), 2);

    // No picture: an empty window, no complaint.
    TSplash2 Missing(File + ".none");
    EXPECT_TRUE(Missing.Picture().isNull());
    EXPECT_EQ(Missing.size(), QSize(0, 0));
}

TEST(SelfTestWindow, ShowsTheRunsOutputAndItsOutcome) {
    // The three cases are a run that passes, one that writes to both output channels and fails,
    // and a program that cannot be started. The last must also report its end, or the wait would
    // time out.
    struct Case {
        QString Program;
        QStringList Arguments;
        QString Output;
        QString Outcome;
    };
    const Case Cases[] = {
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("echo '[  PASSED  ] 2 tests.'")},
         QStringLiteral("[  PASSED  ] 2 tests.\n"),
         QStringLiteral("All self-tests passed.")},
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 1")},
         QStringLiteral("out\nerr\n"),
         QStringLiteral("Some self-tests failed (exit code 1).")},
        {QStringLiteral("/nonexistent/TarnwickSelfTest"),
         {},
         QString(),
         QStringLiteral(
             "The self-test program could not be started: /nonexistent/TarnwickSelfTest")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Outcome.toStdString());
        TSelfTestWindow Window(C.Program, C.Arguments);
        // Listens before Start, so that an end reported at once is not missed.
        QSignalSpy Finished(&Window, &TSelfTestWindow::RunFinished);
        Window.show();
        Window.Start();
        // wait() answers only to a signal that comes after it is called, so the count is looked at
        // first.
        ASSERT_TRUE(Finished.count() > 0 || Finished.wait());
        EXPECT_TRUE(Window.Finished());
        EXPECT_EQ(Window.Output()->toPlainText(), C.Output);
        EXPECT_EQ(Window.Outcome()->text(), C.Outcome);
    }
    // Closing while it runs stops the run.
    TSelfTestWindow Window(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("echo started; exec cat")});
    Window.show();
    Window.Start();
    // The command ends in cat, which waits for input, so the run is not over by itself. No events
    // are processed between reject and the checks, so reject must have ended the run and set the
    // outcome when it returns.
    Window.reject();
    EXPECT_TRUE(Window.Finished());
    EXPECT_EQ(Window.Outcome()->text(), QStringLiteral("The self-test was stopped."));
}

} // namespace
