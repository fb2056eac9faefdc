#pragma once

#include "sites/FileList.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class TSite;

// The reasons for which a found link was taken into a site's file list or
// refused, one bit each. A link is listed only when no refusal bit is set.
using TLinkReasons = std::uint16_t;

struct TAcceptReason {
    static constexpr TLinkReasons PageInScope = 1;         // a page or folder in scope
    static constexpr TLinkReasons FileOnStartServer = 2;   // a file on the start server
    static constexpr TLinkReasons FileOnOtherServer = 4;   // a file from another server
    static constexpr TLinkReasons DepthComputed = 8;       // its depth was computed
    static constexpr TLinkReasons WithinPrimaryDepth = 16; // within the link depth
    static constexpr TLinkReasons WithinServerDepth = 32;  // within the server depth
    static constexpr TLinkReasons WithinOtherDepth = 64;   // within the other-server depth
    static constexpr TLinkReasons FoundOnPage = 128;       // found on a page
    static constexpr TLinkReasons StartOrRootFile = 256;   // a start or root file
};

struct TRejectReason {
    static constexpr TLinkReasons AlreadyListed = 1;
    static constexpr TLinkReasons OutsideStartFolder = 2;
    static constexpr TLinkReasons BeyondPrimaryDepth = 8;
    static constexpr TLinkReasons BeyondServerDepth = 16;
    static constexpr TLinkReasons BeyondOtherDepth = 32;
    static constexpr TLinkReasons NotHTTP = 1024;
    static constexpr TLinkReasons OtherServerFileNotWanted = 2048;
    // The local name would lie outside the site folder (or is none): the
    // link stays remote.
    static constexpr TLinkReasons OutsideSiteFolder = 4096;
};

// What the links found on one page take from the page's record: its
// address (whose server decides whether a link leaves it), its level and
// server hops, and whether it is reached from the first record through
// redirects. Worked out once per page, and only when a link of the page is
// new to the list.
class TLinkReferrer {
public:
    // Position -1 (or any outside the list) is a start address: no referrer.
    TLinkReferrer(TFileList& FileList, int Position) : FFileList(FileList), FPosition(Position) {}

    int Position() const { return FPosition; }
    bool Present() { return Read().Present; }
    const std::string& URL() { return Read().URL; }
    std::int32_t Level() { return Read().Level; }
    std::int32_t ServerHops() { return Read().ServerHops; }
    std::int32_t SubServerLevel() { return Read().SubServerLevel; }
    bool RedirectFromFirst() { return Read().RedirectFromFirst; }

private:
    struct TFacts {
        bool Present = false;
        std::string URL;
        std::int32_t Level = 0;
        std::int32_t ServerHops = 0;
        std::int32_t SubServerLevel = 0;
        bool RedirectFromFirst = false;
    };
    const TFacts& Read();

    TFileList& FFileList;
    int FPosition;
    bool FRead = false;
    TFacts FFacts;
};

// Decides whether a link found on a page (or a start address) enters the
// site's file list, and adds it; gives the position of the new record, of the
// record that already lists the address (Reject is then AlreadyListed), or
// -1.
//
// `Referrer` is the position of the page it was found on (-1 for a start
// address). `Mode` 1 is a link to follow, whose depth grows by one; 0 a file
// the page uses (a picture, a script). `MaxPrimary`, `MaxServer` and
// `MaxOther` are the link depth on the start server, the servers that may be
// crossed, and the depth on another server. `LocalName` is the name the file
// is to be stored under inside the site folder; a name that another record
// already has gets the record count before its extension. The address is
// read as browsers read it (TAB, CR and LF dropped, `EscapeURL`) and the name
// made fit for the disk (`AdjustLocalName`), so no control character reaches
// either. Never raises for a bad address: it refuses it.
int AddLinkToFileList(TSite& Site, TFileList& FileList, const std::string& URL,
                      const std::string& PostData, const std::string& LocalName, int Referrer,
                      int Mode, TFileFlags Flags, const std::string& ActionName, int MaxPrimary,
                      int MaxServer, int MaxOther, TLinkReasons& Reject, TLinkReasons& Accept);
// The same with the referrer's facts kept by the caller for all the links of
// its page.
int AddLinkToFileList(TSite& Site, TFileList& FileList, const std::string& URL,
                      const std::string& PostData, const std::string& LocalName,
                      TLinkReferrer& Referrer, int Mode, TFileFlags Flags,
                      const std::string& ActionName, int MaxPrimary, int MaxServer, int MaxOther,
                      TLinkReasons& Reject, TLinkReasons& Accept);

// Whether a name that a script holds is worth a request: its file name has
// an extension that the type table knows as a web document or resource (a
// page, a style sheet, a script, a picture, a font, a sound or film) or that
// names a page a server makes ("search.php"), or it names a folder (ends
// with "/"). A script holds many more names than files: of documents in its
// search index, of source files, of settings.
bool GuessWorthRequesting(std::string_view URL);

// The guesses of one run: names found in scripts, taken as files only while
// they earn their requests. Until one guess of a script (the record it was
// read from) was found, at most MaxFailures of its guesses are requested; the
// others are held back meanwhile, and all of them are taken once one was
// found. When MaxFailures failed without one found, the script's guesses are
// no longer taken for the rest of the run.
class TGuessLedger {
public:
    static constexpr int MaxFailures = 10;

    // What AddLink was given for a guess, to take it in later.
    struct TGuess {
        std::string URL;
        std::string PostData;
        std::string ActionName;
        TFileFlags Flags = 0;
        int Mode = 0;
        int Script = -1;
        std::string LocalName;
    };

    enum class TVerdict { Take, Hold, Drop };

    // What becomes of a guess of Script found now.
    TVerdict Judge(int Script) const;
    void Hold(TGuess Guess);
    // A guess of Script entered the file list as the new record Position.
    void Taken(int Script, int Position);
    // Whether Position is a guess this run is waiting for.
    bool Waits(int Position) const { return FOpen.contains(Position); }
    // What an answer changed: the script of the guess (-1 when Position was
    // none this run waits for), and whether that answer made the run give
    // up the script's guesses, dropping those held back.
    struct TAnswer {
        int Script = -1;
        bool GaveUp = false;
        int Dropped = 0;
    };
    // The answer for the guess at Position: Found when the server has the
    // file.
    TAnswer Answered(int Position, bool Found);
    // The next held guess of Script that may be taken now, if any.
    std::optional<TGuess> NextToTake(int Script);
    // A guess whose address a link names too is no guess any more: true
    // when Position was a guess taken by this run (it is forgotten as one).
    bool FoundByLink(int Position) { return FGuesses.erase(Position) > 0; }

private:
    struct TScript {
        int Open = 0;
        int Found = 0;
        int Failed = 0;
        std::deque<TGuess> Held;
        bool GivenUp() const { return Found == 0 && Failed >= MaxFailures; }
    };

    std::unordered_map<int, TScript> FScripts;
    // The record of each guess waiting for its answer, with its script.
    std::unordered_map<int, int> FOpen;
    // Every record that entered the file list as a guess in this run.
    std::unordered_set<int> FGuesses;
};
