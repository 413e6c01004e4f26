// Game audio as start-up, the frame and the game's phases reach it: the audio
// system (audio/system/uqx_sound.h).
#pragma once
#include "audio/system/uqx_sound.h"
