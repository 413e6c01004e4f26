// The camera-track engine's game bindings.
#include "camera/camera_startup.h"

namespace {
bool sUserInitialized = false;
}

void ICE::User::Init() { sUserInitialized = true; }
bool ICE::User::IsInitialized() { return sUserInitialized; }
