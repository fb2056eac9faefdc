#include "sites/CopyLock.h"

TCopyLock::TCopyLock(const TCopyDataFolder& Data) {
    if (!Data.Make())
        return;
    try {
        FLock = std::make_unique<platform::WorkLock>(Data.File(CopyLockFileName));
    } catch (const EDataFolderError&) {
        // The lock file is a link: nothing is opened through it.
    }
}

TCopyLock::~TCopyLock() = default;

std::string TCopyLock::RefusalText() const {
    const long Holder = FLock ? FLock->Holder() : -1;
    return "This copy is being worked on by another Tarnwick (process " +
           (Holder > 0 ? std::to_string(Holder) : std::string("unknown")) + ")";
}
