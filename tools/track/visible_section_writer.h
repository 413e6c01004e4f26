// Writes the visible-section chunk family (and overlays) from plain
// descriptions, with the runtime's record layouts.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "world/track/visible_section_format.h"

#include <string>
#include <vector>

namespace kltools {

struct BoundarySpec {
    int mSection = 0;
    std::vector<bVector2> mOutline; // at most 16 points; the bounding box is taken from it
    int mDepthSection[2] = {0, 0};
    u32 mDepthName[2] = {0, 0};
};

struct DrivableSpec {
    int mSection = 0;
    std::vector<int> mVisible;
    int mCapacity = 0; // 0: the list's size rounded up to even
};

struct LoadingSpec {
    std::vector<int> mDrivable; // at most 16
    std::vector<int> mExtra;    // at most 8
};

struct ElevPolySpec {
    u32 mDepthName = 0;
    bVector3 mVertex[3];
};

struct VisibleSectionsSpec {
    int mLODOffset = 10;
    std::vector<BoundarySpec> mBoundaries;
    std::vector<DrivableSpec> mDrivable;
    std::vector<LoadingSpec> mLoading;
    std::vector<ElevPolySpec> mElevPolys;
};

struct OverlayEntrySpec {
    bool mAdd;
    int mDrivable;
    int mVisible;
};

std::vector<uint8_t> BoundaryRecord(const BoundarySpec& b);
std::vector<uint8_t> DrivableRecord(const DrivableSpec& d);
// The container, its payload 4-byte aligned from the bundle's start (a pad chunk goes before when needed).
void WriteVisibleSections(ChunkWriter& w, const VisibleSectionsSpec& desc);
void WriteVisibleSectionOverlay(ChunkWriter& w, const std::string& name, const std::vector<OverlayEntrySpec>& entries);

} // namespace kltools
