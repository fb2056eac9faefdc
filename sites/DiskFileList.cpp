/*
 * Keeps the records of a site's file list in memory and finds them by request or by local path.
 * Records live in one list, and two hash indexes map a lower-cased request key and a full
 * destination path to a position in it. Callers work through item handles that hold such a
 * position, while loading appends complete records. One mutex guards the list and both indexes,
 * and it is not recursive, so the helpers named Unlocked expect it to be held already.
 */
#include "sites/DiskFileList.h"

#include "platform/ByteText.h"
#include "sites/FileListHash.h"

#include <algorithm>

namespace {

constexpr int IndexSize = 1000;

} // namespace

TDiskFileList::TDiskFileList(std::string RootFolder, std::string SiteFolder, TPostToMain PostToMain)
    : TFileList(std::move(RootFolder), std::move(SiteFolder)), FPostToMain(std::move(PostToMain)),
      FAlive(std::make_shared<TDiskFileList*>(this)) {
    MakeIndexes(0);
}

// Replaces both tables without indexing existing records again, so it suits only an empty list.
void TDiskFileList::MakeIndexes(int Records) {
    // The tables grow once they are two thirds full.
    const int Size = std::max(IndexSize, Records / 2 * 3 + 1);
    FRequestIndex = std::make_unique<TIndex>(Size, FileIndexHash);
    FDestinationIndex = std::make_unique<TIndex>(Size, FileIndexHash);
    // Request keys are lower-cased before they get here; local paths are
    // compared exactly, as the file system does.
    FRequestIndex->SetCaseSensitive(true);
    FDestinationIndex->SetCaseSensitive(true);
}

TDiskFileList::~TDiskFileList() {
    // Expires the weak pointers first, so that a completion posted earlier finds no list; the
    // reader must then stop before the records it appends to are cleared.
    FAlive.reset();
    StopReader();
    Clear();
}

std::string TDiskFileList::RequestKey(std::string_view URL, std::string_view PostData) {
    std::string Key;
    Key.reserve(URL.size() + 1 + PostData.size());
    for (const char C : URL) {
        Key += platform::AsciiLower(C);
    }
    Key += ':';
    for (const char C : PostData) {
        Key += platform::AsciiLower(C);
    }
    return Key;
}

int TDiskFileList::Count() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FRecords.Count();
}

void TDiskFileList::IndexUnlocked(const TFileRecord& Record, int Position) {
    const std::string Request = RequestKey(Record.URL, Record.PostData);
    // The first record with a key keeps it; a later duplicate stays in the list but is not found
    // through this index.
    if (!FRequestIndex->Find(Request)) {
        FRequestIndex->Insert(Request, Position);
    }
    const std::string Destination = FullDestination(Record.Destination);
    if (!FDestinationIndex->Find(Destination)) {
        FDestinationIndex->Insert(Destination, Position);
    }
}

void TDiskFileList::IndexRecord(PFileData& Item) {
    // Asked before locking, since an item may take the same lock to answer.
    const int Position = Item.Index();
    std::lock_guard<std::mutex> Guard(FLock);
    CheckListIndex(Position, FRecords.Count());
    IndexUnlocked(*FRecords[Position], Position);
}

int TDiskFileList::AddUnlocked(TFileRecord Record) {
    const int Position = FRecords.Add(std::make_unique<TFileRecord>(std::move(Record)));
    // Record has been moved from, so the stored copy is indexed.
    IndexUnlocked(*FRecords[Position], Position);
    return Position;
}

int TDiskFileList::AddRecord(TFileRecord Record) {
    std::lock_guard<std::mutex> Guard(FLock);
    return AddUnlocked(std::move(Record));
}

std::unique_ptr<PFileData> TDiskFileList::GetItem(int Position) {
    if (Position != TTextFileData::NoRecord) {
        std::lock_guard<std::mutex> Guard(FLock);
        CheckListIndex(Position, FRecords.Count());
    }
    return std::make_unique<TTextFileData>(*this, Position);
}

int TDiskFileList::IndexOfRequestKey(std::string_view URL, std::string_view PostData) {
    // Compared with the stored lower-cased keys byte by byte, so that a
    // look-up copies nothing.
    const auto SameRequest = [URL, PostData](const std::string& Key) {
        // The size test comes first and keeps Key[URL.size()] within the key.
        if (Key.size() != URL.size() + 1 + PostData.size() || Key[URL.size()] != ':')
            return false;
        const auto Lower = [](std::string_view Part, const char* Stored) {
            for (const char C : Part) {
                if (platform::AsciiLower(C) != *Stored++)
                    return false;
            }
            return true;
        };
        return Lower(URL, Key.data()) && Lower(PostData, Key.data() + URL.size() + 1);
    };
    // Must equal FileIndexHash of the key RequestKey would build, or stored entries are missed.
    const int32_t Hash = RequestIndexHash(URL, PostData);
    std::lock_guard<std::mutex> Guard(FLock);
    return FRequestIndex->FindBy(Hash, SameRequest).value_or(-1);
}

void TDiskFileList::Clear() {
    std::lock_guard<std::mutex> Guard(FLock);
    FRecords.Clear();
    FRequestIndex->Clear();
    FDestinationIndex->Clear();
}

std::unique_ptr<PFileData> TDiskFileList::NewItem() {
    int Position = 0;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // The empty record is not indexed yet; IndexRecord does that once its address and
        // destination are set.
        Position = FRecords.Add(std::make_unique<TFileRecord>());
    }
    return std::make_unique<TTextFileData>(*this, Position);
}

int TDiskFileList::IndexOfDestination(std::string_view LocalFileName) {
    std::lock_guard<std::mutex> Guard(FLock);
    return FDestinationIndex->Find(LocalFileName).value_or(-1);
}

void TDiskFileList::ReleaseDestination(int Position) {
    std::lock_guard<std::mutex> Guard(FLock);
    CheckListIndex(Position, FRecords.Count());
    TFileRecord& Record = *FRecords[Position];
    const std::string Destination = FullDestination(Record.Destination);
    // If records 3 and 7 share a path and the index holds 3, releasing 7 leaves that entry alone.
    if (FDestinationIndex->Find(Destination) == Position)
        FDestinationIndex->Delete(Destination);
    Record.Destination.clear();
}

void TDiskFileList::ReleaseItem(std::unique_ptr<PFileData>& Item) {
    Item.reset();
}
