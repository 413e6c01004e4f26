// What the world's road navigators ask of the race being run: whether a race
// status exists and its shortcut tables. Installed by gameplay; an empty entry
// answers as without a race (no status, no shortcut: 255).
#pragma once

namespace Sim {

struct RaceCalls {
    bool (*mRaceStatusExists)() = nullptr;               // GRaceStatus::fObj is not null
    int (*mGetShortcutPair)(int shortcut) = nullptr;     // GRaceStatus::GetShortcutPair; 255 for none
    int (*mGetSideRouteShortcutNumber)(int road) = nullptr; // GRaceStatus::GetSideRouteShortcutNumber; 255 for none
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit RaceCalls gRaceCalls;

inline int RaceSideRouteShortcutNumber(int road) {
    return road >= 0 && gRaceCalls.mGetSideRouteShortcutNumber ? gRaceCalls.mGetSideRouteShortcutNumber(road) : 255;
}

} // namespace Sim
