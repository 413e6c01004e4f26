// The visible-section chunk family as it lies in the file and is used in
// place: section outlines, drivable sections with their visible lists,
// loading groups, elevation triangles and overlays. Shared by the loader and
// the track builder. Little-endian.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "world/track/track_list.h"

#include <cstddef>
#include <type_traits>

namespace VisibleSectionData {
constexpr u32 kChunkContainer = 0x80034150;
constexpr u32 kChunkRegionHeader = 0x00034151;
constexpr u32 kChunkBoundaries = 0x00034152;
constexpr u32 kChunkDrivableSections = 0x00034153;
constexpr u32 kChunkIgnored = 0x00034154;
constexpr u32 kChunkLoadingSections = 0x00034155;
constexpr u32 kChunkElevPolys = 0x00034156;
constexpr u32 kChunkOverlay = 0x00034158;

constexpr int kMaxBoundaryPoints = 16;
constexpr int kMaxLoadingDrivable = 16;
constexpr int kMaxLoadingExtra = 8;
constexpr int kElevPolyAlignment = 16;
} // namespace VisibleSectionData

struct VisibleSectionBoundary {
    TrackListNode mNode;
    s16 mSectionNumber;
    s8 mNumPoints; // at most 16
    u8 mUnused;
    s16 mDepthSection[2]; // sections stacked in this outline; 0 = none
    u32 mDepthName[2];    // elevation-triangle names selecting them
    bVector2 mBBoxMin;
    bVector2 mBBoxMax;
    bVector2 mExtra; // carried, not used
    // then mNumPoints bVector2 (render-space x, y)

    static constexpr int RecordSize(int points) { return 48 + 8 * points; }
    bVector2* GetPoints() { return reinterpret_cast<bVector2*>(this + 1); }
    const bVector2* GetPoints() const { return reinterpret_cast<const bVector2*>(this + 1); }

    bool IsPointInside(const bVector2* p) const;
    float GetDistanceOutside(const bVector2* p, float max) const;
    int GetSectionNumber(u32 depthName) const;
    int GetDepthSectionNumber(int index) const { return index == 0 ? mSectionNumber : mDepthSection[index - 1]; }
    bool ContainsSection(int section) const {
        return mSectionNumber == section || mDepthSection[0] == section || mDepthSection[1] == section;
    }

    struct ElevPoly {
        u32 mDepthName;
        u8 mUnused[12];
        bVector3 mVertex[3]; // 16 bytes each: x, y, z and a pad word
        float GetElevation(const bVector2* p) const;
    };
};
static_assert(std::is_standard_layout_v<VisibleSectionBoundary> && sizeof(VisibleSectionBoundary) == 48 &&
              offsetof(VisibleSectionBoundary, mSectionNumber) == 8 && offsetof(VisibleSectionBoundary, mNumPoints) == 10 &&
              offsetof(VisibleSectionBoundary, mDepthSection) == 12 && offsetof(VisibleSectionBoundary, mDepthName) == 16 &&
              offsetof(VisibleSectionBoundary, mBBoxMin) == 24 && offsetof(VisibleSectionBoundary, mExtra) == 40);
static_assert(sizeof(VisibleSectionBoundary::ElevPoly) == 64 && offsetof(VisibleSectionBoundary::ElevPoly, mVertex) == 16);

struct DrivableScenerySection {
    TrackListNode mNode;
    Ptr32<VisibleSectionBoundary> mBoundary; // filled by the loader
    s16 mSectionNumber;
    s8 mMostVisibleSections; // the largest count the list has reached
    s8 mMaxVisibleSections;  // capacity
    s16 mNumVisibleSections;
    // then mMaxVisibleSections s16 section numbers

    static constexpr int RecordSize(int capacity) { return 20 + 2 * capacity; } // two pad bytes at the end
    s16* GetVisibleSections() { return reinterpret_cast<s16*>(reinterpret_cast<u8*>(this) + 18); }
    const s16* GetVisibleSections() const { return reinterpret_cast<const s16*>(reinterpret_cast<const u8*>(this) + 18); }

    bool IsSectionVisible(int section) const;
    void AddVisibleSection(int section);
    void RemoveVisibleSection(int section);
    void SortVisibleSections();
};
static_assert(std::is_standard_layout_v<DrivableScenerySection> && offsetof(DrivableScenerySection, mBoundary) == 8 &&
              offsetof(DrivableScenerySection, mSectionNumber) == 12 &&
              offsetof(DrivableScenerySection, mMaxVisibleSections) == 15 &&
              offsetof(DrivableScenerySection, mNumVisibleSections) == 16);

struct LoadingSection {
    TrackListNode mNode;
    u8 mName[16]; // carried, not used
    s16 mNumDrivableSections;
    s16 mDrivableSections[VisibleSectionData::kMaxLoadingDrivable];
    s16 mNumExtraSections;
    s16 mExtraSections[VisibleSectionData::kMaxLoadingExtra];
};
static_assert(std::is_standard_layout_v<LoadingSection> && sizeof(LoadingSection) == 76 &&
              offsetof(LoadingSection, mNumDrivableSections) == 24 && offsetof(LoadingSection, mNumExtraSections) == 58 &&
              offsetof(LoadingSection, mExtraSections) == 60);

struct VisibleSectionOverlay {
    struct OverlayEntry {
        u8 mAdd; // 1 add, 0 remove
        u8 mUnused;
        s16 mDrivableSection;
        s16 mVisibleSection;
    };
    TrackListNode mNode;
    char mName[40];
    u32 mNumEntries;
    // then mNumEntries OverlayEntry

    OverlayEntry* GetEntries() { return reinterpret_cast<OverlayEntry*>(this + 1); }
};
static_assert(sizeof(VisibleSectionOverlay::OverlayEntry) == 6 && sizeof(VisibleSectionOverlay) == 52 &&
              offsetof(VisibleSectionOverlay, mNumEntries) == 48);
