// The main window's deferred work: whoever leaves a request (close, power
// off, a dropped or copied address) arms one pass of the idle handler at
// the next turn of the event loop. Nothing polls and nothing waits here.
#include "ui/main/MainForm.h"

#include "foundation/Logging.h"
#include "platform/Shutdown.h"
#include "sites/SiteList.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/main/AddressText.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

void TMainForm::ArmIdle() {
    if (FIdleArmed)
        return;
    FIdleArmed = true;
    QTimer::singleShot(0, this, &TMainForm::IdleHandler);
}

void TMainForm::IdleHandler() {
    FIdleArmed = false;
    // Until start-up has finished nothing is carried out; SetStarted arms
    // the handler again.
    if (!FStarted || FDestroying)
        return;
    if (FShutDownRequest) {
        FShutDownRequest = false;
        FCloseRequest = false;
        GetLog().Add("Shutting down");
        // The whole computer is switched off (there is no Windows to shut
        // down here); the countdown before it gave whoever is at the machine
        // the time to keep it on.
        AutoLog("Switching the computer off");
        PowerOffNow();
        return;
    }
    if (FCloseRequest) {
        FCloseRequest = false;
        GetLog().Add("Closing Quillfen");
        AutoLog("Exiting Quillfen");
        FCloseReally = true;
        close();
        return;
    }
    if (!FDroppedURL.empty()) {
        GetLog().Add("Dropped URL");
        const std::string Address = std::move(FDroppedURL);
        FDroppedURL.clear();
        TSiteTreeNode* Category = FSiteList->FindCategoryNode(FDropPath);
        FDropPath.clear();
        AddSiteFlow(Category, Address, 0);
        // A copied address waits for the next pass.
        if (!FClipboardURL.empty())
            ArmIdle();
        return;
    }
    if (!FClipboardURL.empty() && !FClipboardAsking && isActiveWindow()) {
        GetLog().Add("Clipboard URL");
        const std::string Address = std::move(FClipboardURL);
        FClipboardURL.clear();
        DoShowApp();
        // Asked without blocking: the answer comes back through the box.
        FClipboardAsking = true;
        FBoxes.Show({TMessageKind::Question,
                     "Would you like to add the site '" + Address + "' to Quillfens site list?",
                     TMessageButtons::YesNo},
                    [this, Address](TMessageAnswer Answer) {
                        FClipboardAsking = false;
                        if (Answer == TMessageAnswer::Yes)
                            AddSiteFlow(nullptr, Address, 0);
                        if (!FClipboardURL.empty())
                            ArmIdle();
                    });
    }
}

void TMainForm::PowerOffNow() {
    // The lists are closed and saved before the system is asked to power
    // off; a close that did not happen (the save failed) keeps the machine
    // on.
    FCloseReally = true;
    FUnattendedClose = true;
    if (!close()) {
        GetLog().Add("Shutdown error: the program could not close and save its lists");
        return;
    }
    if (!platform::PowerOff())
        GetLog().Add("Shutdown error: the system refused to power off");
}

void TMainForm::ClipboardText(const std::string& Text) {
    if (const auto Address = OfferedAddress(Text)) {
        FClipboardURL = *Address;
        ArmIdle();
    }
}

void TMainForm::DropAddress(const std::string& Text, TSiteTreeNode* Node) {
    const auto Address = OfferedAddress(Text);
    if (!Address)
        return;
    FDroppedURL = *Address;
    // The drop's category is kept by its path: the tree may change before
    // the address is taken up.
    if (Node != nullptr && Node->Kind() != TNodeKind::Category)
        Node = Node->Parent();
    FDropPath = Node != nullptr && FTreePages->currentIndex() == 0 ? TSiteList::CategoryPath(Node)
                                                                   : std::string();
    ArmIdle();
}

void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    // A copied address is offered once the window is the active one.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && !FClipboardURL.empty())
        ArmIdle();
}

namespace {

std::vector<std::string> DroppedURLs(const QMimeData& Data) {
    std::vector<std::string> URLs;
    if (Data.hasUrls())
        for (const QUrl& URL : Data.urls())
            URLs.push_back(URL.toString().toStdString());
    return URLs;
}

bool CarriesAddress(const QMimeData* Data) {
    return Data != nullptr && (Data->hasUrls() || Data->hasText());
}

} // namespace

TSiteTreeNode* TMainForm::NodeAtDrop(const QPoint& At) const {
    QTreeView* View = FTreePages->currentIndex() == 0   ? FSiteTree
                      : FTreePages->currentIndex() == 1 ? FGroupTree
                                                        : nullptr;
    if (View == nullptr)
        return nullptr;
    const QPoint InView = View->viewport()->mapFrom(this, At);
    if (!FTreePages->rect().contains(FTreePages->mapFrom(this, At)))
        return nullptr;
    return static_cast<TSiteTreeModel*>(View->model())->NodeOf(View->indexAt(InView));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
    if (CarriesAddress(Event->mimeData()))
        Event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* Event) {
    if (!CarriesAddress(Event->mimeData()))
        return;
    Event->acceptProposedAction();
    // The category under the pointer opens.
    if (FTreePages->currentIndex() == 0)
        if (TSiteTreeNode* Node = NodeAtDrop(Event->position().toPoint()))
            FSiteTree->expand(FSiteModel->IndexOf(Node));
}

void TMainForm::dropEvent(QDropEvent* Event) {
    const QMimeData* Data = Event->mimeData();
    if (!CarriesAddress(Data))
        return;
    const auto Address = DroppedAddress(DroppedURLs(*Data), Data->text().toStdString());
    if (!Address)
        return;
    Event->acceptProposedAction();
    DropAddress(*Address, NodeAtDrop(Event->position().toPoint()));
}
