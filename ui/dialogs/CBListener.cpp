/*
 * Relays a clipboard's dataChanged signal to a single handler: SetActive makes and breaks the
 * connection, Changed calls the handler without any text, and GetText reads the text on request.
 */
#include "ui/dialogs/CBListener.h"

#include <QClipboard>
#include <QGuiApplication>

TCBListener::TCBListener(QObject* Parent, QClipboard* Clipboard)
    : QObject(Parent), FClipboard(Clipboard != nullptr ? Clipboard : QGuiApplication::clipboard()) {
}

TCBListener::~TCBListener() {
    SetActive(false);
}

void TCBListener::SetActive(bool On) {
    if (On && !FActive) {
        FConnection = connect(FClipboard, &QClipboard::dataChanged, this, &TCBListener::Changed);
        FActive = true;
    } else if (!On && FActive) {
        disconnect(FConnection);
        FActive = false;
    }
}

std::string TCBListener::GetText() const {
    return FClipboard->text().toStdString();
}

void TCBListener::Changed() {
    // The listener can run before a handler is set, and calling an empty std::function would
    // throw.
    if (FOnChange)
        FOnChange();
}
