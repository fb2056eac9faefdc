/*
 * Keeps site numbers in memory and in a text file, and answers page commands about the paused
 * ones. The constructor reads the file once; after that AddRefNo and RemoveRefNo change the list
 * and have Save write it out. Whether an entry is paused is not stored but asked of FSites each
 * time. The page commands share one cursor, so a page sends firstpaused before it relies on
 * morepaused or the current entry, and two iterations at once would disturb each other.
 */
#include "engine/MainSupport.h"

#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEscape.h"
#include "platform/DialUp.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/Site.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>

TActiveList::TActiveList(const TSiteLookup& Sites, TCommandManager& Manager, std::string FileName)
    : FSites(Sites), FManager(Manager), FFileName(std::move(FileName)) {
    // The list is filled before the handler is registered, so the first command already sees the
    // stored entries.
    Load();
    FManager.AddHandler(TCommandRequestEvent::Of<&TActiveList::CommandRequest>(this));
}

TActiveList::~TActiveList() {
    FManager.RemoveHandler(TCommandRequestEvent::Of<&TActiveList::CommandRequest>(this));
}

std::string TActiveList::DefaultFileName() {
    return DataFolder + "active.dat";
}

void TActiveList::Load() {
    TLog& log = GetLog();
    std::optional<std::string> text;
    try {
        text = platform::ReadFileBytes(FFileName);
    } catch (const std::exception&) {
        log.Add("Exception reading active list");
        return;
    }
    if (!text) {
        return;
    }
    std::string_view rest = *text;
    while (!rest.empty()) {
        // Lines are cut at LF and lose one trailing CR, so either line ending is read. A last line
        // without LF is taken whole: find returns npos and rest becomes empty.
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::optional<int32_t> number = TryStrToInt(line);
        if (!number) {
            // The entries read so far stay.
            log.Add("Error reading active list");
            log.Add("Error in active list file format");
            return;
        }
        // Add is used because AddRefNo would rewrite the file in the middle of loading. A number
        // repeated in the file therefore stays repeated here, and RemoveRefNo copes with that by
        // visiting every entry.
        if (*number != -1) {
            Add(*number);
        }
    }
    log.Add("Active list read. Lines: " + std::to_string(Count()));
}

void TActiveList::Save() {
    TLog& log = GetLog();
    log.Add("Write Active list");
    if (Count() > 0) {
        log.Add("Active: " + std::to_string(Count()) + " items");
        std::string content;
        for (const int32_t number : List()) {
            content += std::to_string(number) + "\r\n";
        }
        if (!platform::ReplaceFileSafely(FFileName, content)) {
            log.Add("Error writing active list: Cannot write " + FFileName);
        }
        return;
    }
    log.Add("Deleting active log");
    // A file that is already gone is the wanted result, so ENOENT is not logged.
    if (std::remove(FFileName.c_str()) != 0 && errno != ENOENT) {
        log.Add("Error deleting Active list");
    }
}

void TActiveList::AddRefNo(int32_t Number) {
    if (IndexOf(Number) < 0) {
        Add(Number);
        Save();
    }
}

bool TActiveList::RemoveRefNo(int32_t Number) {
    bool removed = false;
    // Going from the back keeps the indexes still to be visited valid after a Delete.
    for (int index = Count() - 1; index >= 0; --index) {
        if (Items(index) == Number) {
            Delete(index);
            removed = true;
            // With entries 5, 8, 9 and the cursor at 1, removing 8 leaves 5, 9 and the cursor at
            // 0. The next nextpaused then searches from 1, where 9 now stands; without the step
            // back it would start at 2 and miss it.
            if (index <= FCursor) {
                --FCursor;
            }
        }
    }
    Save();
    return removed;
}

void TActiveList::AddSite(const TSite& Site) {
    AddRefNo(Site.RefNo());
}

bool TActiveList::RemoveSite(const TSite& Site) {
    return RemoveRefNo(Site.RefNo());
}

bool TActiveList::IsPaused(int Index) const {
    const std::optional<TSiteFacts> site = FSites.FindByRefNo(Items(Index));
    // A number FSites does not find counts as not paused: it stays on the list, but the iteration
    // passes over it.
    return site && !site->Running;
}

int TActiveList::NextPaused(int From) const {
    for (int index = std::max(From, 0); index < Count(); ++index) {
        if (IsPaused(index)) {
            return index;
        }
    }
    return -1;
}

void TActiveList::CommandRequest(TCommandManager&, TCommand& Command, bool& Handled,
                                 std::string& Result) {
    const std::string& name = Command.Name();
    const bool atEntry = FCursor >= 0 && FCursor < Count();
    // Handled is set here and taken back in the last branch, so a new command needs only its own
    // branch, with its name in lower case.
    Handled = true;
    if (name == "havepausedsites") {
        Result = NextPaused(0) >= 0 ? "T" : "F";
    } else if (name == "pausedsitecount") {
        int paused = 0;
        for (int index = 0; index < Count(); ++index) {
            paused += IsPaused(index) ? 1 : 0;
        }
        Result = std::to_string(paused);
    } else if (name == "firstpaused" || name == "nextpaused") {
        // The search from FCursor + 1 leaves the current entry behind; when nothing is found the
        // cursor becomes -1, the one value morepaused treats as the end.
        FCursor = NextPaused(name == "firstpaused" ? 0 : FCursor + 1);
        Result = FCursor >= 0 ? "T" : "F";
    } else if (name == "morepaused") {
        Result = FCursor != -1 ? "T" : "F";
    } else if (name == "currentpausedname") {
        const std::optional<TSiteFacts> site =
            atEntry ? FSites.FindByRefNo(Items(FCursor)) : std::nullopt;
        Result = site ? XMLEncode(site->Name) : std::string();
    } else if (name == "currentpausedid") {
        Result = atEntry ? std::to_string(Items(FCursor)) : std::string();
    } else if (name == "removepaused") {
        const TAttr* id = Command.FindAttr("id");
        Result = id != nullptr && RemoveRefNo(StrToInt(id->Value().AsString())) ? "T" : "F";
    } else if (name == "listcommands") {
        Result.clear();
    } else {
        Handled = false;
    }
}

const TCommandGroup& TActiveList::Commands() {
    static const TCommandGroup group{
        "Paused sites",
        "Iterator for the list of paused sites",
        {{"HavePausedSites", "T when at least one site is paused, else F"},
         {"PausedSiteCount", "The number of paused sites"},
         {"FirstPaused", "Iterator for the list of paused sites: moves to the first one"},
         {"NextPaused", "Iterator for the list of paused sites: moves to the next one"},
         {"MorePaused", "Iterator for the list of paused sites: T while there is a current one"},
         {"CurrentPausedName", "The name of the current paused site"},
         {"CurrentPausedID", "The site number of the current paused site"},
         {"RemovePaused", "Removes the paused site given by id. Requires a browser refresh"}}};
    return group;
}

bool TActiveList::IsDialUpConnected() {
    return !platform::TheDialUp().OpenConnections().empty();
}
