#include "sites/FileList.h"

#include "foundation/PathContainment.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Chains longer than this end nowhere, which also ends redirect loops.
constexpr int MaxRedirectDepth = 100;

bool StartsWith(const std::string& Text, const std::string& Prefix) {
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

// A record that leads to a stored file: fetched or found unchanged, waiting
// for its check, or one whose check failed while the copy of an earlier run
// stays (an update that reaches no server must not send the copy's links
// online). Only a server that says the file is gone (404, 410) takes the link
// away from a copy.
bool HoldsStoredFile(const PFileData& Item) {
    switch (Item.Status()) {
    case TDownloadState::Success:
    case TDownloadState::TooOld:
    case TDownloadState::OldWaiting:
    case TDownloadState::Downloadingupdate:
        return true;
    case TDownloadState::Failed:
        if (Item.StatusCode() == 404 || Item.StatusCode() == 410)
            return false;
        return Item.FileOnDisk();
    default:
        return Item.FileOnDisk();
    }
}

} // namespace

TFileList::TFileList(std::string RootFolder, std::string SiteFolder)
    : FRootFolder(std::move(RootFolder)), FSiteFolder(std::move(SiteFolder)) {}

void TFileList::AddSecretValue(std::string Value) {
    std::lock_guard<std::mutex> Guard(FSecretLock);
    if (!Value.empty() &&
        std::find(FSecretValues.begin(), FSecretValues.end(), Value) == FSecretValues.end())
        FSecretValues.push_back(std::move(Value));
}

std::vector<std::string> TFileList::SecretValues() const {
    std::lock_guard<std::mutex> Guard(FSecretLock);
    return FSecretValues;
}

// ---------------------------------------------------------------- destinations

std::string TFileList::FullDestination(const std::string& Stored) const {
    return FullDestinationAs(Stored, FAbsolutePaths);
}

// A folder's length is cut off only where the path begins with that folder:
// an absolute path recorded elsewhere (or added after the site was moved)
// stays the path it is.
std::string TFileList::FullDestinationAs(const std::string& Stored, bool Absolute) const {
    // No destination reads as the site folder, as it does in a list of
    // relative destinations, so saving and reading it again changes nothing.
    if (!Absolute || Stored.empty()) {
        return FSiteFolder + Stored;
    }
    if (!FRootFolder.empty() && StartsWith(Stored, FRootFolder)) {
        return FSiteFolder + Stored.substr(FRootFolder.size());
    }
    return Stored;
}

std::string TFileList::StoredDestinationOf(const std::string& Full) const {
    if (!StartsWith(Full, FSiteFolder)) {
        return Full;
    }
    if (!FAbsolutePaths) {
        return Full.substr(FSiteFolder.size());
    }
    // Stored under the folder the other destinations were recorded in, so
    // that it reads back as the path it is.
    return FRootFolder.empty() ? Full : FRootFolder + Full.substr(FSiteFolder.size());
}

std::string TFileList::RelativeDestination(const std::string& Stored) const {
    if (!FAbsolutePaths) {
        return Stored;
    }
    // A path added after the site was moved stands under the site folder.
    for (const std::string* Folder : {&FRootFolder, &FSiteFolder}) {
        if (!Folder->empty() && StartsWith(Stored, *Folder)) {
            return Stored.substr(Folder->size());
        }
    }
    return Stored;
}

bool TFileList::DestinationInsideSite(const std::string& Stored) const {
    return DestinationInsideSiteAs(Stored, FAbsolutePaths);
}

bool TFileList::DestinationInsideSiteAs(const std::string& Stored, bool Absolute) const {
    const std::string Full = FullDestinationAs(Stored, Absolute);
    if (!FSiteFolder.empty()) {
        return IsPathInsideFolder(Full, FSiteFolder);
    }
    // A list made without a site folder keeps its names relative: they may
    // neither be absolute nor climb above where they are resolved.
    return Full.empty() || (Full.front() != '/' && IsPathInsideFolder("/" + Full, "/"));
}

// ---------------------------------------------------------------- records

int TFileList::AddFile(std::string URL, std::string PostData, const std::string& Destination,
                       std::int32_t Level, std::int32_t ServerHops, std::int32_t SubServerLevel,
                       std::int32_t Referer, std::string DLActionName, TFileFlags Flags) {
    TFileRecord Record;
    Record.URL = std::move(URL);
    Record.PostData = std::move(PostData);
    Record.Destination = StoredDestinationOf(Destination);
    Record.Status = TDownloadState::NewWaiting;
    Record.Level = Level;
    Record.ServerHops = ServerHops;
    Record.SubServerLevel = SubServerLevel;
    Record.FileSize = -1;
    Record.Referer = Referer;
    Record.FileFlags = Flags;
    Record.RedirectsTo = -1;
    Record.RedirectsTo2 = -1;
    Record.DLActionName = std::move(DLActionName);
    return AddRecord(std::move(Record));
}

void TFileList::InitRecord(PFileData& Item) {
    const TFileRecord Initial;
    Item.SetURL(Initial.URL);
    Item.SetPostData(Initial.PostData);
    Item.SetStoredDestination(Initial.Destination);
    Item.SetFileType(Initial.FileType);
    Item.SetReasonPhrase(Initial.ReasonPhrase);
    Item.SetDLActionName(Initial.DLActionName);
    Item.SetStatus(Initial.Status);
    Item.SetRetries(Initial.Retries);
    Item.SetLevel(Initial.Level);
    Item.SetServerHops(Initial.ServerHops);
    Item.SetSubServerLevel(Initial.SubServerLevel);
    Item.SetFileDate(Initial.FileDate);
    Item.SetFileSize(Initial.FileSize);
    Item.SetStatusCode(Initial.StatusCode);
    Item.SetSocketError(Initial.SocketError);
    Item.SetReferer(Initial.Referer);
    Item.SetContinueThisGo(Initial.ContinueThisGo);
    Item.SetFileOnDisk(Initial.FileOnDisk);
    Item.SetNewFile(Initial.NewFile);
    Item.SetFileFlags(Initial.FileFlags);
    Item.SetUnanswered(Initial.Unanswered);
}

int TFileList::IndexOfRequest(std::string_view URL, std::string_view PostData) {
    return IndexOfRequestKey(URL.substr(0, URL.find('#')), PostData);
}

std::unique_ptr<PFileData> TFileList::FindRequest(std::string_view URL, std::string_view PostData) {
    const int Position = IndexOfRequest(URL, PostData);
    return Position == -1 ? nullptr : GetItem(Position);
}

std::unique_ptr<PFileData> TFileList::FindByDestination(std::string_view LocalFileName) {
    const int Position = IndexOfDestination(LocalFileName);
    return Position == -1 ? nullptr : GetItem(Position);
}

// ---------------------------------------------------------------- redirects

namespace {

// One walk along redirect chains. Redirect positions come from files and
// servers: one outside the list leads nowhere, and a position walked without
// success is not walked again from the same depth or deeper (with no more
// steps left it would fail again), so a web of records that redirect to each
// other costs at most one visit per position and depth instead of one per
// path.
class TRedirectWalk {
public:
    explicit TRedirectWalk(TFileList& List) : FList(List), FCount(List.Count()) {}

    std::unique_ptr<PFileData> Resolve(std::unique_ptr<PFileData> Item, int Depth) {
        if (Depth > MaxRedirectDepth) {
            return nullptr;
        }
        const int Position = Item->Index();
        if (WalkedBefore(Position, Depth)) {
            return nullptr;
        }
        for (const int Target : {Item->RedirectsTo(), Item->RedirectsTo2()}) {
            if (Target >= 0 && Target < FCount) {
                if (auto End = Resolve(FList.GetItem(Target), Depth + 1)) {
                    return End;
                }
            }
        }
        if (HoldsStoredFile(*Item)) {
            return Item;
        }
        FFruitlessFrom[Position] = Depth;
        return nullptr;
    }

    bool Reaches(int Position, int Target, int Depth) {
        if (Depth > MaxRedirectDepth) {
            return false;
        }
        if (WalkedBefore(Position, Depth)) {
            return false;
        }
        // A walk that finds the target ends the search, so this entry only
        // ever stands for a fruitless one.
        FFruitlessFrom[Position] = Depth;
        const auto Item = FList.GetItem(Position);
        const int Targets[] = {Item->RedirectsTo(), Item->RedirectsTo2()};
        if (Targets[0] == Target || Targets[1] == Target) {
            return true;
        }
        for (const int Next : Targets) {
            if (Next >= 0 && Next < FCount && Reaches(Next, Target, Depth + 1)) {
                return true;
            }
        }
        return false;
    }

private:
    // Whether Position was walked without success from Depth or less deep:
    // from Depth nothing more can be found.
    bool WalkedBefore(int Position, int Depth) const {
        const auto Walked = FFruitlessFrom.find(Position);
        return Walked != FFruitlessFrom.end() && Walked->second <= Depth;
    }

    TFileList& FList;
    const int FCount;
    // The least depth from which each position was walked without success.
    std::unordered_map<int, int> FFruitlessFrom;
};

} // namespace

std::unique_ptr<PFileData> TFileList::ResolveRedirect(std::unique_ptr<PFileData> Item) {
    if (!Item) {
        return nullptr;
    }
    return TRedirectWalk(*this).Resolve(std::move(Item), 0);
}

bool TFileList::IsRedirectFromFirst(int Position) {
    if (Position == -1 || Count() == 0) {
        return false;
    }
    return TRedirectWalk(*this).Reaches(0, Position, 0);
}

// ---------------------------------------------------------------- start pages

std::string TFileList::GetRootFileName() {
    const int Total = Count();
    for (int I = 0; I < Total; ++I) {
        auto Item = GetItem(I);
        if ((Item->FileFlags() & TFileFlag::RootFile) != 0) {
            if (const auto End = ResolveRedirect(std::move(Item))) {
                return End->Destination();
            }
        }
    }
    for (int I = 0; I < Total; ++I) {
        if (const auto End = ResolveRedirect(GetItem(I))) {
            return End->Destination();
        }
    }
    return {};
}

namespace {

bool IsDownloadedStartPage(const PFileData& Item) {
    return Item.Status() == TDownloadState::Success &&
           (Item.FileFlags() & TFileFlag::RootFile) != 0;
}

} // namespace

int TFileList::FindNextRootFile(int Position) {
    WaitForLoad();
    const int Total = Count();
    for (int I = std::max(Position + 1, 0); I < Total; ++I) {
        if (IsDownloadedStartPage(*GetItem(I))) {
            return I;
        }
    }
    return -1;
}

int TFileList::FindPreviousRootFile(int Position) {
    const int Total = Count();
    const int Start = Position == -1 ? Total - 1 : std::min(Position - 1, Total - 1);
    for (int I = Start; I >= 0; --I) {
        if (IsDownloadedStartPage(*GetItem(I))) {
            return I;
        }
    }
    return -1;
}
