#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SafeFileWriter;
}

// What a stored page's rewrite depended on, kept beside the copy so that an
// update need not read a page that would come out the same: the rewrite is a
// function of the page's bytes, the site's settings and what each of its
// links translated to. A page whose file is the one the last rewrite wrote,
// under the same settings, and whose links translate as they did then, is
// left as it is without being read.
//
// The entries are kept in the site's data folder ("PageLinks.dat"), in the
// order of the file list, and read back in that order while a parse walks the
// list: only one entry is held at a time. The file is a cache: when it is
// missing, damaged or from another version, pages are read as before.

// What tells a file apart from one written over it.
struct TFileIdentity {
    std::uint64_t Size = 0;
    std::uint64_t Inode = 0;
    std::int64_t Modified = 0;
    // Changes with every write and rename, and cannot be set back.
    std::int64_t Changed = 0;

    static std::optional<TFileIdentity> Of(const std::string& Path);
    bool operator==(const TFileIdentity&) const = default;
};

// 64-bit FNV-1a, continued from Hash.
std::uint64_t PageLinksHash(std::string_view Bytes, std::uint64_t Hash = 14695981039346656037ull);

// The translations of one rewrite in the order the rewriter asked for them:
// each link's address, post data and the local name the rewriter gave it,
// and a digest of what each translated to. Addresses starting with the
// remote root and local names starting with the site folder are kept
// without them.
class TPageLinkCalls {
public:
    TPageLinkCalls(std::string RemoteRoot, std::string Folder)
        : FRemoteRoot(std::move(RemoteRoot)), FFolder(std::move(Folder)) {}

    void Clear();
    // One translation: LocalIn as the rewriter gave it, LocalOut and
    // Downloaded as the file list answered.
    void Add(std::string_view URL, std::string_view PostData, std::string_view LocalIn,
             std::string_view LocalOut, bool Downloaded);
    // Digest of the answers so far.
    std::uint64_t Digest() const { return FDigest; }
    const std::string& Bytes() const { return FBytes; }

    // Asks Translate again for every call kept in Bytes, in order, and gives
    // the digest of its answers; nothing when Bytes is damaged.
    template <class TTranslate>
    std::optional<std::uint64_t> Replay(std::string_view Bytes, TTranslate&& Translate) {
        std::uint64_t Digest = PageLinksHash({});
        while (!Bytes.empty()) {
            if (!ReadPart(Bytes, FRemoteRoot, FURL) || !ReadPart(Bytes, {}, FPostData) ||
                !ReadPart(Bytes, FFolder, FLocal))
                return std::nullopt;
            bool Downloaded = false;
            Translate(FURL, FPostData, FLocal, Downloaded);
            Digest = AddAnswer(Digest, FLocal, Downloaded);
        }
        return Digest;
    }

private:
    static std::uint64_t AddAnswer(std::uint64_t Digest, std::string_view LocalOut,
                                   bool Downloaded);
    void AddPart(std::string_view Value, std::string_view Prefix);
    static bool ReadPart(std::string_view& Bytes, std::string_view Prefix, std::string& Value);

    std::string FRemoteRoot;
    std::string FFolder;
    std::string FBytes;
    std::uint64_t FDigest = PageLinksHash({});
    // Buffers of Replay, kept for their capacity.
    std::string FURL;
    std::string FPostData;
    std::string FLocal;
};

// One stored page's entry.
struct TPageLinksEntry {
    std::int32_t Index = -1;
    // The page's file, relative to the site folder.
    std::string File;
    // The settings and the record's own values the rewrite read.
    std::uint64_t Key = 0;
    TFileIdentity Identity;
    std::uint64_t Digest = 0;
    std::string Calls;
};

// Reads the entries of a file in order; a damaged or foreign file reads as
// ending where the damage begins. The indexes of a sound file rise from one
// entry to the next, and no part is longer than what is left of the file:
// either found otherwise is damage, seen before anything is allocated for it.
class TPageLinksReader {
public:
    explicit TPageLinksReader(const std::string& FileName);
    ~TPageLinksReader();
    TPageLinksReader(const TPageLinksReader&) = delete;
    TPageLinksReader& operator=(const TPageLinksReader&) = delete;

    // The entry of the record at Index, or null; Index must not go down from
    // one call to the next.
    const TPageLinksEntry* Find(std::int32_t Index);
    // The entries from the one at From on, below End, in order, to Each;
    // From must not be below an index asked before.
    template <class TEach>
    void Rest(TEach&& Each, std::int32_t From = 0, std::int32_t End = INT32_MAX) {
        for (Find(From); FHave && FEntry.Index < End; ReadNext())
            Each(FEntry);
    }

private:
    void ReadNext();
    // Reads Count bytes into Out; false when the file ends before.
    bool ReadBytes(std::uint64_t Count, std::string& Out);

    std::FILE* FFile = nullptr;
    // What is left of the file to read.
    std::uint64_t FLeft = 0;
    bool FHave = false;
    TPageLinksEntry FEntry;
};

// Writes the entries of a new file, in the order of the file list: an entry
// whose index is not above the last one written is left out, so that a page
// has one entry at most. Commit puts the file in place of the old one.
class TPageLinksWriter {
public:
    explicit TPageLinksWriter(const std::string& FileName);
    ~TPageLinksWriter();
    TPageLinksWriter(const TPageLinksWriter&) = delete;
    TPageLinksWriter& operator=(const TPageLinksWriter&) = delete;

    void Add(const TPageLinksEntry& Entry);
    bool Commit();

private:
    std::unique_ptr<platform::SafeFileWriter> FWriter;
    std::string FBuffer;
    std::int32_t FLastIndex = -1;
};
