#pragma once

#include "sites/FileList.h"

#include <cstdint>
#include <string>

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
