#include "fe/ingame/results_screen.h"

#include "platform/os_report.h"

#include <cstring>

namespace ResultsScreen {

namespace {
struct Kept {
    bool mShown = false;
    int mScreen = 0;
    int mCount = 0;
    Row mRows[kMaxRows];
};
Kept sKept;

const char* ReasonText(unsigned reason) {
    if (reason == 0) return "racing";
    if ((reason & 0x6u) == 0x6u) return "finished";
    if ((reason & 0x2u) != 0) return "done";
    return "out";
}
} // namespace

void Show(int screen, const Row* rows, int count) {
    sKept = Kept();
    sKept.mShown = true;
    sKept.mScreen = screen;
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
int GetRowCount() { return sKept.mCount; }
const Row* GetRow(int i) { return i >= 0 && i < sKept.mCount ? &sKept.mRows[i] : nullptr; }

void Print() {
    if (!sKept.mShown) return;
    OSReport("results: screen %d\n", sKept.mScreen);
    for (int i = 0; i < sKept.mCount; ++i) {
        const Row& r = sKept.mRows[i];
        OSReport("results: %d. %s, %s (0x%x), race %.2f s, best lap %.2f s\n", r.mRank, r.mName[0] ? r.mName : "-",
                 ReasonText(r.mFinishReason), r.mFinishReason, r.mRaceTime, r.mBestLap);
    }
}

void Clear() { sKept = Kept(); }

} // namespace ResultsScreen
