// Writes the scenery chunks from plain descriptions: a section (header,
// infos, instances, the bounding-box tree built over them, preculler bitmaps,
// override assignments and instance references), the override infos and the
// groups. Shares the runtime's scenery format; used by tests and the sample disc.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "world/scenery/scenery_format.h"

#include <array>
#include <string>
#include <vector>

namespace kltools {

struct SceneryInfoDesc {
    std::array<u32, 4> mModels{}; // name hashes, detail 0 to 3; 0 none
    float mRadius = 1.0f;
    u32 mHierarchy = 0;
};

struct SceneryInstanceDesc {
    int mInfo = 0;
    bVector3Packed mPosition{0, 0, 0};
    bVector3Packed mHalfSize{1, 1, 1}; // the box around the position
    bVector3Packed mRows[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    u32 mFlags = 0;
    u16 mBitmap = SceneryInstance::kNoBitmap;
    u32 mGuid = 0;
    u8 mWindA = 0, mWindB = 0;
};

struct ScenerySectionDesc {
    int mSection = 0;
    std::vector<SceneryInfoDesc> mInfos;
    std::vector<SceneryInstanceDesc> mInstances;
    std::vector<std::array<u8, kPrecullerBitmapBytes>> mBitmaps;
    std::vector<std::array<u16, 2>> mAssignments; // (override info, instance)
    std::vector<std::array<u32, 2>> mRefs;        // (instance, info)
    // Empty: a tree is built with at most ten entries a node. Otherwise written as given.
    std::vector<SceneryTreeNode> mTree;
};

struct SceneryGroupDesc {
    std::string mName;
    u16 mNumber = 0;
    u8 mFlag = 0;
    u16 mRaceSpecificSection = 0;
    std::vector<u16> mOverrides;
};

struct SceneryHierarchyDesc {
    u32 mNameHash = 0;
    std::vector<std::array<u32, 2>> mNodes; // (key, model name hash)
};

// The tree the writer builds: node 0 the root, leaves of at most ten instances.
std::vector<SceneryTreeNode> BuildSceneryTree(const std::vector<SceneryInstanceDesc>& instances);
// Aligns the container itself (its records stay 4-byte aligned inside).
void WriteScenerySection(ChunkWriter& w, const ScenerySectionDesc& desc);
void WriteSceneryOverrideInfos(ChunkWriter& w, const std::vector<SceneryOverrideInfo>& infos);
void WriteSceneryGroups(ChunkWriter& w, const std::vector<SceneryGroupDesc>& groups);
void WriteSceneryHierarchies(ChunkWriter& w, const std::vector<SceneryHierarchyDesc>& hierarchies);

} // namespace kltools
