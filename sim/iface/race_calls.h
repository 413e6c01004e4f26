// What the world's road navigators and the car behaviours ask of the race
// being run: whether a race status exists, its shortcut tables and the name
// shown for a car's driver. Installed by gameplay; an empty entry answers as
// without a race (no status, no shortcut: 255, no name).
#pragma once
#include "sim/iface/sim_handles.h"

namespace Sim {

struct RaceCalls {
    bool (*mRaceStatusExists)() = nullptr;               // GRaceStatus::fObj is not null
    int (*mGetShortcutPair)(int shortcut) = nullptr;     // GRaceStatus::GetShortcutPair; 255 for none
    int (*mGetSideRouteShortcutNumber)(int road) = nullptr; // GRaceStatus::GetSideRouteShortcutNumber; 255 for none
    // The racer's name as the car's render packet shows it (online: a human's
    // name; otherwise a computer racer's second name under handicap mode 2);
    // "" when none. Asked only while a race status exists.
    const char* (*mGetDriverName)(HSIMABLE car) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit RaceCalls gRaceCalls;

inline int RaceSideRouteShortcutNumber(int road) {
    return road >= 0 && gRaceCalls.mGetSideRouteShortcutNumber ? gRaceCalls.mGetSideRouteShortcutNumber(road) : 255;
}

} // namespace Sim
