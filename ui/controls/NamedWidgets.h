#pragma once

// Small makers of named controls for the dialogs built in code: each
// control gets the object name the tests and the help topics find it by.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>

template <class T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

inline QCheckBox* Check(QWidget* Parent, const char* Name, const char* Caption) {
    return Named(new QCheckBox(QString::fromUtf8(Caption), Parent), Name);
}

inline QRadioButton* Radio(QWidget* Parent, const char* Name, const char* Caption) {
    return Named(new QRadioButton(QString::fromUtf8(Caption), Parent), Name);
}

// A line edit; Masked shows dots in place of what is typed (passwords).
inline QLineEdit* Edit(QWidget* Parent, const char* Name, bool Masked = false) {
    auto* Result = Named(new QLineEdit(Parent), Name);
    if (Masked)
        Result->setEchoMode(QLineEdit::Password);
    return Result;
}

inline QSpinBox* Spin(QWidget* Parent, const char* Name, int Min, int Max) {
    auto* Result = Named(new QSpinBox(Parent), Name);
    Result->setRange(Min, Max);
    return Result;
}
