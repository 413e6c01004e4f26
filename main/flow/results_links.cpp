// The race flow's request for the results screen reaches the front end's
// results screen with the race status's standings of that moment, in rank
// order (racers without a rank after the ranked ones, in grid order).
#include "fe/ingame/results_screen.h"
#include "gameplay/race/race_status.h"
#include "script/api/race_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void ShowResults(int screen) {
    ResultsScreen::Row rows[ResultsScreen::kMaxRows];
    int count = 0;
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        for (int i = 0; i < rs->GetRacerCount() && count < ResultsScreen::kMaxRows; ++i) {
            const GRacerInfo* r = rs->GetRacerInfo(i);
            if (!r) continue;
            ResultsScreen::Row& row = rows[count++];
            row.mRank = r->GetRanking();
            if (r->GetName()[0] != '\0')
                std::snprintf(row.mName, sizeof row.mName, "%s", r->GetName());
            else
                std::snprintf(row.mName, sizeof row.mName, "%s %d", r->GetIsHuman() ? "player" : "racer", i + 1);
            row.mFinishReason = r->GetFinishReason();
            row.mRaceTime = r->GetRaceTime();
            row.mBestLap = r->GetBestLapTime();
        }
    }
    std::stable_sort(rows, rows + count, [](const ResultsScreen::Row& a, const ResultsScreen::Row& b) {
        const unsigned ra = a.mRank > 0 ? unsigned(a.mRank) : ~0u, rb = b.mRank > 0 ? unsigned(b.mRank) : ~0u;
        return ra < rb;
    });
    ResultsScreen::Show(screen, rows, count);
}

const bool sInstalled = (ScriptApi::gRaceFlowCalls.mShowResults = &ShowResults, true);

} // namespace
