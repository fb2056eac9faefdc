#pragma once

#include <functional>

// The platform's alert sound, given when a control refuses a key or an
// action. Tests replace the sound to observe it; an empty function brings the
// platform's back.
void SystemBeep();
void SetSystemBeepFunction(std::function<void()> Function);
