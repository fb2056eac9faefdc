#pragma once

#include "foundation/Exception.h"
#include "platform/ByteText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Raised by the hash tables: duplicate key, full table, missing key, no walk
// callback.
class EHashTableError : public Exception {
public:
    using Exception::Exception;
};

// Hash of a key given as a string, and of the same key given as a buffer and
// a length; the two must agree for the same text.
using THashFunc = int32_t (*)(std::string_view Key);
using THashPCFunc = int32_t (*)(const char* Buffer, int Length);

// The ELF hash of the System V object-file format over the key with a..z
// upper-cased, so that keys differing only in ASCII case hash alike. An empty
// key hashes to 0; results never exceed 2^28 - 1.
int32_t ELFHash(std::string_view Key);
int32_t ELFHashPC(const char* Buffer, int Length);

// The smallest prime not below N, for N up to 16801801 (4099 squared); any N
// below 2 gives 2; a larger N is returned unchanged (made odd), prime or not.
int GetClosestPrime(int N);

// Open-addressing hash table with linear probing: string keys (owned copies),
// one data word per key (not owned), a caller-supplied hash, growth above two
// thirds and shrinking below one sixth load, always to prime capacities.
// Keys compare ignoring ASCII case unless CaseSensitive is set; the hash
// must give keys that compare equal the same value. Not thread-safe: owners
// lock around it where needed.
template <typename TData = void*> class ThtHashTableLinear {
public:
    enum class TSlotState : uint8_t { Empty = 0, Deleted = 1, Used = 2 };
    struct TSlot {
        std::string Key;
        TData Data{};
        TSlotState State = TSlotState::Empty;
        // The key's hash, so that a probe compares keys only when their
        // hashes agree and a resize need not hash them again.
        uint32_t Hash = 0;
    };
    // Result of a probe: Found with the key's slot, or not found with the
    // slot a new key would take (-1 when there is none).
    struct TProbe {
        bool Found = false;
        int Index = -1;
    };
    using TDisposeProc = std::function<void(const std::string& Key, TData Data)>;
    using TWalkEvent = std::function<void(const std::string& Key, TData Data)>;

    // Called for each element that leaves through Delete or Clear (never on
    // a resize), so that owners storing objects can free them.
    TDisposeProc OnDispose;

    ThtHashTableLinear(int Size, THashFunc HashFunc)
        : FHashFunc(HashFunc), FCapacity(GetClosestPrime(Size)),
          FSlots(static_cast<std::size_t>(FCapacity)) {}
    ThtHashTableLinear(const ThtHashTableLinear&) = delete;
    ThtHashTableLinear& operator=(const ThtHashTableLinear&) = delete;
    virtual ~ThtHashTableLinear() { Clear(); }

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    int ProbeCount() const { return FProbeCount; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    void Insert(std::string_view Key, TData Data) {
        InsertHashed(Key, HashOf(Key), std::move(Data));
    }

    // The key's data, or nothing when the key is absent.
    std::optional<TData> Find(std::string_view Key) { return FindHashed(Key, HashOf(Key)); }

    void Delete(std::string_view Key) {
        const TProbe Probe = ProbeHashed(Key, HashOf(Key));
        if (!Probe.Found) {
            throw EHashTableError("ThtHashTableLinear.Delete: key not found");
        }
        TSlot& Slot = FSlots[static_cast<std::size_t>(Probe.Index)];
        if (OnDispose) {
            OnDispose(Slot.Key, Slot.Data);
        }
        // A tombstone, so that keys further down the same probe chain are
        // still found.
        Slot.Key.clear();
        Slot.Key.shrink_to_fit();
        Slot.Data = TData{};
        Slot.State = TSlotState::Deleted;
        --FCount;
        if (static_cast<int64_t>(FCount) * 6 < FCapacity) {
            ResizeTable(GetClosestPrime((FCapacity - 1) / 2));
        }
    }

    // Passes every element to OnDispose and empties all slots, tombstones
    // included; the capacity stays.
    void Clear() {
        for (TSlot& Slot : FSlots) {
            if (Slot.State == TSlotState::Used && OnDispose) {
                OnDispose(Slot.Key, Slot.Data);
            }
            Slot = TSlot{};
        }
        FCount = 0;
    }

    // Calls OnWalk once for each element, in slot order (not insertion order).
    void WalkTable(const TWalkEvent& OnWalk) const {
        if (!OnWalk) {
            throw EHashTableError("WalkTable - OnWalk must be assigned");
        }
        for (const TSlot& Slot : FSlots) {
            if (Slot.State == TSlotState::Used) {
                OnWalk(Slot.Key, Slot.Data);
            }
        }
    }

    // The data of the key whose hash is Hash and for which Equal(stored key)
    // holds, or nothing: a look-up by a key the caller never builds.
    template <class TEqual> std::optional<TData> FindBy(int32_t Hash, TEqual&& Equal) {
        const TProbe Probe = ProbeWith(Hash, Equal);
        if (!Probe.Found) {
            return std::nullopt;
        }
        return FSlots[static_cast<std::size_t>(Probe.Index)].Data;
    }

    // The probe shared by Find, Insert and Delete.
    TProbe htlFindPrim(std::string_view Key) { return ProbeHashed(Key, HashOf(Key)); }

protected:
    int32_t HashOf(std::string_view Key) const { return FHashFunc ? FHashFunc(Key) : 0; }

    std::optional<TData> FindHashed(std::string_view Key, int32_t Hash) {
        const TProbe Probe = ProbeHashed(Key, Hash);
        if (!Probe.Found) {
            return std::nullopt;
        }
        return FSlots[static_cast<std::size_t>(Probe.Index)].Data;
    }

    void InsertHashed(std::string_view Key, int32_t Hash, TData Data) {
        TSlot& Slot = FreeSlotFor(Key, Hash);
        Slot.Key.assign(Key);
        Fill(Slot, Hash, std::move(Data));
    }

    // The empty slot a new key takes; raises for a key that is present or a
    // full table.
    TSlot& FreeSlotFor(std::string_view Key, int32_t Hash) {
        const TProbe Probe = ProbeHashed(Key, Hash);
        if (Probe.Found) {
            throw EHashTableError("ThtHashTableLinear.Insert: duplicate key");
        }
        if (Probe.Index < 0) {
            throw EHashTableError("ThtHashTableLinear.Insert: table is full");
        }
        return FSlots[static_cast<std::size_t>(Probe.Index)];
    }

    // Completes the insertion into Slot, whose key is set.
    void Fill(TSlot& Slot, int32_t Hash, TData Data) {
        Slot.Data = std::move(Data);
        Slot.State = TSlotState::Used;
        Slot.Hash = static_cast<uint32_t>(Hash);
        ++FCount;
        if (static_cast<int64_t>(FCount) * 3 > static_cast<int64_t>(FCapacity) * 2) {
            ResizeTable(GetClosestPrime(FCapacity * 2 + 1));
        }
    }

    TProbe ProbeHashed(std::string_view Key, int32_t Hash) {
        return ProbeWith(Hash, [this, Key](const std::string& Stored) {
            return FCaseSensitive ? Stored == Key : platform::AsciiSameText(Stored, Key);
        });
    }
    template <class TEqual> TProbe ProbeWith(int32_t Hash, TEqual&& Equal) {
        // Reduced unsigned: a negative hash must still give a slot in range.
        const int Start =
            static_cast<int>(static_cast<uint32_t>(Hash) % static_cast<uint32_t>(FCapacity));
        int I = Start;
        int FirstDeleted = -1;
        FProbeCount = 1;
        for (;;) {
            const TSlot& Slot = FSlots[static_cast<std::size_t>(I)];
            switch (Slot.State) {
            case TSlotState::Empty:
                return {false, FirstDeleted >= 0 ? FirstDeleted : I};
            case TSlotState::Deleted:
                if (FirstDeleted < 0) {
                    FirstDeleted = I;
                }
                break;
            case TSlotState::Used:
                if (Slot.Hash == static_cast<uint32_t>(Hash) && Equal(Slot.Key)) {
                    return {true, I};
                }
                break;
            default:
                throw EHashTableError("ThtHashTableLinear.htlFindPrim: invalid element state");
            }
            I = I + 1 == FCapacity ? 0 : I + 1;
            if (I == Start) {
                return {false, FirstDeleted};
            }
            ++FProbeCount;
        }
    }

    // Rebuilds the table with NewCapacity slots, inserting every element again
    // in old slot order; tombstones are dropped and OnDispose is not called.
    void ResizeTable(int NewCapacity) {
        std::vector<TSlot> Old(static_cast<std::size_t>(NewCapacity));
        Old.swap(FSlots);
        FCapacity = NewCapacity;
        FCount = 0;
        for (TSlot& Slot : Old) {
            if (Slot.State == TSlotState::Used) {
                const auto Hash = static_cast<int32_t>(Slot.Hash);
                TSlot& New = FreeSlotFor(Slot.Key, Hash);
                New.Key = std::move(Slot.Key);
                Fill(New, Hash, std::move(Slot.Data));
            }
        }
    }

private:
    THashFunc FHashFunc;
    int FCapacity;
    std::vector<TSlot> FSlots;
    int FCount = 0;
    int FProbeCount = 0;
    bool FCaseSensitive = false;
};

// The hash table that also takes keys as a character buffer and a length, so
// that a tokenizer can look names up straight from its input without building
// a string per lookup. HashPCFunc must hash a buffer as HashFunc hashes the
// same text.
template <typename TData = void*> class TPCHashTableLinear : public ThtHashTableLinear<TData> {
    using Base = ThtHashTableLinear<TData>;

public:
    TPCHashTableLinear(int Size, THashFunc HashFunc, THashPCFunc HashPCFunc)
        : Base(Size, HashFunc), FHashPCFunc(HashPCFunc) {}

    std::optional<TData> FindPC(const char* Buffer, int Length) {
        return Base::FindHashed(View(Buffer, Length), HashPC(Buffer, Length));
    }

    // Stores a string copy of the Length characters as the key.
    void InsertPC(const char* Buffer, int Length, TData Data) {
        Base::InsertHashed(View(Buffer, Length), HashPC(Buffer, Length), std::move(Data));
    }

private:
    static std::string_view View(const char* Buffer, int Length) {
        return Buffer != nullptr && Length > 0
                   ? std::string_view(Buffer, static_cast<std::size_t>(Length))
                   : std::string_view();
    }
    int32_t HashPC(const char* Buffer, int Length) const {
        return FHashPCFunc ? FHashPCFunc(Buffer, Length) : 0;
    }

    THashPCFunc FHashPCFunc;
};
