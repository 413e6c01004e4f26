// The development race's stand-in for a race script.
#include "gameplay/race/development_race.h"

#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_report.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/vehicle.h"

#include <cmath>

bool GDevelopmentRace::sArmed = false;
bool GDevelopmentRace::sBound = false;
GRaceParameters* GDevelopmentRace::sRace = nullptr;
GTrigger* GDevelopmentRace::sGoals[kMaxGoals] = {};
int GDevelopmentRace::sNumGoals = 0;
GDevelopmentRace::Racer GDevelopmentRace::sRacers[kMaxRacers] = {};
int GDevelopmentRace::sNumRacers = 0;
int GDevelopmentRace::sCrossings[kMaxCrossings] = {};

void GDevelopmentRace::Arm(GRaceParameters* race) {
    Disarm();
    if (race == nullptr) return;
    GTrigger* line = race->GetFinishTrigger();
    if (line == nullptr) return; // nothing to lap
    unsigned n = race->GetNumCheckpoints();
    if (n > GRaceParameters::kMaxCheckpoints) n = GRaceParameters::kMaxCheckpoints;
    for (unsigned i = 0; i < n; ++i)
        if (GTrigger* t = race->GetCheckpoint(i)) sGoals[sNumGoals++] = t;
    sGoals[sNumGoals++] = line;
    sRace = race;
    sArmed = true;
}

void GDevelopmentRace::Disarm() {
    sArmed = false;
    sBound = false;
    sRace = nullptr;
    sNumGoals = 0;
    sNumRacers = 0;
    for (GTrigger*& g : sGoals) g = nullptr;
    for (Racer& r : sRacers) r = Racer();
    for (int& c : sCrossings) c = 0;
}

int GDevelopmentRace::GetLapsCompleted(int racer) {
    return racer >= 0 && racer < sNumRacers ? sRacers[racer].mLaps : 0;
}

namespace {

// A development start away from the race's grid (the player's car parked off
// the circuit) leaves the grid to the AI racers: their formation moves from
// behind the player's car to behind the start line, turned to the race's
// heading. The grid stands behind the line, so that a car's first entry of
// it leaves the grid.
constexpr float kOffGridDistance = 15.0f;

void LineUpAtTheStart(GRaceParameters& race, const GTrigger& line) {
    const auto& players = IVehicle::GetList(VEHICLE_PLAYERS);
    const ISimable* player = players.size() != 0 ? players[0]->GetSimable() : nullptr;
    const IRigidBody* body = player != nullptr ? player->GetRigidBody() : nullptr;
    if (body == nullptr) return;
    UMath::Vector3 heading{}, forward{};
    const UMath::Vector3 start = line.GetPosition();
    race.GetStartDirection(heading);
    body->GetForwardVector(forward);
    const UMath::Vector3 from = body->GetPosition();
    const float h = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    const float f = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const float dx = start.x - from.x, dz = start.z - from.z;
    if (!(h > 0.5f) || !(f > 0.5f) || dx * dx + dz * dz <= kOffGridDistance * kOffGridDistance) return;
    heading = UMath::Vector3{heading.x / h, 0.0f, heading.z / h};
    // The turn from the player's heading to the start's, in the ground plane.
    const float fx = forward.x / f, fz = forward.z / f;
    const float c = fx * heading.x + fz * heading.z, s = fx * heading.z - fz * heading.x;
    for (IVehicle* vehicle : IVehicle::GetList(VEHICLE_AIRACERS)) {
        ISimable* car = vehicle->GetSimable();
        if (car == nullptr) continue;
        const UMath::Vector3 at = car->GetPosition();
        const float rx = at.x - from.x, rz = at.z - from.z;
        const UMath::Vector3 to{start.x + c * rx - s * rz, at.y, start.z + s * rx + c * rz};
        vehicle->SetVehicleOnGround(to, heading, true);
    }
    OSReport("development race: the player's car is off the grid; the AI racers line up behind (%.2f, %.2f)\n",
             double(start.x), double(start.z));
}

} // namespace

void GDevelopmentRace::Bind(GRaceStatus& status) {
    // A race only once there is someone to race against.
    if (IVehicle::GetList(VEHICLE_AIRACERS).size() == 0) return;
    if (status.GetRaceParameters() != sRace) {
        // The session moved on to another race: this one is no longer laid.
        Disarm();
        return;
    }
    // Racers made by anything else belong to a race of theirs.
    if (status.GetRacerCount() != 0) {
        Disarm();
        return;
    }
    for (IVehicle* vehicle : IVehicle::GetList(VEHICLE_RACERS)) {
        ISimable* car = vehicle->GetSimable();
        if (car == nullptr || sNumRacers >= kMaxRacers) continue;
        GRacerInfo* info = status.AddSimablePlayer(car);
        if (info == nullptr) break;
        Racer& r = sRacers[sNumRacers++];
        r.mCar = car->GetInstanceHandle();
    }
    LineUpAtTheStart(*sRace, *sGoals[sNumGoals - 1]);
    status.SetRacing();
    status.StartMasterTimer();
    for (int i = 0; i < sNumRacers; ++i) {
        GRacerInfo* info = status.GetRacerInfo(i);
        if (info == nullptr) continue;
        info->StartRace();
        info->SetState(GRacerInfo::kStateRacing);
        info->SetNextGoal(sGoals[0]);
    }
    sBound = true;
    OSReport("development race: %d racers, %d checkpoints and the line, %d laps\n", sNumRacers, sNumGoals - 1,
             sRace->GetNumLaps());
}

void GDevelopmentRace::Update(GRaceStatus& status) {
    if (!sArmed) return;
    if (!sBound) {
        Bind(status);
        return;
    }
    if (!status.IsRacing() || status.GetRaceParameters() != sRace) return;
    const int line = sNumGoals - 1;
    for (int i = 0; i < sNumRacers; ++i) {
        Racer& r = sRacers[i];
        const bool inLine = sGoals[line]->IsInside(r.mCar);
        const bool entered = inLine && !r.mInsideLine;
        r.mInsideLine = inLine;
        if (entered && r.mGoal == line) {
            CrossLine(status, i, true);
            Advance(status, i);
        }
        // A line entered out of turn (the car came back over it, or the grid
        // stands across it) counts nothing.
        if (r.mGoal < line && sGoals[r.mGoal]->IsInside(r.mCar)) {
            // The line is off for the first tenth of the race, so the grid is
            // left at the first checkpoint.
            if (!r.mOffGrid) {
                r.mOffGrid = true;
                CrossLine(status, i, false);
            }
            Advance(status, i);
        }
    }
}

void GDevelopmentRace::Advance(GRaceStatus& status, int index) {
    Racer& r = sRacers[index];
    GRacerInfo* info = status.GetRacerInfo(index);
    const int line = sNumGoals - 1;
    if (r.mGoal < line) {
        ++r.mGoal;
        if (info != nullptr && r.mGoal < line) info->CheckpointReached(r.mGoal);
    } else {
        r.mGoal = 0;
    }
    if (info != nullptr) info->SetNextGoal(sGoals[r.mGoal]);
}

void GDevelopmentRace::CrossLine(GRaceStatus& status, int index, bool lapDone) {
    Racer& r = sRacers[index];
    GRacerInfo* info = status.GetRacerInfo(index);
    if (lapDone) {
        ++r.mLaps;
        if (info != nullptr) {
            status.SetLapTime(r.mLaps - 1, index, info->GetLapTimer().GetTime());
            info->StartLap(r.mLaps + 1);
        }
        status.CalculateRankings();
    }
    int place = 0;
    if (r.mLaps < kMaxCrossings) place = ++sCrossings[r.mLaps];
    const unsigned key = UTL::HandleToKey(r.mCar);
    const double at = double(status.GetRaceTimeElapsed());
    if (!lapDone)
        OSReport("development race: car %08x left the grid, place %d, at %.1f s\n", key, place, at);
    else
        OSReport("development race: car %08x completed lap %d, place %d, at %.1f s\n", key, r.mLaps, place, at);
    if (lapDone && r.mLaps == sRace->GetNumLaps())
        OSReport("development race: car %08x completed the race's %d laps\n", key, r.mLaps);
}
