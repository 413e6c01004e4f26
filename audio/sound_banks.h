// The front-end and in-game sound data as the game flow loads it: the audio
// system's phase calls (audio/system/uqx_sound.h).
#pragma once
#include "audio/system/uqx_sound.h"
