// The track table of a track bundle (chunk 0x34201): 408-byte TrackInfo
// records, used in place, count = payload size / 408. Little-endian; the
// region loader and the sample disc's writer share this one definition.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

constexpr unsigned kChunkTrackInfo = 0x34201;

struct TrackInfo {
    char mNames[128];      // names and other characters the world code reads
    char mRegionName[96];  // the directory name of the track's files; NUL-terminated within the field
    u8 mWorld224[50];      // words of the world code (u32 at 224, 260, 264)
    u16 mTrackNumber;      // 0 = none
    u8 mWorld276[132];     // words of the world code (u16 at 276, u32 from 280, a bVector2 at 308)

    static constexpr unsigned kRecordSize = 408;
    static constexpr unsigned kRegionNameMax = sizeof mRegionName;

    int GetTrackNumber() const { return mTrackNumber; }
    const char* GetRegionName() const { return mRegionName; }
    // The region name's length within its field; -1 when it is not terminated there.
    int GetRegionNameLength() const;

    // The first record with that number; null for 0 or an unknown number.
    static TrackInfo* GetTrackInfo(int number);
    static int GetLoadedTrackNumber();
    static TrackInfo* LoadedTrackInfo;
    static TrackInfo* TrackInfoTable;
    static int NumTrackInfo;
};
static_assert(sizeof(TrackInfo) == TrackInfo::kRecordSize && offsetof(TrackInfo, mRegionName) == 128 &&
              offsetof(TrackInfo, mWorld224) == 224 && offsetof(TrackInfo, mTrackNumber) == 274 &&
              offsetof(TrackInfo, mWorld276) == 276);

template <class V>
void Fields(V& v, TrackInfo& t) {
    v(t.mNames); v(t.mRegionName); v(t.mWorld224); v(t.mTrackNumber); v(t.mWorld276);
}
