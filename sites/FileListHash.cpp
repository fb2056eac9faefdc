#include "sites/FileListHash.h"

#include "platform/ByteText.h"

#include <cstring>

int32_t FileListHash(std::string_view Key) {
    uint32_t H = 0;
    for (const char C : Key) {
        H = (H << 4) + static_cast<unsigned char>(C);
        const uint32_t G = H & 0xF0000000u;
        if (G != 0) {
            H ^= G >> 24;
        }
        H &= ~G;
    }
    return static_cast<int32_t>(H);
}

namespace {

// A hash taken eight bytes at a time, fed in parts (the address and the post
// data of a request key are never joined into one string). Each word is
// mixed in with one multiplication, and the result is finished with the
// mixer of MurmurHash3, so that every byte reaches every bit: the keys of a
// large site differ in a few bytes between long common beginnings and
// endings.
class TIndexHasher {
public:
    template <bool Lower> void Add(std::string_view Part) {
        const char* At = Part.data();
        std::size_t Left = Part.size();
        FLength += Left;
        while (FFill != 0 && Left > 0) {
            Byte(Lower ? platform::AsciiLower(*At) : *At);
            ++At;
            --Left;
        }
        for (; Left >= 8; At += 8, Left -= 8) {
            std::uint64_t Word;
            std::memcpy(&Word, At, 8);
            Mix(Lower ? LowerWord(Word) : Word);
        }
        for (; Left > 0; ++At, --Left)
            Byte(Lower ? platform::AsciiLower(*At) : *At);
    }

    std::int32_t Result() {
        std::uint64_t H = FHash ^ FWord ^ (FLength * 0x9E3779B97F4A7C15ull);
        H ^= H >> 33;
        H *= 0xFF51AFD7ED558CCDull;
        H ^= H >> 33;
        H *= 0xC4CEB9FE1A85EC53ull;
        H ^= H >> 33;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(H));
    }

private:
    // ASCII upper-case letters of eight bytes at once made lower-case, as
    // AsciiLower makes each; other bytes stay.
    static std::uint64_t LowerWord(std::uint64_t Word) {
        constexpr std::uint64_t Ones = 0x0101010101010101ull;
        const std::uint64_t Seven = Word & (0x7F * Ones);
        const std::uint64_t FromA = Seven + (0x80 - 'A') * Ones;
        const std::uint64_t PastZ = Seven + (0x80 - 'Z' - 1) * Ones;
        const std::uint64_t Upper = FromA & ~PastZ & ~Word & (0x80 * Ones);
        return Word | (Upper >> 2);
    }

    void Byte(char C) {
        FWord |= std::uint64_t(static_cast<unsigned char>(C)) << (8 * FFill);
        if (++FFill == 8) {
            const std::uint64_t Word = FWord;
            FWord = 0;
            FFill = 0;
            Mix(Word);
        }
    }

    void Mix(std::uint64_t Word) {
        FHash = (FHash ^ Word) * 0x9FB21C651E98DF25ull;
        FHash ^= FHash >> 29;
    }

    std::uint64_t FHash = 0x243F6A8885A308D3ull;
    std::uint64_t FWord = 0;
    std::uint64_t FLength = 0;
    unsigned FFill = 0;
};

} // namespace

int32_t FileIndexHash(std::string_view Key) {
    TIndexHasher Hasher;
    Hasher.Add<false>(Key);
    return Hasher.Result();
}

int32_t RequestIndexHash(std::string_view URL, std::string_view PostData) {
    TIndexHasher Hasher;
    Hasher.Add<true>(URL);
    Hasher.Add<false>(":");
    Hasher.Add<true>(PostData);
    return Hasher.Result();
}
