/*
 * Keeps a cache file that holds, for each page, the calls its link rewrite made and a digest of
 * the answers. TPageLinkCalls packs the calls, TPageLinksWriter writes entries in rising order of
 * index, and TPageLinksReader walks them forward with one entry in memory. Writer and reader must
 * agree on the layout: the magic line, then for each entry a fixed head, the file name and the
 * calls. An entry that fails the reader's checks ends the reading there.
 */
#include "engine/parse/PageLinks.h"

#include "platform/SafeFile.h"

#include <sys/stat.h>

#include <array>
#include <cstring>

namespace {

// The file begins with this; a change of what a rewrite writes or of the
// layout takes a new one, so that older entries are not trusted.
constexpr std::string_view Magic = "TnwPageLinks 1\n";
// No part of an entry is larger: a length beyond it is damage.
constexpr std::uint64_t LargestPart = 1u << 30;

// Lowest byte first, whatever the machine's own order: 258 in 4 bytes is 2, 1, 0, 0.
void PutNumber(std::string& Out, std::uint64_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I)
        Out += static_cast<char>((Value >> (8 * I)) & 0xff);
}

// When In is too short, both In and Value are left as they were.
bool TakeNumber(std::string_view& In, std::uint64_t& Value, int Bytes) {
    if (In.size() < static_cast<std::size_t>(Bytes))
        return false;
    Value = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being extended with ones over
    // the higher bytes.
    for (int I = 0; I < Bytes; ++I)
        Value |= static_cast<std::uint64_t>(static_cast<unsigned char>(In[I])) << (8 * I);
    In.remove_prefix(static_cast<std::size_t>(Bytes));
    return true;
}

// The fixed part of an entry: index, key, identity, digest and the lengths
// of the file name and of the calls.
constexpr int HeadSize = 4 + 8 + 8 * 4 + 8 + 4 + 4;

} // namespace

// lstat does not follow a symbolic link, so a link has no identity, even one to a regular file.
// Times are in nanoseconds: 2 s and 5 ns give 2000000005.
std::optional<TFileIdentity> TFileIdentity::Of(const std::string& Path) {
    struct stat Status {};
    if (::lstat(Path.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
        return std::nullopt;
    TFileIdentity Identity;
    Identity.Size = static_cast<std::uint64_t>(Status.st_size);
    Identity.Inode = static_cast<std::uint64_t>(Status.st_ino);
    Identity.Modified =
        static_cast<std::int64_t>(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
    Identity.Changed =
        static_cast<std::int64_t>(Status.st_ctim.tv_sec) * 1000000000 + Status.st_ctim.tv_nsec;
    return Identity;
}

// Passing an earlier result as Hash continues it: "b" hashed from the hash of "a" equals the hash
// of "ab". AddAnswer chains its pieces this way.
std::uint64_t PageLinksHash(std::string_view Bytes, std::uint64_t Hash) {
    for (const char C : Bytes) {
        Hash ^= static_cast<unsigned char>(C);
        Hash *= 1099511628211ull;
    }
    return Hash;
}

void TPageLinkCalls::Clear() {
    FBytes.clear();
    FDigest = PageLinksHash({});
}

std::uint64_t TPageLinkCalls::AddAnswer(std::uint64_t Digest, std::string_view LocalOut,
                                        bool Downloaded) {
    // The length first, so that two answers never read as one.
    std::array<char, 9> Head{};
    const std::uint64_t Size = LocalOut.size();
    std::memcpy(Head.data(), &Size, sizeof Size);
    Head[8] = Downloaded ? 1 : 0;
    return PageLinksHash(LocalOut, PageLinksHash({Head.data(), Head.size()}, Digest));
}

void TPageLinkCalls::AddPart(std::string_view Value, std::string_view Prefix) {
    const bool Cut = !Prefix.empty() && Value.starts_with(Prefix);
    if (Cut)
        Value.remove_prefix(Prefix.size());
    FBytes += static_cast<char>(Cut ? 1 : 0);
    PutNumber(FBytes, Value.size(), 4);
    FBytes += Value;
}

// Needs the same Prefix that AddPart had, as only the flag is stored. On false, Bytes may already
// be partly consumed, so reading cannot go on from it.
bool TPageLinkCalls::ReadPart(std::string_view& Bytes, std::string_view Prefix,
                              std::string& Value) {
    std::uint64_t Size = 0;
    if (Bytes.empty())
        return false;
    const bool Cut = Bytes.front() == 1;
    Bytes.remove_prefix(1);
    if (!TakeNumber(Bytes, Size, 4) || Bytes.size() < Size)
        return false;
    Value.assign(Cut ? Prefix : std::string_view());
    Value += Bytes.substr(0, static_cast<std::size_t>(Size));
    Bytes.remove_prefix(static_cast<std::size_t>(Size));
    return true;
}

// A reader has to take the three parts in this order with the same prefixes. LocalOut and
// Downloaded go only into the digest: it can show that answers differ, but not give them back.
void TPageLinkCalls::Add(std::string_view URL, std::string_view PostData, std::string_view LocalIn,
                         std::string_view LocalOut, bool Downloaded) {
    AddPart(URL, FRemoteRoot);
    AddPart(PostData, {});
    AddPart(LocalIn, FFolder);
    FDigest = AddAnswer(FDigest, LocalOut, Downloaded);
}

TPageLinksReader::TPageLinksReader(const std::string& FileName)
    : FFile(std::fopen(FileName.c_str(), "rbe")) {
    struct stat Status {};
    if (FFile == nullptr || ::fstat(::fileno(FFile), &Status) != 0 || !S_ISREG(Status.st_mode))
        return;
    FLeft = static_cast<std::uint64_t>(Status.st_size);
    std::string Head;
    if (ReadBytes(Magic.size(), Head) && Head == Magic)
        ReadNext();
}

// FLeft starts as the file's size, so a damaged length is refused before memory is set aside for
// it.
bool TPageLinksReader::ReadBytes(std::uint64_t Count, std::string& Out) {
    if (Count > FLeft || Count > LargestPart)
        return false;
    Out.resize(static_cast<std::size_t>(Count));
    if (Count != 0 && std::fread(Out.data(), 1, Out.size(), FFile) != Out.size())
        return false;
    FLeft -= Count;
    return true;
}

// Also closes a file that was opened but turned out not to be a regular one.
TPageLinksReader::~TPageLinksReader() {
    if (FFile != nullptr)
        std::fclose(FFile);
}

// FHave is cleared first, so that each early return ends the reading; Find then gives null from
// there on.
void TPageLinksReader::ReadNext() {
    const std::int32_t Before = FHave ? FEntry.Index : -1;
    FHave = false;
    std::string Head;
    if (FFile == nullptr || !ReadBytes(HeadSize, Head))
        return;
    std::string_view In = Head;
    std::uint64_t Index = 0;
    std::uint64_t FileSize = 0;
    std::uint64_t CallsSize = 0;
    std::uint64_t Modified = 0;
    std::uint64_t Changed = 0;
    // These results need no check: Head holds exactly HeadSize bytes, 4 + 8 + 32 + 8 + 4 + 4 = 60,
    // which is what the nine calls take.
    TakeNumber(In, Index, 4);
    TakeNumber(In, FEntry.Key, 8);
    TakeNumber(In, FEntry.Identity.Size, 8);
    TakeNumber(In, FEntry.Identity.Inode, 8);
    TakeNumber(In, Modified, 8);
    TakeNumber(In, Changed, 8);
    TakeNumber(In, FEntry.Digest, 8);
    TakeNumber(In, FileSize, 4);
    TakeNumber(In, CallsSize, 4);
    FEntry.Index = static_cast<std::int32_t>(Index);
    FEntry.Identity.Modified = static_cast<std::int64_t>(Modified);
    FEntry.Identity.Changed = static_cast<std::int64_t>(Changed);
    // The index must rise, since Find skips forward by it. Both lengths come from 4 bytes, so
    // their 64-bit sum cannot overflow.
    FHave = FEntry.Index > Before && FileSize + CallsSize <= FLeft &&
            ReadBytes(FileSize, FEntry.File) && ReadBytes(CallsSize, FEntry.Calls);
}

// Ask in rising order, because entries passed over are gone. With entries 2 and 5, Find(3) moves
// on to 5 and gives null, and Find(5) then gives it. The result points to FEntry, which the next
// entry read overwrites.
const TPageLinksEntry* TPageLinksReader::Find(std::int32_t Index) {
    while (FHave && FEntry.Index < Index)
        ReadNext();
    return FHave && FEntry.Index == Index ? &FEntry : nullptr;
}

TPageLinksWriter::TPageLinksWriter(const std::string& FileName)
    // A cache that can always be made again: no backup beside it.
    : FWriter(std::make_unique<platform::SafeFileWriter>(FileName, platform::FileAccess::Shared,
                                                         platform::FileRole::SiteFile)) {
    FWriter->Write(Magic);
}

TPageLinksWriter::~TPageLinksWriter() = default;

// An index that does not rise is dropped silently, as ReadNext would stop at such an entry and
// lose those behind it.
void TPageLinksWriter::Add(const TPageLinksEntry& Entry) {
    if (Entry.Index <= FLastIndex)
        return;
    FLastIndex = Entry.Index;
    FBuffer.clear();
    PutNumber(FBuffer, static_cast<std::uint32_t>(Entry.Index), 4);
    PutNumber(FBuffer, Entry.Key, 8);
    PutNumber(FBuffer, Entry.Identity.Size, 8);
    PutNumber(FBuffer, Entry.Identity.Inode, 8);
    PutNumber(FBuffer, static_cast<std::uint64_t>(Entry.Identity.Modified), 8);
    PutNumber(FBuffer, static_cast<std::uint64_t>(Entry.Identity.Changed), 8);
    PutNumber(FBuffer, Entry.Digest, 8);
    PutNumber(FBuffer, Entry.File.size(), 4);
    PutNumber(FBuffer, Entry.Calls.size(), 4);
    FBuffer += Entry.File;
    // Calls is written straight from the entry, which saves copying it into the buffer.
    FWriter->Write(FBuffer);
    FWriter->Write(Entry.Calls);
}

bool TPageLinksWriter::Commit() {
    return FWriter->Commit();
}
