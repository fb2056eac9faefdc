/*
 * Shows a small dialog whose labels act as links. Plain labels report no clicks, so an event
 * filter on three of them turns mouse events into calls of the public click methods, which can
 * also be called directly. The constructor builds the widgets and link texts, while the title,
 * product name and version are filled in each time the dialog is shown.
 */
#include "ui/dialogs/About.h"

#include "foundation/GlobalLocations.h"
#include "platform/OpenUrl.h"
#include "ui/controls/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#ifndef TARNWICK_PRODUCT_PAGE
// Has to be a string literal, since QStringLiteral builds its text at compile time.
#define TARNWICK_PRODUCT_PAGE ""
#endif
#ifndef TARNWICK_SUPPORT_ADDRESS
#define TARNWICK_SUPPORT_ADDRESS ""
#endif

namespace {

QLabel* ClickableLabel(const QString& Name, QWidget* Parent) {
    auto* Label = new QLabel(Parent);
    Label->setObjectName(Name);
    Label->setCursor(Qt::PointingHandCursor);
    // Plain text keeps the label from reading markup into the address.
    Label->setTextFormat(Qt::PlainText);
    QFont Font = Label->font();
    Font.setUnderline(true);
    Label->setFont(Font);
    return Label;
}

} // namespace

QString TAbout::ProductPage() {
    return QStringLiteral(TARNWICK_PRODUCT_PAGE);
}
QString TAbout::SupportAddress() {
    return QStringLiteral(TARNWICK_SUPPORT_ADDRESS);
}

// Boxes is kept as a reference and must outlive the dialog.
TAbout::TAbout(TMessageBoxes& Boxes, std::function<void()> ShowSecret, QWidget* Parent)
    : QDialog(Parent), FBoxes(Boxes), FShowSecret(std::move(ShowSecret)),
      FProduct(new QLabel(this)), FVersion(new QLabel(this)),
      FLink(ClickableLabel(QStringLiteral("Link"), this)),
      FEMail(ClickableLabel(QStringLiteral("EMail"), this)) {
    setObjectName(QStringLiteral("About"));
    FProduct->setObjectName(QStringLiteral("Product"));
    FVersion->setObjectName(QStringLiteral("Version"));
    QFont Big = FProduct->font();
    Big.setPointSizeF(Big.pointSizeF() * 1.6);
    Big.setBold(true);
    FProduct->setFont(Big);
    FLink->setText(ProductPage());
    // A hidden label takes no room in the layout.
    FLink->setVisible(!ProductPage().isEmpty());
    FEMail->setText(SupportAddress());
    FEMail->setVisible(!SupportAddress().isEmpty());
    for (QLabel* Label : {FProduct, FLink, FEMail})
        Label->installEventFilter(this);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FProduct);
    Layout->addWidget(FVersion);
    Layout->addWidget(FLink);
    Layout->addWidget(FEMail);
    Layout->addWidget(Buttons);
}

void TAbout::showEvent(QShowEvent* Event) {
    setWindowTitle(QStringLiteral("About Quillfen"));
    FProduct->setText(QStringLiteral("Quillfen"));
    FVersion->setText(QStringLiteral("Version ") + QString::fromStdString(ProgramVersion));
    QDialog::showEvent(Event);
    // The window's middle goes to the middle of the usable screen area: a centre of (959, 519) and
    // a 300 by 200 dialog give position (810, 420).
    if (const QScreen* Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
}

bool TAbout::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FProduct && Event->type() == QEvent::MouseButtonDblClick) {
        ProductDblClick();
        // The double click ends here, while releases still go on to the label.
        return true;
    }
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (Watched == FLink)
            LinkClick();
        else if (Watched == FEMail)
            EMailClick();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TAbout::ProductDblClick() {
    // The count stops at 2 and is not reset when the dialog closes. The first double click only
    // counts; the second and each later one call FShowSecret, provided one was given, as calling
    // an empty std::function throws.
    if (FDoubleClicks < 2)
        ++FDoubleClicks;
    if (FDoubleClicks >= 2 && FShowSecret)
        FShowSecret();
}

void TAbout::LinkClick() {
    if (!ProductPage().isEmpty())
        platform::OpenUrl(ProductPage().toStdString());
}

void TAbout::EMailClick() {
    if (SupportAddress().isEmpty())
        return;
    // The message appears only when OpenUrl returns false.
    if (!platform::OpenUrl("mailto:" + SupportAddress().toStdString()))
        FBoxes.Show({TMessageKind::Error, "Unable to open your mail program"}, {});
}
