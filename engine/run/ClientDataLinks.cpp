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
    const int Before = FFileList.Count();
    const bool First = Before == 0;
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
    const int Position =
        AddLinkToFileList(FSite, FFileList, URL, PostData, LocalName, Referrer, Mode, Flags,
                          ActionName, MaxPrimary, MaxServer, MaxOther, Reject, Accept);
    if ((Reject & ~TRejectReason::AlreadyListed) != 0)
        FLinkList.Add(URL, Reject);
    else
        FLinkList.Remove(URL);
    LastLinkIndex = Position;
    LastLinkIndex2 = -1;

    const int After = FFileList.Count();
    for (int Added = Before; Added < After; ++Added)
        NoteCandidate(Added);
    if ((After > Before || Restored) && !FPreparing && OnNewFileAdded)
        OnNewFileAdded(*this);
    return Position;
}
