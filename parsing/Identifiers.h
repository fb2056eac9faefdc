#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TIdentifierTable;

// The process-wide table of tag and parameter names. Each name gets a small
// number, handed out 0, 1, 2, ... and never renumbered or removed, so other
// components size per-name arrays by Count() and grow them as it grows.
// Lookup ignores ASCII letter case; a name keeps the spelling under which it
// was first added.
//
// The main thread (link finding) and the parse thread (rewriting) intern names
// at the same time, so every access takes the table's lock. Interned names
// never move: a reference returned by Names() stays valid for the life of the
// table, and the text behind it never changes.
class TIdentifiers {
public:
    TIdentifiers();
    ~TIdentifiers();
    TIdentifiers(const TIdentifiers&) = delete;
    TIdentifiers& operator=(const TIdentifiers&) = delete;

    int IndexOf(std::string_view Name) const;
    int IndexOfPC(const char* Buffer, int64_t Length) const;
    int Add(std::string_view Name);
    int AddPC(const char* Buffer, int64_t Length);
    int Count() const;
    // The name of Identifier; an empty text for -1 or a number never handed out.
    const std::string& Names(int Identifier) const;

    // Several operations under one hold of the lock: the tokenizer interns all
    // names of a tag at once.
    class TBatch {
    public:
        explicit TBatch(TIdentifiers& Owner) : FOwner(Owner), FGuard(Owner.FLock) {}
        int AddPC(const char* Buffer, int64_t Length) { return FOwner.AddPCLocked(Buffer, Length); }
        const std::string& Names(int Identifier) const { return FOwner.NamesLocked(Identifier); }
        int Count() const { return static_cast<int>(FOwner.FNames.size()); }

    private:
        TIdentifiers& FOwner;
        std::lock_guard<std::mutex> FGuard;
    };

private:
    int IndexOfPCLocked(const char* Buffer, int64_t Length) const;
    int AddPCLocked(const char* Buffer, int64_t Length);
    const std::string& NamesLocked(int Identifier) const;

    mutable std::mutex FLock;
    std::deque<std::string> FNames;
    std::unique_ptr<TIdentifierTable> FTable;
};
