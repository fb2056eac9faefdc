#pragma once

#include <QObject>

#include <functional>
#include <string>

class QClipboard;

// Tells its owner whenever the clipboard changes, while it is switched on,
// so that the main window can pick up copied addresses.
class TCBListener : public QObject {
    Q_OBJECT
public:
    // Clipboard: the one to watch (the application's by default).
    explicit TCBListener(QObject* Parent = nullptr, QClipboard* Clipboard = nullptr);
    ~TCBListener() override;

    // Switching on twice listens once; switching off stops listening.
    void SetActive(bool On);
    bool Active() const { return FActive; }
    // The clipboard's text.
    std::string GetText() const;
    void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

private:
    void Changed();

    QClipboard* FClipboard;
    bool FActive = false;
    QMetaObject::Connection FConnection;
    std::function<void()> FOnChange;
};
