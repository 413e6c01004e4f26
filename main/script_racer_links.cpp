// What the scripts' racer calls ask of the AI drivers and the main loop: a
// car's pursuit target and offset, and the reduced frame a warp runs while
// the world streams in.
#include "ai/ai_vehicle.h"
#include "ai/drivers/ai_traffic.h"
#include "main/main_loop.h"
#include "script/api/api_racers.h"
#include "sim/iface/pursuit_ai.h"

namespace {

// Every car of the game that offers IVehicleAI drives through an AIVehicle,
// and every pursuit driver is an AIVehiclePursuit.
void AquirePursuitTarget(IVehicleAI* ai, ISimable* target) {
    static_cast<AIVehicle*>(ai)->GetPursuitTarget().Aquire(target);
}

void SetPursuitOffset(IVehicleAI* ai, float x, float z) {
    IPursuitAI* pursuit = UCOM::QueryInterface<IPursuitAI>(ai);
    if (pursuit == nullptr) return;
    AIVehiclePursuit* p = static_cast<AIVehiclePursuit*>(pursuit);
    UMath::Vector3 offset = p->GetPursuitOffset();
    offset.x = x;
    offset.z = z;
    p->SetPursuitOffset(offset);
}

const bool sScriptRacerLinksInstalled = [] {
    ScriptApi::RacerCalls& c = ScriptApi::gRacerCalls;
    c.mAquirePursuitTarget = &AquirePursuitTarget;
    c.mSetPursuitOffset = &SetPursuitOffset;
    c.mMiniMainLoop = &MiniMainLoop;
    return true;
}();

} // namespace
