// The main window: the question before a site is deleted.
#include "ui/main/MainForm.h"

#include "sites/Site.h"
#include "ui/controls/MessageBoxes.h"

void TMainForm::AskDeleteSite(TSite* Site) {
    const std::int32_t RefNo = Site->RefNo();
    FBoxes.Show({TMessageKind::Question,
                 "Delete the site '" + Site->Name() + "' from the site list?",
                 TMessageButtons::YesNo},
                [this, RefNo](TMessageAnswer Answer) {
                    if (Answer == TMessageAnswer::Yes)
                        DeleteSiteParts(FSiteList->FindByRefNo(RefNo), true, false);
                });
}
