#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <vector>

namespace testsupport {

// The message boxes on the screen now.
inline std::vector<QMessageBox*> OpenMessageBoxes() {
    std::vector<QMessageBox*> Boxes;
    for (QWidget* Widget : QApplication::topLevelWidgets())
        if (auto* Box = qobject_cast<QMessageBox*>(Widget); Box != nullptr && Box->isVisible())
            Boxes.push_back(Box);
    return Boxes;
}

} // namespace testsupport
