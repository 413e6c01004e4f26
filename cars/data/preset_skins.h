// The front-end preset skins and preset cars: their chunk handlers and the
// lookup of a car type's preset skin.
#pragma once
#include "cars/data/preset_format.h"

struct bChunk;

// Offered every chunk; nonzero only for their own id. A payload that is not
// a whole number of records is refused (reported, nothing loaded).
int LoaderFEPresetSkins(bChunk* chunk);
int UnloaderFEPresetSkins(bChunk* chunk);
int LoaderFEPresetCars(bChunk* chunk);
int UnloaderFEPresetCars(bChunk* chunk);

// The first loaded skin whose name's upper-case hash is the key; null when none.
const PresetSkin* FindFEPresetSkin(unsigned key);
int GetNumFEPresetSkins();
// The loaded preset car records (the newest chunk), null when none.
const u8* GetFEPresetCars(int& count);
