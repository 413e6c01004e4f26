// Whether the race being run is one of the speed races (types 0..5), asked by
// the chassis for the strength of the drafting push. Gameplay installs it;
// null (no race) reads as no speed race.
#pragma once

namespace Sim {
inline bool (*gIsSpeedRace)() = nullptr;
}
