#pragma once

#include <QWidget>

#include <memory>

// An empty window that may hold one object, freed with the window.
class THTMLThumb : public QWidget {
    Q_OBJECT
public:
    explicit THTMLThumb(QWidget* Parent = nullptr);
    ~THTMLThumb() override;

    QObject* Held() const { return FHeld.get(); }
    void SetHeld(std::unique_ptr<QObject> Value) { FHeld = std::move(Value); }

private:
    std::unique_ptr<QObject> FHeld;
};
