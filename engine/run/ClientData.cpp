#include "engine/run/ClientData.h"

#include "engine/DLEngine.h"
#include "engine/pool/DownloadClient.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/UrlAddress.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "sites/CopyPath.h"
#include "sites/Site.h"

#include <filesystem>
#include <system_error>

namespace {

// "Strip.log" is written only for a site in an absolute folder, never one
// given relative to wherever the program happens to run.
std::string_view StripLogName(const TSite& Site) {
    return !Site.Folder().empty() && Site.Folder().front() == '/' ? "Strip.log" : "";
}

// "Recover.log" holds two lines (address and local name) per stored file
// and exists for a crash: it waits for the disk every 64 files, so a crash
// loses at most those.
constexpr int RecoverSyncLines = 128;

std::unique_ptr<TAbstractStripParser> MakeFinder() {
    if (UseFastStripParser)
        return std::make_unique<TFastStripParser>();
    return std::make_unique<TTagStripParser>();
}

} // namespace

TClientData::TClientData(TSite& Site, TDownloadClient& Client, TSiteAction Action, bool Automatic,
                         bool ParseOnly) try
    : FWork(Site), FSite(Site), FClient(Client), FAction(Action), FAutomatic(Automatic),
      FParseOnly(ParseOnly), FFileList(Site.OldFolder(), Site.Folder()), FFinder(MakeFinder()),
      FStripLog(FWork.Data(), StripLogName(Site), true),
      FRecoverLog(FWork.Data(), "Recover.log", false, RecoverSyncLines) {
    FClient.Fetching = true;
    // Pages are only read for their links while the site downloads: no
    // target counts as downloaded, so nothing is rewritten.
    FFinder->OnFoundLink = [this](TAbstractStripParser*, const std::string& URL,
                                  const std::string& PostData, const std::string& LocalName,
                                  int Level, bool Navigational, uint8_t Flags, const std::string&) {
        // The level the run gives the Finder is the position of the page
        // being read, so it is the referrer of every link found there.
        // A redirection's target on the same server stands where the link
        // to the redirected address stood: it takes that link's depth.
        const bool KeepDepth = !FRelocatedFrom.empty() && !HostsDiffer(FRelocatedFrom, URL);
        AddLink(URL, PostData, FFoundActionName, Flags, Navigational && !KeepDepth ? 1 : 0, Level,
                LocalName);
    };
    FFinder->OnTranslateLink = [](TAbstractStripParser*, const std::string&, const std::string&,
                                  std::string&, bool& Downloaded) { Downloaded = false; };
} catch (const ESiteWorkError& Error) {
    throw EDLEngineError(Error.Message());
} catch (const EDataFolderError& Error) {
    // Refused before anything of the run was made or written.
    GetLog().Add(Error.Message());
    throw EDLEngineError(Error.Message());
}

TClientData::~TClientData() {
    for (const std::string& Name : FTempFiles) {
        std::error_code Error;
        std::filesystem::remove(Name, Error);
    }
}

std::string TClientData::DataFolder() const {
    return FSite.Folder() + "Siteloom/";
}

void TClientData::SetFinderRoots() {
    std::string Remote = FSite.RemoteRoot();
    if (Remote.empty()) {
        Remote = FSite.StartURL();
        if (!Remote.empty() && Remote.find(':') == std::string::npos)
            Remote = "http://" + Remote;
    }
    FFinder->SetRemoteRoot(Remote);
    FFinder->SetLocalRoot(FSite.Folder());
    FFinder->SetProtectedPage(DataFolder() + "protected.html");
    FFinder->RewriteHTTPS = FSite.RewriteHTTPS();
}
