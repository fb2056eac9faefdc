#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class TMessageBoxes;

// The About box: the product, its version, its web page and the support
// address (each hidden when the build names none). Double clicks on the
// product name lead to the developer options.
class TAbout : public QDialog {
    Q_OBJECT
public:
    // Boxes shows the mail failure; ShowSecret opens the developer form.
    TAbout(TMessageBoxes& Boxes, std::function<void()> ShowSecret, QWidget* Parent = nullptr);

    QLabel* Product() const { return FProduct; }
    QLabel* Version() const { return FVersion; }
    QLabel* Link() const { return FLink; }
    QLabel* EMail() const { return FEMail; }

    void ProductDblClick();
    void LinkClick();
    void EMailClick();

    // The build's product page and support address; empty when none.
    static QString ProductPage();
    static QString SupportAddress();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TMessageBoxes& FBoxes;
    std::function<void()> FShowSecret;
    QLabel* FProduct;
    QLabel* FVersion;
    QLabel* FLink;
    QLabel* FEMail;
    int FDoubleClicks = 0;
};
