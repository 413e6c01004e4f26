// Composing a car's skin texture. Nothing is composed yet, so a ride needs
// no temporary textures.
#include "cars/skins/skin_composition.h"

int GetTempCarSkinTextures(u32*, int count, int, const RideInfo*) { return count; }
