// The world's frame updates. No world connection or animated prop exists yet.
#include "world/world_update.h"

#include "sim/iface/world_calls.h"

void WorldConn::UpdateServices(float) {}
void Props::Pose() {}

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateWorldConns = &WorldConn::UpdateServices;
    Sim::gWorldCalls.mPoseProps = &Props::Pose;
    return true;
}();
} // namespace
