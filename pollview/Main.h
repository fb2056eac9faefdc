#pragma once

#include "pollview/SurveyConfig.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class TMessageBoxes;
class TSurveyPage;

// The survey window: one browser that shows the configured survey page and
// closes the window when the page says it is done.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // SettingsFile: the path of "Pollwright.ini"; Parameters: the command
    // line without the program's name; Messages: where test-mode problems
    // are shown (boxes on the screen when null).
    TForm1(std::string SettingsFile, std::vector<std::string> Parameters,
           TMessageBoxes* Messages = nullptr, QWidget* Parent = nullptr);
    ~TForm1() override;

    // The settings in force once the window has been shown.
    const TSurveyConfig& Config() const { return FConfig; }
    // The address of the survey page as built; empty until shown.
    const std::string& SurveyUrl() const { return FSurveyUrl; }
    QWebEngineView* WebBrowser() const { return FWebBrowser; }
    // Shown in place of the browser when there is no survey address to open.
    QLabel* Notice() const { return FNotice; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    void ReadSettings();
    void ApplyWindowSettings();
    void SetIcon(TSurveyMessages& Messages);
    void OpenSurvey();
    void WebBrowserBeforeNavigate2(const std::string& Address, const std::string& PostData);
    void WebBrowserDownloadComplete();
    void CloseLater();

    const std::string FSettingsFile;
    const std::vector<std::string> FParameters;
    std::unique_ptr<TMessageBoxes> FOwnMessages;
    TMessageBoxes* FMessages;
    TSurveyConfig FConfig;
    std::string FSurveyUrl;
    bool FShown = false;

    QWebEngineProfile* FProfile;
    QFrame* FPanel1;
    TSurveyPage* FPage;
    QWebEngineView* FWebBrowser;
    QLabel* FNotice;
};
