#include "fe/ingame/results_screen.h"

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
