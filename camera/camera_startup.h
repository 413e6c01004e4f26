// Cameras as start-up reaches them: the camera-track engine and its game bindings.
#pragma once
#include "camera/ice/ice_manager.h"
#include "camera/ice_user/ice_user.h"
