// The AI calls of the simulation's tasks: target tracking in the rigid-body
// task and the pad input of human drivers in the world update.
#include "ai/ai_input.h"

#include "ai/ai_target.h"

#include "sim/iface/ai_calls.h"

namespace {
void FetchPlayerInput() {
    for (IInputPlayer* player : IInputPlayer::GetList()) player->FetchInput();
}

const bool sInstalled = [] {
    Sim::gAICalls.mTrackAITargets = &AITarget::TrackAll;
    Sim::gAICalls.mRegisterTarget = &AITarget::Register;
    Sim::gAICalls.mUnRegisterTarget = &AITarget::UnRegister;
    Sim::gAICalls.mTrackTarget = &AITarget::Track;
    Sim::gAICalls.mFetchPlayerInput = &FetchPlayerInput;
    return true;
}();
} // namespace
