// The world object and the world's share of the frame and the simulation's
// life: the "World" simulation subsystem's start and stop, the per-frame world
// service, restoring the world when a race restarts, and the start position of
// a race started without the front end.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/umath.h"

// Calls the world object makes of higher subsystems, filled from above; an empty entry is skipped (false).
struct WorldObjectHooks {
    void (*ResetWorldTime)();
    void (*SetWorldLoopCounter)(int value);
    void (*ResolveCameraTracks)();            // ICEManager::Resolve
    void (*ResetCameras)();                   // camera shakers and movers, for a restart
    void (*ServiceCinematicLoads)();          // INIS::ServiceLoads when a cinematic exists
    void (*ServiceSpaceNodes)();
    void (*NotifyGameplayWorldService)();     // GManager::NotifyWorldService when it exists
    void (*KillAllExplosions)();
    bool (*IsRacePlayMode)();                 // the race status exists with play mode 1
    void (*RestorePursuitBreakerIcons)();
    // The start-up race's start (simulation space); false without one.
    bool (*GetStartupRaceStart)(UMath::Vector3& position, UMath::Vector3& direction);
    // The gameplay manager's respawn location; false without a manager.
    bool (*GetRespawnLocation)(UMath::Vector3& position, UMath::Vector3& direction);
    bool (*IsSkipFE)();
    // SkipFEOverrideStartPosition (render space); false when the setting does not exist.
    bool (*GetSkipFEOverrideStartPosition)(UMath::Vector3& render);
};
extern WorldObjectHooks gWorldObjectHooks;

// The props' operations the world's prop restore runs, filled by world/props;
// an empty entry is skipped.
struct WorldPropsHooks {
    void (*RestoreScenery)();
    void (*AddExclusions)(unsigned mask);
    void (*RemoveExclusions)(unsigned mask);
    void (*ResetTimers)();
};
extern WorldPropsHooks gWorldPropsHooks;

struct Car : public bTNode<Car> {};

class World {
public:
    World();  // becomes the current world
    ~World(); // deletes its cars, clears the current world
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void ResetTimeScale();
    static int GetWorldsMade();

    bTList<Car> mCars; // nothing adds to it
    int mRandomSeed;
    float mTimeScale;
    float mTimeScaleFactor;
    float mTimeScaleTarget;
    int mTimeScaleCounters[2];
};
extern World* pCurrentWorld;

void World_Init();
void World_Shutdown();
void World_Service();
int GetWorldServiceCount();
void World_RestoreProps();
void World_DEBUGStartLocation(UMath::Vector3& position, UMath::Vector3& direction);

