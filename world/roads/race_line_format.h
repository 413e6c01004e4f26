// The race-line formats: the track bundle's table of race lines (one 16-byte
// record per layout) and the race-line file, which has no header and whose
// six blocks are sized by the table record. Shared by the loader, the tools/
// writer and the fuzz target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// One table record, little-endian in the bundle, swapped in place when loaded.
struct WRaceLineInfo {
    uint32_t mKey;       // layout key of the track layout the line belongs to
    uint32_t mNumA;      // points of the first band polyline
    uint32_t mNumB;      // points of the second band polyline
    uint32_t mNumBest;   // points of the best line; may be 0
};
static_assert(sizeof(WRaceLineInfo) == 16 && offsetof(WRaceLineInfo, mNumA) == 4 &&
              offsetof(WRaceLineInfo, mNumB) == 8 && offsetof(WRaceLineInfo, mNumBest) == 12);

namespace RaceLineFormat {
// bStringHash("BCHUNK_AI_RACELINE"); loaders compare the low 31 bits.
constexpr uint32_t kChunkRaceLineTable = 0x55F3C2A5;
constexpr const char* kChunkName = "BCHUNK_AI_RACELINE";
constexpr size_t kRecordSize = sizeof(WRaceLineInfo);
// "AIRaceLines\R-<region>-<key in lower-case hex>.rcl", else the "A-" name.
constexpr const char* kFolder = "AIRaceLines";
constexpr char kPreferredPrefix = 'R';
constexpr char kFallbackPrefix = 'A';
constexpr size_t kMaxFileName = 63; // bytes with the terminating zero
// Per point: (x, z) as two f32 in the point block, one f32 in the height block.
constexpr uint64_t kBytesPerPoint = 12;

// The file's size that the record asks for, without overflow.
constexpr uint64_t FileBytes(const WRaceLineInfo& r) {
    return kBytesPerPoint * (uint64_t(r.mNumA) + uint64_t(r.mNumB) + uint64_t(r.mNumBest));
}

// The disc name of a layout's race-line file into out (kMaxFileName bytes):
// false, with out empty, when the region name is not only letters, digits and
// '_' or the name would be cut.
inline bool FileName(char prefix, const char* region, uint32_t key, char (&out)[kMaxFileName]) {
    out[0] = '\0';
    if (region == nullptr || region[0] == '\0') return false;
    for (const char* c = region; *c; ++c) {
        const bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok) return false;
    }
    const int n = std::snprintf(out, kMaxFileName, "%s\\%c-%s-%x.rcl", kFolder, prefix, region, unsigned(key));
    if (n < 0 || size_t(n) >= kMaxFileName) {
        out[0] = '\0';
        return false;
    }
    return true;
}

template <class V> void Fields(V&& v, WRaceLineInfo& r) {
    v(r.mKey);
    v(r.mNumA);
    v(r.mNumB);
    v(r.mNumBest);
}
} // namespace RaceLineFormat
