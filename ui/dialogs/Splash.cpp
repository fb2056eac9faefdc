#include "ui/dialogs/Splash.h"

#include "platform/ProgramFolder.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TSplash2::TSplash2(const std::string& PictureFile)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Splash2"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Nothing of the window's own background is painted.
    setAttribute(Qt::WA_NoSystemBackground);
    QImage Loaded(QString::fromStdString(PictureFile));
    if (!Loaded.isNull())
        FPicture = Loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    setFixedSize(FPicture.size());
    if (!FPicture.isNull() && FPicture.hasAlphaChannel())
        setMask(AlphaMask(FPicture));
}

QBitmap TSplash2::AlphaMask(const QImage& Picture) {
    // Every pixel that is not fully transparent stays: a compositor blends
    // the half-transparent ones, and without one they are drawn as they are.
    QImage Mask(Picture.size(), QImage::Format_MonoLSB);
    Mask.setColorCount(2);
    Mask.setColor(0, qRgb(255, 255, 255));
    Mask.setColor(1, qRgb(0, 0, 0));
    for (int Y = 0; Y < Picture.height(); ++Y) {
        const auto* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
        for (int X = 0; X < Picture.width(); ++X)
            Mask.setPixel(X, Y, qAlpha(Line[X]) > 0 ? 1 : 0);
    }
    return QBitmap::fromImage(Mask);
}

std::string TSplash2::DefaultPicture() {
    return platform::ProgramFolder() + "pictures/Splash.png";
}

void TSplash2::ShowSplash() {
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        QRect Frame = frameGeometry();
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
    show();
    raise();
}

void TSplash2::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    // The picture replaces what is there, alpha included.
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.drawImage(0, 0, FPicture);
}
