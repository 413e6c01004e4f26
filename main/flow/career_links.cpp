// The script functions that tell the career a career race finished and put
// the event's points into the race records reach the career and the race
// database here, where both are known.
#include "gameplay/career/career.h"
#include "gameplay/race/race_database.h"
#include "script/api/race_flow.h"

namespace {

void CareerRaceFinished() {
    if (GCareer* career = GCareer::mObj) career->CareerRaceFinished();
}

void UpdateEventScore() {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->UpdateEventScore(true);
}

const bool sInstalled = (ScriptApi::gRaceFlowCalls.mCareerRaceFinished = &CareerRaceFinished,
                         ScriptApi::gRaceFlowCalls.mUpdateEventScore = &UpdateEventScore, true);

} // namespace
