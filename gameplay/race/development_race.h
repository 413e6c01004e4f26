// The development race: a start without the front end and without a race id
// lays the disc's first race on the roads but runs no race script. When the
// start has AI racers, this stands in for the script's racing state: every
// racing car gets a racer record that races (state 8), its next goal walks
// the race's checkpoints and the line in turn, and leaving the grid (at the
// first checkpoint) and each lap (at the line) are told with the car's place,
// so that laps and overtakes can be read from the log. Without AI racers the session keeps roaming.
#pragma once
#include "gameplay/race/race_parameters.h"
#include "sim/iface/simable.h"

class GTrigger;
class GRaceStatus;

class GDevelopmentRace {
public:
    static constexpr int kMaxRacers = 6;
    static constexpr int kMaxGoals = int(GRaceParameters::kMaxCheckpoints) + 1;
    static constexpr int kMaxCrossings = 16; // crossings told with a place; later laps still count

    // The race laid for a development start: bound once its cars exist.
    static void Arm(GRaceParameters* race);
    static void Disarm();
    static bool IsArmed() { return sArmed; }
    static bool IsBound() { return sBound; }
    // Each gameplay tick, before the race status's own: binds the cars once
    // there are AI racers, then moves each racer's goal on as it reaches it.
    static void Update(GRaceStatus& status);

    // Laps completed by the racer in record slot i (0 when none).
    static int GetLapsCompleted(int racer);

private:
    struct Racer {
        HSIMABLE mCar = nullptr;
        int mGoal = 0;
        int mLaps = 0;
        bool mOffGrid = false;
        bool mInsideLine = false;
    };
    static void Bind(GRaceStatus& status);
    static void Advance(GRaceStatus& status, int index);
    static void CrossLine(GRaceStatus& status, int index, bool lapDone);

    static bool sArmed;
    static bool sBound;
    static GRaceParameters* sRace;
    static GTrigger* sGoals[kMaxGoals];
    static int sNumGoals; // the checkpoints, then the line
    static Racer sRacers[kMaxRacers];
    static int sNumRacers;
    static int sCrossings[kMaxCrossings]; // crossings so far, by lap (0: leaving the grid)
};
