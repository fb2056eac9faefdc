/*
 * Keeps the system's dial-up connections in one list, which RefreshDialUpEntries replaces and
 * CheckDialUpConnection compares with the chosen Connection. The refresh has to come first, since
 * the check does nothing while the list is empty.
 */
#include "foundation/GlobalsDialUp.h"

#include "foundation/GlobalOptions.h"
#include "foundation/GlobalsMessage.h"
#include "platform/ByteText.h"
#include "platform/DialUp.h"

#include <algorithm>

namespace {

std::vector<std::string>& Entries() {
    static std::vector<std::string> List;
    return List;
}

} // namespace

// The reference stays valid, but a refresh replaces the contents, so do not hold iterators or
// references to single entries across one.
const std::vector<std::string>& DialUpEntries() {
    return Entries();
}

void RefreshDialUpEntries() {
    Entries() = platform::TheDialUp().Entries();
}

void CheckDialUpConnection() {
    const std::vector<std::string>& List = Entries();
    // A system without dial-up connections (the usual case on Linux) would
    // otherwise bring this message up at every start.
    if (!UseDialup || List.empty()) {
        return;
    }
    const bool Listed = std::any_of(List.begin(), List.end(), [](const std::string& Entry) {
        return platform::AsciiSameText(Entry, Connection);
    });
    if (Listed) {
        return;
    }
    // Shown before the assignment below, since the text names the connection that was not found.
    ShowGlobalsMessage("Dial up connection '" + Connection + "' not found. " +
                           "Go to Options window to set a new one.",
                       TGlobalsMessageKind::Plain);
    Connection = List.front();
}
