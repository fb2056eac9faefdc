/*
 * Decides which found links join a site's file list, and how many guessed addresses a script may
 * have tried. AddLinkToFileList brings the address into its listed form, looks it up, settles a
 * local name inside the site folder and then weighs scope and depth, collecting reason bits.
 * TLinkReferrer supplies the facts of the page the link stood on. For guesses,
 * GuessWorthRequesting judges the address alone, while TGuessLedger counts open, found and failed
 * ones per script and queues those that must wait.
 */
#include "sites/LinkIntake.h"

#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"
#include "sites/CopyPath.h"
#include "sites/FileTypes.h"
#include "sites/LinkAddress.h"
#include "sites/LocalName.h"
#include "sites/Site.h"

#include <array>

namespace {

bool IsHTTPScheme(std::string_view URL) {
    const std::size_t Colon = URL.find(':');
    if (Colon == std::string_view::npos)
        return false;
    const std::string_view Scheme = URL.substr(0, Colon);
    return platform::AsciiSameText(Scheme, "http") || platform::AsciiSameText(Scheme, "https");
}

// The name, numbered until no record has it: a record added now gets the
// record count.
std::string UnusedLocalName(TFileList& FileList, std::string Name) {
    if (FileList.IndexOfDestination(Name) == -1)
        return Name;
    const int Count = FileList.Count();
    std::string Numbered = NumberedLocalName(Name, Count);
    for (int Round = 1; FileList.IndexOfDestination(Numbered) != -1 && Round < 16; ++Round)
        Numbered = NumberedLocalName(Numbered, Count);
    return Numbered;
}

// The program's data folder takes no file of the site: a name in it (or the
// name of the folder itself) is moved aside as any clash is, by numbering the
// folder's name ("Siteloom/x.dat" becomes "Siteloom.7/x.dat").
std::string OutsideDataFolder(TFileList& FileList, const std::string& Name,
                              const std::string& SiteFolder) {
    if (SiteFolder.empty() || !IsInCopyDataFolder(Name, SiteFolder))
        return Name;
    const std::string Base = IncludeTrailingSlash(SiteFolder);
    const std::size_t End = Base.size() + std::string_view(CopyDataFolderName).size();
    // The tail is cut by length: with "/s" as site folder and "Siteloom" as data folder, End is 3
    // + 8 = 11, and "/s/Siteloom/x.dat" leaves "/x.dat". For the folder's own name the tail is
    // empty.
    return Base + NumberedLocalName(CopyDataFolderName, FileList.Count()) + Name.substr(End);
}

// True when the name can be a file of the site: inside its folder, and
// neither the folder itself nor a folder name.
bool IsSiteFileName(const std::string& Name, const std::string& SiteFolder) {
    return !SiteFolder.empty() && IsPathInsideFolder(Name, SiteFolder) &&
           Name.size() > SiteFolder.size() && Name.back() != '/';
}

} // namespace

const TLinkReferrer::TFacts& TLinkReferrer::Read() {
    // A position outside the list is a page nobody knows: no referrer.
    if (FRead || FPosition < 0 || FPosition >= FFileList.Count()) {
        FRead = true;
        return FFacts;
    }
    // Set before the record is read, so the list is asked once at most; later changes to the
    // record are not seen here.
    FRead = true;
    {
        const auto Item = FFileList.GetItem(FPosition);
        FFacts.Present = true;
        FFacts.URL = Item->URL();
        FFacts.Level = Item->Level();
        FFacts.ServerHops = Item->ServerHops();
        FFacts.SubServerLevel = Item->SubServerLevel();
    }
    FFacts.RedirectFromFirst = FFileList.IsRedirectFromFirst(FPosition);
    return FFacts;
}

int AddLinkToFileList(TSite& Site, TFileList& FileList, const std::string& URL,
                      const std::string& PostData, const std::string& LocalName, int ReferrerIndex,
                      int Mode, TFileFlags Flags, const std::string& ActionName, int MaxPrimary,
                      int MaxServer, int MaxOther, TLinkReasons& Reject, TLinkReasons& Accept) {
    TLinkReferrer Referrer(FileList, ReferrerIndex);
    return AddLinkToFileList(Site, FileList, URL, PostData, LocalName, Referrer, Mode, Flags,
                             ActionName, MaxPrimary, MaxServer, MaxOther, Reject, Accept);
}

// Returns what AddFile gives, the existing position when the address is already listed, or -1 when
// refused. A result of 0 or more is therefore no proof of an addition; Reject tells the two apart.
int AddLinkToFileList(TSite& Site, TFileList& FileList, const std::string& FoundURL,
                      const std::string& PostData, const std::string& FoundLocalName,
                      TLinkReferrer& Referrer, int Mode, TFileFlags Flags,
                      const std::string& ActionName, int MaxPrimary, int MaxServer, int MaxOther,
                      TLinkReasons& Reject, TLinkReasons& Accept) {
    Accept = 0;
    Reject = 0;
    // Most links need neither breaks dropped nor escapes: they are read where
    // they stand, and a link already listed is then found without a copy.
    const bool Plain = IsPlainAddress(FoundURL);
    // Owns the text once it has to change. Found and later URL are views into it or into FoundURL,
    // so it must not be touched after URL is taken.
    std::string Normalised;
    std::string_view Found = FoundURL;
    if (!Plain) {
        Normalised = WithoutAddressBreaks(FoundURL);
        Found = Normalised;
    }
    // Tested after the breaks are gone, so a scheme split over two lines of a page still counts.
    if (!IsHTTPScheme(Found)) {
        Reject = TRejectReason::NotHTTP;
        return -1;
    }
    if (!Plain) {
        Normalised = EscapeURL(Found);
        Found = Normalised;
    }
    if (!(Found.size() > 1 && Found[1] == ':') && Found.find("://") == std::string_view::npos) {
        Normalised = "http://" + std::string(Found);
        Found = Normalised;
    }

    // The servers are compared on the address as found, fragment and all.
    std::string_view URL = Found.substr(0, Found.find('#'));
    // With queries ignored, "a.php?p=1" and "a.php?p=2" share one record. The cut must precede the
    // lookup, or each would be listed by itself.
    if (Site.IgnoreQuery())
        URL = URL.substr(0, URL.find('?'));

    // Most links of a page are listed already: nothing else is worked out
    // for them.
    const int Listed = FileList.IndexOfRequest(URL, PostData);
    if (Listed != -1) {
        Reject = TRejectReason::AlreadyListed;
        return Listed;
    }

    const bool OtherServer = Referrer.Present() && HostsDiffer(Referrer.URL(), Found);

    std::string LocalName = WithoutAddressBreaks(FoundLocalName);
    if (AdjustLocalName(FileList, PostData, LocalName))
        Flags = static_cast<TFileFlags>(Flags | TFileFlag::NewExtension);
    // The move out of the data folder comes first, since it can produce a name that is already
    // taken; making the name unique comes after it.
    LocalName = UnusedLocalName(FileList, OutsideDataFolder(FileList, LocalName, Site.Folder()));
    if (!IsSiteFileName(LocalName, Site.Folder())) {
        Reject = TRejectReason::OutsideSiteFolder;
        return -1;
    }

    std::int32_t Level = 0;
    std::int32_t ServerHops = 0;
    std::int32_t SubServerLevel = 0;

    if ((Flags & TFileFlag::RootFile) != 0) {
        Accept |= TAcceptReason::StartOrRootFile;
    } else {
        const std::string_view WithoutQuery = URL.substr(0, URL.find('?'));
        const bool IsPage = IsHTMLPageURL(WithoutQuery);
        if (!OtherServer) {
            if (!IsPage && !SplitURLParts(WithoutQuery).Extension.empty()) {
                Accept |= TAcceptReason::FileOnStartServer;
            } else if (!Site.RemoteRoot().empty() && Site.PrimaryOnlySubs() &&
                       !IsInURLFolder(Site.RemoteRoot(), URL)) {
                Reject |= TRejectReason::OutsideStartFolder;
            } else {
                Accept |= TAcceptReason::PageInScope;
            }
        } else if (!IsPage && !URLHasQuery(URL)) {
            if (Site.GraphicServers())
                Accept |= TAcceptReason::FileOnOtherServer;
            else
                Reject |= TRejectReason::OtherServerFileNotWanted;
        }

        if (Referrer.Present()) {
            Level = Referrer.Level() + (Mode == 1 ? 1 : 0);
            if (OtherServer) {
                // Hops never fall along a chain of links: going back to the first server is one
                // more. From a start page at 0 hops, a link to another server gets 1 hop and
                // sub-level 0, a link within that server 1 and 1, the next 1 and 2.
                ServerHops = Referrer.ServerHops() + 1;
                SubServerLevel = 0;
            } else {
                ServerHops = Referrer.ServerHops();
                SubServerLevel = Referrer.ServerHops() == 0 ? 0 : Referrer.SubServerLevel() + 1;
            }
        }
        Accept |= TAcceptReason::DepthComputed;

        if (Mode != 0) {
            // Level must stay below its limit, while the two server limits may be reached. With
            // MaxPrimary 2, levels 0 and 1 pass and 2 does not. With MaxServer 1 and MaxOther 0,
            // the page first reached on another server passes these two tests, and its links
            // within that server do not.
            if (Level < MaxPrimary)
                Accept |= TAcceptReason::WithinPrimaryDepth;
            else
                Reject |= TRejectReason::BeyondPrimaryDepth;
            if (ServerHops > MaxServer) {
                Reject |= TRejectReason::BeyondServerDepth;
            } else {
                Accept |= TAcceptReason::WithinServerDepth;
                if (SubServerLevel > MaxOther)
                    Reject |= TRejectReason::BeyondOtherDepth;
                else
                    Accept |= TAcceptReason::WithinOtherDepth;
            }
        } else if (OtherServer) {
            // Mode 0 applies no depth limit: on the same server a link passes this step at Level 5
            // with MaxPrimary 2. On another server GraphicServers decides, for pages too.
            if (Site.GraphicServers())
                Accept |= TAcceptReason::FileOnOtherServer;
            else
                Reject |= TRejectReason::OtherServerFileNotWanted;
        } else {
            Accept |= TAcceptReason::WithinPrimaryDepth;
        }

        // Replaces the Accept bits but leaves Reject alone, so even a link without a referrer can
        // be refused, for instance with MaxPrimary 0 and a Mode other than 0.
        if (!Referrer.Present() || Referrer.RedirectFromFirst())
            Accept = TAcceptReason::StartOrRootFile;
        else
            Accept |= TAcceptReason::FoundOnPage;
    }

    if (Reject != 0)
        return -1;
    return FileList.AddFile(std::string(URL), PostData, LocalName, Level, ServerHops,
                            SubServerLevel, Referrer.Present() ? Referrer.Position() : -1,
                            ActionName, Flags);
}

namespace {

// The types of what a browser fetches to show a site.
bool IsWebType(std::string_view Type) {
    static constexpr std::array<std::string_view, 5> Families = {"image/", "font/", "audio/",
                                                                 "video/", "model/"};
    for (std::string_view Family : Families)
        if (Type.starts_with(Family))
            return true;
    static constexpr std::array<std::string_view, 12> Types = {"text/html",
                                                               "application/xhtml+xml",
                                                               "text/css",
                                                               "text/javascript",
                                                               "application/javascript",
                                                               "application/x-javascript",
                                                               "application/json",
                                                               "application/xml",
                                                               "text/xml",
                                                               "application/wasm",
                                                               "application/vnd.ms-fontobject",
                                                               "application/pdf"};
    for (std::string_view Known : Types)
        if (Type == Known)
            return true;
    return false;
}

// Pages a server makes, which the type table does not know (a script names
// "search.php").
bool IsServerPage(std::string_view Extension) {
    static constexpr std::array<std::string_view, 7> Extensions = {"php",  "asp", "aspx", "jsp",
                                                                   "jspx", "cfm", "cgi"};
    for (std::string_view Known : Extensions)
        if (platform::AsciiSameText(Extension, Known))
            return true;
    return false;
}

} // namespace

bool GuessWorthRequesting(std::string_view URL) {
    URL = URL.substr(0, URL.find_first_of("?#"));
    if (URL.ends_with('/'))
        return true;
    const std::string_view Name = URL.substr(URL.rfind('/') + 1);
    const std::size_t Dot = Name.rfind('.');
    // A leading dot begins a name, not an extension, so ".profile" is refused. With several dots
    // the last one counts: "lib.min.js" is judged by "js".
    if (Dot == std::string_view::npos || Dot == 0)
        return false;
    const std::string_view Extension = Name.substr(Dot + 1);
    return IsServerPage(Extension) || IsWebType(FileTypes().GetMimeType(Extension));
}

// A failure only moves a guess from Open to Failed and leaves their sum as it was, so once the sum
// has reached MaxFailures, only a find lets a held guess go. If the limit were 3, one failed and
// two open guesses would make the next one wait.
TGuessLedger::TVerdict TGuessLedger::Judge(int Script) const {
    const auto Found = FScripts.find(Script);
    if (Found == FScripts.end())
        return TVerdict::Take;
    const TScript& S = Found->second;
    if (S.Found > 0)
        return TVerdict::Take;
    if (S.GivenUp())
        return TVerdict::Drop;
    // Until one is found, no more guesses wait for their answers than may
    // still fail.
    return S.Open + S.Failed < MaxFailures ? TVerdict::Take : TVerdict::Hold;
}

void TGuessLedger::Hold(TGuess Guess) {
    FScripts[Guess.Script].Held.push_back(std::move(Guess));
}

void TGuessLedger::Taken(int Script, int Position) {
    ++FScripts[Script].Open;
    // Answered gets back to the script through this entry and erases it, while FGuesses keeps the
    // position. Report each position once, or Open counts it twice.
    FOpen[Position] = Script;
    FGuesses.insert(Position);
}

TGuessLedger::TAnswer TGuessLedger::Answered(int Position, bool Found) {
    TAnswer Answer;
    const auto Open = FOpen.find(Position);
    // An answer for a position that is no open guess, or a second answer for the same one, changes
    // no count and returns the default.
    if (Open == FOpen.end())
        return Answer;
    Answer.Script = Open->second;
    FOpen.erase(Open);
    TScript& S = FScripts[Answer.Script];
    --S.Open;
    if (Found) {
        ++S.Found;
        return Answer;
    }
    ++S.Failed;
    // The equality ties the report to the failure that reaches the limit, so a later one does not
    // repeat it. The size of the queue is read before it is emptied.
    if (S.GivenUp() && S.Failed == MaxFailures) {
        Answer.GaveUp = true;
        Answer.Dropped = static_cast<int>(S.Held.size());
        S.Held.clear();
    }
    return Answer;
}

// Hands out the guess held longest but does not count it as open. The caller has to call Taken
// before asking again, or Judge works with too low a sum.
std::optional<TGuessLedger::TGuess> TGuessLedger::NextToTake(int Script) {
    const auto Found = FScripts.find(Script);
    if (Found == FScripts.end() || Found->second.Held.empty() || Judge(Script) != TVerdict::Take)
        return std::nullopt;
    TGuess Guess = std::move(Found->second.Held.front());
    Found->second.Held.pop_front();
    return Guess;
}
