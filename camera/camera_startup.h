// Cameras as start-up reaches them: the camera-track engine (ice_manager.h)
// and its game bindings.
#pragma once
#include "camera/ice_manager.h"

namespace ICE::User {
void Init();
bool IsInitialized();
} // namespace ICE::User
