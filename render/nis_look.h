// The renderer's settings a cinematic changes: its own point light and flood
// light, the forced scenery detail and the weather's switch, owned here; and
// the cinematic event entries that write them and the renderer's other
// globals (light materials, shaper light rigs, the visual treatment's look,
// face pixelation, the particle effects).
#pragma once
#include "platform/os_types.h"

extern bool gTWEAKER_NISLightEnabled;
extern float gTWEAKER_NISLightIntensity, gTWEAKER_NISLightPosX, gTWEAKER_NISLightPosY, gTWEAKER_NISLightPosZ;
extern float gFloodLightSize;
extern u32 gFloodLightColour;
// -1: every scenery section draws at its own detail; 0..3 forces that level.
extern int ForceAllSceneryDetailLevels;
extern int PrecipitationEnable;

// The light-material parameter the cinematic's eight values start at (the
// grazing scale; the facing scale is the fifth).
inline constexpr u32 kCinematicScalesParameter = 0x54;
