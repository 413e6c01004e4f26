// The world-prop animation chunks of a track section: a header, trees of up
// to 8 nodes, each node record optionally followed by its keyframe matrices.
// One definition for the loader, the writer and the fuzz target.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

namespace WorldAnimFormat {
constexpr u32 kChunkHeader = 0x37220;
constexpr u32 kChunkKeyframes = 0x37240;
constexpr u32 kChunkNode = 0x37250;
constexpr u32 kChunkTree = 0x37260;
constexpr u32 kChunkOther = 0x37270; // registered, carries nothing this system reads
constexpr int kMaxTreeNodes = 8;
constexpr int kLibrarySectionLetter = 'X';
constexpr u8 kNoParent = 0xFF;
constexpr u8 kFlagLibraryReference = 2;
constexpr u8 kFlagParentInstance = 4;
enum AnimType : u16 { kNone = 0, kKeyframed = 1, kRotate = 2, kSwing = 3, kBounce = 4 };
} // namespace WorldAnimFormat

struct WorldAnimHeader {
    u32 mNotRead[2];
    u32 mSectionNumber; // byte-reversed on disc; letter = 'A' - 1 + number / 100
    u32 mLibraryTreeCount;
};
static_assert(sizeof(WorldAnimHeader) == 16 && offsetof(WorldAnimHeader, mSectionNumber) == 8);

struct WorldAnimNodeRecord {
    bMatrix4 mLocal;        // relative to the parent; row 3 the rest position
    u32 mNodeId;            // matched by library references
    u8 mParent;             // index in the tree, 0xFF for none
    u8 mSpeed;              // high nibble + low nibble / 15
    u8 mFlags;              // 2 library reference, 4 instance of the parent's animation
    u8 mNotRead;
    u32 mModelHash;         // also the node's name hash
    u32 mAltModelHash;      // matched by library references
    u32 mNotRead2[2];
    u32 mPropId;            // prop driven through the animator interface, 0 none
    u32 mModelWord;
    float mParams[3];       // degrees a second, axis angles or the bounce direction
    u32 mKeyCount;
    u32 mLoopBits;          // bit 31 looped, bit 30 ping-pong
    float mAmplitude;
    s16 mRandomRange;
    u16 mPauseMs;
    u16 mAnimType;
    u16 mSection;
    u32 mInstanceEnable;    // flag 4 takes effect only when not 0
    u32 mDefaultLod;
};
// 0x88 bytes in the file; the matrix's alignment pads the struct to 0x90, never read.
constexpr unsigned kWorldAnimNodeRecordSize = 0x88;
static_assert(sizeof(WorldAnimNodeRecord) == 0x90 && offsetof(WorldAnimNodeRecord, mDefaultLod) + 4 == kWorldAnimNodeRecordSize && offsetof(WorldAnimNodeRecord, mNodeId) == 0x40 &&
              offsetof(WorldAnimNodeRecord, mModelHash) == 0x48 && offsetof(WorldAnimNodeRecord, mPropId) == 0x58 &&
              offsetof(WorldAnimNodeRecord, mParams) == 0x60 && offsetof(WorldAnimNodeRecord, mKeyCount) == 0x6C &&
              offsetof(WorldAnimNodeRecord, mAmplitude) == 0x74 && offsetof(WorldAnimNodeRecord, mAnimType) == 0x7C &&
              offsetof(WorldAnimNodeRecord, mInstanceEnable) == 0x80 && offsetof(WorldAnimNodeRecord, mDefaultLod) == 0x84);
