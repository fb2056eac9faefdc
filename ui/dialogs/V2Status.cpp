#include "ui/dialogs/V2Status.h"

#include "engine/DLEngine.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "platform/IniFile.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "ui/controls/EngineViewWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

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
    // The file column, the last, takes the width the others leave; an
    // address too long for it keeps its server and its file name.
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setTextElideMode(Qt::ElideMiddle);
    return Grid;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name) {
    auto* Label = new QLabel(Parent);
    Label->setObjectName(QString::fromLatin1(Name));
    return Label;
}

// A figure the engine keeps current, after its caption; both explain it in
// their tooltip.
void AddFigure(QHBoxLayout* Row, QLabel* Figure, const QString& Caption, const QString& Tip) {
    auto* Label = new QLabel(Caption, Figure->parentWidget());
    Label->setObjectName(Figure->objectName() + QStringLiteral("Caption"));
    Label->setBuddy(Figure);
    Label->setToolTip(Tip);
    Figure->setToolTip(Tip);
    Figure->setMinimumWidth(Figure->fontMetrics().horizontalAdvance(QStringLiteral("000.0 MB")));
    Row->addWidget(Label);
    Row->addWidget(Figure);
}

// The figures of a transfer page: bytes received, files found, files left.
void AddFigures(QHBoxLayout* Row, QLabel* Bytes, QLabel* Files, QLabel* ToDo, bool Site) {
    const QString Of = Site ? QStringLiteral(" of the selected site")
                            : QStringLiteral(" of the running and paused sites");
    AddFigure(Row, Bytes, QStringLiteral("Received:"), QStringLiteral("Bytes received") + Of);
    AddFigure(Row, Files, QStringLiteral("Files found:"),
              QStringLiteral("Files found so far") + Of);
    AddFigure(Row, ToDo, QStringLiteral("Files left:"),
              QStringLiteral("Files found but not yet downloaded") + Of);
}

// Where the window's place is kept in the options file.
const std::string PlacementSection = "StatusWindow";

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
    // A tool window of the main window: above it, as its own windows are,
    // and never above the program's dialogs and message boxes, whose
    // buttons it would hide.
    : QWidget(MainWindow, Qt::Tool), FMainWindow(MainWindow), FErrorsFile(Folder + "Errors.txt"),
      FAutoLogFile(Folder + "AutoLog.txt") {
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

    // Large enough for every column's heading and a useful part of each
    // address at the design font, larger with a larger font.
    FDesignSize = QSize(Scaled(640), Scaled(360));
    resize(FDesignSize);
    // Smaller still shows a few transfers.
    setMinimumSize(Scaled(380), Scaled(230));
    FThreadsGrid->setColumnWidth(0, Scaled(100));
    FThreadsGrid->setColumnWidth(1, Scaled(45));
    FThreadsGrid->setColumnWidth(2, PercentWidth());
    FSiteGrid->setColumnWidth(0, Scaled(45));
    FSiteGrid->setColumnWidth(1, PercentWidth());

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
    // A hidden window's place was kept as it was hidden.
    if (isVisible())
        SavePlacement();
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
    auto* ThreadsLabel = new QLabel(QStringLiteral("Threads:"), Page);
    ThreadsLabel->setBuddy(FThreads);
    FThreads->setToolTip(QStringLiteral("Number of files downloaded at the same time"));
    Top->addWidget(ThreadsLabel);
    Top->addWidget(FThreads);
    Top->addSpacing(8);
    AddFigures(Top, FBytesRcvd, FFiles, FToDo, false);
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
    AddFigures(Top, FSiteBytesRcvd, FSiteFiles, FSiteToDo, true);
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
        resize(ExpandedSize());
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

QSize TV2Status::ExpandedSize() const {
    return FDesignSize + QSize(Scaled(200), Scaled(120));
}

int TV2Status::PercentWidth() const {
    // Wide enough for the word shown while a server has not answered yet.
    return std::max(Scaled(30), fontMetrics().horizontalAdvance(QStringLiteral("waiting")) + 8);
}

int TV2Status::Scaled(int Pixels) const {
    // The widths suit a font in which "100%" is 24 pixels wide, as it fits
    // the "%" column; a wider font widens the fixed columns alike.
    const double Wide = fontMetrics().horizontalAdvance(QStringLiteral("100%")) / 24.0;
    return qRound(Pixels * std::max(1.0, Wide));
}

QPoint TV2Status::BesidePosition(const QRect& MainFrame, const QSize& Frame, const QRect& Screen) {
    // Right of the main window, else left of it; where neither fits, over
    // its lower right corner, inside the screen.
    const int Top = std::clamp(MainFrame.top(), Screen.top(),
                               std::max(Screen.top(), Screen.bottom() + 1 - Frame.height()));
    if (MainFrame.right() + 1 + Frame.width() <= Screen.right() + 1)
        return {MainFrame.right() + 1, Top};
    if (MainFrame.left() - Frame.width() >= Screen.left())
        return {MainFrame.left() - Frame.width(), Top};
    const int Left = std::max(Screen.left(),
                              std::min(MainFrame.right() + 1, Screen.right() + 1) - Frame.width());
    const int Lower = std::max(Screen.top(), std::min(MainFrame.bottom() + 1, Screen.bottom() + 1) -
                                                 Frame.height());
    return {Left, Lower};
}

void TV2Status::Place() {
    FPlaced = true;
    if (!GlobalsFileName.empty()) {
        try {
            const platform::IniFile Ini(GlobalsFileName);
            if (Ini.ValueExists(PlacementSection, "Width")) {
                // The place of the window's inside, as saved: the frame
                // around it is the window manager's, and may differ in
                // size from what it was when the window was first placed.
                const QRect Kept(Ini.ReadInteger(PlacementSection, "Left", geometry().x()),
                                 Ini.ReadInteger(PlacementSection, "Top", geometry().y()),
                                 Ini.ReadInteger(PlacementSection, "Width", width()),
                                 Ini.ReadInteger(PlacementSection, "Height", height()));
                // A place on a screen that is gone is no place.
                const QScreen* Screen = QGuiApplication::screenAt(Kept.center());
                if (Screen != nullptr) {
                    setGeometry(QRect(Kept.topLeft(), Kept.size().expandedTo(minimumSize())));
                    return;
                }
            }
        } catch (const std::exception& Error) {
            GetLog().Add(std::string("Status window place: ") + Error.what());
        }
    }
    if (FMainWindow == nullptr || !FMainWindow->isVisible())
        return;
    const QScreen* Screen = FMainWindow->screen();
    if (Screen == nullptr)
        return;
    // The frame around the window is about as wide as the main window's.
    const QSize Frame = size() + (FMainWindow->frameGeometry().size() - FMainWindow->size());
    move(BesidePosition(FMainWindow->frameGeometry(), Frame, Screen->availableGeometry()));
}

void TV2Status::SavePlacement() {
    if (!FPlaced || GlobalsFileName.empty())
        return;
    try {
        platform::IniFile Ini(GlobalsFileName);
        // The inside, not the frame: restored with the same measure, the
        // window comes back exactly where it was left.
        Ini.WriteInteger(PlacementSection, "Left", geometry().x());
        Ini.WriteInteger(PlacementSection, "Top", geometry().y());
        Ini.WriteInteger(PlacementSection, "Width", width());
        Ini.WriteInteger(PlacementSection, "Height", height());
        Ini.UpdateFile();
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Status window place: ") + Error.what());
    }
}

namespace {

// How many windows a window is opened from: a box asked from a dialog comes
// after that dialog.
int Nesting(const QWidget* Window) {
    int Depth = 0;
    for (const QWidget* Up = Window->parentWidget(); Up != nullptr; Up = Up->parentWidget())
        if (Up->isWindow())
            ++Depth;
    return Depth;
}

} // namespace

void TV2Status::KeepDialogsAbove() {
    // Coming up while a dialog or a question is open (downloads start from
    // the schedule), this window must not cover it: those go back on top,
    // the ones opened from others last.
    std::vector<QWidget*> Dialogs;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window != this && Window->isVisible() && qobject_cast<QDialog*>(Window) != nullptr)
            Dialogs.push_back(Window);
    std::stable_sort(Dialogs.begin(), Dialogs.end(), [](const QWidget* A, const QWidget* B) {
        const bool ModalA = A->isModal(), ModalB = B->isModal();
        if (ModalA != ModalB)
            return !ModalA;
        return Nesting(A) < Nesting(B);
    });
    for (QWidget* Dialog : Dialogs)
        Dialog->raise();
}

void TV2Status::showEvent(QShowEvent* Event) {
    if (!FPlaced)
        Place();
    QWidget::showEvent(Event);
    // Once this window is mapped (after this event).
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            KeepDialogsAbove();
    });
    FPages->setCurrentIndex(ThreadsPage);
    if (FOnVisibleChange)
        FOnVisibleChange(true);
}

void TV2Status::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    SavePlacement();
    if (FOnVisibleChange)
        FOnVisibleChange(false);
}

void TV2Status::SetOnVisibleChange(std::function<void(bool Visible)> Callback) {
    FOnVisibleChange = std::move(Callback);
}
