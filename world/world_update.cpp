// The world's frame updates: the body connections the physics objects open
// are asked for their pose once a frame. No animated prop exists yet.
#include "world/world_update.h"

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
    }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new BodyConn(data); }

    void Update() {
        Pkt_Body_Service packet;
        if (!Service(&packet)) return;
        mMatrix = packet.mMatrix;
        mVelocity = packet.mVelocity;
    }

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }

    UMath::Matrix4 mMatrix;
    UMath::Vector3 mVelocity{};
};

const Sim::ConnectionFactory::Prototype sBodyConn(Pkt_Body_Open::kConnectionClass, &BodyConn::Construct);

} // namespace

void UpdateServices(float) {
    for (BodyConn* conn : BodyConn::GetList()) conn->Update();
}

} // namespace WorldConn

void Props::Pose() {}

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateWorldConns = &WorldConn::UpdateServices;
    Sim::gWorldCalls.mPoseProps = &Props::Pose;
    return true;
}();
} // namespace
