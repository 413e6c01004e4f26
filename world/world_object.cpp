// The world object, the "World" subsystem's start and stop, the frame's world
// service, restoring props and the debug start location by region.
#include "world/world_object.h"

#include "foundation/base/bstring.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/heap.h"
#include "render/world_effects.h"
#include "world/debug_world.h"
#include "world/region_services.h"
#include "world/track/track_data.h"
#include "world/track/track_streamer.h"
#include "world/track/visible_sections.h"
#include "world/world_startup.h"

#include <cmath>

// Runs the world's start, stop, frame service and prop restore as fixed sequences of direct calls
// and optional hooks. The hook tables start out empty and a missing hook is passed over, so the
// sequences also run with no higher subsystem attached. The debug start location is built in
// layers, where a later source overwrites what an earlier one wrote.
WorldObjectHooks gWorldObjectHooks = {};
WorldPropsHooks gWorldPropsHooks = {};
World* pCurrentWorld = nullptr;

namespace {
// Both counters only go up; destroying a World does not lower its count.
int sWorldsMade = 0;
int sServices = 0;

// Drops any return value, so hooks whose answer matters are tested where they are used.
template <class F, class... A>
void Call(F f, A... args) {
    if (f) f(args...);
}

struct StartRegion {
    const char* mRegion;
    float mX, mY, mZ; // simulation space
    float mTurn;      // fraction of a full turn
};
constexpr StartRegion kStartRegions[] = {
    {"L2RA", -2510, 151, 1767, 0.15f}, {"L2RB", 0, 21, 0, 0},         {"L2RC", 0, 21, 0, 0},
    {"L2RD", 16, 457, 43, 0.63f},      {"L2RE", 16, 457, 43, 0},      {"L2RG", 2036, 70, -2010, 0},
    {"L4RA", 30, 20, 40, 0},           {"L5RD", -20, 2, 100, 0},      {"L2RX", -2510, 151, 1773, 0.63f},
};
} // namespace

World::World()
    : mRandomSeed(bRandom(0x7FFFFFFF)), mTimeScale(0.0f), mTimeScaleFactor(1.0f), mTimeScaleTarget(0.0f),
      mTimeScaleCounters{0, 0} {
    pCurrentWorld = this;
    ++sWorldsMade;
}

World::~World() {
    // If a newer World has taken over as current, destroying an older one must not clear the
    // pointer to it.
    if (pCurrentWorld == this) pCurrentWorld = nullptr;
}

void World::ResetTimeScale() {
    mTimeScale = 0.0f;
    mTimeScaleFactor = 1.0f;
    mTimeScaleTarget = 0.0f;
    mTimeScaleCounters[0] = mTimeScaleCounters[1] = 0;
}

int World::GetWorldsMade() { return sWorldsMade; }

void World_Init() {
    Call(gWorldObjectHooks.ResetWorldTime);
    Call(gWorldObjectHooks.ResolveCameraTracks);
    InitClans();
    SkidSet::InitSkids(128);
    Call(gWorldObjectHooks.ResetCameras);
    Call(gVisibleSectionHooks.InitVisibleZones);
    TheTrackPathManager.ResetZoneVisitInfos();
    SetRainBase();
    DynamicSurface::Reset();
}

void World_Shutdown() {
    bVerifyPoolIntegrity(0);
    DynamicSurface::Reset();
    CloseClans();
    SkidSet::CloseSkids();
    Call(gWorldObjectHooks.ResetWorldTime);
    Call(gWorldObjectHooks.SetWorldLoopCounter, 100000);
}

void World_Service() {
    ++sServices;
    Call(gWorldObjectHooks.ServiceCinematicLoads);
    Call(gWorldObjectHooks.ServiceSpaceNodes);
    TheTrackStreamer.ServiceGameState();
    Call(gWorldObjectHooks.NotifyGameplayWorldService);
    DebugVehicleSelection::Service();
    DebugWorld::Service();
}

int GetWorldServiceCount() { return sServices; }

void World_RestoreProps() {
    const WorldPropsHooks& props = gWorldPropsHooks;
    Call(props.RestoreScenery);
    DynamicSurface::Reset();
    Call(gWorldObjectHooks.KillAllExplosions);
    // With no hook installed this counts as not racing, so the exclusions are removed.
    const bool racing = gWorldObjectHooks.IsRacePlayMode && gWorldObjectHooks.IsRacePlayMode();
    if (racing && props.AddExclusions) props.AddExclusions(4);
    if (!racing && props.RemoveExclusions) props.RemoveExclusions(4);
    Call(gWorldObjectHooks.RestorePursuitBreakerIcons);
    Call(props.ResetTimers);
}

void World_DEBUGStartLocation(UMath::Vector3& position, UMath::Vector3& direction) {
    float turn = 0.0f;
    // Without a loaded track or a matching region the caller's position stays as passed in, so it
    // must hold a usable default. The direction is overwritten in every case.
    if (const TrackInfo* info = TrackInfo::LoadedTrackInfo; info && info->GetRegionNameLength() >= 0) {
        for (const StartRegion& r : kStartRegions) {
            if (bStrICmp(info->GetRegionName(), r.mRegion) != 0) continue;
            position = UMath::Vector3{r.mX, r.mY, r.mZ};
            turn = r.mTurn;
            break;
        }
    }
    direction = UMath::Vector3{0.0f, 0.0f, 1.0f};
    if (turn != 0.0f) {
        UMath::Matrix4 rotated;
        // The turn is a fraction of a circle, so 0.15 is 54 degrees. Row v2 of the rotated
        // identity is the turned z axis, which matches the unturned default of (0, 0, 1).
        UMath::fpu::MultYRot(UMath::Matrix4::kIdentity, turn, rotated);
        direction = UMath::Vector3{rotated.v2.x, rotated.v2.y, rotated.v2.z};
    }
    // The hooks write into temporaries, so one that returns false cannot disturb the result so
    // far. The respawn location is asked only when the start-up race gives none.
    UMath::Vector3 p, d;
    if (gWorldObjectHooks.GetStartupRaceStart && gWorldObjectHooks.GetStartupRaceStart(p, d)) {
        position = p;
        direction = d;
    } else if (gWorldObjectHooks.GetRespawnLocation && gWorldObjectHooks.GetRespawnLocation(p, d)) {
        position = p;
        direction = d;
    }
    // The marker and the override below count only when the front end is skipped.
    if (!(gWorldObjectHooks.IsSkipFE && gWorldObjectHooks.IsSkipFE())) return;
    if (const TrackPositionMarker* m = GetTrackPositionMarker("SkipFEStartPosition", 0)) {
        bVector3 sim;
        CoordSys::RenderToSim(sim, m->mPosition);
        position = UMath::Vector3{sim.x, sim.y, sim.z};
        // The heading is a 16-bit angle with 65536 steps to the circle: 0x4000 is 16384 steps, a
        // quarter turn, which gives cosine 0 and sine 1, so render +y before conversion.
        const float h = float(m->mHeading) * (6.2831853f / 65536.0f);
        bVector3 simDir;
        CoordSys::RenderToSim(simDir, bVector3(std::cos(h), std::sin(h), 0.0f));
        direction = UMath::Vector3{simDir.x, simDir.y, simDir.z};
    }
    UMath::Vector3 render;
    // An override of all zeros counts as not set. It replaces the position alone, so the direction
    // from the marker or an earlier source stays.
    if (gWorldObjectHooks.GetSkipFEOverrideStartPosition && gWorldObjectHooks.GetSkipFEOverrideStartPosition(render) &&
        (render.x != 0.0f || render.y != 0.0f || render.z != 0.0f)) {
        bVector3 sim;
        CoordSys::RenderToSim(sim, bVector3(render.x, render.y, render.z));
        position = UMath::Vector3{sim.x, sim.y, sim.z};
    }
}

