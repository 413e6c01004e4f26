// The script functions that tell the career a career race finished and put
// the event's points into the race records reach the career and the race
// database here, where both are known; so does a new career's call for the
// code-entry gifts it is entitled to.
#include "gameplay/career/career.h"
#include "gameplay/race/race_database.h"
#include "save/cardb/easter_eggs.h"
#include "script/api/race_flow.h"

namespace {

void CareerRaceFinished() {
    if (GCareer* career = GCareer::mObj) career->CareerRaceFinished();
}

void UpdateEventScore() {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->UpdateEventScore(true);
}

void RestoreEntitledEggs() { gEasterEggs.RestoreEntitledEggs(); }

const bool sCareerLinksInstalled = (ScriptApi::gRaceFlowCalls.mCareerRaceFinished = &CareerRaceFinished,
                         ScriptApi::gRaceFlowCalls.mUpdateEventScore = &UpdateEventScore,
                         gCareerServiceCalls.mRestoreEntitledEggs = &RestoreEntitledEggs, true);

} // namespace
