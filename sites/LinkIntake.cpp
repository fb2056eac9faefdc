#include "sites/LinkIntake.h"

#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"
#include "sites/CopyPath.h"
#include "sites/LinkAddress.h"
#include "sites/LocalName.h"
#include "sites/Site.h"

namespace {

bool IsHTTPScheme(std::string_view URL) {
    const std::size_t Colon = URL.find(':');
    if (Colon == std::string_view::npos)
        return false;
    const std::string_view Scheme = URL.substr(0, Colon);
    return platform::AsciiSameText(Scheme, "http") || platform::AsciiSameText(Scheme, "https");
}

std::string CutAt(const std::string& S, char C) {
    return S.substr(0, S.find(C));
}

// The record of the page a link was found on.
struct TReferrer {
    bool Present = false;
    std::string URL;
    std::int32_t Level = 0;
    std::int32_t ServerHops = 0;
    std::int32_t SubServerLevel = 0;
};

TReferrer ReadReferrer(TFileList& FileList, int Index) {
    TReferrer Referrer;
    // A position outside the list is a page nobody knows: no referrer.
    if (Index < 0 || Index >= FileList.Count())
        return Referrer;
    const auto Item = FileList.GetItem(Index);
    Referrer.Present = true;
    Referrer.URL = Item->URL();
    Referrer.Level = Item->Level();
    Referrer.ServerHops = Item->ServerHops();
    Referrer.SubServerLevel = Item->SubServerLevel();
    return Referrer;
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
    return Base + NumberedLocalName(CopyDataFolderName, FileList.Count()) + Name.substr(End);
}

// True when the name can be a file of the site: inside its folder, and
// neither the folder itself nor a folder name.
bool IsSiteFileName(const std::string& Name, const std::string& SiteFolder) {
    return !SiteFolder.empty() && IsPathInsideFolder(Name, SiteFolder) &&
           Name.size() > SiteFolder.size() && Name.back() != '/';
}

} // namespace

int AddLinkToFileList(TSite& Site, TFileList& FileList, const std::string& FoundURL,
                      const std::string& PostData, const std::string& FoundLocalName,
                      int ReferrerIndex, int Mode, TFileFlags Flags, const std::string& ActionName,
                      int MaxPrimary, int MaxServer, int MaxOther, TLinkReasons& Reject,
                      TLinkReasons& Accept) {
    Accept = 0;
    Reject = 0;
    std::string URL = WithoutAddressBreaks(FoundURL);
    if (!IsHTTPScheme(URL)) {
        Reject = TRejectReason::NotHTTP;
        return -1;
    }

    URL = EscapeURL(URL);
    if (!(URL.size() > 1 && URL[1] == ':') && URL.find("://") == std::string::npos)
        URL = "http://" + URL;
    // The servers are compared on the address as found, fragment and all.
    const std::string Found = std::move(URL);

    URL = CutAt(Found, '#');
    if (Site.IgnoreQuery())
        URL = CutAt(URL, '?');

    // Most links of a page are listed already: nothing else is worked out
    // for them.
    const int Listed = FileList.IndexOfRequest(URL, PostData);
    if (Listed != -1) {
        Reject = TRejectReason::AlreadyListed;
        return Listed;
    }

    const TReferrer Referrer = ReadReferrer(FileList, ReferrerIndex);
    const bool OtherServer = Referrer.Present && HostsDiffer(Referrer.URL, Found);

    std::string LocalName = WithoutAddressBreaks(FoundLocalName);
    if (AdjustLocalName(FileList, PostData, LocalName))
        Flags = static_cast<TFileFlags>(Flags | TFileFlag::NewExtension);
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
        const std::string WithoutQuery = RemoveURLQuery(URL);
        const bool IsPage = IsHTMLPageURL(WithoutQuery);
        if (!OtherServer) {
            std::string Scheme, Host, Query, Extension, Name, Folder;
            ParseURLParts(WithoutQuery, Scheme, Host, Query, Extension, Name, Folder);
            if (!IsPage && !Extension.empty()) {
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

        if (Referrer.Present) {
            Level = Referrer.Level + (Mode == 1 ? 1 : 0);
            if (OtherServer) {
                ServerHops = Referrer.ServerHops + 1;
                SubServerLevel = 0;
            } else {
                ServerHops = Referrer.ServerHops;
                SubServerLevel = Referrer.ServerHops == 0 ? 0 : Referrer.SubServerLevel + 1;
            }
        }
        Accept |= TAcceptReason::DepthComputed;

        if (Mode != 0) {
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
            if (Site.GraphicServers())
                Accept |= TAcceptReason::FileOnOtherServer;
            else
                Reject |= TRejectReason::OtherServerFileNotWanted;
        } else {
            Accept |= TAcceptReason::WithinPrimaryDepth;
        }

        if (!Referrer.Present || FileList.IsRedirectFromFirst(ReferrerIndex))
            Accept = TAcceptReason::StartOrRootFile;
        else
            Accept |= TAcceptReason::FoundOnPage;
    }

    if (Reject != 0)
        return -1;
    return FileList.AddFile(URL, PostData, LocalName, Level, ServerHops, SubServerLevel,
                            Referrer.Present ? ReferrerIndex : -1, ActionName, Flags);
}
