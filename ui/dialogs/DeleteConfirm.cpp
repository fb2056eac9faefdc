/*
 * Asks through two tick boxes what to delete and leaves the deleting to the caller, who reads the
 * boxes after the dialog is accepted. PrepareForSite sets the texts, ticks and visible rows for
 * one site and belongs before the dialog is shown. The layout fits the window to the visible rows,
 * and showEvent then centres it.
 */
#include "ui/dialogs/DeleteConfirm.h"

#include "ui/controls/HelpTopic.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The space the dialog keeps under its buttons once the warnings are gone.
constexpr int BottomMargin = 15;

} // namespace

TDeleteConfirm::TDeleteConfirm(QWidget* Parent)
    : QDialog(Parent), FSiteName(new QLabel(this)),
      FSite(new QCheckBox(QStringLiteral("&Site details from the site list"), this)),
      FFiles(new QCheckBox(QStringLiteral("&The site's downloaded files"), this)),
      FWarning1(
          new QLabel(QStringLiteral("WARNING: All sites and categories inder the selected"), this)),
      FWarning2(new QLabel(QStringLiteral("category will also be deleted."), this)),
      FBtnHelp(new QPushButton(QStringLiteral("&Help"), this)) {
    setObjectName(QStringLiteral("DeleteConfirm"));
    setWindowTitle(QStringLiteral("Delete Site"));
    FSite->setObjectName(QStringLiteral("Site"));
    FFiles->setObjectName(QStringLiteral("Files"));
    FWarning1->setObjectName(QStringLiteral("Warning1"));
    FWarning2->setObjectName(QStringLiteral("Warning2"));
    FBtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps Enter from
    // falling to Help.
    FBtnHelp->setAutoDefault(false);

    FSiteName->setObjectName(QStringLiteral("SiteName"));
    // Name, address and folder come from outside, so they are shown as written and not read as
    // markup.
    FSiteName->setTextFormat(Qt::PlainText);
    FSiteName->hide();
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FSiteName);
    Layout->addWidget(new QLabel(QStringLiteral("What would you like to delete?"), this));
    Layout->addWidget(FSite);
    Layout->addWidget(FFiles);
    Layout->addWidget(FWarning1);
    Layout->addWidget(FWarning2);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->addButton(FBtnHelp, QDialogButtonBox::HelpRole);
    Layout->addWidget(Buttons);
    // The call sets all four margins, so the other three are read back and passed in unchanged.
    Layout->setContentsMargins(Layout->contentsMargins().left(), Layout->contentsMargins().top(),
                               Layout->contentsMargins().right(), BottomMargin);
    // A dialog that grows or shrinks with its visible rows.
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FBtnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpContext); });
}

void TDeleteConfirm::PrepareForSite(bool FilesExist, const std::string& Name,
                                    const std::string& Address, const std::string& Folder) {
    // Sites of one host look alike: the address and the folder tell which.
    std::string Text = "Site: " + Name;
    if (!Address.empty())
        Text += "\nAddress: " + Address;
    if (!Folder.empty())
        Text += "\nFolder: " + Folder;
    // Empty parts are left out: name "Foo", no address and folder "/x" give the two lines "Site:
    // Foo" and "Folder: /x". An empty name hides the whole label, address and folder included.
    FSiteName->setText(QString::fromStdString(Text));
    FSiteName->setVisible(!Name.empty());
    // Both boxes are set on each call, so ticks from an earlier use do not carry over.
    FSite->setChecked(true);
    FFiles->setChecked(false);
    // Unticked first and then disabled, so the user cannot ask for files that do not exist.
    FFiles->setEnabled(FilesExist);
    FWarning1->hide();
    FWarning2->hide();
    adjustSize();
}

void TDeleteConfirm::showEvent(QShowEvent* Event) {
    // Asked at each showing, since the answer given at construction could be out of date.
    FBtnHelp->setEnabled(HelpAvailable());
    QDialog::showEvent(Event);
    // Centred on the screen, not on the main window.
    if (const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, and move() expects the frame's corner. A frame of 400
        // x 200 on a free area of 1920 x 1080 starting at 0, 0 goes to 760, 440.
        QRect Frame = frameGeometry();
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
}
