// Writes collision bounds packs (chunk 0x8003B900) over the runtime's pack
// records: one sub-chunk per collection, each collection 16-byte aligned from
// the payload start (the walker places payloads so), its nodes, then its
// point clouds. The sample car's pack is here too.
#pragma once
#include "physics/dynamics/bounds_pack.h"

#include <string>
#include <vector>

namespace kltools {

struct BoundsNodeSpec {
    std::string mName; // empty: unnamed
    UMath::Vector3 mPosition{};      // metres, relative to the parent
    UMath::Vector3 mHalfDimensions{}; // metres
    u16 mFlags = CollisionGeometry::kBoundBox;
    int mFirstChild = -1;
    unsigned mChildren = 0;
    int mCloud = -1;
    u32 mNameKey = 0; // not 0: the node's name key, for names known only by their key
};

struct BoundsCollectionSpec {
    std::string mName;
    std::vector<BoundsNodeSpec> mNodes; // node 0 is the root
    std::vector<std::vector<UMath::Vector4>> mClouds;
};

// The payload of a pack chunk.
std::vector<uint8_t> BoundsPackPayload(const std::vector<BoundsCollectionSpec>& collections);
// The whole chunk: header and payload.
std::vector<uint8_t> BoundsPackChunk(const std::vector<BoundsCollectionSpec>& collections);

// The sample car's bounds ("samplecar"): the root, two unnamed body boxes,
// HOOD with an unnamed child, the two bumpers, SPOILER and an unnamed point
// cloud of the underside.
BoundsCollectionSpec SampleCarBounds();
// The sample traffic saloon's bounds ("sampletraffic"): the root, the lower
// body, the cabin, the two bumpers and the underside's point cloud.
BoundsCollectionSpec SampleTrafficCarBounds();
// The sample car's bounds again, under its second pvehicle collection's name.
BoundsCollectionSpec SampleSecondCarBounds();
// The sample track's props (kSampleConePropName and the others): one solid box
// each, centred on the model's origin; the road sign's weight sits in its base
// (a centre-of-gravity node kSampleSignCentreOfGravity below the centre).
std::vector<BoundsCollectionSpec> SamplePropBounds();
inline constexpr u32 kPropCentreOfGravityNode = 0x28B0BB8Du; // the node a prop's centre of gravity is read from
inline constexpr float kSampleSignCentreOfGravity[3] = {0.0f, -0.9f, 0.0f};

} // namespace kltools
