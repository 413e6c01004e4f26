// What the simulation asks of the controllers beyond their actions: the type
// mask of the controller on a port (remote 1, nunchuk 2, wheel attachment 4),
// which picks the player's steering type. Installed by the input module; an
// empty entry reads 0 (no controller known).
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct ControllerCalls {
    unsigned (*mControllerTypeMask)(int port) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit ControllerCalls gControllerCalls;

} // namespace Sim
