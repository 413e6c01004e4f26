// The world's frame updates: the body connections the physics objects open
// are asked for their pose once a frame, and references read that pose by
// world id. No animated prop exists yet.
#include "world/world_update.h"

#include "foundation/math/coord_sys.h"

#include <cstring>

#include "foundation/utl/listable.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"

namespace WorldConn {
namespace {

// The world's copy of one physics object's body: the pose its owner last gave.
class BodyConn : public Sim::Connection, public UTL::Listable<BodyConn, 160> {
public:
    explicit BodyConn(const Sim::ConnectionData& data) : Sim::Connection(data) {
        const Pkt_Body_Open* open = static_cast<const Pkt_Body_Open*>(data.mPacket);
        mMatrix = open->mTransform;
        mWorldID = open->mWorldID;
    }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new BodyConn(data); }

    void Update() {
        Pkt_Body_Service packet;
        if (!Service(&packet)) return;
        mMatrix = packet.mMatrix;
        mVelocity = packet.mVelocity;
    }

    u32 GetWorldID() const { return mWorldID; }
    const UMath::Matrix4& GetMatrix() const { return mMatrix; }
    const UMath::Vector3& GetVelocity() const { return mVelocity; }

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }

    UMath::Matrix4 mMatrix;
    UMath::Vector3 mVelocity{};
    u32 mWorldID = 0;
};

const BodyConn* FindBody(u32 worldID) {
    if (worldID == 0) return nullptr;
    for (const BodyConn* conn : BodyConn::GetList())
        if (conn->GetWorldID() == worldID) return conn;
    return nullptr;
}

const Sim::ConnectionFactory::Prototype sBodyConn(Pkt_Body_Open::kConnectionClass, &BodyConn::Construct);

} // namespace

const bMatrix4* Reference::GetMatrix() const {
    const BodyConn* body = FindBody(mWorldID);
    if (!body) return nullptr;
    bMatrix4 sim;
    static_assert(sizeof(sim) == sizeof(UMath::Matrix4));
    std::memcpy(&sim, &body->GetMatrix(), sizeof sim);
    CoordSys::SimToRender(mMatrix, sim);
    const UMath::Vector3& v = body->GetVelocity();
    CoordSys::SimToRender(mVelocity, bVector3(v.x, v.y, v.z));
    return &mMatrix;
}

void UpdateServices(float) {
    for (BodyConn* conn : BodyConn::GetList()) conn->Update();
}

} // namespace WorldConn

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateWorldConns = &WorldConn::UpdateServices;
    return true;
}();
} // namespace
