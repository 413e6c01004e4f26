// Performance matching: how far from the human players' average performance
// each computer car is built. A random shift per race-day difficulty, fixed
// offsets per grid place and opponent type, an optional per-event range, a
// one-time tune shift from the front end and a clamp of the final target. The
// race status initialises it when it prepares a race; a computer opponent asks
// it for its shift and clamp when its car is made.
#pragma once
#include "gameplay/race/race_parameters.h"
#include "platform/os_types.h"

namespace GRace {
typedef int OpponentType; // a character's OpponentType, 0..3
} // namespace GRace

class GPerformanceMatchManager {
public:
    static constexpr int kNumGridPlaces = 6;
    static constexpr int kNumOpponentTypes = 4;
    static constexpr int kNumDifficulties = 4;

    struct IntRange {
        s32 mMin;
        s32 mMax;
    };
    struct FloatRange {
        float mMin;
        float mMax;
    };
    // Zero-filled at start; Init refills it from the tuning.
    struct State {
        s32 mEventMinPercent;  // the event's own range; both 0: none
        s32 mEventMaxPercent;
        s32 mTuneShiftPercent;
        s32 mTuneShiftUsesLeft;
        s32 mMulticlassShift;
        s32 mGridPlaceShift[kNumGridPlaces];
        s32 mOpponentTypeShift[kNumOpponentTypes];
        IntRange mDifficultyShift[kNumDifficulties];  // percent
        FloatRange mDifficultyClamp[kNumDifficulties]; // performance levels
    };
    static_assert(sizeof(State) == 4 * (5 + kNumGridPlaces + kNumOpponentTypes + 4 * kNumDifficulties));

    // The one instance; every operation is static, so callers may go through it.
    static GPerformanceMatchManager mObj;
    static State& GetState();

    // The event range, the tune shift and the grid place shifts cleared, one
    // tune-shift use given, the rest read from the performancematch
    // collection "default" (a missing value reads 0).
    static void Init();
    static void SetEventMinPercent(int percent) { GetState().mEventMinPercent = percent; }
    static void SetEventMaxPercent(int percent) { GetState().mEventMaxPercent = percent; }
    // The front end's detuning of the player's car, taken by the next computer car made.
    static void SetTuneShiftPercent(int percent) { GetState().mTuneShiftPercent = percent; }
    // Places i = 0..5 in group i / groupSize: a place whose group flag is
    // false is lowered by the multi-class shift in group 0 and raised in the
    // others. groups holds at least (5 / groupSize) + 1 flags; groupSize 0 does nothing.
    static void SetMulticlassGroups(const bool* groups, unsigned groupSize);
    // The percent a computer car is shifted from the players' average. Draws
    // twice from the simulation's generator. A difficulty or opponent type
    // outside 0..3 (untrusted data) reads as 0; a grid place outside 0..5 (off
    // the grid) adds no place shift.
    static int GetShift(GRace::Difficulty difficulty, GRace::OpponentType type, unsigned gridPlace);
    static void ClampPerformance(GRace::Difficulty difficulty, float& level);
    // Called by the race status every update; the development readout has no display.
    static void ShowGridPerformance() {}

    // The forms the computer opponents' car calls take (gPerformanceMatchCalls).
    static int GetShiftCall(int difficulty, int opponentType, int gridNumber);
    static float ClampCall(int difficulty, float level);
};

// Whether the development readout of grid performance is asked for (false).
extern bool Tweak_ShowGridPerformance;
