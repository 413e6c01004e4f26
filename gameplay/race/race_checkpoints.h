// The course of a race as the lap-time estimate drives it, read from the
// race's parameters: start, checkpoints, finish and speed traps.
#pragma once
#include "world/roads/race_checkpoints.h"

class GRaceParameters;

// Fills out from race; returns whether the race runs in laps. Only races
// whose variant times speed traps (the sector races) have traps.
bool GetRaceCheckpoints(GRaceParameters& race, WRaceCheckpoints& out);
