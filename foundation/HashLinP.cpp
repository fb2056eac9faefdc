/*
 * Supplies the hashes and prime capacities for the linear-probing table. Both hash functions feed
 * their characters through ElfStep, so a string and a buffer holding the same text agree.
 * GetClosestPrime looks small values up in a compile-time table and tests larger ones by division.
 */
#include "foundation/HashLinP.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Bits 28 to 31 are folded into bits 4 to 7 and then cleared, so the next shift by four loses
// nothing. For "ab", H goes from 0x41 to 0x410 + 0x42 = 0x452.
uint32_t ElfStep(uint32_t H, char C) {
    H = (H << 4) + static_cast<unsigned char>(platform::AsciiUpper(C));
    const uint32_t G = H & 0xF0000000u;
    if (G != 0) {
        H ^= G >> 24;
    }
    return H & ~G;
}

constexpr int LargestTablePrime = 4099;
constexpr int PrimeCount = 565;

// Every prime from 2 to 4099, by a sieve at compile time.
constexpr std::array<int, PrimeCount> MakePrimes() {
    std::array<bool, LargestTablePrime + 1> Composite{};
    std::array<int, PrimeCount> Primes{};
    std::size_t Found = 0;
    for (int N = 2; N <= LargestTablePrime; ++N) {
        if (Composite[static_cast<std::size_t>(N)]) {
            continue;
        }
        Primes[Found++] = N;
        // Starts at N squared because smaller multiples have a smaller prime factor and are
        // already marked.
        for (int M = N * N; M <= LargestTablePrime; M += N) {
            Composite[static_cast<std::size_t>(M)] = true;
        }
    }
    return Primes;
}

constexpr std::array<int, PrimeCount> Primes = MakePrimes();
static_assert(Primes.back() == LargestTablePrime, "the prime table ends at 4099");

// Trial division by the table primes from 3 up to the rounded square root;
// only called for odd candidates up to a little above 4099 squared.
bool IsOddPrime(int Candidate) {
    const int Root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(Candidate))));
    for (std::size_t I = 1; I < Primes.size() && Primes[I] <= Root; ++I) {
        if (Candidate % Primes[I] == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t ELFHash(std::string_view Key) {
    uint32_t H = 0;
    for (char C : Key) {
        H = ElfStep(H, C);
    }
    return static_cast<int32_t>(H);
}

int32_t ELFHashPC(const char* Buffer, int Length) {
    uint32_t H = 0;
    // A null buffer or a length below 1 hashes to 0, like an empty key.
    for (int I = 0; Buffer != nullptr && I < Length; ++I) {
        H = ElfStep(H, Buffer[I]);
    }
    return static_cast<int32_t>(H);
}

int GetClosestPrime(int N) {
    constexpr int Limit = LargestTablePrime * LargestTablePrime;
    if (N == 2) {
        return 2;
    }
    if (N % 2 == 0) {
        ++N;
    }
    if (N <= LargestTablePrime) {
        // N is at most the last entry, so the search always finds one.
        const auto It = std::lower_bound(Primes.begin(), Primes.end(), N);
        return *It;
    }
    if (N > Limit) {
        return N;
    }
    // N is odd here, so steps of 2 skip only even numbers: 4101 ends at 4111.
    while (!IsOddPrime(N)) {
        N += 2;
    }
    return N;
}
