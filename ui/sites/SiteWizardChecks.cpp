// The site wizard: the name and folder defaults and the checks of the pages.
#include "ui/sites/SiteWizard3.h"

#include "foundation/UrlAddress.h"
#include "sites/FilterExpression.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/SiteInputRules.h"
#include "ui/sites/UpdateDetails.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

void TSiteWizardForm::URLChanged() {
    if (!FNameEdited) {
        FUpdating = true;
        // A second site of the same host gets a name of its own.
        const std::string Made = MakeSiteName(URL->text().toStdString());
        Name->setText(QString::fromStdString(FSite != nullptr && FMode != ModeEdit
                                                 ? UniqueSiteName(Made, ListOf(*FSite), FSite)
                                                 : Made));
        FUpdating = false;
    }
    FolderRule();
}

void TSiteWizardForm::NameChanged() {
    if (!FUpdating)
        FNameEdited = true;
    FolderRule();
}

void TSiteWizardForm::FolderRule() {
    if (FMode == ModeEdit || FFolderEdited)
        return;
    FUpdating = true;
    Folder->setText(
        QString::fromStdString(SiteFolderFor(Name->text().toStdString(), FMode == ModeNew,
                                             FSite != nullptr ? ListOf(*FSite) : nullptr, FSite)));
    FUpdating = false;
}

void TSiteWizardForm::Refuse(const std::string& Text, QWidget* Focus) {
    FMessages.Show({TMessageKind::Plain, Text, TMessageButtons::Ok}, {});
    if (Focus != nullptr)
        Focus->setFocus();
}

void TSiteWizardForm::TimeQuestion(bool& Changed, const std::function<void()>& OnYes) {
    Changed = false;
    FMessages.Show({TMessageKind::Warning,
                    "You have set a time but not a day.  Click Yes to proceed, No to go back",
                    TMessageButtons::YesNo},
                   [OnYes](TMessageAnswer Answer) {
                       if (Answer == TMessageAnswer::Yes && OnYes)
                           OnYes();
                   });
}

bool TSiteWizardForm::CheckPage(int Page, const std::function<void()>& OnYes) {
    // A page the site's kind does not use holds nothing to check.
    if (!PageShown(Page))
        return true;
    QWidget* const Shown = PageControl1->widget(Page);
    // A refusal shows the page it is about, with the field to mend.
    const auto RefuseOn = [this, Shown](const std::string& Text, QWidget* Focus) {
        if (PageControl1->currentWidget() != Shown)
            OpenPage(Shown);
        Refuse(Text, Focus);
    };
    if (Shown == PageListOfURLs) {
        if (MultiFile->isChecked() && MultiFileName->text().isEmpty()) {
            RefuseOn("You must enter a filename to read addresses from.", MultiFileName);
            return false;
        }
        if (MultiList->isChecked() && MultiURLList->toPlainText().trimmed().isEmpty()) {
            RefuseOn("You must enter at least one URL in the list box.", MultiURLList);
            return false;
        }
    } else if (Shown == PageName) {
        if (FSiteType != 1 && URL->text().isEmpty()) {
            RefuseOn("You must enter a web address for the site", URL);
            return false;
        }
        if (FSiteType != 1) {
            const TStartAddress Start = CheckStartAddress(URL->text().toStdString());
            if (!Start.Problem.empty()) {
                RefuseOn(Start.Problem, URL);
                return false;
            }
            // A bare host name is shown as the address it stands for.
            if (QString::fromStdString(Start.Address) != URL->text())
                URL->setText(QString::fromStdString(Start.Address));
        }
        if (Name->text().isEmpty()) {
            RefuseOn("You must enter a name for the site", Name);
            return false;
        }
        // A site's folder cannot change while it is edited: only a new or
        // imported one is held to where it may be.
        const std::string Problem =
            FMode == ModeImport ? ImportFolderProblem(Folder->text().toStdString())
                                : FolderProblem(Folder->text().toStdString(), FMode != ModeEdit);
        if (!Problem.empty()) {
            RefuseOn(Problem, Folder);
            return false;
        }
    } else if (Shown == PageFilters) {
        if (Filters->AdvancedFilter()->isChecked()) {
            try {
                FDraft->Work().PrepareFilters();
            } catch (const EExpressionError& Error) {
                FMessages.Show({TMessageKind::Error,
                                std::string("Error in expression: ") + Error.what(),
                                TMessageButtons::Ok},
                               {});
                Filters->FilterList()->setFocus();
                return false;
            }
        }
    } else if (Shown == PageSchedule) {
        if (FSchedTimeChanged && !SchedOnDay->isChecked()) {
            TimeQuestion(FSchedTimeChanged, OnYes);
            return false;
        }
    } else if (Shown == PageUpdating) {
        if (FUpdTimeChanged && !UpdDetails->UpdDays->isChecked() &&
            !UpdDetails->UpdOnDate->isChecked()) {
            TimeQuestion(FUpdTimeChanged, OnYes);
            return false;
        }
    }
    return true;
}

void TSiteWizardForm::PageChanged(int Page) {
    if (FChangingPage) {
        FLastPage = Page;
        return;
    }
    const int Left = FLastPage;
    const auto GoTo = [this](int Index) {
        FChangingPage = true;
        PageControl1->setCurrentIndex(Index);
        FChangingPage = false;
    };
    // No key or click lands on a page the site's kind does not use.
    if (!PageShown(Page)) {
        GoTo(Left);
        return;
    }
    // The pages of the addresses are checked at OK: the others can be
    // looked at before the address is typed.
    const QWidget* LeftPage = PageControl1->widget(Left);
    if (LeftPage == PageName || LeftPage == PageListOfURLs) {
        FLastPage = Page;
        return;
    }
    // The page change waits for the check of the page left; a question
    // answered Yes completes it.
    GoTo(Left);
    if (CheckPage(Left, [GoTo, Page] { GoTo(Page); }))
        GoTo(Page);
}
