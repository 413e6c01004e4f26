// Composing a car's skin texture from its paint, vinyls and decals. For now
// only the list of the textures composition needs while it runs; nothing is
// composed yet, so that list stays empty.
#pragma once
#include "platform/os_types.h"

class RideInfo;

// Appends the textures composing the ride's skin needs only while it runs
// (skipping 0, repeats and entries past capacity); returns the new count.
int GetTempCarSkinTextures(u32* table, int count, int capacity, const RideInfo* ride);
