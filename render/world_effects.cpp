// The world effects' least state: what the world object and the streamer set.
#include "render/world_effects.h"

// The clans and skid sets are render/assets/skid_marks.cpp's.

// SetRainBase is render/effects/rain.cpp's.
