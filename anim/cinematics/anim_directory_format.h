// The anim directory chunk's layout: a container holding the scene directory
// and the candidate data, both used in place. One definition for the loader,
// the writer and the fuzz target.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace AnimDirectoryFormat {

constexpr u32 kChunkAnimDirectory = 0x80037050; // container
constexpr u32 kChunkSceneDirectory = 0x00037060;
constexpr u32 kChunkCandidateData = 0x00037070;

constexpr int kMaxScenes = 256;
constexpr int kFileNameSize = 64;
constexpr unsigned kFileCountOffset = 4 + kMaxScenes * 12; // 3076
constexpr unsigned kFileNamesOffset = kFileCountOffset + 4; // 3080

constexpr int kTableCount = 6;
constexpr int kTableCapacity[5] = {8, 8, 8, 120, 120};
constexpr unsigned kTableEntrySize[5] = {12, 8, 20, 12, 12};
constexpr unsigned kTableOffset[6] = {24, 120, 184, 344, 1784, 3224};
constexpr unsigned kMomentMarkerSize = 8;
static_assert(kTableOffset[1] == kTableOffset[0] + 8 * 12 && kTableOffset[2] == kTableOffset[1] + 8 * 8 &&
              kTableOffset[3] == kTableOffset[2] + 8 * 20 && kTableOffset[4] == kTableOffset[3] + 120 * 12 &&
              kTableOffset[5] == kTableOffset[4] + 120 * 12);

} // namespace AnimDirectoryFormat

// One scene of the directory (12 bytes, in place).
struct AnimSceneLoadInfo {
    u32 mNameHash = 0;        // bStringHash of the scene's name
    u8 mSharedFileCount = 0;
    u8 mFirstSharedFile = 0;  // index into the file name table
    u8 mSceneFileCount = 0;
    u8 mFirstSceneFile = 0;   // the scene's own file; its name gives the display name
    u8 mNotRead = 0;
    u8 mFlags = 0;            // bit 0: read by the cinematic activity's vehicle set-up
    u16 mCameraTrackContext = 0;
};
static_assert(sizeof(AnimSceneLoadInfo) == 12 && offsetof(AnimSceneLoadInfo, mSharedFileCount) == 4 &&
              offsetof(AnimSceneLoadInfo, mFirstSceneFile) == 7 && offsetof(AnimSceneLoadInfo, mFlags) == 9 &&
              offsetof(AnimSceneLoadInfo, mCameraTrackContext) == 10);

struct CTrackRaceAnimEnableMask {
    u16 mA, mB;
    u32 mC;
    u16 mD, mE;
    void EndianSwap() {} // the file's order is the host's
};
static_assert(sizeof(CTrackRaceAnimEnableMask) == 12);

struct AnimMomentMarkerEntry {
    u32 mSceneHash;
    s32 mMarkerType; // index into the marker name list
};
static_assert(sizeof(AnimMomentMarkerEntry) == AnimDirectoryFormat::kMomentMarkerSize);
