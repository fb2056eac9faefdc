// The site wizard: the login test and the form filling of the browser wizard.
#include "ui/sites/SiteWizard3.h"

#include "sites/Site.h"
#include "sites/WebAction.h"
#include "ui/sites/BrowserWizard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

// The browser form lives for this one call; the outcome comes back through Auth.
void TSiteWizardForm::RunBrowserLoginTest(TAuthData& Auth) {
    TBrowserWizardForm(this).TestLogin(Auth);
}

bool TSiteWizardForm::RunBrowserFormFilling(const TAuthData& Auth, TWAFormFiller& Filler) {
    return TBrowserWizardForm(this).EditFormFiller(Auth, Filler);
}

// With a separate login page, its address goes first and the site's own second. Otherwise the
// site's address is the only one set.
void TSiteWizardForm::AuthTestClick() {
    TAuthData Auth;
    if (AuthLoginPage->isChecked()) {
        Auth.Address = AuthLoginURL->text().toStdString();
        Auth.SecondAddress = URL->text().toStdString();
    } else {
        Auth.Address = URL->text().toStdString();
    }
    Auth.Username = AuthUsername->text().toStdString();
    Auth.Password = Authpassword->text().toStdString();
    OnTestLogin(Auth);
    // Any other result leaves the fields as the user typed them.
    if (Auth.Success != 1)
        return;
    AuthUsername->setText(QString::fromStdString(Auth.Username));
    Authpassword->setText(QString::fromStdString(Auth.Password));
    if (Auth.LoginKind == TAuthData::LoginHTTP)
        ForceHTTPAuth->setChecked(true);
}

void TSiteWizardForm::FormDetailsClick() {
    // The working copy takes the action: nothing reaches the site before OK.
    TSite& Work = FDraft->Work();
    TWAFormFiller* Existing = nullptr;
    if (Work.StartURLs().Count() > 0)
        Existing = dynamic_cast<TWAFormFiller*>(Work.StartURLs().Items(0)->GetWebAction());
    // A spare for when the first start address has no form filler yet. If it isn't used, it is
    // freed on return.
    auto Made = std::make_unique<TWAFormFiller>();
    TWAFormFiller& Filler = Existing != nullptr ? *Existing : *Made;
    TAuthData Auth;
    Auth.Address = URL->text().toStdString();
    Auth.Username = AuthUsername->text().toStdString();
    Auth.Password = Authpassword->text().toStdString();
    // An existing filler was edited in place, so only a new one still has to be attached.
    if (!OnFormFilling(Auth, Filler) || Existing != nullptr)
        return;
    // Taken before the move, which leaves Made empty. The list owns the filler from then on.
    TWAFormFiller* Added = Made.get();
    Work.WebActionList().Add(std::move(Made));
    // The action hangs on the first start address, so there must be one.
    if (Work.StartURLs().Count() == 0)
        Work.StartURLs().Add()->SetURL(URL->text().toStdString());
    Work.StartURLs().Items(0)->SetWebAction(Added);
}
