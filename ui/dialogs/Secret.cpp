/*
 * Shows three developer switches and carries two of them to program-wide flags, at different
 * moments. The temp file flag is written as soon as its box is toggled; the verbose flag is read
 * when the dialog is shown and written back when it closes. The third lives only in its check box,
 * and ShowAllChanged announces its changes.
 */
#include "ui/dialogs/Secret.h"

#include "foundation/GlobalOptions.h"
#include "sites/DownloadedFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TSecret::TSecret(QWidget* Parent)
    : QDialog(Parent), FShowAll(new QCheckBox(tr("Show all buttons"), this)),
      FDontDelete(new QCheckBox(tr("Don't delete temp files"), this)),
      FVerboseLog(new QCheckBox(tr("Verbose logging (Stripper)"), this)) {
    setWindowTitle(QStringLiteral("Secret Form"));
    setObjectName(QStringLiteral("Secret"));
    FShowAll->setObjectName(QStringLiteral("ShowAll"));
    FDontDelete->setObjectName(QStringLiteral("DontDelete"));
    FVerboseLog->setObjectName(QStringLiteral("VerboseLog"));
    // A button kept for the developers' own link test; it does nothing.
    auto* SLTest = new QPushButton(QStringLiteral("StripLinks Test"), this);
    SLTest->setObjectName(QStringLiteral("SLTest"));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FShowAll);
    Layout->addWidget(FDontDelete);
    Layout->addWidget(FVerboseLog);
    Layout->addWidget(SLTest);
    Layout->addWidget(Buttons);
    connect(FShowAll, &QCheckBox::toggled, this, &TSecret::ShowAllChanged);
    connect(FDontDelete, &QCheckBox::toggled, this, [](bool On) { DontDeleteTempFiles.store(On); });
}

bool TSecret::ShowAllButtons() const {
    return FShowAll->isChecked();
}

void TSecret::showEvent(QShowEvent* Event) {
    // The :: picks the global flag, as the class has an accessor of the same name.
    FVerboseLog->setChecked(::VerboseLog);
    QDialog::showEvent(Event);
}

// OK, Escape and the window's close button all come through here, so none of them discards the
// setting.
void TSecret::done(int Result) {
    ::VerboseLog = FVerboseLog->isChecked();
    QDialog::done(Result);
}
