// The performance match state and its per-race set-up.
#include "gameplay/opponents/performance_match.h"

#include <cstring>

GPerformanceMatchManager GPerformanceMatchManager::mObj;

GPerformanceMatchManager::State& GPerformanceMatchManager::GetState() {
    static State sState = {};
    return sState;
}

void GPerformanceMatchManager::Init() {
    State& s = GetState();
    s.mEventMinPercent = s.mEventMaxPercent = s.mTuneShiftPercent = 0;
    s.mTuneShiftUsesLeft = 1;
    std::memset(s.mGridPlaceShift, 0, sizeof s.mGridPlaceShift);
}

void GPerformanceMatchManager::SetMulticlassGroups(const bool* groups, unsigned groupSize) {
    if (groups == nullptr || groupSize == 0) return;
    State& s = GetState();
    for (unsigned i = 0; i < unsigned(kGridPlaces); ++i) {
        const unsigned g = i / groupSize;
        if (groups[g]) continue;
        s.mGridPlaceShift[i] += g == 0 ? -s.mMulticlassShift : s.mMulticlassShift;
    }
}
