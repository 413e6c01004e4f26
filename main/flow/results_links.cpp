// The race flow's request for the results screen reaches the front end's
// results screen with the race status's standings of that moment, in rank
// order (racers without a rank after the ranked ones, in grid order), each
// row with the value its discipline ranks by, and the front end's post-race
// request. And what the post-race flows ask of the game when they end: the
// restart, the unpause and the way back to the front end, each an event
// that runs when the general queue does (the flow that fires it is still on
// the call stack, and the way back deletes the front end's flows).
#include "main/flow/results_links.h"

#include "data/dal_manager.h"
#include "data/dal_post_race.h"
#include "data/dal_post_race_results.h"
#include "data/dal_racer.h"
#include "fe/ui/fe_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/results_screen.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/opponents/opponents.h"
#include "messages/message_kinds.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_report.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow.h"
#include "script/api/race_flow_events.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

// A racer's own row straight from its record: for one no racer selector
// reaches (no rank yet).
void RowFromRecord(const GRacerInfo& r, ResultsScreen::Row& row) {
    row.mRank = r.GetRanking();
    std::snprintf(row.mName, sizeof row.mName, "%s", r.GetName());
    row.mFinishReason = r.GetFinishReason();
    row.mRaceTime = r.GetRaceTime();
    row.mBestLap = r.GetBestLapTime() > 0.0f ? r.GetBestLapTime() : 0.0f;
}

// A racer without a name of its own is shown by its grid place.
void NameUnnamed(const GRacerInfo& r, int index, ResultsScreen::Row& row) {
    if (row.mName[0] == '\0')
        std::snprintf(row.mName, sizeof row.mName, "%s %d", r.GetIsHuman() ? "player" : "racer", index + 1);
}

// Each ranked racer's post-race statistics page, as the data layer's
// statistics command builds its rows for the race's type.
void PrintStatistics() {
    for (int selector = 2; selector <= 7; ++selector) {
        if (DALRacer::GetRaceStatusRacerIndex(selector) < 0) continue;
        DL_PR_GetStatsList stats;
        stats.mRacerIndex = selector;
        stats.Execute();
        if (stats.mList.empty()) continue;
        std::string line = "results: statistics of " + std::to_string(selector - 1) + ". " + stats.mRacerName + ":";
        for (size_t i = 0; i < stats.mList.size(); ++i) {
            const char* label = stats.GetStatsData(int(i), 0);
            line += std::string(i ? ";" : "") + " " + (label[0] ? label : "-") + " = " + stats.GetStatsData(int(i), 2);
        }
        OSReport("%s\n", line.c_str());
    }
}

void ShowResultsScreen(int screen) {
    ResultsScreen::Row rows[ResultsScreen::kMaxRows];
    int count = 0;
    ResultsScreen::RankedBy by = ResultsScreen::RankedBy::RaceTime;
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        by = RankedByOf(*rs);
        bool shown[GRaceStatus::kMaxRacers] = {};
        // The ranked racers as the HUD reads them, through the racer ids.
        for (int selector = 2; selector <= 7 && count < ResultsScreen::kMaxRows; ++selector) {
            const int index = DALRacer::GetRaceStatusRacerIndex(selector);
            const GRacerInfo* r = rs->GetRacerInfo(index);
            if (!r || shown[index] || !ResultsScreen::ReadRacerRow(selector, rows[count])) continue;
            shown[index] = true;
            NameUnnamed(*r, index, rows[count]);
            rows[count++].mScore = ScoreOf(by, *r);
        }
        for (int i = 0; i < rs->GetRacerCount() && i < GRaceStatus::kMaxRacers && count < ResultsScreen::kMaxRows; ++i) {
            const GRacerInfo* r = rs->GetRacerInfo(i);
            if (!r || shown[i]) continue;
            RowFromRecord(*r, rows[count]);
            NameUnnamed(*r, i, rows[count]);
            rows[count++].mScore = ScoreOf(by, *r);
        }
    }
    std::stable_sort(rows, rows + count, [](const ResultsScreen::Row& a, const ResultsScreen::Row& b) {
        const unsigned ra = a.mRank > 0 ? unsigned(a.mRank) : ~0u, rb = b.mRank > 0 ? unsigned(b.mRank) : ~0u;
        return ra < rb;
    });
    ResultsScreen::Show(screen, by, rows, count);
    PrintStatistics();
}

// EShowResults: the screen, then the front end's post-race flow for the
// kind, every player in control of a split-screen event's.
void ShowResults(int screen) {
    ShowResultsScreen(screen);
    if (FEManager* fe = FEManager::mInstance) {
        int split = 0;
        gTheDALManager.GetInt(FEManager::kDalSplitScreenEvent, split);
        fe->OnPauseRequest(screen, true, split != 0 ? 4 : 0);
    }
}

bool FirstPlayerOpponent(int& key) {
    if (GOpponentManager::sOpponentManager == nullptr) return false;
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL)) {
        if (player == nullptr) continue;
        const GIOpponent* opponent = GOpponentManager::Get().GetOpponent(player);
        if (opponent == nullptr) return false;
        key = int(opponent->Id());
        return true;
    }
    return false;
}

const bool sResultsLinksInstalled = [] {
    ScriptApi::gRaceFlowCalls.mShowResults = &ShowResults;
    FEPostRaceCalls& c = gFEPostRaceCalls;
    c.mRestartRace = [] { ScriptApi::FireEvent<ScriptApi::ERestartRace>(); };
    c.mUnPause = [] { ScriptApi::FireEvent<ScriptApi::EUnPause>(); };
    c.mQuitToFE = [](int entryPoint, int location) { ScriptApi::FireEvent<ScriptApi::EQuitToFE>(entryPoint, location); };
    c.mLoadingScreenOn = [](int request, int direction) {
        ScriptApi::FireEvent<ScriptApi::ELoadingScreenOn>(request, direction);
    };
    c.mLoadingScreenOff = [](int request) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(request); };
    c.mFirstPlayerOpponent = &FirstPlayerOpponent;
    gMessageAdapterCalls.mQuitToFE = c.mQuitToFE;
    // The results request of kind 5 makes the flow the data layer chooses.
    gFEManagerCalls.mPostRaceInfoType = [] {
        GetPostRaceInfo info;
        gTheDALManager.HandleCommand(&info, -1);
        return info.mPostRaceKind;
    };
    return true;
}();

} // namespace

void ShowStandingsIfNoResults() {
    if (ResultsScreen::IsShown()) return;
    const GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || rs->GetRacerCount() <= 0) return;
    OSReport("results: no results screen was asked for; the standings at the run's end\n");
    ShowResultsScreen(0);
}
