/*
 * Turns addresses met by the run into records of its file list. AddLink sends plain links straight
 * to TakeLink, while a guess from a script first passes AddGuess, where the ledger FGuesses takes,
 * holds or drops it. TakeLink settles the address and local name, sets the site's root from the
 * first link, adds the record and notes it as a candidate for fetching. GuessAnswered reports a
 * guess's result to the ledger and sends held guesses round through AddGuess again.
 */
#include "engine/run/ClientData.h"

#include "foundation/PathNames.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"
#include "sites/LinkAddress.h"
#include "sites/Site.h"

#include <algorithm>

namespace {

bool EndsWithSeparator(const std::string& Name) {
    return !Name.empty() && (Name.back() == '/' || Name.back() == '\\');
}

// The last part of an address as a file name: the name in its path and its
// query, whose "/" make no folder (as in the local names of links).
std::string LastPartOf(const std::string& URL) {
    const std::size_t End = std::min(URL.find('#'), URL.size());
    const std::size_t Query = std::min(URL.find('?'), End);
    std::string Name = ExtractURLFileName(std::string_view(URL).substr(0, Query));
    for (std::size_t At = Query; At < End; ++At)
        Name += URL[At] == '/' ? std::string("%2F") : std::string(1, URL[At]);
    return Name;
}

} // namespace

std::string TClientData::RecordURL(int Position) {
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    std::string URL = Item->URL();
    // The address is copied out before the record is handed back, as Item is not to be used after
    // this call.
    FFileList.ReleaseItem(Item);
    return URL;
}

void TClientData::TakeRootFrom(const std::string& URL) {
    switch (GetURLFolderKind(URL)) {
    case 0:
        // The root is a folder of the path: a query may hold "/" too.
        FSite.SetRemoteRoot(ExtractURLPathFolder(URL));
        break;
    case 1:
        FSite.SetRemoteRoot(URL.empty() || URL.back() != '/' ? URL + '/' : URL);
        break;
    default:
        FSite.SetRemoteRoot(ExtractURLPath(URL));
        FirstIsBareName = true;
        break;
    }
    SetFinderRoots();
}

int TClientData::AddLink(std::string URL, const std::string& PostData,
                         const std::string& ActionName, TFileFlags Flags, int Mode, int Referrer,
                         std::string LocalName) {
    // The ledger judges a guess by the script that named it, so one without a referrer (-1) is
    // taken like a plain link, with its flag kept.
    if ((Flags & TFileFlag::Guess) != 0 && Referrer >= 0)
        return AddGuess(
            {std::move(URL), PostData, ActionName, Flags, Mode, Referrer, std::move(LocalName)});
    return TakeLink(std::move(URL), PostData, ActionName, Flags, Mode, Referrer,
                    std::move(LocalName));
}

int TClientData::TakeLink(std::string URL, const std::string& PostData,
                          const std::string& ActionName, TFileFlags Flags, int Mode, int Referrer,
                          std::string LocalName) {
    // Records are appended, so a position from Before upwards is new in this call and a lower one
    // was listed already.
    const int Before = FFileList.Count();
    const bool First = Before == 0;
    // Done before anything else reads the address, so that root, local name and record all see the
    // http form. The login's own request is exempt.
    if (FSite.RewriteHTTPS() && !FLoginIntake &&
        platform::AsciiSameText(std::string_view(URL).substr(0, 8), "https://")) {
        Log("https from " + URL);
        URL = "http://" + URL.substr(8);
        Log("https to " + URL);
    }
    switch (GetURLFolderKind(URL)) {
    case 0:
        if (EndsWithSeparator(LocalName))
            LocalName += LastPartOf(URL);
        break;
    case 1:
        if (!EndsWithSeparator(LocalName))
            LocalName += '/';
        LocalName += "index.html";
        if (URL.empty() || URL.back() != '/')
            URL += '/';
        break;
    default:
        if (EndsWithSeparator(LocalName))
            LocalName += ExtractURLFileName(URL);
        break;
    }
    if (First)
        TakeRootFrom(URL);

    // A request whose secret the saved list hid is the same request.
    const bool Restored = RestoreHiddenRequest(URL, PostData);
    TLinkReasons Reject = 0, Accept = 0;
    TLinkReferrer OtherPage(FFileList, Referrer);
    TLinkReferrer& From =
        FPageReferrer && FPageReferrer->Position() == Referrer ? *FPageReferrer : OtherPage;
    const int Position =
        AddLinkToFileList(FSite, FFileList, URL, PostData, LocalName, From, Mode, Flags, ActionName,
                          MaxPrimary, MaxServer, MaxOther, Reject, Accept);
    // A link turned down only because it is already listed does not count as rejected, and any
    // earlier entry for it is taken out.
    if ((Reject & ~TRejectReason::AlreadyListed) != 0)
        FLinkList.Add(URL, Reject);
    else
        FLinkList.Remove(URL);
    LastLinkIndex = Position;
    LastLinkIndex2 = -1;
    if (FPageReferrer && FPageReferrer->Position() == Referrer)
        FPageTargets.push_back(Position);
    // A file that a link names is one of the site's, whatever a script
    // guessed of it before.
    if ((Flags & TFileFlag::Guess) == 0 && Position >= 0 && Position < Before &&
        FGuesses.FoundByLink(Position)) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
        // Only the guess bit is cleared; the record's other flags stay.
        Item->SetFileFlags(static_cast<TFileFlags>(Item->FileFlags() & ~TFileFlag::Guess));
        FFileList.ReleaseItem(Item);
    }

    const int After = FFileList.Count();
    // Covers every record the call added, not just the one at Position.
    for (int Added = Before; Added < After; ++Added)
        NoteCandidate(Added);
    if ((After > Before || Restored) && !FPreparing && OnNewFileAdded)
        OnNewFileAdded(*this);
    return Position;
}

// Returns -1 for a held guess as well as a dropped one, so -1 does not mean that the address is
// gone for good.
int TClientData::AddGuess(TGuessLedger::TGuess Guess) {
    if (!GuessWorthRequesting(Guess.URL))
        return -1;
    switch (FGuesses.Judge(Guess.Script)) {
    case TGuessLedger::TVerdict::Drop:
        return -1;
    case TGuessLedger::TVerdict::Hold:
        FGuesses.Hold(std::move(Guess));
        return -1;
    case TGuessLedger::TVerdict::Take:
        break;
    }
    const int Before = FFileList.Count();
    const int Script = Guess.Script;
    // Taken in as any link; its record keeps the flag that marks a guess.
    const int Position = TakeLink(std::move(Guess.URL), Guess.PostData, Guess.ActionName,
                                  Guess.Flags, Guess.Mode, Script, std::move(Guess.LocalName));
    // With 40 records before the call, position 40 is new and awaits an answer; 12 (listed before)
    // or -1 (not taken) is not reported to the ledger.
    if (Position >= Before)
        FGuesses.Taken(Script, Position);
    return Position;
}

void TClientData::GuessAnswered(int Index, TDownloadState State) {
    if (!FGuesses.Waits(Index))
        return;
    // A file the server refused by its answer (too large, of a type not
    // wanted) or sent elsewhere is there all the same.
    const bool Found = State == TDownloadState::Success || State == TDownloadState::TooLarge ||
                       State == TDownloadState::TooSmall || State == TDownloadState::TooOld ||
                       State == TDownloadState::WrongType || State == TDownloadState::FilteredOut ||
                       State == TDownloadState::LocationChange;
    const TGuessLedger::TAnswer Answer = FGuesses.Answered(Index, Found);
    if (!Found)
        Log("Guess not found: " + RecordURL(Index));
    if (Answer.GaveUp)
        Log("Names in " + RecordURL(Answer.Script) +
            " no longer taken: " + std::to_string(TGuessLedger::MaxFailures) +
            " failed, none found; " + std::to_string(Answer.Dropped) + " held back dropped");
    const int Script = Answer.Script;
    // The answer just recorded can change the verdict on guesses held for the same script. Each is
    // judged afresh in AddGuess, so it may be taken, held or dropped.
    while (std::optional<TGuessLedger::TGuess> Next = FGuesses.NextToTake(Script))
        AddGuess(std::move(*Next));
}
