// The car subsystem's view of the program above it: the game flow.
#include "cars/car_hooks.h"
#include "main/flow/game_flow.h"

namespace {

const bool sInstalled = [] {
    gCarHooks.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    return true;
}();

} // namespace
