// The race flow's request for the results screen reaches the front end's
// results screen with the race status's standings of that moment, in rank
// order (racers without a rank after the ranked ones, in grid order), each
// row with the value its discipline ranks by.
#include "fe/ingame/results_screen.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "script/api/race_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The table's rule is the comparison the race status ranks by, so the two
// cannot disagree; the rules that tie on a time (drag, speed race) read as
// race time.
ResultsScreen::RankedBy RankedByOf(const GRaceStatus& rs) {
    const GRaceStatus::InFrontComp comp = rs.GetRankingFunc();
    if (comp == &TimeAttackRacerInFrontComp) return ResultsScreen::RankedBy::BestLap;
    if (comp == &DriftAndSectorShootoutRacerInFrontComp) return ResultsScreen::RankedBy::Points;
    if (comp == &RiredTrapRacerInFrontComp) return ResultsScreen::RankedBy::TrapSpeeds;
    if (comp == &DragWheelieRacerInFrontComp) return ResultsScreen::RankedBy::WheelieDistance;
    return ResultsScreen::RankedBy::RaceTime;
}

float ScoreOf(ResultsScreen::RankedBy by, const GRacerInfo& r) {
    switch (by) {
    case ResultsScreen::RankedBy::Points: return r.GetPoints();
    case ResultsScreen::RankedBy::TrapSpeeds: return r.GetRiredTrapSpeedSum();
    case ResultsScreen::RankedBy::WheelieDistance: return r.GetWheelieDistance();
    case ResultsScreen::RankedBy::RaceTime:
    case ResultsScreen::RankedBy::BestLap: break;
    }
    return 0.0f;
}

void ShowResults(int screen) {
    ResultsScreen::Row rows[ResultsScreen::kMaxRows];
    int count = 0;
    ResultsScreen::RankedBy by = ResultsScreen::RankedBy::RaceTime;
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        by = RankedByOf(*rs);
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
            row.mScore = ScoreOf(by, *r);
        }
    }
    std::stable_sort(rows, rows + count, [](const ResultsScreen::Row& a, const ResultsScreen::Row& b) {
        const unsigned ra = a.mRank > 0 ? unsigned(a.mRank) : ~0u, rb = b.mRank > 0 ? unsigned(b.mRank) : ~0u;
        return ra < rb;
    });
    ResultsScreen::Show(screen, by, rows, count);
}

const bool sInstalled = (ScriptApi::gRaceFlowCalls.mShowResults = &ShowResults, true);

} // namespace
