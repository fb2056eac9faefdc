#include "ui/controls/MessageBoxes.h"

#include "ui/controls/HelpTopic.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
        FOpen->disconnect();
        delete FOpen.data();
    }
}

void TScreenMessageBoxes::Show(const TMessage& Message, TMessageAnswered Answered) {
    FQueue.push_back({Message, std::move(Answered)});
    if (!FOpen) {
        ShowNext();
    }
}

void TScreenMessageBoxes::ShowNext() {
    if (FQueue.empty()) {
        return;
    }
    Pending Next = std::move(FQueue.front());
    FQueue.pop_front();

    auto* Box = new QMessageBox(IconOf(Next.Message.Kind), QStringLiteral("Quillfen"),
                                QString::fromStdString(Next.Message.Text),
                                ButtonsOf(Next.Message.Buttons), FParent.data());
    Box->setTextFormat(Qt::PlainText);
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
    QObject::connect(Box, &QMessageBox::finished, Box,
                     [this, Alive, Box, Buttons, Answered = std::move(Next.Answered)](int) {
                         const TMessageAnswer Answer =
                             AnswerOf(Box->standardButton(Box->clickedButton()), Buttons);
                         FOpen = nullptr;
                         if (Answered) {
                             Answered(Answer);
                         }
                         if (!Alive.expired() && !FOpen) {
                             ShowNext();
                         }
                     });
    Box->open();
}
