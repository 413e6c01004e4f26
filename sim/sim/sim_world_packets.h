// The packets the simulation sends to the world: opening a looping world
// effect, firing a one-shot effect, moving the world's copy of a body, and the
// service packet a world effect connection hands back to its effect each frame.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "sim/sim/sim_connection.h"

namespace Attrib {
class Collection;
}

namespace WorldConn {

class Pkt_Effect_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"WorldEffectConn"};
    static constexpr UCrc32 kType{"Pkt_Effect_Open"};

    Pkt_Effect_Open(const Attrib::Collection* effect, const Attrib::Collection* ownerAttributes, u32 ownerWorldID,
                    const Attrib::Collection* second, u32 value)
        : mEffect(effect), mOwnerAttributes(ownerAttributes), mOwnerWorldID(ownerWorldID), mSecond(second),
          mValue(value) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    const Attrib::Collection* mEffect;
    const Attrib::Collection* mOwnerAttributes;
    u32 mOwnerWorldID;
    const Attrib::Collection* mSecond;
    u32 mValue;
};

class Pkt_Effect_Send : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"World_OneShotEffect"};
    static constexpr UCrc32 kType{"Pkt_Effect_Send"};

    Pkt_Effect_Send(const UMath::Vector3& position, u32 ownerWorldID, const UMath::Vector3& direction,
                    const Attrib::Collection* effect, const Attrib::Collection* second,
                    const Attrib::Collection* third, u32 value)
        : mPosition(position), mOwnerWorldID(ownerWorldID), mDirection(direction), mEffect(effect), mSecond(second),
          mThird(third), mValue(value) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    UMath::Vector3 mPosition;
    u32 mOwnerWorldID;
    UMath::Vector3 mDirection;
    const Attrib::Collection* mEffect;
    const Attrib::Collection* mSecond;
    const Attrib::Collection* mThird;
    u32 mValue;
};

class Pkt_Body_Send : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"World_UpdateBody"};
    static constexpr UCrc32 kType{"Pkt_Body_Send"};

    Pkt_Body_Send(const UMath::Matrix4& transform, u32 worldID) : mTransform(transform), mWorldID(worldID) {}

    static u32 SType() { return kType.GetValue(); }
    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return SType(); }
    u32 Size() override { return sizeof(*this); }

    UMath::Matrix4 mTransform;
    u32 mWorldID; // of the body
};

// Handed by a world effect connection to its effect's OnService, empty; the
// effect fills it.
class Pkt_Effect_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"WorldEffectConn"};
    static constexpr UCrc32 kType{"Pkt_Effect_Service"};

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    UMath::Vector3 mPosition{};
    bool mFlag = false;
    UMath::Vector3 mDirection{};
};

} // namespace WorldConn

namespace WorldConn {

// Opens the world's connection to a physics object's body; the world then asks
// for the body's pose each frame with Pkt_Body_Service.
class Pkt_Body_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"WorldBodyConn"};
    static constexpr UCrc32 kType{"Pkt_Body_Open"};
    // The service name a body's connection is opened under.
    static constexpr UCrc32 kServiceKey{0x998C21C0u};

    Pkt_Body_Open(const UMath::Matrix4& transform, u32 worldID) : mTransform(transform), mWorldID(worldID) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    UMath::Matrix4 mTransform; // position in row 3
    u32 mWorldID;
};

// Handed by a world body connection to its object's OnService; the object fills it.
class Pkt_Body_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"WorldBodyConn"};
    static constexpr UCrc32 kType{"Pkt_Body_Service"};

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    UMath::Matrix4 mMatrix = UMath::Matrix4::kIdentity; // position in row 3
    UMath::Vector3 mVelocity{};                         // world, m/s
};

} // namespace WorldConn
