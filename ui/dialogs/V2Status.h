#pragma once

#include "foundation/DateTime.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TDLEngine;
class TGridView;
class TLabelView;
class TSpinEditView;
class TComboBoxView;
class TProgressBarView;
class TButtonView;

// "Download Status": what the engine does (its slots, the selected site,
// the parse queue) and two running logs, the errors of finished runs and the
// automatic log of unattended work. It shows itself when downloads start
// while the main window is visible, and hides itself when they end without
// errors. It stays on top of the main window and never takes the keyboard
// focus when it shows.
class TV2Status : public QWidget {
    Q_OBJECT
public:
    // The pages, in their order.
    enum TPage { ThreadsPage, SitesPage, ParsingPage, ErrorPage, AutoLogPage };

    // MainWindow: the window whose visibility decides whether busy
    // downloads show this one. Folder: where "Errors.txt" and "AutoLog.txt"
    // live.
    TV2Status(QWidget* MainWindow, std::string Folder);
    ~TV2Status() override;

    // Hands the engine this window's displays; the engine keeps them
    // current from then on.
    void SetEngine(TDLEngine* Engine);
    void SetIdle(bool Idle);
    bool Idle() const { return FIdle; }
    // Append a timed line (after a date line on a new day) to the list,
    // save the logs and open the list's page. They never raise: a failed
    // write goes to the event log.
    void AddError(const std::string& Text);
    void AddAutoLog(const std::string& Text);
    void LoadLogs();
    void SaveLogs();
    void SetOnVisibleChange(std::function<void(bool Visible)> Callback);

    const std::string& ErrorsFile() const { return FErrorsFile; }
    const std::string& AutoLogFile() const { return FAutoLogFile; }

    QTabWidget* Pages() const { return FPages; }
    QTableWidget* ThreadsGrid() const { return FThreadsGrid; }
    QTableWidget* SiteGrid() const { return FSiteGrid; }
    QPlainTextEdit* ErrorList() const { return FErrorList; }
    QPlainTextEdit* AutoList() const { return FAutoList; }
    QPushButton* Details(int N) const { return FDetails[N - 1]; }
    QPushButton* ClearButton() const { return FClear; }
    QPushButton* ClearLogButton() const { return FClearLog; }
    QPushButton* PauseButton() const { return FPause; }
    QPushButton* SitePauseButton() const { return FSitePause; }
    QSize DesignSize() const { return FDesignSize; }
    QSize ExpandedSize() const;

    // Where the window (of frame size Frame) goes on its first showing:
    // beside the main window's frame MainFrame on a screen whose free area
    // is Screen, over the main window's lower right corner where there is
    // no room beside it. Later showings keep the place the user gave it,
    // kept in the options file across runs.
    static QPoint BesidePosition(const QRect& MainFrame, const QSize& Frame, const QRect& Screen);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    QWidget* MakeThreadsPage();
    QWidget* MakeSitesPage();
    QWidget* MakeParsingPage();
    QWidget* MakeLogPage(QPlainTextEdit*& List, QPushButton*& Clear, const QString& ClearText,
                         int Details);
    void AddLine(QPlainTextEdit* List, TDateTime& LastDate, TPage Page, const std::string& Text);
    void ClearList(QPlainTextEdit* List, const QPlainTextEdit* Other);
    void DetailsClick();
    void ShowIfMainVisible();
    int PercentWidth() const;
    int Scaled(int Pixels) const;
    void Place();
    void KeepDialogsAbove();
    void SavePlacement();
    void ReleaseEngine();
    // Hands the engine the views (Bind) or takes them back.
    void BindViews(TDLEngine& Engine, bool Bind);

    QWidget* FMainWindow;
    std::string FErrorsFile;
    std::string FAutoLogFile;
    TDateTime FErrorDate = 0;
    TDateTime FAutoLogDate = 0;
    QSize FDesignSize;
    bool FIdle = true;
    bool FPlaced = false;
    std::function<void(bool)> FOnVisibleChange;
    TDLEngine* FEngine = nullptr;

    QTabWidget* FPages = nullptr;
    QSpinBox* FThreads = nullptr;
    QLabel* FBytesRcvd = nullptr;
    QLabel* FFiles = nullptr;
    QLabel* FToDo = nullptr;
    QPushButton* FPause = nullptr;
    QPushButton* FPauseParse = nullptr;
    QTableWidget* FThreadsGrid = nullptr;
    QComboBox* FSite = nullptr;
    QLabel* FSiteBytesRcvd = nullptr;
    QLabel* FSiteFiles = nullptr;
    QLabel* FSiteToDo = nullptr;
    QPushButton* FSitePause = nullptr;
    QPushButton* FSitePauseParse = nullptr;
    QTableWidget* FSiteGrid = nullptr;
    QLabel* FQueued = nullptr;
    QLabel* FCurrentSite = nullptr;
    QProgressBar* FParseProgress = nullptr;
    QPlainTextEdit* FErrorList = nullptr;
    QPlainTextEdit* FAutoList = nullptr;
    QPushButton* FClear = nullptr;
    QPushButton* FClearLog = nullptr;
    QPushButton* FDetails[4] = {};

    // The engine's views over the widgets above.
    std::unique_ptr<TGridView> FThreadsGridView, FSiteGridView;
    std::unique_ptr<TSpinEditView> FThreadsView;
    std::unique_ptr<TComboBoxView> FSiteView;
    std::unique_ptr<TLabelView> FBytesRcvdView, FFilesView, FToDoView, FSiteBytesRcvdView,
        FSiteFilesView, FSiteToDoView, FQueuedView, FCurrentSiteView;
    std::unique_ptr<TProgressBarView> FParseProgressView;
    std::unique_ptr<TButtonView> FPauseView, FPauseParseView, FSitePauseView, FSitePauseParseView;
};
