#pragma once

#include "engine/SiteLookup.h"
#include "foundation/Classes2.h"
#include "foundation/CmdMgr.h"

#include <cstdint>
#include <string>

class TSite;

// The sites that were started and have not finished yet, across runs of the
// program, by site number in the order they were started. A site on the list
// that is not running now is a paused site: the start page lists those with
// links to resume them, through the page commands this list answers.
//
// The list lives in "active.dat" in the data folder: one decimal site number
// per line (CR LF), rewritten safely after every change; an empty list has no
// file.
class TActiveList : public TIntegerList {
public:
    // Loads the file (a missing one is an empty list; problems are logged,
    // never raised) and registers the page commands with Manager. Sites finds
    // the sites by number and must outlive the list.
    explicit TActiveList(const TSiteLookup& Sites, TCommandManager& Manager = CommandManager(),
                         std::string FileName = DefaultFileName());
    ~TActiveList() override;

    // The data folder + "active.dat".
    static std::string DefaultFileName();
    const std::string& FileName() const { return FFileName; }

    // A site was started: its number is appended unless it is there, and the
    // file is saved.
    void AddRefNo(int32_t Number);
    // Removes every entry of Number (the paused-site iteration stays on the
    // entry that followed a removed one) and saves; true when there was one.
    bool RemoveRefNo(int32_t Number);
    // AddRefNo and RemoveRefNo of the site's number.
    void AddSite(const TSite& Site);
    bool RemoveSite(const TSite& Site);

    // Position of the paused-site iteration; -1 past the end.
    int Cursor() const { return FCursor; }

    // Answers "havepausedsites", "pausedsitecount", "firstpaused",
    // "nextpaused", "morepaused", "currentpausedname", "currentpausedid",
    // "removepaused" (parameter id) and "listcommands"; leaves any other
    // command to the next handler. A template lists the paused sites with
    // <?command command=firstpaused> <?whilequery command=morepaused> ...
    // <?command command=nextpaused> <?endwhile>.
    void CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                        std::string& Result);
    static const TCommandGroup& Commands();

    // True when a dial-up connection is open now.
    static bool IsDialUpConnected();

private:
    void Load();
    void Save();
    bool IsPaused(int Index) const;
    // The first paused entry at or after From; -1 when none.
    int NextPaused(int From) const;

    const TSiteLookup& FSites;
    TCommandManager& FManager;
    std::string FFileName;
    int FCursor = 0;
};
