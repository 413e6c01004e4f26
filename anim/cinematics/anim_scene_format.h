// The scene data chunk's layout: a container of scene headers, each followed
// by its entity and clip-segment records. One definition for the loader, the
// writer and the fuzz target.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace AnimSceneFormat {

constexpr u32 kChunkSceneData = 0x80037020; // container
constexpr u32 kChunkSceneHeader = 0x00037030;
constexpr u32 kChunkEntityRecord = 0x00037040;
constexpr u32 kChunkClipSegment = 0x00037045;
// Entity and clip records start at the first address of this alignment at or after their payload.
constexpr unsigned kRecordAlignment = 16;

// Scene kinds (header 0x1C).
enum SceneKind : int {
    kRaceStart = 0,
    kFromActivity1 = 1,
    kFromActivity2 = 2,
    kRaceStartGrid = 3,
    kFromActivityNoProbe = 4,
    kNoCars = 5,
};

// Entity type ids, the first word of every entity record.
enum EntityType : u32 { kCharacter = 1, kProp = 2, kFace = 4 };

constexpr int kNamePrefixSize = 20;
constexpr int kOverlayNameSize = 16;
constexpr int kModelHashes = 4;

// Placement values of a character (record 0x88).
constexpr s32 kPlacementFixed = 99;
constexpr int kGroundGroups = 50;

} // namespace AnimSceneFormat

// The scene header, in place at the start of its child's payload.
struct AnimSceneHeader {
    u32 mSceneHash;
    char mNamePrefix[AnimSceneFormat::kNamePrefixSize]; // NUL-terminated (checked at load)
    u32 mFurtherData;   // reserved; the loaded record keeps a native pointer to byte 0x3C instead
    s16 mKind;          // AnimSceneFormat::SceneKind
    s16 mReserved0;
    u32 mReserved1;
    u32 mAnimatesCars;  // non-zero: the scene animates cars
    s32 mLengthFrames;  // at 30 frames a second
    char mOverlayName[AnimSceneFormat::kOverlayNameSize]; // empty for none; NUL-terminated (checked at load)
};
static_assert(sizeof(AnimSceneHeader) == 0x3C && offsetof(AnimSceneHeader, mNamePrefix) == 0x04 &&
              offsetof(AnimSceneHeader, mFurtherData) == 0x18 && offsetof(AnimSceneHeader, mKind) == 0x1C &&
              offsetof(AnimSceneHeader, mAnimatesCars) == 0x24 && offsetof(AnimSceneHeader, mLengthFrames) == 0x28 &&
              offsetof(AnimSceneHeader, mOverlayName) == 0x2C);

// A character record (type 1).
struct AnimCharacterRecord {
    u32 mType;
    u32 mInstanceHash;
    u32 mUnused0;
    u32 mFlags;
    float mLocalMatrix[16]; // relative to the scene node, rows
    u32 mModelHashes[AnimSceneFormat::kModelHashes];
    u32 mAnims[3];          // controller channels 0 to 2 (0: none)
    u32 mAltAnim;           // replaces channel 0 with a named skeleton, at half the rate
    u32 mSkeletonHash;      // 0: the skeleton "ROOT"
    float mRate;            // 0 means 1.0
    float mStartDelay;      // seconds
    u32 mUnused1;
    u32 mLoopStartFrame;
    u32 mLoopEndFrame;
    s32 mPlacement;         // 99 fixed, -n seated in car n, 0 to 49 ground group
    u32 mUnused2;
};
static_assert(sizeof(AnimCharacterRecord) == 0x90 && offsetof(AnimCharacterRecord, mFlags) == 0x0C &&
              offsetof(AnimCharacterRecord, mLocalMatrix) == 0x10 && offsetof(AnimCharacterRecord, mModelHashes) == 0x50 &&
              offsetof(AnimCharacterRecord, mAnims) == 0x60 && offsetof(AnimCharacterRecord, mAltAnim) == 0x6C &&
              offsetof(AnimCharacterRecord, mSkeletonHash) == 0x70 && offsetof(AnimCharacterRecord, mRate) == 0x74 &&
              offsetof(AnimCharacterRecord, mStartDelay) == 0x78 && offsetof(AnimCharacterRecord, mLoopStartFrame) == 0x80 &&
              offsetof(AnimCharacterRecord, mPlacement) == 0x88);

// Character record flags.
enum : u32 {
    kCharacterPingPong = 0x10,
    kCharacterLoop = 0x20,
    kCharacterLoopRange = 0x40,
    kCharacterPassThrough = 0x80 | 0x100 | 0x200 | 0x400,
};

// A prop record (type 2).
struct AnimPropRecord {
    u32 mType;
    u32 mInstanceHash;
    u32 mUnused0;
    u32 mUnused1;
    float mLocalMatrix[16];
    u32 mModelHashes[AnimSceneFormat::kModelHashes];
};
static_assert(sizeof(AnimPropRecord) == 0x60 && offsetof(AnimPropRecord, mLocalMatrix) == 0x10 &&
              offsetof(AnimPropRecord, mModelHashes) == 0x50);

// A motion-capture face record (type 4).
struct AnimFaceRecord {
    u32 mType;
    u32 mWord0;
    u32 mWord1;
};
static_assert(sizeof(AnimFaceRecord) == 12);

// The smallest record of a type; 4 (the type word) for a type no entity reads.
constexpr unsigned AnimEntityRecordSize(u32 type) {
    return type == AnimSceneFormat::kCharacter ? sizeof(AnimCharacterRecord)
           : type == AnimSceneFormat::kProp    ? sizeof(AnimPropRecord)
           : type == AnimSceneFormat::kFace    ? sizeof(AnimFaceRecord)
                                               : 4u;
}
