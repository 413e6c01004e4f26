// The race activities: "QuickGame" for quick races and debug starts,
// "CareerGame" in the career. The top activity of a race region loads it
// step by step, decides each tick whether the simulation may run, scales its
// time (the game breaker's slow motion) and says when input pauses.
#pragma once
#include "foundation/math/umath.h"
#include "sim/iface/game_state.h"
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"

extern float Tweak_GameRired;             // 1: the activity picks the time scale; else this scale

class QuickGame : public Sim::Activity,
                  public Sim::ITimeManager,
                  public Sim::IStateManager,
                  public IGameState,
                  public IVehicleCache {
public:
    static constexpr int kLastLoadingStep = 10;
    // Whether track sections are still streaming in; replaceable in tests.
    static bool (*sIsTrackLoading)();

    explicit QuickGame(const Sim::Param& param);
    ~QuickGame() override;
    static Sim::IActivity* Construct(Sim::Param param);

    bool OnTask(HSIMTASK task, float dt) override;
    float OnManageTime(float dt, float scale) override;
    Sim::State OnManageState(Sim::State state) override;
    bool ShouldPauseInput() override;
    bool InGameBreaker() const override { return mSlowMotion; }
    void RaceReset() override;
    const char* GetCacheName() const override { return "QuickGame"; }
    int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* cache) const override;
    void OnRemovedVehicleCache(const IVehicle*) override {}

    bool CanSimulate() const;
    int GetLoadingStep() const { return mLoadingStep; }

    // Creates the race's cars at the start (installed by the program, which
    // sees the car objects; null: no cars), with the game as their cache.
    static inline void (*sCreateCars)(IVehicleCache* cache, const UMath::Vector3& position,
                                      const UMath::Vector3& direction) = nullptr;

private:
    bool IsStateDone() const;
    void OnBeginState();
    void CreateOpponents();

    HSIMTASK mTask = nullptr;
    bool mSlowMotion = false;
    UMath::Vector3 mStartPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mStartDirection{0.0f, 0.0f, 1.0f};

public:
    const UMath::Vector3& GetStartDirection() const { return mStartDirection; }
    int mLoadingStep = 0;
};

class CareerGame : public QuickGame {
public:
    explicit CareerGame(const Sim::Param& param) : QuickGame(param) {}
    ~CareerGame() override {}
    static Sim::IActivity* Construct(Sim::Param param);
};

// The time scale the camera of the first player view asks for; 1 without one.
float FirstViewTimeScale();
