// The main window: the delete dialog for a site.
#include "ui/main/MainForm.h"

#include "sites/Site.h"
#include "ui/dialogs/DeleteConfirm.h"

#include <QCheckBox>

#include <filesystem>

void TMainForm::AskDeleteSite(TSite* Site) {
    const std::int32_t RefNo = Site->RefNo();
    std::error_code Ignored;
    auto* Dialog = new TDeleteConfirm(this);
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    Dialog->PrepareForSite(std::filesystem::is_directory(Site->Folder(), Ignored), Site->Name(),
                           Site->StartURL(), Site->Folder());
    connect(Dialog, &QDialog::finished, this, [this, Dialog, RefNo](int Result) {
        // The site is found again: it may have gone while the dialog was open.
        if (Result == QDialog::Accepted)
            DeleteSiteParts(FSiteList->FindByRefNo(RefNo), Dialog->Site()->isChecked(),
                            Dialog->Files()->isChecked());
    });
    Dialog->open();
}
