// The track streamer's chunks as they lie in the resident track bundle and are
// used in place: the section table (where each section lies in the stream file
// and how large it is), the streaming info and barrier lines it keeps for their
// readers, and the disc bundles (neighbouring sections read with one read).
// Shared by the streamer's loader, the track builder and the fuzz target.
// Little-endian; the run-time fields the file carries as zero.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>
#include <type_traits>

struct VisibleSectionBoundary;
struct DiscBundleSection;

namespace TrackStreamerData {
constexpr u32 kChunkSections = 0x00034110;
constexpr u32 kChunkInfo = 0x00034111;
constexpr u32 kChunkBarriers = 0x00034112;
constexpr u32 kChunkDiscBundles = 0x00034113;

constexpr int kSectionRecordSize = 92;
constexpr int kBarrierRecordSize = 16;
constexpr int kBundleHeaderSize = 20;
constexpr int kBundleMemberSize = 8;
constexpr int kBundleOffsetUnit = 128; // member offsets count these
constexpr int kStreamFileSlot = 1;     // the only slot a file name is set for
} // namespace TrackStreamerData

enum eTrackStreamingSectionState : s32 {
    SECTION_UNLOADED = 0,
    SECTION_ALLOCATED = 1, // memory reserved, no read queued
    SECTION_LOADING = 2,
    SECTION_LOADED = 3,    // in memory, chunks not handed to their loaders
    SECTION_ACTIVATED = 4,
};

struct TrackStreamingSection {
    char mName[8];            // not terminated when all 8 are used
    s16 mSectionNumber;
    u8 mRuntime10;            // kept 0
    u8 mWantedMask;           // bit 0: streaming position 0, bit 1: position 1
    s32 mStatus;              // eTrackStreamingSectionState
    u32 mFileSlot;            // file name slot; only slot 1 names a file
    u32 mFileOffset;          // of the stored data in the stream file
    s32 mSize;                // bytes in memory
    s32 mCompressedSize;      // bytes on disc; differs from mSize when stored compressed
    u32 mPermSize;            // carried, not used by the streamer
    s32 mBaseLoadingPriority; // added to the computed priority; lower loads first
    bVector2 mCentre;         // render-space x, y
    u32 mUnused48[2];         // carried, not used by the streamer
    // Run time from here on.
    s32 mLastNeededTimestamp;    // wall-clock frame the section was last wanted
    s32 mUnactivatedFrameCount;  // render frame of the last deactivation; 0 = none pending
    u32 mRuntime64;
    u32 mRuntime68;              // kept 0
    s32 mLoadingPriority;
    Ptr32<u8> mMemory;           // in the streaming pool; null when unloaded
    Ptr32<DiscBundleSection> mDiscBundle; // the bundle it is being read with, or null
    s32 mLoadedSize;             // what activation keeps resident
    Ptr32<VisibleSectionBoundary> mBoundary; // or null

    int GetLetter() const { return mSectionNumber / 100 + 0x40; }
};
static_assert(std::is_standard_layout_v<TrackStreamingSection> &&
              sizeof(TrackStreamingSection) == TrackStreamerData::kSectionRecordSize &&
              offsetof(TrackStreamingSection, mSectionNumber) == 8 && offsetof(TrackStreamingSection, mWantedMask) == 11 &&
              offsetof(TrackStreamingSection, mStatus) == 12 && offsetof(TrackStreamingSection, mFileSlot) == 16 &&
              offsetof(TrackStreamingSection, mSize) == 24 && offsetof(TrackStreamingSection, mCompressedSize) == 28 &&
              offsetof(TrackStreamingSection, mBaseLoadingPriority) == 36 && offsetof(TrackStreamingSection, mCentre) == 40 &&
              offsetof(TrackStreamingSection, mLastNeededTimestamp) == 56 &&
              offsetof(TrackStreamingSection, mLoadingPriority) == 72 && offsetof(TrackStreamingSection, mMemory) == 76 &&
              offsetof(TrackStreamingSection, mDiscBundle) == 80 && offsetof(TrackStreamingSection, mLoadedSize) == 84 &&
              offsetof(TrackStreamingSection, mBoundary) == 88);

// The file's part of a section record, for writers.
template <class V>
void Fields(V& v, TrackStreamingSection& s) {
    v(s.mName); v(s.mSectionNumber); v(s.mRuntime10); v(s.mWantedMask); v(s.mStatus); v(s.mFileSlot);
    v(s.mFileOffset); v(s.mSize); v(s.mCompressedSize); v(s.mPermSize); v(s.mBaseLoadingPriority);
    v(s.mCentre.x); v(s.mCentre.y); v(s.mUnused48);
}

struct DiscBundleMember {
    s16 mSectionNumber;
    s16 mOffset; // inside the bundle, in units of 128 bytes
    Ptr32<TrackStreamingSection> mSection; // filled by the loader
};
static_assert(sizeof(DiscBundleMember) == TrackStreamerData::kBundleMemberSize && offsetof(DiscBundleMember, mSection) == 4);

struct DiscBundleSection {
    u32 mFileOffset; // in the stream file
    u32 mFileSize;
    char mName[11];
    s8 mNumMembers;
    // then mNumMembers DiscBundleMember

    DiscBundleMember* GetMembers() { return reinterpret_cast<DiscBundleMember*>(this + 1); }
    int RecordSize() const { return TrackStreamerData::kBundleHeaderSize + TrackStreamerData::kBundleMemberSize * mNumMembers; }
    DiscBundleSection* Next() { return reinterpret_cast<DiscBundleSection*>(reinterpret_cast<u8*>(this) + RecordSize()); }
};
static_assert(sizeof(DiscBundleSection) == TrackStreamerData::kBundleHeaderSize &&
              offsetof(DiscBundleSection, mName) == 8 && offsetof(DiscBundleSection, mNumMembers) == 19);

template <class V>
void Fields(V& v, DiscBundleSection& b) {
    v(b.mFileOffset); v(b.mFileSize); v(b.mName); v(b.mNumMembers);
}
template <class V>
void Fields(V& v, DiscBundleMember& m) {
    v(m.mSectionNumber); v(m.mOffset);
}
