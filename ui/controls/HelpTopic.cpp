#include "ui/controls/HelpTopic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace {

// Used from the main thread only, as every window is.
THelpHandler& Handler() {
    static THelpHandler Installed;
    return Installed;
}

// The Help button of Dialog itself (not of a window opened from it).
QAbstractButton* HelpButtonOf(QWidget* Dialog) {
    for (QAbstractButton* Button : Dialog->findChildren<QAbstractButton*>()) {
        if (Button->window() != Dialog || !Button->isVisible())
            continue;
        QString Caption = Button->text();
        Caption.remove(QLatin1Char('&'));
        if (Caption == QStringLiteral("Help"))
            return Button;
    }
    return nullptr;
}

// F1 in a dialog or message box does what its Help button does (the page of
// the dialog, or of the wizard's page shown). The main window has its own
// F1; a window without a Help button has no page of its own.
class THelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
            return false;
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() != Qt::Key_F1 || (Key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget* Window = static_cast<QWidget*>(Watched)->window();
        if (qobject_cast<QDialog*>(Window) == nullptr)
            return false;
        QAbstractButton* Help = HelpButtonOf(Window);
        if (Help == nullptr)
            return false;
        if (Help->isEnabled())
            Help->click();
        return true;
    }
};

void InstallHelpKey() {
    static QPointer<THelpKey> Installed;
    if (Installed || qApp == nullptr)
        return;
    // It goes with the application, should a later one be made.
    Installed = new THelpKey(qApp);
    qApp->installEventFilter(Installed);
}

} // namespace

void SetHelpHandler(THelpHandler NewHandler) {
    Handler() = std::move(NewHandler);
    if (Handler())
        InstallHelpKey();
}

bool HelpAvailable() {
    return static_cast<bool>(Handler());
}

void ShowHelpTopic(int Topic) {
    if (Handler()) {
        Handler()(Topic);
    }
}
