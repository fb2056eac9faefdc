/*
 * Sends alerts through one replaceable function shared by the whole process, and falls back to
 * QApplication::beep while that function is empty.
 */
#include "ui/controls/SystemBeep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()>& BeepFunction() {
    static std::function<void()> Function;
    return Function;
}

} // namespace

void SystemBeep() {
    if (BeepFunction()) {
        BeepFunction()();
    } else {
        QApplication::beep();
    }
}

void SetSystemBeepFunction(std::function<void()> Function) {
    BeepFunction() = std::move(Function);
}
