#pragma once

#include <functional>

// The program's help, reached by topic number. Windows with a Help button
// call ShowHelpTopic; the main window installs the handler that opens the
// help. While none is installed, help is not available and windows grey
// their Help buttons.
using THelpHandler = std::function<void(int Topic)>;

// Installs Handler; an empty one removes it. From then on F1 in a dialog
// or message box presses its Help button.
void SetHelpHandler(THelpHandler Handler);
bool HelpAvailable();
// Hands Topic to the handler; nothing without one.
void ShowHelpTopic(int Topic);
