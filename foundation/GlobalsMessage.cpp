/*
 * Passes messages about the options to the log and then to an optional handler, joining a batch of
 * failures into one text first.
 */
#include "foundation/GlobalsMessage.h"

#include "foundation/Logging.h"

TGlobalsMessageEvent OnGlobalsMessage;

void ShowGlobalsMessage(const std::string& Text, TGlobalsMessageKind Kind) {
    // Logged before the handler is called, so the text is kept whatever the handler does.
    GetLog().Add(Text);
    if (OnGlobalsMessage) {
        OnGlobalsMessage(Text, Kind);
    }
}

void ReportGlobalsFailures(const std::string& Prefix, const std::vector<std::string>& Failures,
                           bool ToUser) {
    if (Failures.empty()) {
        return;
    }
    std::string Text = Prefix;
    for (std::size_t I = 0; I < Failures.size(); ++I) {
        Text += (I == 0 ? "" : "; ") + Failures[I];
    }
    if (ToUser) {
        ShowGlobalsMessage(Text, TGlobalsMessageKind::Error);
    } else {
        GetLog().Add(Text);
    }
}
