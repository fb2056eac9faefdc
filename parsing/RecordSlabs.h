#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TARNWICK_SLAB_POISON(Address, Size) ASAN_POISON_MEMORY_REGION(Address, Size)
#define TARNWICK_SLAB_UNPOISON(Address, Size) ASAN_UNPOISON_MEMORY_REGION(Address, Size)
#else
#define TARNWICK_SLAB_POISON(Address, Size) ((void)(Address), (void)(Size))
#define TARNWICK_SLAB_UNPOISON(Address, Size) ((void)(Address), (void)(Size))
#endif

// Room for the parse records of one kind, cut from slabs of SlabBytes: a
// large page reads a record per tag, and a heap block each would cost the
// allocator's header and rounding on top of every record. A slab whose
// records are all deleted goes back to the heap at once, so a huge page
// leaves no slabs behind once its records are gone.
//
// Not locked: its user holds a lock around Allocate and Free.
template <typename T> class TRecordSlabs {
public:
    static constexpr size_t SlabBytes = size_t{64} << 10;

    TRecordSlabs() = default;
    TRecordSlabs(const TRecordSlabs&) = delete;
    TRecordSlabs& operator=(const TRecordSlabs&) = delete;

    // Room for one record, not yet constructed.
    void* Allocate() {
        TSlab* S = FPartial != nullptr ? FPartial : NewSlab();
        void* Slot = nullptr;
        if (S->Free != nullptr) {
            Slot = S->Free;
            TARNWICK_SLAB_UNPOISON(Slot, sizeof(T));
            S->Free = *static_cast<void**>(Slot);
        } else {
            Slot = S->Slot(S->Bumped++);
            TARNWICK_SLAB_UNPOISON(Slot, sizeof(T));
        }
        if (++S->Live == PerSlab)
            Unlink(S);
        return Slot;
    }

    // Takes back the room of a record already destroyed.
    void Free(void* Slot) {
        TSlab* S = SlabOf(Slot);
        const bool WasFull = S->Live == PerSlab;
        *static_cast<void**>(Slot) = S->Free;
        S->Free = Slot;
        TARNWICK_SLAB_POISON(static_cast<char*>(Slot) + sizeof(void*), sizeof(T) - sizeof(void*));
        --S->Live;
        if (S->Live == 0) {
            if (!WasFull)
                Unlink(S);
            --FSlabs;
            TARNWICK_SLAB_UNPOISON(S, SlabBytes);
            std::free(S);
        } else if (WasFull) {
            Link(S);
        }
    }

    // Slabs held, for tests and diagnostics.
    size_t SlabCount() const { return FSlabs; }

private:
    struct TSlab {
        TSlab* Prev;
        TSlab* Next;
        void* Free;
        uint32_t Live;
        uint32_t Bumped;

        void* Slot(size_t Index) {
            return reinterpret_cast<char*>(this) + HeaderBytes + Index * sizeof(T);
        }
    };
    static constexpr size_t HeaderBytes =
        (sizeof(TSlab) + alignof(T) - 1) / alignof(T) * alignof(T);

public:
    // Records one slab holds.
    static constexpr size_t PerSlab = (SlabBytes - HeaderBytes) / sizeof(T);

private:
    static TSlab* SlabOf(void* Slot) {
        return reinterpret_cast<TSlab*>(reinterpret_cast<uintptr_t>(Slot) & ~(SlabBytes - 1));
    }

    TSlab* NewSlab() {
        void* Memory = std::aligned_alloc(SlabBytes, SlabBytes);
        if (Memory == nullptr)
            throw std::bad_alloc();
        auto* S = new (Memory) TSlab{nullptr, nullptr, nullptr, 0, 0};
        TARNWICK_SLAB_POISON(S->Slot(0), PerSlab * sizeof(T));
        ++FSlabs;
        Link(S);
        return S;
    }

    // The slabs with free room form a list; full slabs stand in none.
    void Link(TSlab* S) {
        S->Prev = nullptr;
        S->Next = FPartial;
        if (FPartial != nullptr)
            FPartial->Prev = S;
        FPartial = S;
    }
    void Unlink(TSlab* S) {
        if (S->Prev != nullptr)
            S->Prev->Next = S->Next;
        else
            FPartial = S->Next;
        if (S->Next != nullptr)
            S->Next->Prev = S->Prev;
        S->Prev = S->Next = nullptr;
    }

    TSlab* FPartial = nullptr;
    size_t FSlabs = 0;
};
