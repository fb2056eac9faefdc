#pragma once

#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Shows a top-level widget and waits until it can take input.
inline void ShowActive(QWidget& Widget) {
    Widget.show();
    Widget.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Widget));
}

// What the widget shows now.
inline QImage Snapshot(QWidget* Widget) {
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture whose pixel row y is the colour (y mod 256, 0, 0), so a pixel
// on screen tells which row of the picture lies there.
inline QImage RowCodedPicture(int Width, int Height) {
    QImage Picture(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            Picture.setPixel(X, Y, qRgb(Y % 256, 0, 0));
        }
    }
    return Picture;
}

// A mouse gesture on a widget: press, moves and release with one button.
inline void Drag(QWidget* Widget, Qt::MouseButton Button, QPoint From, QPoint To) {
    QTest::mousePress(Widget, Button, {}, From);
    QTest::mouseMove(Widget, To);
    QTest::mouseRelease(Widget, Button, {}, To);
}

} // namespace testsupport
