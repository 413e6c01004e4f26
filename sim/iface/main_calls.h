// The calls the simulation core makes into the main loop, the players and
// their input. Installed from statics above the core; an entry left empty is
// skipped (a count reads 0).
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct MainCalls {
    void (*mPrepareWorldTimestep)(float time) = nullptr;
    // Local players (list 1 of UTL::ListableSet<IPlayer, 6, ePlayerList, 3>).
    int (*mCountLocalPlayers)() = nullptr;
    int (*mCountPlayerViews)() = nullptr;   // local players whose render port is 1 or 2
    void (*mPauseFeedback)() = nullptr;     // IFeedback::PauseEffects, ResetEffects of every local player's pad
    // ActionQueue::Enable(!pause) on every queue of UTL::Listable<ActionQueue, 32>
    // whose enabled state equals pause and that the simulation's input pause switches.
    void (*mSwitchActionQueues)(bool pause) = nullptr;
    void (*mClearPlayerInput)() = nullptr;  // IInput::ClearInput on the simable of every local player
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit MainCalls gMainCalls;

} // namespace Sim
