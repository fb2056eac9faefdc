#pragma once

#include <QDialog>

#include <vector>

class QListWidget;
class TSite;

// "Queued Sites": a list of sites waiting for their planned download, with
// a button that takes the selected one off the plan. Made with the main
// window; nothing fills it or opens it.
class TQueued : public QDialog {
    Q_OBJECT
public:
    explicit TQueued(QWidget* Parent = nullptr);

    const std::vector<TSite*>& Queue() const { return FQueue; }
    // Marks the selected site as not planned.
    void Unqueue();

private:
    std::vector<TSite*> FQueue;
    QListWidget* FList;
};
