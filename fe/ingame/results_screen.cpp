#include "fe/ingame/results_screen.h"

#include "data/dal_manager.h"
#include "platform/os_report.h"

#include <cstdio>
#include <cstring>

namespace ResultsScreen {

namespace {
struct Kept {
    bool mShown = false;
    int mScreen = 0;
    RankedBy mRankedBy = RankedBy::RaceTime;
    int mCount = 0;
    Row mRows[kMaxRows];
};
Kept sKept;

// A race ended by force (time out, wreck, knock-out, false start) carries the
// forced bit with the finished one; it ranks behind every other racer, so it
// reads as out rather than as done.
const char* ReasonText(unsigned reason) {
    if (reason == 0) return "racing";
    if ((reason & 0x6u) == 0x6u) return "finished";
    if ((reason & 0xAu) == 0xAu) return "out";
    if ((reason & 0x2u) != 0) return "done";
    return "out";
}

const char* RuleText(RankedBy by) {
    switch (by) {
    case RankedBy::RaceTime: return "race time";
    case RankedBy::BestLap: return "best lap";
    case RankedBy::Points: return "points";
    case RankedBy::TrapSpeeds: return "trap speeds";
    case RankedBy::WheelieDistance: return "wheelie distance";
    }
    return "race time";
}

constexpr float kMpsToKmh = 3.6f;
} // namespace

namespace {
// The racer ids the table reads.
enum RacerId : int {
    kRaceTimeTotal = 1008, kBestLapTime = 1016, kPosition = 1054, kCrashed = 1059, kBusted = 1060, kKnockedOut = 1061,
    kFinished = 1062, kDidNotFinish = 1065, kFalseStart = 1067, kEngineBlown = 1068, kChallengeComplete = 1069,
    kName = 1116,
};
bool Flag(int id, int selector) {
    int v = 0;
    return gTheDALManager.GetInt(id, v, selector, -1, -1) && v != 0;
}
// The finish word again from the finish ids. A finish that was neither
// forced nor a challenge's end came with a time.
unsigned FinishWord(int selector) {
    if (Flag(kFalseStart, selector)) return 0x40Au;
    if (Flag(kEngineBlown, selector)) return 0x4Au;
    if (Flag(kChallengeComplete, selector)) return 0x102u;
    if (Flag(kBusted, selector)) return 0x8Au;
    if (Flag(kCrashed, selector)) return 0x2Au;
    if (Flag(kKnockedOut, selector)) return 0x1Au;
    if (Flag(kDidNotFinish, selector)) return 0x0Au;
    return Flag(kFinished, selector) ? 0x06u : 0u;
}
} // namespace

bool ReadRacerRow(int selector, Row& row) {
    int rank = 0;
    if (!gTheDALManager.GetInt(kPosition, rank, selector, -1, -1)) return false;
    row.mRank = rank;
    row.mName[0] = '\0';
    gTheDALManager.GetString(kName, row.mName, int(sizeof row.mName), selector, -1, -1);
    row.mFinishReason = FinishWord(selector);
    float t = 0.0f;
    row.mRaceTime = gTheDALManager.GetFloat(kRaceTimeTotal, t, selector, -1, -1) ? t : 0.0f;
    t = 0.0f;
    row.mBestLap = gTheDALManager.GetFloat(kBestLapTime, t, selector, -1, -1) ? t : 0.0f;
    return true;
}

void Show(int screen, RankedBy rankedBy, const Row* rows, int count) {
    sKept = Kept();
    sKept.mShown = true;
    sKept.mScreen = screen;
    sKept.mRankedBy = rankedBy;
    if (!rows || count < 0) count = 0;
    sKept.mCount = count < kMaxRows ? count : kMaxRows;
    for (int i = 0; i < sKept.mCount; ++i) {
        sKept.mRows[i] = rows[i];
        sKept.mRows[i].mName[sizeof sKept.mRows[i].mName - 1] = '\0';
    }
    OSReport("results screen: screen %d with %d racer(s)\n", screen, sKept.mCount);
}

bool IsShown() { return sKept.mShown; }
int GetScreen() { return sKept.mScreen; }
RankedBy GetRankedBy() { return sKept.mRankedBy; }
int GetRowCount() { return sKept.mCount; }
const Row* GetRow(int i) { return i >= 0 && i < sKept.mCount ? &sKept.mRows[i] : nullptr; }

void Print() {
    if (!sKept.mShown) return;
    OSReport("results: screen %d\n", sKept.mScreen);
    OSReport("results: ranked by %s\n", RuleText(sKept.mRankedBy));
    for (int i = 0; i < sKept.mCount; ++i) {
        const Row& r = sKept.mRows[i];
        // The times first, as every table shows them; then the value a
        // score-ranked table was decided by. Points print whole, as the
        // post-race pages show them.
        char score[48] = "";
        switch (sKept.mRankedBy) {
        case RankedBy::Points: std::snprintf(score, sizeof score, ", points %.0f", double(r.mScore)); break;
        case RankedBy::TrapSpeeds:
            std::snprintf(score, sizeof score, ", trap speeds %.1f km/h", double(r.mScore * kMpsToKmh));
            break;
        case RankedBy::WheelieDistance: std::snprintf(score, sizeof score, ", wheelie %.2f m", double(r.mScore)); break;
        case RankedBy::RaceTime:
        case RankedBy::BestLap: break;
        }
        OSReport("results: %d. %s, %s (0x%x), race %.2f s, best lap %.2f s%s\n", r.mRank, r.mName[0] ? r.mName : "-",
                 ReasonText(r.mFinishReason), r.mFinishReason, r.mRaceTime, r.mBestLap, score);
    }
}

void Clear() { sKept = Kept(); }

} // namespace ResultsScreen
