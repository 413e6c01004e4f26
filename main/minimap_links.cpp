// The minimap's calls wired to the race status and its racers, the ghost cars,
// the race's finish line and checkpoints, and the texture streamer. The finish
// line and the checkpoints are placed where the race parameters put them (not
// snapped to the road), and the sector shootout's triggers are not marked.
#include "fe/ingame/hud/minimap.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "render/assets/stream_pack.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cstdint>

namespace {

constexpr unsigned kLeftTheRace = 0x6, kFinishedTinted = 0x2A; // finish reasons
constexpr int kRacingStatus = 3;                                // the opponent races
constexpr int kCheckpointVariant = 2;

// Simulation (x, y, z) on the map's plane: (z, -x).
bVector2 Plane(const UMath::Vector3& v) { return bVector2(v.z, -v.x); }

bool CarVectors(const ISimable* car, bVector2& position, bVector2& direction) {
    if (!car) return false;
    position = Plane(car->GetPosition());
    if (const IRigidBody* body = car->GetRigidBody()) {
        UMath::Vector3 forward{};
        body->GetForwardVector(forward);
        direction = Plane(forward);
    }
    return true;
}

GRaceParameters* Parameters() { return GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr; }

u32 sStreamedHash = 0; // the streamer reads the hash list while it loads
void (*sDone)(u32) = nullptr;

void Streamed(void* param) {
    if (sDone) sDone(u32(reinterpret_cast<uintptr_t>(param)));
}

const bool sMinimapLinksInstalled = [] {
    MinimapCalls& c = gMinimapCalls;
    c.mLoadTexture = [](u32 hash, void (*done)(u32)) {
        sStreamedHash = hash;
        sDone = done;
        eLoadStreamingTexture(&sStreamedHash, 1, &Streamed, reinterpret_cast<void*>(uintptr_t(hash)), 0, -1);
    };
    c.mUnloadTexture = [](u32 hash) { eUnloadStreamingTexture(&hash, 1); };
    c.mPlayerCar = [](const IPlayer* player, bVector2& position, bVector2& direction) {
        return player && CarVectors(player->GetSimable(), position, direction);
    };
    c.mRacer = [](const IPlayer* player, int i, MinimapRacer& out) {
        GRaceStatus* status = GRaceStatus::fObj;
        if (!status || !player) return false;
        const GRacerInfo* own = status->GetRacerInfo(player->GetSimable());
        // The i-th drawable racer: the player, racers that left the race and
        // hidden or not racing opponents are passed over.
        int found = 0;
        for (int k = 0; k < status->GetRacerCount(); ++k) {
            const GRacerInfo* r = status->GetRacerInfo(k);
            if (!r || r == own || !r->GetOpponent() || r->IsFinishReason(kLeftTheRace)) continue;
            const GOpponent* opponent = r->GetOpponent();
            if (opponent->IsHidden() || opponent->GetStatus() != kRacingStatus) continue;
            const ISimable* car = r->GetSimable();
            if (!car || found++ != i) continue;
            out = MinimapRacer{};
            CarVectors(car, out.mPosition, out.mDirection);
            out.mFinished = r->IsFinishReason(kFinishedTinted);
            out.mHuman = r->GetIsHuman();
            out.mSameClass = !own || r->GetClassGroup() == own->GetClassGroup();
            return true;
        }
        return false;
    };
    c.mGhost = [](int i, bVector2& position, bVector2& direction) {
        int found = 0;
        for (IVehicle* v : IVehicle::GetList(VEHICLE_GHOSTS))
            if (v && v->IsActive() && found++ == i) return CarVectors(v->GetSimable(), position, direction);
        return false;
    };
    c.mFinishLine = [](bVector2& position, bVector2& direction) {
        GRaceParameters* p = Parameters();
        if (!p) return false;
        UMath::Vector3 at{}, heading{};
        p->GetFinishPosition(at);
        p->GetFinishDirection(heading);
        position = Plane(at);
        direction = Plane(heading);
        return true;
    };
    c.mMark = [](int variant, int i, bVector2& position, bVector2& direction) {
        GRaceParameters* p = Parameters();
        if (!p || variant != kCheckpointVariant) return false;
        int found = 0;
        for (unsigned k = 0; k < p->GetNumCheckpoints(); ++k) {
            const GTrigger* t = p->GetCheckpoint(k);
            if (!t || !t->IsEnabled() || found++ != i) continue;
            UMath::Vector3 at{}, heading{};
            p->GetCheckpointPosition(k, at);
            p->GetCheckpointDirection(k, heading);
            position = Plane(at);
            direction = Plane(heading);
            return true;
        }
        return false;
    };
    return true;
}();

} // namespace
