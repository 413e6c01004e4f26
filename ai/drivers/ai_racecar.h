// Opponent racers: AIPerpVehicle takes part in races (its skill, its racer
// record, its catch-up help, the values police play asks about) and is the
// cause of what its car sets in motion; AIVehicleRacecar drives them with the
// goal "AIGoalRacer", offering the race flow IRacer. Their think tasks run
// every other tick, staggered by construction order so racers spread over
// the ticks.
#pragma once
#include "ai/ai_vehicle.h"
#include "sim/iface/cause.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/racer.h"

class GRacerInfo;
class GRaceStatus;

class AIPerpVehicle : public AIVehicle, public IPerpetrator, public ICause, public ICheater {
public:
    static constexpr float kThinkRate = 0.5f;
    // A caused object's cause is blamed for what it hits for this long (s).
    static constexpr float kBlameWindow = 2.0f;
    // Closing faster than this (m/s) along the normal, the pair's motion puts
    // the fault on the other car: 10 km/h.
    static constexpr float kFaultRired = 2.7778f;
    // A traffic car hit faster than this (m/s) at fault is an insurance claim.
    static constexpr float kClaimImpact = 4.0f;

    explicit AIPerpVehicle(const BehaviorParams& params);
    // A think task of another rate and phase; extraInterfaces: those a kind adds.
    AIPerpVehicle(const BehaviorParams& params, float rate, float phase, unsigned extraInterfaces);

    // The next phase of the stagger: 0, 0.5, 1.0, then 0 again.
    static float NextPhase();
    static void ResetStagger() { sStagger = 0.0f; }

    // What the base skill is made of; a race status without parameters gives
    // hasParameters false (difficulty, catch-up and tutorial then unread).
    struct SkillInputs {
        bool mPlayerCar;
        bool mHasRace;
        int mRaceContext;   // 0 quick race, 3 career
        bool mHasParameters;
        int mDifficulty;    // 0..3
        bool mCatchUp;
        bool mTutorial;
    };
    static float BaseSkill(const SkillInputs& in);
    // The same, read from a race status (null: none) for a car.
    static float ComputeBaseSkill(bool playerCar, GRaceStatus* race);
    // The base skill, and the aggression and mistake levels the record's
    // racer (its gameplay instance) names; record may be null. A level the
    // racer does not name is kept.
    void ComputeSkill(const GRacerInfo* record);
    float GetSkill() const override { return 1.0f; }
    float GetBaseSkill() const override { return mBaseSkill; }
    float GetShortcutSkill() const override;
    float GetPercentRaceComplete() const override;

    // Binds the car to its record; a hidden opponent's car neither avoids
    // nor is avoided.
    void SetRacerInfo(GRacerInfo* info) override;
    GRacerInfo* GetRacerInfo() const override;
    bool IsRacing() const override;

    // IPerpetrator. Nothing hides a racer from the police yet (its hidden
    // amount stays 0), and no pursuit chases one.
    bool IsHiddenFromCars() const override { return false; }
    bool IsHiddenFromHelicopters() const override { return false; }
    bool IsBeingPursued() const override { return false; }
    bool IsPartiallyHidden(float& amount) const override;
    void AddCostToState(int cost) override { mCostToState += cost; }
    int GetCostToState() const override { return mCostToState; }
    void SetCostToState(int cost) override { mCostToState = cost; }
    float GetHeat() const override { return mHeat; }
    // Also notes whether it was set in a race that is no pursuit, and marks
    // the heat changed in the career at its first change while roaming or
    // at any setting in a career race that is not a D-Day race.
    void SetHeat(float heat) override;
    bool GetHeatChangedInCareer() const override { return mHeatChangedInCareer; }
    bool GetHeatSetInRace() const { return mHeatSetInRace; }
    void Set911CallTime(float t) override { mCallTime = t > mCallTime ? t : mCallTime; }
    float Get911CallTime() const override { return mCallTime; }
    // Dropped while a race runs, unless it is a challenge race.
    void AddToPendingRepPointsNormal(int points) override;
    void AddToPendingRepPointsFromCopDestruction(int points) override;
    int GetPendingRepPointsNormal() const override { return mRepNormal; }
    int GetPendingRepPointsFromCopDestruction() const override { return mRepCop; }
    void ClearPendingRepPoints() override { mRepNormal = mRepCop = 0; }
    float GetLastTrafficHitTime() const override { return mLastTrafficHit; }

    // ICheater: no catch-up help; an override is kept but changes nothing.
    float GetCatchupCheat() const override { return 0.0f; }
    void SetCatchupCheatOverride(float v) override { mCatchupOverride = v; }
    float GetCatchupCheatOverride() const { return mCatchupOverride; }

    // ICause. The car carries its own cause (put back on every think: a
    // reloaded model forgets it). What the car, or something it set in
    // motion, hits takes the cause on (a prop that stayed put takes nothing)
    // with the time of the hit, or the time the thing was set moving; a car
    // hit within the blame window keeps that time only when the racer's own
    // car hit it at fault, else it gets time 0 (no blame). A traffic car hit
    // hard at fault is an insurance claim and a traffic collision of its
    // racer's.
    void OnCausedCollision(const Sim::Collision::Info& info, ISimable* caused, ISimable* other) override;
    void OnCausedExplosion(IExplosion* explosion, ISimable* victim) override;
    HCAUSE GetCauseHandle() const { return ICause::GetInstanceHandle(); }
    bool OnTask(HSIMTASK task, float dt) override;

    // A perpetrator's own causality is not cleared by age; a car the full
    // registry gave no cause handle keeps another's only as long as any car.
    bool OnClearCausality(float causeTime) override;

private:
    static bool RepPointsCount();
    void CarryOwnCause();
    static float sStagger;

    float mHeat = 1.0f;
    bool mHeatChangedInCareer = false;
    bool mHeatSetInRace = false; // the last SetHeat came in a race that is no pursuit
    int mRepNormal = 0;
    int mRepCop = 0;
    int mCostToState = 0;
    float mHiddenAmount = 0.0f;
    float mHiddenThreshold = 0.05f;
    float mBaseSkill = 0.0f;
    float mShortcutOffset;
    float mCatchupOverride = -1.0f;
    float mLastTrafficHit = -1.0f;
    float mCallTime = 0.0f;
};

class AIVehicleRacecar : public AIPerpVehicle, public IRacer {
public:
    explicit AIVehicleRacecar(const BehaviorParams& params);
    AIVehicleRacecar(const BehaviorParams& params, float rate, float phase, unsigned extraInterfaces);
    static Behavior* Construct(const BehaviorParams& params);

    void Update(float dt) override;

    // IRacer. PrepareForRace puts the car on the grid (back on full physics,
    // at rest but for the given speed, nitrous full) and answers whether it
    // could be placed; StartRace hands it its driver style and goal and aims
    // its navigator down the road; QuitRace leaves it roaming on style 0.
    bool PrepareForRace(const RacePreparationInfo& info) override;
    void StartRace(int style) override;
    void QuitRace() override;
    bool GaveHeadStart() const override { return false; }
    static constexpr int kDriverStyleStopShort = 2;

    // Whether the car should leave full physics: off the loaded world, not a
    // player's, not animating or staging and not finished with both bits 2 and 8.
    bool ShouldUseSimplePhysics() const;
    // now: simulated seconds; off: the car is off the loaded world.
    void StepSimplePhysicsSwitch(bool should, float now);
    float GetSimplePhysicsHold() const { return mSimplePhysicsHold; }

    // How well the car kept to the road while its AI drove it on full physics
    // along a cookie trail: seconds driven, the worst off-road distance (m),
    // the navigator's half width (m), and the longest stretch (simulated s)
    // the body was past the road's edge, measured from the first tick found
    // past it to the first found back on the road (a stretch still running
    // counts up to the latest tick measured). The worst tick's time and how
    // long before it the car last touched another object tell a push by
    // another car from the car's own driving.
    struct RoadKeeping {
        float mDrivenTime = 0.0f;
        float mMostOffRoad = -1e9f;
        float mHalfWidth = 0.0f;
        float mLongestOffRoad = 0.0f;
        float mOffRoadSince = -1.0f;      // simulated s; negative while on the road
        float mMostOffAt = -1.0f;         // simulated s of the worst tick; negative before any
        float mMostOffAfterContact = -1.0f; // s from the last contact to the worst tick; negative with none before it
        // The latest stretch past the road's edge: when it began (negative
        // before any), the most off in it (m), and how long after the last
        // contact it began (s; negative with none before it).
        float mStretchFrom = -1.0f;
        float mStretchMost = 0.0f;
        float mStretchAfterContact = -1.0f;
    };
    const RoadKeeping& GetRoadKeeping() const { return mRoadKeeping; }
    // The band keeps the car's centre this far inside the road's edge beyond
    // its half width, so a body past it is off the road.
    static constexpr float kBandInset = 0.4f; // m
    // One more tick of road keeping at simulated time now: off is the
    // navigator's off-road distance (m), halfWidth the car's (m), lastContact
    // the simulated time the car last touched another object (negative for
    // never). True when the tick ends a stretch past the road's edge.
    static bool AddRoadKeepingTick(RoadKeeping& r, float now, float dt, float off, float halfWidth,
                                   float lastContact);
    // Ends a stretch still past the road's edge at until (s; the race's end or
    // the run's), counting it towards the longest; true when one was open.
    static bool EndOffRoadStretch(RoadKeeping& r, float until);
    // The latest stretch past the road's edge up to until (s), as the run
    // reports it: "past the road's edge from T s for D s, most off M m with a
    // half width of W m, S s after its last contact" (or "with no contact
    // before it"); empty before any stretch.
    static void FormatOffRoadStretch(const RoadKeeping& r, float until, char* out, unsigned size);
    // The report's tail on the worst tick: ", worst at T s, S s after its last
    // contact" (or ", worst at T s, with no contact before it"), written into
    // out (at least 80 bytes); empty before any tick.
    static void FormatWorstOffRoad(const RoadKeeping& r, char* out, unsigned size);
    void OnCollision(const Sim::Collision::Info& info) override;

    ~AIVehicleRacecar() override;

protected:
    // Whether the racer's own report is printed at its end (the player's
    // driver prints its own).
    bool mReportRoadKeeping = true;
    // Prints the latest stretch past the road's edge, named as the end report names the car.
    void ReportOffRoadStretch(float until) const;
    // Ends and prints a stretch still open at until.
    void EndOffRoadStretchAndReport(float until);

private:
    void MeasureRoadKeeping(float dt);

    float mSimplePhysicsHold = 0.0f;
    RoadKeeping mRoadKeeping;
    float mLastContact = -1.0f; // simulated s of the last contact with another object; negative for none
    u32 mCarKey = 0; // as the triggers name the car
};
