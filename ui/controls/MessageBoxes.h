#pragma once

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

// What a message box looks like: its icon, its buttons and the button the
// user pressed.
enum class TMessageKind { Plain, Information, Warning, Error, Question };
enum class TMessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class TMessageAnswer { Ok, Cancel, Yes, No };

struct TMessage {
    TMessageKind Kind = TMessageKind::Plain;
    std::string Text;
    TMessageButtons Buttons = TMessageButtons::Ok;
    // The help topic of the box; 0 for none. While help is installed such a
    // box has a Help button, which shows the topic and leaves the box open.
    int HelpContext = 0;
    // The window that asks, if any: the box is modal to it, and goes with
    // it. Once that window is gone, a box of its still waiting is dropped
    // and an answer to it is not passed on.
    QWidget* Owner = nullptr;
};

// Called with the button that closed the box.
using TMessageAnswered = std::function<void(TMessageAnswer)>;

// The one way windows show message boxes, so that tests can answer them.
// Show never blocks: the box opens and the caller goes on; Answered (which
// may be empty) runs when the user has closed it. Boxes asked for while one
// is open wait their turn, so at most one is ever on the screen.
class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;
    virtual void Show(const TMessage& Message, TMessageAnswered Answered) = 0;
};

// Message boxes on the screen, modal to their parent window. The text is
// always shown as plain text, never as markup, since it may hold outside
// text (an address, a file's content).
class TScreenMessageBoxes : public TMessageBoxes {
public:
    explicit TScreenMessageBoxes(QWidget* Parent = nullptr);
    // Closes a box still open; its Answered is not called.
    ~TScreenMessageBoxes() override;
    TScreenMessageBoxes(const TScreenMessageBoxes&) = delete;
    TScreenMessageBoxes& operator=(const TScreenMessageBoxes&) = delete;

    void Show(const TMessage& Message, TMessageAnswered Answered) override;

private:
    struct Pending {
        TMessage Message;
        TMessageAnswered Answered;
        QPointer<QWidget> Owner;
    };
    void ShowNext();
    // Goes on with the queue once the event loop is back, if this object
    // is still there.
    void ShowNextLater();

    QPointer<QWidget> FParent;
    QPointer<QMessageBox> FOpen;
    std::deque<Pending> FQueue;
    // Tells a box's handler whether this object still exists after the
    // caller's answer handler ran (which may have destroyed it).
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The boxes one window asks for: each is owned by that window (modal to it,
// its answer dropped once the window is gone), so that no answer reaches a
// window that has been freed meanwhile.
class TWindowMessageBoxes : public TMessageBoxes {
public:
    TWindowMessageBoxes(TMessageBoxes& Boxes, QWidget* Window) : FBoxes(Boxes), FWindow(Window) {}
    void Show(const TMessage& Message, TMessageAnswered Answered) override;

private:
    TMessageBoxes& FBoxes;
    QWidget* FWindow;
};
