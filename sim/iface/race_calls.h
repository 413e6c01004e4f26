// What the world's road navigators, the route search and the car behaviours
// ask of the race being run: whether a race status exists, its shortcut
// tables and type, the race's shortcut and barrier-exemption markers and the name
// shown for a car's driver. Installed by gameplay; an empty entry answers as
// without a race (no status, no marker, no shortcut: 255, no name).
#pragma once
#include "sim/iface/sim_handles.h"

namespace UMath {
struct Vector3;
}

namespace Sim {

struct RaceCalls {
    bool (*mRaceStatusExists)() = nullptr;               // GRaceStatus::fObj is not null
    int (*mGetShortcutPair)(int shortcut) = nullptr;     // GRaceStatus::GetShortcutPair; 255 for none
    int (*mGetSideRouteShortcutNumber)(int road) = nullptr; // GRaceStatus::GetSideRouteShortcutNumber; 255 for none
    // The racer's name as the car's render packet shows it (online: a human's
    // name; otherwise a computer racer's second name under handicap mode 2);
    // "" when none. Asked only while a race status exists.
    const char* (*mGetDriverName)(HSIMABLE car) = nullptr;
    bool (*mIsShortcutRevealed)(int shortcut) = nullptr; // the race status's revealed flag (shortcuts 0-31)
    bool (*mHasRaceParameters)() = nullptr;              // the race status has a current race
    int (*mGetRaceType)() = nullptr;                     // GRaceStatus::GetRaceType; -1 without a race
    // The race's shortcut markers: their count, and marker i's placement and
    // "ShortcutMinChance" / "ShortcutMaxChance" (0 when missing); false when
    // marker i does not exist.
    int (*mGetNumShortcuts)() = nullptr;
    bool (*mGetShortcut)(int index, UMath::Vector3& position, UMath::Vector3& direction, float& minChance,
                         float& maxChance) = nullptr;
    // The race's barrier-exemption markers.
    int (*mGetNumBarrierExemptions)() = nullptr;
    bool (*mGetBarrierExemption)(int index, UMath::Vector3& position, UMath::Vector3& direction) = nullptr;
    // The car's racer record (GRaceStatus::GetRacerInfo), when the race has
    // one: GRacerInfo::BlowEngine, TotalVehicle, and one more perfect shift.
    void (*mBlowEngine)(HSIMABLE car) = nullptr;
    void (*mTotalVehicle)(HSIMABLE car) = nullptr;
    void (*mCountPerfectShift)(HSIMABLE car) = nullptr;
    // GRaceStatus::UpdateAdaptiveDifficulty with a gain reason (0 engine
    // blown, 1 car destroyed) and the car.
    void (*mUpdateAdaptiveDifficulty)(int reason, HSIMABLE car) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit RaceCalls gRaceCalls;

inline bool RaceStatusExists() { return gRaceCalls.mRaceStatusExists != nullptr && gRaceCalls.mRaceStatusExists(); }
inline bool RaceHasParameters() {
    return RaceStatusExists() && gRaceCalls.mHasRaceParameters != nullptr && gRaceCalls.mHasRaceParameters();
}
// The race type (GRace::Type), -1 without a race status or race.
inline int RaceType() { return RaceStatusExists() && gRaceCalls.mGetRaceType ? gRaceCalls.mGetRaceType() : -1; }
// Whether the race being run is of a group of types, [first, end).
inline bool IsCurrentRaceInGroup(int first, int end) {
    const int type = RaceType();
    return type >= first && type < end;
}
inline int RaceSideRouteShortcutNumber(int road) {
    return road >= 0 && gRaceCalls.mGetSideRouteShortcutNumber ? gRaceCalls.mGetSideRouteShortcutNumber(road) : 255;
}
inline int RaceShortcutPair(int shortcut) {
    return shortcut >= 0 && shortcut < 32 && gRaceCalls.mGetShortcutPair ? gRaceCalls.mGetShortcutPair(shortcut) : 255;
}
inline bool RaceShortcutRevealed(int shortcut) {
    return shortcut >= 0 && shortcut < 32 && gRaceCalls.mIsShortcutRevealed && gRaceCalls.mIsShortcutRevealed(shortcut);
}

} // namespace Sim
