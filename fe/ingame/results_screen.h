// The race's results table as the run prints it at its end: when the game
// asks for the results (EShowResults), it keeps the race's standings as they
// were then. The post-race pages the player sees are the post-race flows'
// (fe/ingame/flows); this table is the run's record of the same standings.
#pragma once

namespace ResultsScreen {

inline constexpr int kMaxRows = 8;

// What the table's ranks were decided by: the race's discipline. A row
// always shows its times; the other rules show their own value beside them.
enum class RankedBy {
    RaceTime,        // finished racers by race time
    BestLap,         // time attack
    Points,          // sector shootout and drift: the score, more is better
    TrapSpeeds,      // top speed: the speed traps' speeds added up
    WheelieDistance, // wheelie contests
};

struct Row {
    int mRank = 0;                 // 1 = winner; 0 = no rank
    char mName[32] = {};
    unsigned mFinishReason = 0;    // the racer record's reason bits
    float mRaceTime = 0.0f;        // seconds
    float mBestLap = 0.0f;         // seconds; 0 = no lap
    float mScore = 0.0f;           // the RankedBy value beyond the times: points, summed trap speeds
                                   // (m/s) or wheelie distance (m); unused for the time rules
};

// One racer's row as the data layer's racer ids give it, by racer selector
// (2 to 7: the racers ranked 1 to 6): rank, name, finish state, race time and
// best lap (0 without one). The score is left as it was. False when the
// selector names no racer.
bool ReadRacerRow(int selector, Row& row);

// Keeps the screen, its rule and up to kMaxRows rows (a later request
// replaces an earlier one); rows past that are left out.
void Show(int screen, RankedBy rankedBy, const Row* rows, int count);
bool IsShown();
int GetScreen();
RankedBy GetRankedBy();
int GetRowCount();
const Row* GetRow(int i); // null outside the rows
// Prints the kept table, one line per row; nothing when never shown.
void Print();
void Clear();

} // namespace ResultsScreen
