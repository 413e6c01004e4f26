// The race runtime's singleton pointer and racer table.
#include "gameplay/race_status.h"

GRaceStatus* GRaceStatus::fObj = nullptr;

bool GRaceStatus::AddRacer(const GRacerInfo& racer) {
    if (mRacerCount >= kMaxRacers) return false;
    mRacers[mRacerCount++] = racer;
    return true;
}
