#pragma once

#include <QBitmap>
#include <QImage>
#include <QWidget>

#include <string>

// The start-up picture: a frameless window on top of the others, centred on
// the screen, showing a picture with see-through parts. The picture's
// colours are blended with its alpha (premultiplied), and a mask cut from
// the alpha keeps fully transparent pixels off the screen even where no
// compositor blends the window.
class TSplash2 : public QWidget {
    Q_OBJECT
public:
    // The picture's file; a missing or unreadable file leaves the window
    // empty and its size zero, without a word.
    explicit TSplash2(const std::string& PictureFile = DefaultPicture());

    // The program's picture: "pictures/Splash.png" in the program folder.
    static std::string DefaultPicture();

    // Centres the window on the screen and shows it in front.
    void ShowSplash();

    const QImage& Picture() const { return FPicture; }
    // The part of Picture that is shown: every pixel not fully transparent.
    static QBitmap AlphaMask(const QImage& Picture);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FPicture;
};
