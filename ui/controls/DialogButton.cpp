/*
 * Builds a push button under the object name given, its caption read as UTF-8 text.
 */
#include "ui/controls/DialogButton.h"

#include <QPushButton>
#include <QString>

QPushButton* DialogButton(QWidget* Parent, const char* Name, const char* Caption) {
    auto* Result = new QPushButton(QString::fromUtf8(Caption), Parent);
    Result->setObjectName(QString::fromLatin1(Name));
    Result->setAutoDefault(false);
    return Result;
}
