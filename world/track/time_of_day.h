// The time of day a race is lit at, midday or sunset: the rule that turns a
// requested time into one of the two, the tick-over that asks for the other
// one every five minute changes of world time during a race and applies it
// only between events, and the track-file suffix of each.
#pragma once

enum eTimeOfDay : int {
    eTOD_DAY = 0,
    eTOD_SUNSET = 1,
};

extern eTimeOfDay gTheTimeOfDay; // the current time of day; day at start
extern eTimeOfDay desiredTOD;    // what the next application between events switches to
extern int TimeOfDaySwapEnable;  // development setting, 1 by default; 0 turns the tick-over off

// Sunset is chosen only when this file is on the disc.
constexpr const char kSunsetTestFile[] = "TRACKS/L2RA_Sunset.BUN";

// What the tick-over asks of the main loop and the game flow; an empty entry
// answers the stated default. Filled by the program's wiring (main/) or tests.
struct TimeOfDayHooks {
    float (*mWorldTimeSeconds)() = nullptr; // the world timer in seconds; 0 when empty
    bool (*mIsRacing)() = nullptr;          // the game flow is in its racing state; false when empty
};
extern TimeOfDayHooks gTimeOfDayHooks;

eTimeOfDay GetCurrentTimeOfDay();
// t below 0 changes nothing; 0.8 or more asks for sunset (day without the
// sunset test file), less gives day. Cancels a pending tick-over change.
void SetCurrentTimeOfDay(float t);
// "" for day, "_Sunset" for sunset, "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX" for any other value.
const char* GetTimeOfDaySuffix(eTimeOfDay timeOfDay);
// True for "PSX2" and "XBOX" (ignoring case): only those keep a streaming file per time of day.
bool NeedsSeperateTODStreamingFile(const char* platformName);

// Once a frame from the main loop: counts minute changes of world time and,
// at every fifth during a race, asks for the other time of day when no change
// is pending.
void TickOverTimeOfday();
// Between events (the gameplay session's data cleared): a pending change becomes current.
void ApplyTimeOfDayTickOver();

// Day, nothing pending, the tick-over's counters at zero.
void TimeOfDayResetForTests();
