// The world rows of the "Game" table: scripted characters, triggers and
// their icons, menu zones and engage triggers, police, heat, weather, route
// guidance and the world reload.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class IVehicle;

// Where the scripts last pointed the route guidance.
extern UMath::Vector3 gGPSDestination;

namespace ScriptApi {

// A zone's marker key; the gameplay manager keeps it as the zone and menu-gate marker.
inline constexpr u32 kZoneMarkerKey = 0x2241F4CDu;
// The race an engage trigger starts, by collection key.
inline constexpr u32 kEngageRaceKey = 0x277566F3u;
// Below this chance the weather keeps its own rain.
inline constexpr float kMinChanceOfRain = 0.01f;

// The stimulus to the car's event sequencer at the simulation time; a tractor
// with a trailer hands it to the trailer, whose sequencer drives what a
// script means by the truck (doors, load). False when it reached no sequencer.
bool SendVehicleStimulus(IVehicle* vehicle, const char* stimulus);

} // namespace ScriptApi
