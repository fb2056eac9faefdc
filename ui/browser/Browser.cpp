/*
 * Puts a browser control into a parent widget and ties it to the window around it: address box,
 * stop and print actions, back and forward actions and status bar. Commands go from here to the
 * control, and its events come back through the handlers set in the constructor, which update
 * those parts and then call the owner's own handlers. The control can be missing, so the commands
 * check for it. Addresses that are not for the pane go to OpenOutside, which reports a failure in
 * a message box.
 */
#include "ui/browser/Browser.h"

#include "foundation/WebPageLauncher.h"
#include "platform/OpenUrl.h"
#include "ui/controls/Controls2.h"
#include "ui/controls/MessageBoxes.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

namespace {

// The numbers of the error box, as the Windows shell gave them: the address
// is one that is never handed to another program (access denied), or the
// desktop's opener could not be started (not found).
constexpr int kRefusedAddress = 5;
constexpr int kNoOpener = 2;

// A local file, given as a path or a file address.
bool IsLocalAddress(const std::string& Address) {
    // A plain path has no scheme, so QUrl alone would not see it as local.
    return Address.starts_with('/') || QUrl(QString::fromStdString(Address)).isLocalFile();
}

} // namespace

TBrowser::TBrowser(QWidget* Parent, TBrowserControlKind Kind, TBrowserControlFactory Factory)
    : QObject(Parent), FParent(Parent) {
    // A factory may return null. The browser then has no control, no handlers and no event filter,
    // and Navigate can only open addresses outside.
    if (Factory) {
        FControl = Factory(Parent);
    } else {
        FControl = std::make_unique<TWebEngineControl>(Parent, Kind);
    }
    // Kept for the object's whole life, so that SetMessageBoxes(nullptr) has something to go back
    // to.
    FOwnMessages = std::make_unique<TScreenMessageBoxes>(Parent);
    FMessages = FOwnMessages.get();
    if (FControl) {
        FControl->OnBeforeNavigate2 = [this](TBeforeNavigate2Args& Args) { BeforeNavigate2(Args); };
        FControl->OnCommandStateChange = [this](int Command, bool Enable) {
            CommandStateChange(Command, Enable);
        };
        FControl->OnNavigateComplete2 = [this](const std::string& Address) {
            NavigateComplete2(Address);
        };
        FControl->OnProgressChange = [this](int Progress, int ProgressMax) {
            ProgressChange(Progress, ProgressMax);
        };
        FControl->OnStatusTextChange = [this](const std::string& Text) { StatusTextChange(Text); };
        // The owner's handler is looked up at each call, so it can be set after construction.
        // Without one the control gets an empty folder name.
        FControl->OnGetCopyFolder = [this](const std::string& Path) {
            return OnGetCopyFolder ? OnGetCopyFolder(Path) : std::string();
        };
        // Back and forward from the keyboard, as in any browser, wherever
        // the focus is inside the pane. The program's own pages have no
        // history to walk: their back and forward are off.
        if (Kind != TBrowserControlKind::Commands) {
            for (const auto& [Key, Move] : {std::pair{Qt::Key_Left, &TBrowser::GoBack},
                                            std::pair{Qt::Key_Right, &TBrowser::GoForward}}) {
                // The widget owns the shortcut, so both go together.
                auto* Shortcut = new QShortcut(QKeySequence(Qt::ALT | Key), FControl->Widget());
                Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
                connect(Shortcut, &QShortcut::activated, this, Move);
            }
        }
        FControl->Widget()->show();
        FitToParent();
        Parent->installEventFilter(this);
    }
}

TBrowser::~TBrowser() {
    if (FParent) {
        FParent->removeEventFilter(this);
    }
}

void TBrowser::Navigate(const std::string& Address) {
    // Three outcomes: the address opens in the pane, opens outside, or nothing happens. The last
    // is the case when UseBrowser is set, there is no control and UseOutside is off.
    if (FControl && UseBrowser) {
        FControl->Navigate(Address);
        if (OnNavigate) {
            OnNavigate(this);
        }
        if (FAddressBox) {
            const QString Text = QString::fromStdString(Address);
            int Old;
            // Removes every earlier entry of this address before putting it on top, so the list
            // holds it once, latest first. Case counts, since paths that differ only in case can
            // be different pages.
            while ((Old = FAddressBox->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive)) >=
                   0) {
                FAddressBox->removeItem(Old);
            }
            FAddressBox->insertItem(0, Text);
            FAddressBox->setCurrentIndex(0);
        }
    } else if (UseOutside || !UseBrowser) {
        // The user's own request: a local copy may be opened outside too.
        OpenOutside(Address, IsLocalAddress(Address));
    }
}

void TBrowser::GoBack() {
    if (FControl) {
        FControl->GoBack();
    }
}

void TBrowser::GoForward() {
    if (FControl) {
        FControl->GoForward();
    }
}

void TBrowser::GoHome() {
    // A home address of the program's own goes through Navigate, so it also reaches the address
    // box or the outside browser; the control's own home page does not.
    if (UseHomeURL) {
        Navigate(HomeURL);
    } else if (FControl) {
        FControl->GoHome();
    }
}

void TBrowser::Refresh() {
    if (FControl) {
        FControl->Refresh();
    }
}

void TBrowser::Stop() {
    if (FControl) {
        FControl->Stop();
    }
}

void TBrowser::Print() {
    if (FControl) {
        FControl->Print();
    }
}

void TBrowser::SetAddressBox(TReturnComboBox* Box) {
    // Cuts the old box off from this object; otherwise choosing an address there would still
    // navigate here.
    if (FAddressBox) {
        FAddressBox->disconnect(this);
    }
    FAddressBox = Box;
    if (Box != nullptr) {
        auto Go = [this](TReturnComboBox* Sender) {
            Navigate(Sender->currentText().toStdString());
        };
        connect(Box, &TReturnComboBox::OnReturn, this, Go);
        connect(Box, &TReturnComboBox::OnItemSelected, this, Go);
    }
}

void TBrowser::SetStopAction(QAction* Action) {
    if (FStopAction) {
        FStopAction->disconnect(this);
    }
    FStopAction = Action;
    if (Action != nullptr) {
        connect(Action, &QAction::triggered, this, [this] { Stop(); });
    }
}

void TBrowser::SetPrintAction(QAction* Action) {
    if (FPrintAction) {
        FPrintAction->disconnect(this);
    }
    FPrintAction = Action;
    if (Action != nullptr) {
        connect(Action, &QAction::triggered, this, [this] { Print(); });
        // Set once, here, from whether there is a browser to print from.
        Action->setEnabled(HasBrowser());
    }
}

void TBrowser::SetStatusBar(QStatusBar* Bar) {
    // Cleared first, so passing null detaches the bar, and the progress and status handlers then
    // do nothing.
    FProgressPanel = nullptr;
    FStatusPanel = nullptr;
    if (Bar == nullptr) {
        return;
    }
    // The bar's two panels, made on first use.
    FProgressPanel = Bar->findChild<QLabel*>(QStringLiteral("ProgressPanel"));
    FStatusPanel = Bar->findChild<QLabel*>(QStringLiteral("StatusPanel"));
    if (!FProgressPanel) {
        FProgressPanel = new QLabel(Bar);
        FProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
        // Wide enough for the longest value, so the status text beside it does not shift as the
        // number grows.
        FProgressPanel->setMinimumWidth(FProgressPanel->fontMetrics().horizontalAdvance("100%"));
        Bar->addWidget(FProgressPanel);
    }
    if (!FStatusPanel) {
        FStatusPanel = new QLabel(Bar);
        FStatusPanel->setObjectName(QStringLiteral("StatusPanel"));
        // The text comes from the control, so markup in it is shown as written and not rendered.
        FStatusPanel->setTextFormat(Qt::PlainText);
        Bar->addWidget(FStatusPanel, 1);
    }
}

TReturnComboBox* TBrowser::AddressBox() const {
    return FAddressBox;
}

QLabel* TBrowser::ProgressPanel() const {
    return FProgressPanel;
}

QLabel* TBrowser::StatusPanel() const {
    return FStatusPanel;
}

void TBrowser::SetMessageBoxes(TMessageBoxes* Boxes) {
    // Boxes passed in are not owned here and must stay alive while they are set.
    FMessages = Boxes != nullptr ? Boxes : FOwnMessages.get();
}

void TBrowser::FitToParent() {
    if (FControl && FParent) {
        FControl->Widget()->setGeometry(FParent->rect());
    }
}

bool TBrowser::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FParent && Event->type() == QEvent::Resize) {
        FitToParent();
    }
    // The event is passed on, so the parent still handles its own resize.
    return QObject::eventFilter(Watched, Event);
}

void TBrowser::BeforeNavigate2(TBeforeNavigate2Args& Args) {
    // Checked before the owner's handlers, which therefore don't hear of such a request. Passing
    // false for Local keeps a page from having a file opened through the local branch; its address
    // must pass MayOpenWebPage.
    if (Args.TargetFrameName == OutsideFrameName) {
        // A page asks for the user's own web browser by naming this window.
        OpenOutside(Args.URL, false);
        Args.Cancel = true;
        return;
    }
    if (OnBeforeNavigate) {
        OnBeforeNavigate(this, Args.URL, Args.Cancel);
    }
    // Runs even if the first handler has cancelled, and gets the same Args.
    if (OnBeforeNavigate2) {
        OnBeforeNavigate2(this, Args);
    }
}

void TBrowser::CommandStateChange(int Command, bool Enable) {
    if (Command == TBrowserControl::CommandForward) {
        if (ForwardAction) {
            ForwardAction->setEnabled(Enable);
        }
        // Bit 1 stands for back and bit 2 for forward. With both on the state is 3, and turning
        // back off gives 3 & ~1 = 2. It is kept even when no action is set.
        FNavState = Enable ? (FNavState | 2) : (FNavState & ~2);
    } else if (Command == TBrowserControl::CommandBack) {
        if (BackAction) {
            BackAction->setEnabled(Enable);
        }
        FNavState = Enable ? (FNavState | 1) : (FNavState & ~1);
    } else {
        // Other commands change nothing, so OnStateChange is not raised for them.
        return;
    }
    if (OnStateChange) {
        OnStateChange(this);
    }
}

void TBrowser::NavigateComplete2(const std::string& Address) {
    if (FAddressBox) {
        // Shows the address the control reports, which can differ from the one asked for, without
        // adding it to the list.
        FAddressBox->setCurrentText(QString::fromStdString(Address));
    }
    if (FProgressPanel) {
        FProgressPanel->clear();
    }
    if (OnNavigateComplete) {
        OnNavigateComplete(this, Address);
    }
}

void TBrowser::ProgressChange(int Progress, int ProgressMax) {
    if (!FProgressPanel) {
        return;
    }
    // A maximum of 0 clears the panel and also keeps the division below from dividing by zero.
    if (ProgressMax == 0) {
        FProgressPanel->clear();
    } else {
        // Multiplies before dividing because these are whole numbers: 1 of 3 gives 100 / 3 = 33,
        // while 1 / 3 would give 0.
        FProgressPanel->setText(QString::number(Progress * 100 / ProgressMax) + "%");
    }
}

void TBrowser::StatusTextChange(const std::string& Text) {
    if (FStatusPanel) {
        FStatusPanel->setText(QString::fromStdString(Text));
    }
}

// The caller decides whether the address counts as local. Only Navigate can say so; a request from
// a page is always treated as a web address.
void TBrowser::OpenOutside(const std::string& Address, bool Local) {
    if (Local) {
        // Accepts both a plain path and a file address and brings them to one form, from which the
        // opener gets the path.
        const QUrl Url = QUrl::fromUserInput(QString::fromStdString(Address));
        if (!platform::OpenUrl(Url.toLocalFile().toStdString())) {
            ShowError(kNoOpener);
        }
        return;
    }
    // A refused address is not tried at all, so code 5 means nothing was started, while code 2
    // means that opening it failed.
    if (!MayOpenWebPage(Address)) {
        ShowError(kRefusedAddress);
    } else if (!OpenWebPage(Address, false)) {
        ShowError(kNoOpener);
    }
}

void TBrowser::ShowError(int Code) {
    FMessages->Show({TMessageKind::Error, "Error opening site:  (" + std::to_string(Code) + ")",
                     TMessageButtons::Ok},
                    nullptr);
}
