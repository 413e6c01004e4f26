// FESimActivity: the top activity of the front end's simulation, reachable
// as FESimActivity::sFESimActivity while it exists.
#pragma once
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"

class ISimable;
class RideInfo;
namespace Attrib::Gen {
class pvehicle;
}
namespace Physics::Info {
struct PerformanceMatching;
}

class FESimActivity : public Sim::Activity, public Sim::ITimeManager, public Sim::IStateManager, public IVehicleCache {
public:
    static constexpr float kMinTimeScale = 0.01f;
    static FESimActivity* sFESimActivity; // null while none exists

    explicit FESimActivity(const Sim::Param& param);
    ~FESimActivity() override;
    static Sim::IActivity* Construct(Sim::Param param);

    Sim::State OnManageState(Sim::State state) override;
    float OnManageTime(float dt, float scale) override;
    bool ShouldPauseInput() override { return false; }
    const char* GetCacheName() const override { return "FESimActivity"; }
    int OnQueryVehicleCache(const IVehicle*, const IVehicleCache*) const override { return 1; }
    void OnRemovedVehicleCache(const IVehicle*) override {}

    // The garage dyno's car: built from the vehicle and the ride (both the
    // caller's, read during the call; match may be null), standing braked in
    // front of the camera with the first local player at its wheel. Nothing
    // without a way to build it; a car that cannot be built leaves no car.
    ISimable* LoadSimCar(const Attrib::Gen::pvehicle& vehicle, RideInfo* ride,
                         const Physics::Info::PerformanceMatching* match);
    // Without a player or a car, nothing happens.
    void UnloadSimCar();

    static constexpr u32 kSimCarFlags = 0xC2;
    static constexpr float kSimCarX = -1.5f;  // m, along the world's x
    static constexpr float kSimCarLift = 1.0f; // m above the ground found there
    // The car factory sits above this folder; the game fills it, tests replace it.
    struct Calls {
        // A "PVehicle" of the given build, placed and facing as given, with the
        // cache and the flags; null when none can be made.
        ISimable* (*mCreateCar)(const Attrib::Gen::pvehicle& vehicle, RideInfo* ride,
                                const Physics::Info::PerformanceMatching* match, IVehicleCache* cache,
                                const UMath::Vector3& position, const UMath::Vector3& direction, u32 flags) = nullptr;
    };
    static Calls sCalls;
};
