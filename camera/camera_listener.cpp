// Game audio hears the cars from view 1's camera, in simulation space.
#include "camera/camera.h"
#include "foundation/math/coord_sys.h"
#include "sim/iface/engine_audio.h"

namespace {

bool Player1Listener(UMath::Vector3* position) {
    if (!Player1Camera) return false;
    bVector3 sim;
    CoordSys::RenderToSim(sim, Player1Camera->GetPosition());
    *position = UMath::Vector3{sim.x, sim.y, sim.z};
    return true;
}

const bool sListenerInstalled = [] {
    Sim::gEngineAudioCalls.mListenerPosition = &Player1Listener;
    return true;
}();

} // namespace
