#include "engine/reprocess/Reprocess.h"
#include "engine/reprocess/ReprocessNames.h"
#include "parsing/AbstractStripParser.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "sites/LinkIntake.h"

// Reads a stored page, script or style sheet for its links; each comes back
// through FoundLink.
void TReProcess::FindLinks(int Index, const std::string& Local, const std::string& Input) {
    std::string URL;
    {
        THeldRecord Item(*FFileList, Index);
        if ((Item->FileFlags() & TFileFlag::NoParse) != 0)
            return;
        URL = Item->URL();
    }
    const std::optional<TDocumentKind> Kind = StoredDocumentKind(Local);
    if (Kind)
        FParser->Parse(TAbstractStripParser::ModeFind, Input, Local, URL, Index, *Kind);
}

// A link of a stored page goes through the same intake as a link found while
// the site downloads: the site's rules and depths decide whether it is
// listed, and a listed one waits for the next update.
void TReProcess::FoundLink(const std::string& URL, const std::string& LocalName, int Level,
                           bool Navigational, std::uint8_t Flags, const std::string& ActionName) {
    TLinkReasons Reject = 0, Accept = 0;
    AddLinkToFileList(*Site, *FFileList, URL, std::string(), LocalName, Level, Navigational ? 1 : 0,
                      Flags, ActionName, PrimaryLimit, ServerLimit, OtherLimit, Reject, Accept);
    if (Reject == 0)
        ++NewFiles;
    if (Reject == 0 || Reject == TRejectReason::AlreadyListed)
        Log("Added: " + URL);
}
