#include "ui/dialogs/V2Status.h"

#include "engine/DLEngine.h"
#include "foundation/DateUtil.h"
#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "ui/controls/EngineViewWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <filesystem>

namespace {

QTableWidget* MakeGrid(QWidget* Parent, const char* Name, const QStringList& Titles) {
    auto* Grid = new QTableWidget(0, static_cast<int>(Titles.size()), Parent);
    Grid->setObjectName(QString::fromLatin1(Name));
    Grid->setHorizontalHeaderLabels(Titles);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setFocusPolicy(Qt::NoFocus);
    return Grid;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name) {
    auto* Label = new QLabel(Parent);
    Label->setObjectName(QString::fromLatin1(Name));
    return Label;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption) {
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

// A page of transfers: the row of figures Top, the two pause buttons with
// Details at the right (in that order in Buttons), the grid below taking the
// rest.
void LayOutTransferPage(QWidget* Page, QHBoxLayout* Top, std::array<QPushButton*, 3> Buttons,
                        QTableWidget* Grid) {
    auto* Row = new QHBoxLayout;
    Row->addWidget(Buttons[0]);
    Row->addWidget(Buttons[1]);
    Row->addStretch();
    Row->addWidget(Buttons[2]);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addLayout(Top);
    Layout->addLayout(Row);
    Layout->addWidget(Grid, 1);
}

// The whole day of a date-time.
TDateTime Day(TDateTime D) {
    return std::floor(D);
}

} // namespace

TV2Status::TV2Status(QWidget* MainWindow, std::string Folder)
    : QWidget(MainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), FMainWindow(MainWindow),
      FErrorsFile(Folder + "Errors.txt"), FAutoLogFile(Folder + "AutoLog.txt") {
    setObjectName(QStringLiteral("V2Status"));
    setWindowTitle(QStringLiteral("Download Status"));
    // Showing itself when downloads start must not take the keyboard from
    // whatever the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));
    FPages->setFocusPolicy(Qt::NoFocus);
    FPages->addTab(MakeThreadsPage(), QStringLiteral("Threads"));
    FPages->addTab(MakeSitesPage(), QStringLiteral("Sites"));
    FPages->addTab(MakeParsingPage(), QStringLiteral("Parsing"));
    FPages->addTab(MakeLogPage(FErrorList, FClear, QStringLiteral("Clear errors"), 3),
                   QStringLiteral("Errors"));
    FPages->addTab(MakeLogPage(FAutoList, FClearLog, QStringLiteral("Clear log"), 4),
                   QStringLiteral("AutoLog"));
    FErrorList->setObjectName(QStringLiteral("ErrorList"));
    FAutoList->setObjectName(QStringLiteral("AutoList"));
    FClear->setObjectName(QStringLiteral("Clear"));
    FClearLog->setObjectName(QStringLiteral("ClearLog"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->addWidget(FPages);

    connect(FClear, &QPushButton::clicked, this, [this] { ClearList(FErrorList, FAutoList); });
    connect(FClearLog, &QPushButton::clicked, this, [this] { ClearList(FAutoList, FErrorList); });
    for (QPushButton* Button : FDetails)
        connect(Button, &QPushButton::clicked, this, &TV2Status::DetailsClick);

    FDesignSize = QSize(380, 230);
    resize(FDesignSize);
    setMinimumSize(FDesignSize);
    FThreadsGrid->setColumnWidth(0, Scaled(100));
    FThreadsGrid->setColumnWidth(1, Scaled(45));
    FThreadsGrid->setColumnWidth(2, Scaled(30));
    FSiteGrid->setColumnWidth(0, Scaled(45));
    FSiteGrid->setColumnWidth(1, Scaled(30));
    FitFileColumns();

    FThreadsGridView = std::make_unique<TTableGridView>(FThreadsGrid);
    FSiteGridView = std::make_unique<TTableGridView>(FSiteGrid);
    FThreadsView = std::make_unique<TWidgetSpinEditView>(FThreads);
    FSiteView = std::make_unique<TWidgetComboBoxView>(FSite);
    FBytesRcvdView = std::make_unique<TWidgetLabelView>(FBytesRcvd);
    FFilesView = std::make_unique<TWidgetLabelView>(FFiles);
    FToDoView = std::make_unique<TWidgetLabelView>(FToDo);
    FSiteBytesRcvdView = std::make_unique<TWidgetLabelView>(FSiteBytesRcvd);
    FSiteFilesView = std::make_unique<TWidgetLabelView>(FSiteFiles);
    FSiteToDoView = std::make_unique<TWidgetLabelView>(FSiteToDo);
    FQueuedView = std::make_unique<TWidgetLabelView>(FQueued);
    FCurrentSiteView = std::make_unique<TWidgetLabelView>(FCurrentSite);
    FParseProgressView = std::make_unique<TWidgetProgressBarView>(FParseProgress);
    FPauseView = std::make_unique<TWidgetButtonView>(FPause);
    FPauseParseView = std::make_unique<TWidgetButtonView>(FPauseParse);
    FSitePauseView = std::make_unique<TWidgetButtonView>(FSitePause);
    FSitePauseParseView = std::make_unique<TWidgetButtonView>(FSitePauseParse);
}

TV2Status::~TV2Status() {
    ReleaseEngine();
}

QWidget* TV2Status::MakeThreadsPage() {
    auto* Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("ThreadsPage"));
    FThreads = new QSpinBox(Page);
    FThreads->setObjectName(QStringLiteral("Threads"));
    FThreads->setRange(1, TDLEngine::MaxThreadCount);
    FThreads->setFocusPolicy(Qt::ClickFocus);
    FBytesRcvd = MakeLabel(Page, "BytesRcvd");
    FFiles = MakeLabel(Page, "Files");
    FToDo = MakeLabel(Page, "ToDo");
    FPause = MakeButton(Page, "Pause", QStringLiteral("Quick Pause"));
    FPauseParse = MakeButton(Page, "PauseParse", QStringLiteral("Pause && Parse"));
    FDetails[0] = MakeButton(Page, "Details1", QStringLiteral("Details >>"));
    FThreadsGrid = MakeGrid(Page, "ThreadsGrid",
                            {QStringLiteral("Site"), QStringLiteral("Attempt"), QStringLiteral("%"),
                             QStringLiteral("File")});
    auto* Top = new QHBoxLayout;
    Top->addWidget(new QLabel(QStringLiteral("Threads:"), Page));
    Top->addWidget(FThreads);
    Top->addWidget(FBytesRcvd);
    Top->addWidget(FFiles);
    Top->addWidget(FToDo);
    Top->addStretch();
    LayOutTransferPage(Page, Top, {FPause, FPauseParse, FDetails[0]}, FThreadsGrid);
    return Page;
}

QWidget* TV2Status::MakeSitesPage() {
    auto* Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("Sites"));
    FSite = new QComboBox(Page);
    FSite->setObjectName(QStringLiteral("Site"));
    FSite->setFocusPolicy(Qt::ClickFocus);
    FSiteBytesRcvd = MakeLabel(Page, "SiteBytesRcvd");
    FSiteFiles = MakeLabel(Page, "SiteFiles");
    FSiteToDo = MakeLabel(Page, "SiteToDo");
    FSitePause = MakeButton(Page, "SitePause", QStringLiteral("Quick Pause"));
    FSitePauseParse = MakeButton(Page, "SitePauseParse", QStringLiteral("Pause && Parse"));
    FDetails[1] = MakeButton(Page, "Details2", QStringLiteral("Details >>"));
    FSiteGrid = MakeGrid(Page, "SiteGrid",
                         {QStringLiteral("Attempt"), QStringLiteral("%"), QStringLiteral("File")});
    auto* Top = new QHBoxLayout;
    Top->addWidget(FSite, 1);
    Top->addWidget(FSiteBytesRcvd);
    Top->addWidget(FSiteFiles);
    Top->addWidget(FSiteToDo);
    LayOutTransferPage(Page, Top, {FSitePause, FSitePauseParse, FDetails[1]}, FSiteGrid);
    return Page;
}

QWidget* TV2Status::MakeParsingPage() {
    auto* Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("Parsing"));
    FQueued = MakeLabel(Page, "Queued");
    FCurrentSite = MakeLabel(Page, "CurrentSite");
    FParseProgress = new QProgressBar(Page);
    FParseProgress->setObjectName(QStringLiteral("ParseProgress"));
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(FQueued);
    Layout->addWidget(FCurrentSite);
    Layout->addWidget(FParseProgress);
    Layout->addStretch();
    return Page;
}

QWidget* TV2Status::MakeLogPage(QPlainTextEdit*& List, QPushButton*& Clear,
                                const QString& ClearText, int Details) {
    auto* Page = new QWidget(this);
    Page->setObjectName(Details == 3 ? QStringLiteral("ErrorPage") : QStringLiteral("AutoLog"));
    List = new QPlainTextEdit(Page);
    List->setReadOnly(true);
    List->setFocusPolicy(Qt::ClickFocus);
    List->setLineWrapMode(QPlainTextEdit::NoWrap);
    Clear = MakeButton(Page, "", ClearText);
    FDetails[Details - 1] =
        MakeButton(Page, Details == 3 ? "Details3" : "Details4", QStringLiteral("Expand"));
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(Clear);
    Buttons->addStretch();
    Buttons->addWidget(FDetails[Details - 1]);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(List, 1);
    Layout->addLayout(Buttons);
    return Page;
}

void TV2Status::SetEngine(TDLEngine* Engine) {
    if (Engine == FEngine)
        return;
    ReleaseEngine();
    FEngine = Engine;
    if (FEngine != nullptr)
        BindViews(*FEngine, true);
}

void TV2Status::ReleaseEngine() {
    if (FEngine == nullptr)
        return;
    BindViews(*FEngine, false);
    FEngine = nullptr;
}

void TV2Status::BindViews(TDLEngine& Engine, bool Bind) {
    const auto View = [Bind](auto& Owned) { return Bind ? Owned.get() : nullptr; };
    // The engine reads the slot count from its edit and the site from its
    // combo box as soon as it has them: the order is the engine's.
    Engine.SetThreadsGrid(View(FThreadsGridView));
    Engine.SetThreadsEdit(View(FThreadsView));
    Engine.SetBytesRcvdLabel(View(FBytesRcvdView));
    Engine.SetFilesLabel(View(FFilesView));
    Engine.SetToDoLabel(View(FToDoView));
    Engine.SetSiteGrid(View(FSiteGridView));
    Engine.SetSiteCombo(View(FSiteView));
    Engine.SetSiteBytesRcvdLabel(View(FSiteBytesRcvdView));
    Engine.SetSiteFilesLabel(View(FSiteFilesView));
    Engine.SetSiteToDoLabel(View(FSiteToDoView));
    Engine.SetQueuedLabel(View(FQueuedView));
    Engine.SetCurrentSiteLabel(View(FCurrentSiteView));
    Engine.SetParseProgressBar(View(FParseProgressView));
    Engine.SetPauseButton(View(FPauseView));
    Engine.SetPauseParseButton(View(FPauseParseView));
    Engine.SetSitePauseButton(View(FSitePauseView));
    Engine.SetSitePauseParseButton(View(FSitePauseParseView));
}

void TV2Status::SetIdle(bool Idle) {
    FIdle = Idle;
    if (Idle) {
        if (FErrorList->document()->isEmpty())
            hide();
    } else {
        ShowIfMainVisible();
    }
}

void TV2Status::ShowIfMainVisible() {
    if (FMainWindow == nullptr || FMainWindow->isVisible())
        show();
}

void TV2Status::AddError(const std::string& Text) {
    AddLine(FErrorList, FErrorDate, ErrorPage, Text);
}

void TV2Status::AddAutoLog(const std::string& Text) {
    AddLine(FAutoList, FAutoLogDate, AutoLogPage, Text);
}

void TV2Status::AddLine(QPlainTextEdit* List, TDateTime& LastDate, TPage Page,
                        const std::string& Text) {
    try {
        const TDateTime Time = Now();
        if (Day(Time) != LastDate) {
            List->appendPlainText(QString::fromStdString(ShortDateStr(Time)));
            LastDate = Day(Time);
        }
        List->appendPlainText(QString::fromStdString(LongTimeStr(Time) + " " + Text));
        SaveLogs();
        FPages->setCurrentIndex(Page);
    } catch (const std::exception& Error) {
        // A log line must never become a new error of its own.
        GetLog().Add(std::string("Status log: ") + Error.what());
    }
}

void TV2Status::SaveLogs() {
    const struct {
        const QPlainTextEdit* List;
        const std::string& File;
    } Logs[] = {{FErrorList, FErrorsFile}, {FAutoList, FAutoLogFile}};
    for (const auto& Log : Logs) {
        if (!Log.List->document()->isEmpty()) {
            const std::string Text = Log.List->toPlainText().toStdString() + "\n";
            if (!platform::ReplaceFileSafely(Log.File, Text))
                GetLog().Add("Unable to write " + Log.File);
            continue;
        }
        std::error_code Error;
        if (std::filesystem::exists(Log.File, Error) && !std::filesystem::remove(Log.File, Error))
            GetLog().Add("Unable to delete " + Log.File + ": " + Error.message());
    }
}

void TV2Status::LoadLogs() {
    for (const auto& [List, File] :
         {std::pair{FErrorList, &FErrorsFile}, std::pair{FAutoList, &FAutoLogFile}}) {
        if (const std::optional<std::string> Text = platform::ReadFileBytes(*File)) {
            QString Value = QString::fromStdString(*Text);
            while (Value.endsWith(QLatin1Char('\n')) || Value.endsWith(QLatin1Char('\r')))
                Value.chop(1);
            List->setPlainText(Value);
        }
    }
    const bool Errors = !FErrorList->document()->isEmpty();
    if (Errors || !FAutoList->document()->isEmpty()) {
        ShowIfMainVisible();
        FPages->setCurrentIndex(Errors ? ErrorPage : AutoLogPage);
    }
}

void TV2Status::ClearList(QPlainTextEdit* List, const QPlainTextEdit* Other) {
    List->clear();
    SaveLogs();
    if (FIdle && Other->document()->isEmpty())
        hide();
}

void TV2Status::DetailsClick() {
    const bool Expand = !FDetails[0]->text().startsWith(QLatin1Char('<'));
    if (Expand) {
        resize(500, 310);
        FDetails[0]->setText(QStringLiteral("<< Details"));
        FDetails[1]->setText(QStringLiteral("<< Details"));
        FDetails[2]->setText(QStringLiteral("Collapse"));
        FDetails[3]->setText(QStringLiteral("Collapse"));
    } else {
        resize(FDesignSize);
        FDetails[0]->setText(QStringLiteral("Details >>"));
        FDetails[1]->setText(QStringLiteral("Details >>"));
        FDetails[2]->setText(QStringLiteral("Expand"));
        FDetails[3]->setText(QStringLiteral("Expand"));
    }
}

void TV2Status::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    FitFileColumns();
}

int TV2Status::Scaled(int Pixels) const {
    // The widths suit a font in which "100%" is 24 pixels wide, as it fits
    // the "%" column; a wider font widens the fixed columns alike.
    const double Wide = fontMetrics().horizontalAdvance(QStringLiteral("100%")) / 24.0;
    return qRound(Pixels * std::max(1.0, Wide));
}

void TV2Status::FitFileColumns() {
    // The file column takes what the others leave.
    const int W = std::max(FThreadsGrid->width(), FSiteGrid->width());
    // With the design font: W - 183 and W - 82.
    const int Threads = FThreadsGrid->columnWidth(0) + FThreadsGrid->columnWidth(1) +
                        FThreadsGrid->columnWidth(2) + 8;
    const int Site = FSiteGrid->columnWidth(0) + FSiteGrid->columnWidth(1) + 7;
    FThreadsGrid->setColumnWidth(3, std::max(30, W - Threads));
    FSiteGrid->setColumnWidth(2, std::max(30, W - Site));
}

void TV2Status::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    FPages->setCurrentIndex(ThreadsPage);
    if (FOnVisibleChange)
        FOnVisibleChange(true);
}

void TV2Status::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    if (FOnVisibleChange)
        FOnVisibleChange(false);
}

void TV2Status::SetOnVisibleChange(std::function<void(bool Visible)> Callback) {
    FOnVisibleChange = std::move(Callback);
}
