#include "sites/FileListHash.h"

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

int32_t FileIndexHash(std::string_view Key) {
    uint32_t H = 2166136261u;
    for (const char C : Key) {
        H = (H ^ static_cast<unsigned char>(C)) * 16777619u;
    }
    return static_cast<int32_t>(H);
}
