// What the car commands were asked and served.
#include "data/dal_vehicle_commands.h"

#include "sim/iface/engine.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

#include <map>

namespace {
// A list put here by ServeBlueprintInfo answers for its handle until UnserveAllBlueprintInfo
// empties the map, so a test that serves one has to clear it or later commands in the same run
// still see it.
std::map<unsigned, std::vector<DALBlueprintInfo>> sBlueprints;
std::vector<DALVehicleCommands::BlueprintStats> sStatsWritten;
} // namespace

namespace DALVehicleCommands {

CarRecordCalls gCarRecordCalls;

void GetBlueprintInfo::Execute() {
    mList.clear();
    auto it = sBlueprints.find(mCarHandle);
    // Only the presence of the handle counts: a list served empty also wins, and the record layer
    // is then not asked.
    if (it != sBlueprints.end()) {
        mList = it->second;
        return;
    }
    // A call that returns false may already have added entries, so the list is emptied again and
    // ActiveNumber then answers 3.
    if (gCarRecordCalls.mBlueprintInfo == nullptr || !gCarRecordCalls.mBlueprintInfo(mCarHandle, mList)) mList.clear();
}

int GetBlueprintInfo::ActiveNumber() const {
    for (size_t i = 0; i < mList.size(); ++i)
        if (mList[i].IsActive()) return int(i);
    return 3;
}
void ServeBlueprintInfo(unsigned carHandle, const std::vector<DALBlueprintInfo>& list) { sBlueprints[carHandle] = list; }
void UnserveAllBlueprintInfo() { sBlueprints.clear(); }

SetBlueprintStats::SetBlueprintStats(BlueprintStats::Kind kind, unsigned car, int blueprint, bool won, bool totalled,
                                     float a, float b, float c, float d) {
    mStats.mKind = kind;
    mStats.mCarHandle = car;
    mStats.mBlueprint = blueprint;
    mStats.mWon = won;
    mStats.mTotalled = totalled;
    mStats.mFigures[0] = a;
    mStats.mFigures[1] = b;
    mStats.mFigures[2] = c;
    mStats.mFigures[3] = d;
}

void SetBlueprintStats::Execute() {
    // Kept before the checks below, so a command for blueprint 5 or for a car without a record
    // still shows in GetStatsWritten although no record changes.
    sStatsWritten.push_back(mStats);
    constexpr int kBlueprints = 3;
    if (mStats.mBlueprint < 0 || mStats.mBlueprint >= kBlueprints || gCarRecordCalls.mBlueprintStats == nullptr) return;
    FEBlueprintStats* stats = gCarRecordCalls.mBlueprintStats(mStats.mCarHandle, mStats.mBlueprint);
    if (stats == nullptr) return;
    ++stats->mA;
    if (mStats.mWon) ++stats->mB;
    if (mStats.mTotalled) ++stats->mC;
    // Runs only once a record is known to exist, so the overrides use their pointer without a null
    // check.
    SetModeStats(stats);
}

void SetGripStats::SetModeStats(FEBlueprintStats* s) {
    const float* f = mStats.mFigures;
    s->SetIfLesser(0, f[0]);
    s->SetIfLesser(1, f[1]);
}

// The order is crossed: the constructor puts the score in figure 0 and the drifts in figure 1.
// With a score of 5000 and 12 drifts, slot 0 is offered 12 and slot 1 is offered 5000.
void SetDriftStats::SetModeStats(FEBlueprintStats* s) {
    const float* f = mStats.mFigures;
    s->SetIfGreater(0, f[1]); // the number of drifts
    s->SetIfGreater(1, f[0]); // the score
}

void SetDragStats::SetModeStats(FEBlueprintStats* s) {
    const float* f = mStats.mFigures;
    s->SetIfLesser(0, f[0]);
    s->SetIfLesser(1, f[1]);
    s->SetIfGreater(2, f[2]);
    s->SetIfGreater(3, f[3]);
}

// The two speeds are crossed as well. They were turned into mph by the constructor, so an average
// of 40 m/s arrives here as about 89.5 and goes to slot 1.
void SetRiredStats::SetModeStats(FEBlueprintStats* s) {
    const float* f = mStats.mFigures;
    s->SetIfGreater(1, f[0]); // average speed
    s->SetIfGreater(0, f[1]); // top speed
    s->SetIfLesser(2, f[2]);
    s->SetIfLesser(3, f[3]);
}

const std::vector<BlueprintStats>& GetStatsWritten() { return sStatsWritten; }
void TakeStatsWritten() { sStatsWritten.clear(); }

void GetIngameNos::Execute() {
    ISimable* car = mPlayer != nullptr ? mPlayer->GetSimable() : nullptr;
    IEngine* engine = car != nullptr ? UCOM::QueryInterface<IEngine>(car) : nullptr;
    if (engine == nullptr || !engine->HasNOS()) return;
    mStages = engine->GetNOSNumStages();
    mAmount = engine->IsNOSEngaged() ? engine->GetNOSCapacity() : engine->GetNOSPressure();
    // While a stage is left the flag stays false whatever the engine does, so false alone does not
    // mean that the nitrous is engaged.
    if (mStages == 0) mNotEngaged = !engine->IsNOSEngaged();
}

} // namespace DALVehicleCommands
