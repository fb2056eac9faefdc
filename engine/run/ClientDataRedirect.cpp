#include "engine/run/ClientData.h"

#include "foundation/PathNames.h"
#include "foundation/UrlAddress.h"
#include "parsing/AbstractStripParser.h"
#include "sites/Site.h"

void TClientData::MoveRootTo(const std::string& Target) {
    FSite.SetRemoteRoot(ExtractURLFolder(Target));
    FirstIsBareName = false;
    SetFinderRoots();
}

void TClientData::Relocation(int Index, const std::string& NewURL) {
    if (IsLoginIndex(Index)) {
        LoginLocation = NewURL;
        LoginRequested = false;
        return;
    }
    if (!IsWebAddress(NewURL) || Index < 0 || Index >= FFileList.Count())
        return;
    LastLinkIndex = -1;
    LastLinkIndex2 = -1;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
    if (Index == 0)
        MoveRootTo(NewURL);
    const std::string From = Item->URL();
    const TFileFlags Flags = Item->FileFlags() & TFileFlag::RootFile;
    FFoundActionName = Item->DLActionName();
    FFileList.ReleaseItem(Item);

    // The target is a link found on the redirected file's page, so it passes
    // the same intake and rules as any other link.
    FFinder->Mode = TAbstractStripParser::ModeFind;
    FFinder->PageURL = From;
    FFinder->BaseHref.clear();
    FFinder->Level = Index;
    std::string Resolved;
    bool Downloaded = false;
    FFinder->TranslateURL(NewURL, std::string(), TAbstractStripParser::KindScript, Flags, Resolved,
                          Downloaded);
    FFoundActionName.clear();

    Item = FFileList.GetItem(Index);
    Item->SetRedirectsTo(LastLinkIndex);
    Item->SetRedirectsTo2(LastLinkIndex2);
    FFileList.ReleaseItem(Item);
}
