#pragma once

#include "sites/SiteListTree.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/sites/SiteDraft.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class TCategoryChooser;
class TWAFormFiller;
struct TAuthData;
class TCommand;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TFilterRulesPage;
class TFilterTestForm;
class TScheduleList;
class TSite;
class TSpinTime;
class TUpdateDetails;

// The one dialog in which a site is created, edited or imported. It shows a
// site's settings on its pages, checks the page being left, and on OK writes
// the controls back into the site. The parts it edits while open (filter
// rules, advanced expression, start addresses, web actions) live in a
// working copy until OK.
class TSiteWizardForm : public QDialog {
    Q_OBJECT

public:
    enum TMode { ModeImport = 0, ModeEdit = 1, ModeNew = 2 };

    explicit TSiteWizardForm(TMessageBoxes& Messages, QWidget* Parent = nullptr);
    ~TSiteWizardForm() override;

    // The program's update groups; set before an entry operation.
    TScheduleList* Schedules = nullptr;
    // The categories the user chooses from (the main window fills it with
    // the root and the categories of its site tree).
    TSiteTree& CategoryTree() { return FCategoryTree; }
    // Selects the category node at position Index in tree order.
    void SelectCategory(int Index);
    // Set when a change may have put other files in range; read after an
    // edit, whose OK keeps it only for a change that can let files in.
    bool FilesChanged = false;
    // The browser wizard's login test and form filling ("Test login" and
    // "Details"); they run the browser wizard unless replaced.
    std::function<void(TAuthData& Auth)> OnTestLogin;
    std::function<bool(const TAuthData& Auth, TWAFormFiller& Filler)> OnFormFilling;

    // A new site of Kind (0 to 5, by the command used). The controls are
    // written into Site whatever the answer (the caller drops the site on
    // Cancel). True for OK.
    bool NewSite(TSite& Site, int Kind, std::string& CategoryPath);
    // Edits Site; nothing reaches it unless OK. True for OK; CategoryPath
    // is empty on Cancel.
    bool EditSite(TSite& Site, std::string& CategoryPath);
    // Imports a site from a folder into Site. True for OK.
    bool ImportSite(TSite& Site, std::string& CategoryPath);
    // The page commands that add, edit or import a site: true when Site
    // should be added (or was edited or imported).
    bool AddSiteByCommand(TSite& Site, const TCommand& Command, std::string& CategoryPath);

    // The entry operations in two halves, for a caller that shows the form
    // itself: Prepare... sets the form up on Site; Finish... writes the
    // outcome (Result is the dialog's) and returns what the operation
    // returns.
    void PrepareNewSite(TSite& Site, int Kind);
    void PrepareEditSite(TSite& Site);
    void PrepareImportSite(TSite& Site);
    bool Finish(int Result, std::string& CategoryPath);

    TMode Mode() const { return FMode; }
    // The working copy the filter rules and the test window work on.
    TSite* WorkSite() { return FDraft ? &FDraft->Work() : nullptr; }
    TFilterTestForm& TestForm() const { return *FTestForm; }

    // The page check of the page shown, then OK.
    void OKClick();
    // "Test login": the login test on the address and login of the form;
    // a login that worked comes back into the form.
    void AuthTestClick();
    // "Details": the form filling of the first start address's web action
    // (a new one when it has none), kept in the working copy.
    void FormDetailsClick();
    // Any close but OK asks the mode's question.
    void reject() override;
    // The help topic of the page shown.
    int PageHelpTopic() const;
    // Whether the rules of After can let in a file that those of Before
    // keep out: anything but Exclude or Require rules added at the end (an
    // added or changed Include, a dropped rule, a changed advanced
    // expression), or sub-pages no longer the only pages (SubPagesOnly is
    // the new setting).
    static bool MayBringFilesIn(const TSite& Before, const TSite& After, bool SubPagesOnly);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Building the pages.
    void BuildPages();
    QWidget* BuildImportPage();
    QWidget* BuildNamePage();
    QWidget* BuildListOfURLsPage();
    QWidget* BuildAuthenticationPage();
    QWidget* BuildFormFillingPage();
    QWidget* BuildRangePage();
    QWidget* BuildFileTypesPage();
    QWidget* BuildSchedulePage();
    QWidget* BuildUpdatingPage();
    QWidget* BuildAdvancedPage();
    void ConnectHandlers();

    // Entry operations.
    void Begin(TSite& Site, TMode Mode);
    void HidePagesFor(TMode Mode);
    // Shows or hides Page (a hidden page cannot be reached at all).
    void ShowPage(QWidget* Page, bool Shown);
    bool PageShown(int Page) const;
    void ShowTypePage();
    void OpenPage(QWidget* Page);
    void PrepareForm();
    void ApplyKind(int Kind);
    std::string SelectedCategoryPath() const;
    // What the controls hold, to tell whether the user changed anything.
    std::string ShownState();

    // Site to controls and back.
    void ShowSite();
    void WriteSite(TSite& Site);
    void FillScheduleCombo();
    void SetUpdateEnabling();
    void SetAuthEnabling();

    // Defaults and checks.
    void URLChanged();
    void NameChanged();
    void FolderRule();
    bool CheckPage(int Page, const std::function<void()>& OnYes);
    void Refuse(const std::string& Text, QWidget* Focus);
    void PageChanged(int Page);
    void TimeQuestion(bool& Changed, const std::function<void()>& OnYes);

    // Handlers.
    void SelectClick();
    void MultiBrowseClick();
    void GenerateURLsClick();
    void RunBrowserLoginTest(TAuthData& Auth);
    bool RunBrowserFormFilling(const TAuthData& Auth, TWAFormFiller& Filler);
    void EditSchedulesClick();

    // Every box the wizard asks for is its own: modal to it, and an answer
    // that comes after it is gone does not reach it.
    TWindowMessageBoxes FWindowBoxes;
    TMessageBoxes& FMessages;
    TSite* FSite = nullptr;
    std::unique_ptr<TSiteDraft> FDraft;
    std::string FShownState;
    TSiteTree FCategoryTree;
    std::unique_ptr<TFilterTestForm> FTestForm;
    TMode FMode = ModeNew;
    int FSiteType = 0;
    bool FNameEdited = false;
    bool FFolderEdited = false;
    bool FUpdating = false;
    bool FAccepted = false;
    // Whether the question on leaving is open: it is asked once at a time.
    bool FAskingToLeave = false;
    bool FSchedTimeChanged = false;
    bool FUpdTimeChanged = false;
    // The page shown before the current one, and whether a change of page is
    // the program's own (no check).
    int FLastPage = 0;
    bool FChangingPage = false;

public:
    // The controls, named as the windows name them.
    QTabWidget* PageControl1;
    QWidget* PageImport;
    QWidget* PageName;
    QWidget* PageListOfURLs;
    QWidget* PageAuthentication;
    QWidget* PageFormFilling;
    QWidget* PageRange;
    QWidget* PageFileTypes;
    QWidget* PageFilters;
    QWidget* PageSchedule;
    QWidget* PageUpdating;
    QWidget* PageAdvanced;
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Help;
    // Address
    QLabel* URLLabel;
    QLineEdit* URL;
    QLineEdit* Name;
    TCategoryChooser* Category;
    QLabel* FileFolder;
    QLineEdit* Folder;
    QPushButton* Select;
    // List of URLs
    QRadioButton* MultiFile;
    QLineEdit* MultiFileName;
    QPushButton* MultiBrowse;
    QRadioButton* MultiList;
    QPlainTextEdit* MultiURLList;
    QPushButton* GenerateURLs;
    // Authentication
    QCheckBox* Authentication;
    QWidget* AuthPanel;
    QRadioButton* AuthPrompt;
    QRadioButton* AuthAuto;
    QLineEdit* AuthUsername;
    QLineEdit* Authpassword;
    QRadioButton* AuthStartingPage;
    QRadioButton* AuthLoginPage;
    QLineEdit* AuthLoginURL;
    QPushButton* AuthTest;
    QCheckBox* ForceHTTPAuth;
    QPushButton* AuthExtraFields;
    // Form filling
    QPushButton* FormDetails;
    // Range
    QRadioButton* RangeSingle;
    QRadioButton* RangeWhole;
    QRadioButton* fPrimaryDepth;
    QSpinBox* PrimaryDepth;
    QCheckBox* SubPages;
    QCheckBox* GraphicServers;
    QRadioButton* NotOthers;
    QRadioButton* Others;
    QSpinBox* ServerDepth;
    QRadioButton* fOtherDepth;
    QSpinBox* OtherDepth;
    QRadioButton* OtherAll;
    // File types
    QCheckBox* fFileSize;
    QSpinBox* FileSize;
    QCheckBox* SmallerThan;
    QSpinBox* SmallerThanSize;
    QCheckBox* Text;
    QCheckBox* Graphics;
    QCheckBox* Multimedia;
    QCheckBox* OtherTypes;
    // Filters
    TFilterRulesPage* Filters;
    // Schedule
    QRadioButton* SchedNow;
    QRadioButton* SchedGo;
    QRadioButton* SchedOnDay;
    QComboBox* SchedDay;
    TSpinTime* SchedTime;
    // Update
    QRadioButton* UpdGo;
    QRadioButton* UpdScheduleGroup;
    QComboBox* ScheduleList;
    QPushButton* EditSchedulesBtn;
    QRadioButton* UpdSchedule;
    TUpdateDetails* UpdDetails;
    // Advanced
    QCheckBox* RewriteHTTPS;
    QCheckBox* NoReParse;
    QLabel* NoReParseMemo;
    QCheckBox* StoreCookies;
    QCheckBox* IgnoreQuery;
    QCheckBox* ChangeExtensions;
    QCheckBox* DeleteOnUpdate;
    QCheckBox* QuickUpdate;
};
