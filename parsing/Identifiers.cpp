/*
 * Maps names to numbers and back through two structures that must stay in step: FTable finds the
 * number, and FNames holds the text at that index. Public methods take FLock and call the Locked
 * ones, which need it already held. The mutex is not recursive, so a thread with a live TBatch
 * must not call the public methods.
 */
#include "parsing/Identifiers.h"

#include "foundation/HashLinP.h"

#include <algorithm>
#include <limits>

namespace {

// Table sizes match the usual number of distinct names on the pages of one
// run; both grow when needed.
constexpr int InitialSize = 200;

// Clamps to the range of int: -5 gives 0.
int BufferLength(int64_t Length) {
    return static_cast<int>(
        std::min<int64_t>(std::max<int64_t>(Length, 0), std::numeric_limits<int>::max()));
}

} // namespace

class TIdentifierTable : public TPCHashTableLinear<int> {
public:
    TIdentifierTable() : TPCHashTableLinear<int>(InitialSize, ELFHash, ELFHashPC) {}
};

TIdentifiers::TIdentifiers() : FTable(std::make_unique<TIdentifierTable>()) {}

// Defined here because deleting FTable needs the complete TIdentifierTable.
TIdentifiers::~TIdentifiers() = default;

int TIdentifiers::IndexOf(std::string_view Name) const {
    return IndexOfPC(Name.data(), static_cast<int64_t>(Name.size()));
}

int TIdentifiers::IndexOfPC(const char* Buffer, int64_t Length) const {
    std::lock_guard<std::mutex> Guard(FLock);
    return IndexOfPCLocked(Buffer, Length);
}

int TIdentifiers::Add(std::string_view Name) {
    return AddPC(Name.data(), static_cast<int64_t>(Name.size()));
}

int TIdentifiers::AddPC(const char* Buffer, int64_t Length) {
    std::lock_guard<std::mutex> Guard(FLock);
    return AddPCLocked(Buffer, Length);
}

int TIdentifiers::Count() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FNames.size());
}

const std::string& TIdentifiers::Names(int Identifier) const {
    std::lock_guard<std::mutex> Guard(FLock);
    return NamesLocked(Identifier);
}

int TIdentifiers::IndexOfPCLocked(const char* Buffer, int64_t Length) const {
    const std::optional<int> Found = FTable->FindPC(Buffer, BufferLength(Length));
    return Found ? *Found : -1;
}

int TIdentifiers::AddPCLocked(const char* Buffer, int64_t Length) {
    const int Found = IndexOfPCLocked(Buffer, Length);
    if (Found >= 0)
        return Found;
    // The size before appending is the new name's index: after 0, 1 and 2 comes 3.
    const int Identifier = static_cast<int>(FNames.size());
    // Appending to a deque leaves its elements in place, so references from Names() survive; a
    // vector could move them.
    FNames.emplace_back(Buffer, static_cast<size_t>(BufferLength(Length)));
    FTable->InsertPC(Buffer, BufferLength(Length), Identifier);
    return Identifier;
}

const std::string& TIdentifiers::NamesLocked(int Identifier) const {
    // Static, so the returned reference outlives the call.
    static const std::string None;
    if (Identifier < 0 || static_cast<size_t>(Identifier) >= FNames.size())
        return None;
    return FNames[static_cast<size_t>(Identifier)];
}
