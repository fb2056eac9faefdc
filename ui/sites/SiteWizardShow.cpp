// The site wizard: a site's settings into the controls, and back.
#include "ui/sites/SiteWizard3.h"

#include "sites/Site.h"
#include "ui/controls/SpinTime.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/UpdateDetails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

namespace {

// A spin edit's value: the magnitude of a stored limit whose sign says
// whether it applies.
int Magnitude(std::int32_t Value) {
    // Both -500 and 500 give 500; the caller reads the sign separately for the check box or radio
    // button.
    return Value < 0 ? -Value : Value;
}

// The reverse of Magnitude: Signed(false, 500) gives -500, so a limit that is switched off keeps
// its number for the next time.
std::int32_t Signed(bool On, int Value) {
    return On ? Value : -Value;
}

} // namespace

// Fills the controls from two sources: the start addresses and filters come from the draft's
// working copy, the rest from the site itself. FDraft and the pages must therefore exist before
// this is called.
void TSiteWizardForm::ShowSite() {
    const TSite& Site = *FSite;
    const TSite& Work = FDraft->Work();
    Name->setText(QString::fromStdString(Site.Name()));
    // Lets the user replace the suggested name by simply typing.
    Name->selectAll();
    if (FSiteType == 1) {
        // There is no separate flag for the source: a stored file name means the file was chosen,
        // an empty one the list.
        const bool FromFile = !Site.MultiPagesFile().empty();
        (FromFile ? MultiFile : MultiList)->setChecked(true);
        MultiFileName->setText(QString::fromStdString(Site.MultiPagesFile()));
        QStringList Lines;
        for (int I = 0; I < Work.StartURLs().Count(); ++I)
            if (!Work.StartURLs().Items(I)->URL().empty())
                Lines << QString::fromStdString(Work.StartURLs().Items(I)->URL());
        MultiURLList->setPlainText(Lines.join(QLatin1Char('\n')));
    } else {
        URL->setText(QString::fromStdString(Work.StartURL()));
    }
    Folder->setText(QString::fromStdString(Site.Folder()));

    Authentication->setChecked(Site.Login());
    (Site.AuthPrompt() ? AuthPrompt : AuthAuto)->setChecked(true);
    (Site.UseLoginURL() ? AuthLoginPage : AuthStartingPage)->setChecked(true);
    AuthLoginURL->setText(QString::fromStdString(Site.LoginURL()));
    AuthUsername->setText(QString::fromStdString(Site.UserName()));
    Authpassword->setText(QString::fromStdString(Site.Password()));
    ForceHTTPAuth->setChecked(Site.HTTPLogin());
    // Comes after the login controls have received the site's values.
    SetAuthEnabling();

    const TFileTypeGroups Types = Site.FileTypes();
    Text->setChecked(Types.Has(TFileTypeGroup::Text));
    Graphics->setChecked(Types.Has(TFileTypeGroup::Graphics));
    Multimedia->setChecked(Types.Has(TFileTypeGroup::Multimedia));
    OtherTypes->setChecked(Types.Has(TFileTypeGroup::Others));
    // A negative limit is switched off: -500 clears the box and still shows 500 beside it.
    fFileSize->setChecked(Site.MaxFileSize() >= 0);
    FileSize->setValue(Magnitude(Site.MaxFileSize()));
    SmallerThan->setChecked(Site.MinFileSize() >= 0);
    SmallerThanSize->setValue(Magnitude(Site.MinFileSize()));

    SubPages->setChecked(Site.PrimaryOnlySubs());
    GraphicServers->setChecked(Site.GraphicServers());
    // A depth above 1 selects the depth button, exactly 1 the single page, and zero or less the
    // whole site. For example, -5 shows the whole site with 5 waiting in the spin box.
    const std::int32_t Depth = Site.PrimaryDepth();
    (Depth > 1 ? fPrimaryDepth : Depth == 1 ? RangeSingle : RangeWhole)->setChecked(true);
    PrimaryDepth->setValue(Magnitude(Depth));
    (Site.ServerDepth() > 0 ? Others : NotOthers)->setChecked(true);
    ServerDepth->setValue(Magnitude(Site.ServerDepth()));
    (Site.OtherDepth() > 0 ? fOtherDepth : OtherAll)->setChecked(true);
    OtherDepth->setValue(Magnitude(Site.OtherDepth()));

    // Stays set while the schedule, update and filter controls are filled, since setting them from
    // code emits change signals too.
    FUpdating = true;
    QRadioButton* const When[] = {SchedNow, SchedGo, SchedOnDay};
    // Values above 2 are shown as 2, which also keeps the index inside the array.
    When[Site.SchWhen() <= 2 ? Site.SchWhen() : 2]->setChecked(true);
    // A day beyond the end of the list shows as no choice.
    SchedDay->setCurrentIndex(Site.SchDay() < SchedDay->count() ? Site.SchDay() : -1);
    SchedTime->SetValue(Site.SchTime());

    // Must run before findData, which can only find groups already in the list.
    FillScheduleCombo();
    const int Group = ScheduleList->findData(Site.ScheduleRefNo());
    // Falls back to the first group when the site's is not found, and to no choice when the list
    // is empty.
    ScheduleList->setCurrentIndex(Group >= 0 ? Group : ScheduleList->count() > 0 ? 0 : -1);
    // A site that follows a group keeps it, a manual group included.
    if (Site.GetSchedule() != nullptr)
        UpdScheduleGroup->setChecked(true);
    else if (Site.GetUpdWhen() != 0)
        UpdSchedule->setChecked(true);
    else
        UpdGo->setChecked(true);
    TUpdateDetailValues Values;
    // Only 3 is passed on as it is; every other value, including "no update", becomes 2.
    Values.DateWhen = Site.GetUpdWhen() == 3 ? 3 : 2;
    Values.Days = Site.GetUpdDays();
    Values.Date = Site.GetUpdDate();
    // The sign of the repeat time alone decides between repeating and a fixed time.
    Values.Repeat = Site.GetUpdEveryTime() >= 0;
    Values.AtTime = Magnitude(Site.GetUpdTime());
    Values.EveryTime = Magnitude(Site.GetUpdEveryTime());
    Values.EveryStart = Site.GetUpdEveryStart();
    Values.EveryFinish = Site.GetUpdEveryFinish();
    UpdDetails->SetValues(Values);
    // Neither day kind is chosen for a site without an update of its own.
    if (Site.GetUpdWhen() != 2 && Site.GetUpdWhen() != 3) {
        // Qt ignores unchecking the checked button of an auto-exclusive set, so the property is
        // switched off for that moment.
        UpdDetails->UpdDays->setAutoExclusive(false);
        UpdDetails->UpdDays->setChecked(false);
        UpdDetails->UpdDays->setAutoExclusive(true);
    }
    SetUpdateEnabling();

    // The page gets the working copy, not FSite.
    Filters->ShowSite(&FDraft->Work());
    FUpdating = false;

    DeleteOnUpdate->setChecked(Site.DeleteOnUpdate());
    NoReParse->setChecked(Site.NoReParse());
    QuickUpdate->setChecked(Site.QuickUpdate());
    ChangeExtensions->setChecked(Site.ChangeExtensions());
    IgnoreQuery->setChecked(Site.IgnoreQuery());
    StoreCookies->setChecked(Site.StoreCookies());
    RewriteHTTPS->setChecked(Site.RewriteHTTPS());
    // Cleared last, so both flags start out false whatever filling the controls did.
    FSchedTimeChanged = false;
    FUpdTimeChanged = false;
}

// The reverse of ShowSite. It writes to the site it is given, not to FSite, so the caller decides
// which copy receives the settings.
void TSiteWizardForm::WriteSite(TSite& Site) {
    Site.SetName(Name->text().toStdString());
    Site.SetSiteType(static_cast<TSiteType>(FSiteType));
    if (FSiteType != 1) {
        Site.SetStartURL(URL->text().toStdString());
    } else {
        // Choosing the list empties the file name, which is how ShowSite recognises the choice
        // later.
        Site.SetMultiPagesFile(MultiFile->isChecked() ? MultiFileName->text().toStdString()
                                                      : std::string());
        // The text box holds the complete list, so the old entries must go first or they would
        // appear twice.
        Site.StartURLs().Clear();
        const QString Lines = MultiURLList->toPlainText();
        // Splitting an empty text yields one empty line, which would add a start address without a
        // URL.
        if (!Lines.isEmpty())
            for (const QString& Line : Lines.split(QLatin1Char('\n')))
                Site.StartURLs().Add()->SetURL(Line.toStdString());
    }
    Site.SetFolder(Folder->text().toStdString());

    Site.SetLogin(Authentication->isChecked());
    Site.SetAuthPrompt(!AuthAuto->isChecked());
    Site.SetUseLoginURL(AuthLoginPage->isChecked());
    Site.SetLoginURL(AuthLoginURL->text().toStdString());
    Site.SetUserName(AuthUsername->text().toStdString());
    Site.SetPassword(Authpassword->text().toStdString());
    Site.SetHTTPLogin(ForceHTTPAuth->isChecked());

    // Starts empty, so a type whose box is cleared drops out of the site.
    TFileTypeGroups Types;
    if (Text->isChecked())
        Types.Include(TFileTypeGroup::Text);
    if (Graphics->isChecked())
        Types.Include(TFileTypeGroup::Graphics);
    if (Multimedia->isChecked())
        Types.Include(TFileTypeGroup::Multimedia);
    if (OtherTypes->isChecked())
        Types.Include(TFileTypeGroup::Others);
    Site.SetFileTypes(Types);
    Site.SetMaxFileSize(Signed(fFileSize->isChecked(), FileSize->value()));
    Site.SetMinFileSize(Signed(SmallerThan->isChecked(), SmallerThanSize->value()));
    Site.SetPrimaryOnlySubs(SubPages->isChecked());
    Site.SetGraphicServers(GraphicServers->isChecked());
    // With 5 in the spin box this stores 5 for the depth button, 1 for a single page and -5 for
    // the whole site. A chosen depth of 1 comes back as the single page.
    Site.SetPrimaryDepth(fPrimaryDepth->isChecked() ? PrimaryDepth->value()
                         : RangeSingle->isChecked() ? 1
                                                    : -PrimaryDepth->value());
    Site.SetServerDepth(Signed(Others->isChecked(), ServerDepth->value()));
    Site.SetOtherDepth(Signed(fOtherDepth->isChecked(), OtherDepth->value()));

    // Only a choice the user made plans a download: an import shows none of
    // the three, and stays unplanned.
    Site.SetSchWhen(SchedNow->isChecked() ? 0 : SchedOnDay->isChecked() ? 2 : 1);
    if (SchedDay->currentIndex() >= 0)
        Site.SetSchDay(static_cast<std::uint8_t>(SchedDay->currentIndex()));
    Site.SetSchTime(SchedTime->Value());

    // A group counts only if one is selected in the list; otherwise -1 is stored and the site's
    // own plan is written below.
    const bool Group = UpdScheduleGroup->isChecked() && ScheduleList->currentIndex() >= 0;
    Site.SetScheduleRefNo(Group ? ScheduleList->currentData().toInt() : -1);
    // The details show the group's plan while the site follows one; the
    // site's own plan stays as it is for when it leaves the group.
    if (!Group) {
        const TUpdateDetailValues Values = UpdDetails->Values();
        // Likewise an update repeats only when "Update at the following
        // date(s)/time(s)" is chosen.
        Site.SetUpdWhen(!UpdSchedule->isChecked() ? 0 : UpdDetails->UpdDays->isChecked() ? 2 : 3);
        Site.SetUpdDays(Values.Days);
        Site.SetUpdDate(Values.Date);
        // The time not in use is kept negated, like a switched-off limit.
        Site.SetUpdTime(Signed(!Values.Repeat, Values.AtTime));
        // The two times always get opposite signs. With 30 for the repeat and 600 for the fixed
        // time, a repeating update stores 30 and -600.
        Site.SetUpdEveryTime(Signed(Values.Repeat, Values.EveryTime));
        Site.SetUpdEveryStart(Values.EveryStart);
        Site.SetUpdEveryFinish(Values.EveryFinish);
    }
    Site.SetQuickUpdate(QuickUpdate->isChecked());
    Site.SetChangeExtensions(ChangeExtensions->isChecked());
    // A filter that can't be prepared must not stop the settings after it from being written.
    try {
        Site.PrepareFilters();
    } catch (const std::exception&) {
        // Reported by the Filters page check; the run reports it again.
    }
    Site.SetDeleteOnUpdate(DeleteOnUpdate->isChecked());
    Site.SetNoReParse(NoReParse->isChecked());
    Site.SetIgnoreQuery(IgnoreQuery->isChecked());
    Site.SetStoreCookies(StoreCookies->isChecked());
    Site.SetRewriteHTTPS(RewriteHTTPS->isChecked());
}
