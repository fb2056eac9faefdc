/*
 * Claims a site in order, checks, copy lock, then Running flag, and clears that flag once.
 */
#include "sites/SiteWork.h"

#include "sites/Site.h"

namespace {

// Refused before anything is taken.
const TSite& Checked(const TSite& Site) {
    if (Site.Running())
        throw ESiteWorkError("The site is running already: " + Site.Name());
    const TCopyDataFolder Data(Site.Folder());
    if (!Data.Usable())
        throw EDataFolderError(Data.RefusalText());
    return Site;
}

} // namespace

TSiteWork::TSiteWork(TSite& Site)
    : FSite(Site), FData(Checked(Site).Folder()), FLock(FData), FSecrets(TSecretFilter::Of(Site)) {
    if (FLock.HeldElsewhere())
        throw ESiteWorkError(FLock.RefusalText());
    // Set last, because a throw above skips the destructor and would leave the flag set.
    FSite.SetRunning(true);
}

TSiteWork::~TSiteWork() {
    LetGo();
}

void TSiteWork::LetGo() {
    // After an early release the flag may belong to a newer run, which the destructor must not
    // clear.
    if (!FHolds)
        return;
    FHolds = false;
    FSite.SetRunning(false);
}
