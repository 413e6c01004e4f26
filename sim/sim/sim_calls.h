// The calls the simulation makes into its own parts that start themselves
// (models, surfaces, collision listeners, the random generator, the event
// sequencer): each installs its entry from a static in its file, so the clock
// and the system need not link them. The calls into the subsystems above the
// core are the hook tables of sim/iface, one per subsystem.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct PartCalls {
    void (*mCreateCollisionDispatcher)() = nullptr;  // Sim::Collision's dispatcher singleton
    void (*mDestroyCollisionDispatcher)() = nullptr;
    void (*mResetRandom)() = nullptr;                // Sim::GetRandom()->Reset()
    void (*mResetSequencer)(float time) = nullptr;   // EventSequencer::Reset
    void (*mUpdateSequencer)(float step) = nullptr;  // EventSequencer::UpdateDelta
    void (*mUpdateSurfaces)() = nullptr;             // SimSurface::UpdateSystem
    void (*mProcessModels)(float time) = nullptr;    // IModel::OnProcessFrame on every model
};

// Constant-initialised, so installers may write it from static constructors.
extern constinit PartCalls gPartCalls;

} // namespace Sim
