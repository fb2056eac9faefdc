#include "pollview/Main.h"

#include "foundation/UrlAddress.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "pollview/SurveyAddress.h"
#include "pollview/SurveyClosing.h"
#include "pollview/SurveyPage.h"
#include "pollview/SurveyVersion.h"
#include "ui/controls/MessageBoxes.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <filesystem>
#include <system_error>

TForm1::TForm1(std::string SettingsFile, std::vector<std::string> Parameters,
               TMessageBoxes* Messages, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FSettingsFile(std::move(SettingsFile)), FParameters(std::move(Parameters)),
      FMessages(Messages),
      // A profile of its own that keeps nothing on disk: the survey's
      // cookies and storage last as long as the window.
      FProfile(new QWebEngineProfile(this)) {
    if (FMessages == nullptr) {
        FOwnMessages = std::make_unique<TScreenMessageBoxes>(this);
        FMessages = FOwnMessages.get();
    }
    setWindowTitle(QStringLiteral("Survey"));
    resize(306, 378);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 8, 8, 8);
    FPanel1 = new QFrame(this);
    FPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPanel1->setLineWidth(1);
    Layout->addWidget(FPanel1);

    auto* PanelLayout = new QVBoxLayout(FPanel1);
    PanelLayout->setContentsMargins(FPanel1->frameWidth(), FPanel1->frameWidth(),
                                    FPanel1->frameWidth(), FPanel1->frameWidth());
    FWebBrowser = new QWebEngineView(FPanel1);
    FPage = new TSurveyPage(FProfile, this);
    FWebBrowser->setPage(FPage);
    PanelLayout->addWidget(FWebBrowser);
    // Says why there is no survey to show, in place of an empty page.
    FNotice = new QLabel(FPanel1);
    FNotice->setObjectName(QStringLiteral("Notice"));
    FNotice->setWordWrap(true);
    FNotice->setTextFormat(Qt::PlainText);
    FNotice->setAlignment(Qt::AlignCenter);
    FNotice->setMargin(12);
    FNotice->hide();
    PanelLayout->addWidget(FNotice);

    FPage->OnBeforeNavigate = [this](const std::string& Address, const std::string& PostData) {
        WebBrowserBeforeNavigate2(Address, PostData);
    };
    connect(FPage, &QWebEnginePage::loadFinished, this, [this] { WebBrowserDownloadComplete(); });
}

TForm1::~TForm1() {
    // The view and the page go before the profile they use.
    delete FWebBrowser;
    delete FPage;
    delete FProfile;
}

void TForm1::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    TSurveyMessages Messages;
    ReadSettings();
    ReadCommandLine(FConfig, FParameters, Messages);
    ApplyWindowSettings();
    LookUpVersion(FConfig, Messages);
    SetIcon(Messages);
    FSurveyUrl = SurveyAddress(FConfig, Messages);

    // The page opens once every problem has been seen, as it would after
    // boxes that wait for the user.
    if (Messages.empty()) {
        OpenSurvey();
        return;
    }
    for (std::size_t I = 0; I < Messages.size(); ++I) {
        TMessageAnswered Then;
        if (I + 1 == Messages.size()) {
            Then = [this](TMessageAnswer) { OpenSurvey(); };
        }
        FMessages->Show({TMessageKind::Plain, Messages[I], TMessageButtons::Ok}, std::move(Then));
    }
}

void TForm1::ReadSettings() {
    try {
        const platform::IniFile File(FSettingsFile);
        ReadSettingsFile(FConfig, File);
    } catch (const std::system_error&) {
        // A settings file that cannot be read counts as missing: every
        // setting keeps its empty start.
    }
}

void TForm1::ApplyWindowSettings() {
    if (!FConfig.Caption.empty()) {
        setWindowTitle(QString::fromStdString(FConfig.Caption));
    }
    if (FConfig.BrowserWidth != 0 || FConfig.BrowserHeight != 0) {
        // The browser takes what the window's margins and the panel's bevel
        // leave, so the window changes by the browser's change.
        layout()->activate();
        const int Width = FConfig.BrowserWidth != 0
                              ? width() + FConfig.BrowserWidth - FWebBrowser->width()
                              : width();
        const int Height = FConfig.BrowserHeight != 0
                               ? height() + FConfig.BrowserHeight - FWebBrowser->height()
                               : height();
        resize(Width, Height);
        layout()->activate();
    }
    if (const QScreen* Screen = screen()) {
        move(Screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::SetIcon(TSurveyMessages& Messages) {
    if (FConfig.IconFile.empty()) {
        return;
    }
    std::string Path = ExpandFolderToken(FConfig.IconFile, FConfig, Messages);
    if (Path.empty() || Path.front() != '/') {
        Path = platform::ProgramFolder() + Path;
    }
    std::error_code Error;
    if (!std::filesystem::exists(Path, Error)) {
        Report(FConfig, Messages, "WARNING: Icon file not found: " + Path);
    }
    // The icon of that number in the file: every size of the first one, or
    // the picture of that number in a file that holds several.
    QIcon Icon;
    const QString File = QString::fromStdString(Path);
    if (FConfig.IconIndex == 0) {
        Icon = QIcon(File);
    } else {
        QImageReader Reader(File);
        if (Reader.jumpToImage(FConfig.IconIndex)) {
            const QImage Image = Reader.read();
            if (!Image.isNull()) {
                Icon = QIcon(QPixmap::fromImage(Image));
            }
        }
    }
    if (!Icon.isNull()) {
        QApplication::setWindowIcon(Icon);
        setWindowIcon(Icon);
    }
}

void TForm1::OpenSurvey() {
    // Only a web address is shown; without one the window says what is
    // missing or wrong, whether in test mode or not.
    const std::string Problem = SurveyUrlProblem(FConfig.Url);
    if (Problem.empty() && IsWebAddress(FSurveyUrl)) {
        FPage->load(QUrl(QString::fromStdString(FSurveyUrl)));
        return;
    }
    FNotice->setText(QString::fromStdString(Problem));
    FWebBrowser->hide();
    FNotice->show();
}

void TForm1::WebBrowserBeforeNavigate2(const std::string& Address, const std::string& PostData) {
    // The navigation goes on; the window closes around it.
    if (IsClosingNavigation(Address, PostData)) {
        CloseLater();
    }
}

void TForm1::WebBrowserDownloadComplete() {
    if (IsClosingLocation(FPage->url().toString(QUrl::FullyEncoded).toStdString())) {
        CloseLater();
    }
}

void TForm1::CloseLater() {
    // Not from inside the page's own callback.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
