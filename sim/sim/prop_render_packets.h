// The packets between the simulation and the render side of a loose prop
// (a smackable) and of a helicopter: what opens each render connection, and
// the service packet the render side sends every frame with what it saw.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"
#include "sim/sim/sim_connection.h"

struct ModelHeirarchy;
namespace CollisionGeometry {
struct Bounds;
}

namespace RenderConn {

class Pkt_Smackable_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"SmackableRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Smackable_Open"};

    Pkt_Smackable_Open(u32 modelHash, u32 worldID, const CollisionGeometry::Bounds* bounds,
                       const ModelHeirarchy* hierarchy, u32 nodeIndex, u32 excludeFlags, s16 scenerySection,
                       s16 sceneryInstance)
        : mModelHash(modelHash), mWorldID(worldID), mBounds(bounds), mHierarchy(hierarchy), mNodeIndex(nodeIndex),
          mExcludeFlags(excludeFlags), mSceneryIndex{scenerySection, sceneryInstance} {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    u32 mModelHash;
    u32 mWorldID; // of the body
    const CollisionGeometry::Bounds* mBounds; // may be null
    const ModelHeirarchy* mHierarchy;         // may be null
    u32 mNodeIndex;
    u32 mExcludeFlags;
    s16 mSceneryIndex[2]; // section, instance; -1 for none
};

class Pkt_Smackable_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"SmackableRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Smackable_Service"};
    static constexpr u32 kAllChildren = 0x00FFFFFFu;

    Pkt_Smackable_Service(bool visible, float distance) : mVisible(visible), mDistance(distance) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return 16; }

    bool mVisible;
    float mDistance; // m, the nearest a player camera came
    u32 mChildMask = kAllChildren; // the simulation side may clear bits
};

class Pkt_Heli_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"HeliRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Heli_Open"};

    Pkt_Heli_Open(u32 carTypeKey, u32 worldID, bool spooled)
        : mCarTypeKey(carTypeKey), mWorldID(worldID), mSpooled(spooled) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    u32 mCarTypeKey;
    u32 mWorldID;
    bool mSpooled; // false: loading commits the render assets
};

class Pkt_Heli_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"HeliRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Heli_Service"};

    Pkt_Heli_Service(bool visible, float distance) : mVisible(visible), mDistance(distance) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return 20; }

    bool mVisible;
    float mDistance;
    float mRotor = 1.0f; // filled by the simulation side
    u32 mUnused = 0;
};

} // namespace RenderConn
