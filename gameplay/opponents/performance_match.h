// GPerformanceMatchManager: the shift tuning computer cars are matched with.
// The race preparation initialises it per race and passes the race's
// override percentages and the multi-class grouping.
#pragma once
#include "platform/os_types.h"

class GPerformanceMatchManager {
public:
    static constexpr int kGridPlaces = 6;
    struct State {
        s32 mEventMinPercent;
        s32 mEventMaxPercent;
        s32 mTuneShiftPercent;
        s32 mTuneShiftUsesLeft;
        s32 mMulticlassShift;
        s32 mGridPlaceShift[kGridPlaces];
    };
    static GPerformanceMatchManager mObj;
    static State& GetState();

    static void Init();
    static void SetEventMinPercent(int percent) { GetState().mEventMinPercent = percent; }
    static void SetEventMaxPercent(int percent) { GetState().mEventMaxPercent = percent; }
    // Places of a group whose flag is false move by the multi-class shift:
    // down for group 0, up for the others.
    static void SetMulticlassGroups(const bool* groups, unsigned groupSize);
};
