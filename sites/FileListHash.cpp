#include "sites/FileListHash.h"

#include "platform/ByteText.h"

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

constexpr uint32_t FNVOffset = 2166136261u;
constexpr uint32_t FNVPrime = 16777619u;

uint32_t FNVStep(uint32_t H, char C) {
    return (H ^ static_cast<unsigned char>(C)) * FNVPrime;
}

} // namespace

int32_t FileIndexHash(std::string_view Key) {
    uint32_t H = FNVOffset;
    for (const char C : Key) {
        H = FNVStep(H, C);
    }
    return static_cast<int32_t>(H);
}

int32_t RequestIndexHash(std::string_view URL, std::string_view PostData) {
    uint32_t H = FNVOffset;
    for (const char C : URL) {
        H = FNVStep(H, platform::AsciiLower(C));
    }
    H = FNVStep(H, ':');
    for (const char C : PostData) {
        H = FNVStep(H, platform::AsciiLower(C));
    }
    return static_cast<int32_t>(H);
}
