// The camera-track engine's manager and its mover, as the cameras and the
// simulation's frame begin reach them.
#pragma once
#include "camera/ice/ice_camera_mover.h"
#include "camera/ice/ice_manager.h"
