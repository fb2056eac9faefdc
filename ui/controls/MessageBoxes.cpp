/*
 * Shows message boxes one at a time without blocking the caller. Show puts a request in a queue,
 * and ShowNext takes the first one whose owner still lives and opens it. When that box finishes,
 * its button is turned into an answer, the answer is passed on and the next request follows. Since
 * an answer handler may destroy the queue's own object, callbacks check a weak reference to FAlive
 * before they touch its members again. TWindowMessageBoxes adds an owner window to each request
 * and forwards it.
 */
#include "ui/controls/MessageBoxes.h"

#include "ui/controls/HelpTopic.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QMessageBox::Icon IconOf(TMessageKind Kind) {
    switch (Kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Question:
        return QMessageBox::Question;
    case TMessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(TMessageButtons Buttons) {
    switch (Buttons) {
    case TMessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TMessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TMessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMessageButtons::YesCancel:
        return QMessageBox::Yes | QMessageBox::Cancel;
    case TMessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A box closed without a button (Escape, the window's close button) gives
// the answer that does least: Cancel where there is one, else No, else OK.
TMessageAnswer AnswerOf(QMessageBox::StandardButton Button, TMessageButtons Buttons) {
    switch (Button) {
    case QMessageBox::Ok:
        return TMessageAnswer::Ok;
    case QMessageBox::Yes:
        return TMessageAnswer::Yes;
    case QMessageBox::No:
        return TMessageAnswer::No;
    case QMessageBox::Cancel:
        return TMessageAnswer::Cancel;
    // No standard button was clicked, so the set of buttons offered decides.
    default:
        break;
    }
    switch (Buttons) {
    case TMessageButtons::OkCancel:
    case TMessageButtons::YesNoCancel:
    case TMessageButtons::YesCancel:
        return TMessageAnswer::Cancel;
    case TMessageButtons::YesNo:
        return TMessageAnswer::No;
    case TMessageButtons::Ok:
        break;
    }
    return TMessageAnswer::Ok;
}

} // namespace

TScreenMessageBoxes::TScreenMessageBoxes(QWidget* Parent) : FParent(Parent) {}

TScreenMessageBoxes::~TScreenMessageBoxes() {
    if (FOpen) {
        // Without this, deleting the box would run the destroyed handler, which uses this object.
        // Requests still in the queue are dropped without an answer.
        FOpen->disconnect();
        delete FOpen.data();
    }
}

void TScreenMessageBoxes::Show(const TMessage& Message, TMessageAnswered Answered) {
    // The owner is kept twice: the plain pointer in Message tells whether there was one, the
    // QPointer whether it still exists. The owner must be alive at this call.
    FQueue.push_back({Message, std::move(Answered), Message.Owner});
    if (!FOpen) {
        ShowNext();
    }
}

void TScreenMessageBoxes::ShowNextLater() {
    std::weak_ptr<int> Alive = FAlive;
    // The timer belongs to qApp and may fire after this object is gone, hence the weak reference.
    // Another Show may also have opened a box by then.
    QTimer::singleShot(0, qApp, [this, Alive] {
        if (!Alive.expired() && !FOpen) {
            ShowNext();
        }
    });
}

void TScreenMessageBoxes::ShowNext() {
    // A box asked for by a window that has gone since is not shown.
    while (!FQueue.empty() && FQueue.front().Message.Owner != nullptr && !FQueue.front().Owner) {
        FQueue.pop_front();
    }
    if (FQueue.empty() || FOpen) {
        return;
    }
    // Taken off the queue before the box opens, so that a Show made meanwhile finds the queue in
    // order.
    Pending Next = std::move(FQueue.front());
    FQueue.pop_front();

    QWidget* Parent = Next.Owner ? Next.Owner.data() : FParent.data();
    auto* Box = new QMessageBox(IconOf(Next.Message.Kind), QStringLiteral("Quillfen"),
                                QString::fromStdString(Next.Message.Text),
                                ButtonsOf(Next.Message.Buttons), Parent);
    Box->setTextFormat(Qt::PlainText);
    // The box frees itself once closed, which clears FOpen if nothing else has.
    Box->setAttribute(Qt::WA_DeleteOnClose);
    if (Next.Message.HelpContext != 0 && HelpAvailable()) {
        auto* Help = new QPushButton(QMessageBox::tr("Help"), Box);
        Help->setObjectName(QStringLiteral("HelpButton"));
        Box->addButton(Help, QMessageBox::HelpRole);
        // The box would close on any of its buttons: this one only shows
        // the topic.
        QObject::disconnect(Help, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(Help, &QPushButton::clicked, Box,
                         [Topic = Next.Message.HelpContext] { ShowHelpTopic(Topic); });
    }
    FOpen = Box;
    const TMessageButtons Buttons = Next.Message.Buttons;
    std::weak_ptr<int> Alive = FAlive;
    // Shared by the two handlers below: destroyed also follows a normal close, and only this flag
    // tells it that the answer was already dealt with.
    auto Finished = std::make_shared<bool>(false);
    QObject::connect(
        Box, &QMessageBox::finished, Box,
        [this, Alive, Box, Buttons, Finished, Answered = std::move(Next.Answered)](int) {
            *Finished = true;
            const TMessageAnswer Answer =
                AnswerOf(Box->standardButton(Box->clickedButton()), Buttons);
            // Cleared before the answer is passed on, so that a Show from within Answered can open
            // the next box at once.
            FOpen = nullptr;
            if (Answered) {
                Answered(Answer);
            }
            // Answered may have destroyed this object, so Alive must be tested before FOpen is
            // read.
            if (!Alive.expired() && !FOpen) {
                ShowNext();
            }
        });
    // A box that goes unanswered (its owner window was freed) gives no
    // answer; the boxes waiting behind it still get their turn.
    QObject::connect(Box, &QObject::destroyed, qApp, [this, Alive, Finished] {
        if (!*Finished && !Alive.expired()) {
            FOpen = nullptr;
            // The owner window may be in the middle of its destruction here, so the next box waits
            // for the event loop.
            ShowNextLater();
        }
    });
    // Returns at once; the answer arrives through finished.
    Box->open();
}

void TWindowMessageBoxes::Show(const TMessage& Message, TMessageAnswered Answered) {
    TMessage Owned = Message;
    // An owner named in the message takes precedence over FWindow.
    if (Owned.Owner == nullptr) {
        Owned.Owner = FWindow;
    }
    FBoxes.Show(Owned, [Window = QPointer<QWidget>(Owned.Owner),
                        Answered = std::move(Answered)](TMessageAnswer Answer) {
        // The wrapper itself is never empty, so an empty Answered has to be caught here.
        if (Window && Answered) {
            Answered(Answer);
        }
    });
}
