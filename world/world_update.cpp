// The world's frame updates. No world connection or animated prop exists yet.
#include "world/world_update.h"

#include "sim/sim/sim_calls.h"

void WorldConn::UpdateServices(float) {}
void Props::Pose() {}

namespace {
const bool sInstalled = [] {
    Sim::gCalls.mUpdateWorldConns = &WorldConn::UpdateServices;
    Sim::gCalls.mPoseProps = &Props::Pose;
    return true;
}();
} // namespace
