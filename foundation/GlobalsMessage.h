#pragma once

#include <functional>
#include <string>
#include <vector>

// Messages of the options unit to the user. This library shows no windows:
// the user interface sets OnGlobalsMessage (before InitializeGlobals) to show
// each message in a box with an OK button, plain or with the error icon.
enum class TGlobalsMessageKind { Plain, Error };

using TGlobalsMessageEvent = std::function<void(const std::string& Text, TGlobalsMessageKind Kind)>;

extern TGlobalsMessageEvent OnGlobalsMessage;

// Writes Text to the event log and hands it to OnGlobalsMessage when set.
void ShowGlobalsMessage(const std::string& Text, TGlobalsMessageKind Kind);

// Reports Failures, when there are any, as one line: Prefix followed by the
// failures separated by "; ". Shown as an error (ShowGlobalsMessage) when
// ToUser is set, else only written to the event log.
void ReportGlobalsFailures(const std::string& Prefix, const std::vector<std::string>& Failures,
                           bool ToUser);
