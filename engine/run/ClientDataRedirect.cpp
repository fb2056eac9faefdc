#include "engine/run/ClientData.h"

#include "foundation/PathNames.h"
#include "foundation/UrlAddress.h"
#include "parsing/AbstractStripParser.h"
#include "sites/Site.h"

#include <algorithm>
#include <vector>

void TClientData::MoveRootTo(const std::string& Target) {
    // The root is a folder of the path: a query may hold "/" too.
    FSite.SetRemoteRoot(ExtractURLPathFolder(Target));
    FirstIsBareName = false;
    SetFinderRoots();
}

int TClientData::RelocationsBefore(int Index) {
    // Each hop of a chain is a record whose referrer redirects to it; the
    // walk stops past the limit, so a list that loops costs no more.
    int Count = 0;
    int Position = Index;
    while (Count <= MaxRelocations) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
        const int Referrer = Item->Referer();
        FFileList.ReleaseItem(Item);
        if (Referrer < 0 || Referrer >= FFileList.Count() || Referrer == Position)
            break;
        Item = FFileList.GetItem(Referrer);
        const bool Redirected = Item->RedirectsTo() == Position;
        FFileList.ReleaseItem(Item);
        if (!Redirected)
            break;
        ++Count;
        Position = Referrer;
    }
    return Count;
}

bool TClientData::RedirectedTooOften(int Index) {
    if (Index < 0 || Index >= FFileList.Count())
        return false;
    if (RelocationsBefore(Index) >= MaxRelocations)
        return true;
    // Onwards from the record: a chain that comes back to a record it passed
    // (a self-redirection too) never ends.
    std::vector<int> Passed;
    int Position = Index;
    while (Position >= 0 && Position < FFileList.Count()) {
        if (std::find(Passed.begin(), Passed.end(), Position) != Passed.end() ||
            static_cast<int>(Passed.size()) > MaxRelocations)
            return true;
        Passed.push_back(Position);
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
        Position = Item->RedirectsTo();
        FFileList.ReleaseItem(Item);
    }
    return false;
}

void TClientData::Relocation(int Index, const std::string& NewURL) {
    if (IsLoginIndex(Index)) {
        LoginLocation = NewURL;
        LoginRequested = false;
        return;
    }
    if (!IsWebAddress(NewURL) || Index < 0 || Index >= FFileList.Count())
        return;
    // Each hop of a chain is a record of its own, so the limit of one
    // transfer counts across the records from the link that began it.
    if (RelocationsBefore(Index) >= MaxRelocations) {
        Log("Too many relocations: " + NewURL);
        return;
    }
    LastLinkIndex = -1;
    LastLinkIndex2 = -1;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
    if (Index == 0) {
        MoveRootTo(NewURL);
        // Its file is the target's, which takes the name the user expects
        // (the index page of the new start folder) even where that is the
        // start address's own.
        FFileList.ReleaseDestination(Index);
    }
    const std::string From = Item->URL();
    // The target of the program's own icon request is the program's own
    // request too: its failure is no error of the site.
    const TFileFlags Flags = Item->FileFlags() & (TFileFlag::RootFile | TFileFlag::FavIcon);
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
    FRelocatedFrom = From;
    FFinder->TranslateURL(NewURL, std::string(), TAbstractStripParser::KindScript, Flags, Resolved,
                          Downloaded);
    FRelocatedFrom.clear();
    FFoundActionName.clear();

    Item = FFileList.GetItem(Index);
    Item->SetRedirectsTo(LastLinkIndex);
    Item->SetRedirectsTo2(LastLinkIndex2);
    FFileList.ReleaseItem(Item);
}
