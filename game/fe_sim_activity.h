// FESimActivity: the top activity of the front end's simulation, reachable
// as FESimActivity::sFESimActivity while it exists.
#pragma once
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"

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

    // Without a player or a car, nothing happens.
    void UnloadSimCar();
};
