// The surface-effect trigger table of the loaded track: the areas read in
// place from the track bundle while its chunk is loaded.
#pragma once
#include "world/track/surface_effect_trigger_format.h"

struct bChunk;

extern SurfaceEffectTrigger* gSETriggerTable; // the first record; null while no table is loaded
extern unsigned gNumSETriggers;

// The chunk loader pair, registered statically; both return 1 for their own
// chunk (a refused chunk too, after its report), 0 for any other.
int LoaderSurfaceEffectTriggers(bChunk* chunk);
int UnloaderSurfaceEffectTriggers(bChunk* chunk);
