// Strategies and tactics: how an AI racer behaves towards the cars around it.
// A strategy owns a few tactics; each think every tactic scores itself and the
// best one above 0 runs. The grip strategy races its line, passes on a
// straight, drafts and blocks; the drag strategy keeps its lane. All tactics
// share the race tactic's collision resolution, lane nudges and nitrous.
#pragma once
#include "ai/ai_strategy.h"
#include "ai/driveline/collision_gates.h"
#include "ai/tactics/racecraft/racecraft.h"
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"

#include <cstddef>

class AIVehicle;
class AITacticStrategy;
class GRaceParameters;
class GRacerInfo;
class IVehicle;
class IVehicleAI;
class ISimable;

struct AITacticParams {
    ISimable* mOwner;
    AITacticStrategy* mStrategy;
    AIVehicle* mAI;
};

class AITactic {
public:
    explicit AITactic(const AITacticParams& params);
    virtual ~AITactic() {}
    AITactic(const AITactic&) = delete;
    AITactic& operator=(const AITactic&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual float GetScore() = 0;
    virtual void BeginTactic() {}
    virtual void FinishTactic() {}
    virtual void Update(float) {}
    virtual void Draw() const {}

    bool IsCurrent() const;

protected:
    ISimable* mOwner;
    AITacticStrategy* mStrategy;
    AIVehicle* mAI;
    IVehicle* mVehicle;
};

typedef UCOM::Factory<AITacticParams*, AITactic, UCrc32> AITacticFactory;

// The strategies' common part: the tactics in the order added and the one
// that ran last.
class AITacticStrategy : public AIStrategy {
public:
    static constexpr unsigned kMaxTactics = 4;

    explicit AITacticStrategy(const AIStrategyParams& params);
    ~AITacticStrategy() override;
    void Update(float dT) override { DoStrategy(dT); }
    virtual void DoStrategy(float dT);
    // Made by the tactic factory; false when the name is unknown or the list is full.
    bool AddTactic(const char* name);
    // Takes ownership of a tactic made elsewhere.
    bool Adopt(AITactic* tactic);

    AITactic* GetCurrentTactic() const { return mCurrent; }
    AITactic* GetTactic(unsigned i) const { return i < mCount ? mTactics[i] : nullptr; }
    unsigned GetTacticCount() const { return mCount; }
    AIVehicle* GetAI() const { return mAI; }

protected:
    ISimable* mOwner;
    AIVehicle* mAI;
    IVehicle* mVehicle;
    AITactic* mCurrent = nullptr;
    AITactic* mTactics[kMaxTactics] = {};
    unsigned mCount = 0;
};

class AIGripStrategy : public AITacticStrategy {
public:
    static AIStrategy* Construct(AIStrategyParams* params);
    explicit AIGripStrategy(const AIStrategyParams& params);
};

class AIDragStrategy : public AITacticStrategy {
public:
    static AIStrategy* Construct(AIStrategyParams* params);
    explicit AIDragStrategy(const AIStrategyParams& params);
};

namespace AITactics {
// The own racer's info, or null without a race.
GRacerInfo* RacerInfo(const ISimable* owner);
bool HasFinished(const ISimable* owner);
// The car's current lane fraction on its first gate; false without gates or
// with a degenerate band (fraction then 0.5).
bool CurrentLaneFraction(AIVehicle& ai, float& fraction);
// Fills what resolving a record needs from the cars.
racecraft::ResolveContext MakeContext(AIVehicle& ai, const AI::CollisionInfo& r);
// The nitrous stage count of the car's nitrous record, and its burn time.
int NosStages(const ISimable* owner);
float NosBurnTime(const ISimable* owner);
// The engine can burn nitrous now: it has nitrous, none burning, stages left.
bool NosReady(const ISimable* owner);
// Where a speed-trap nitrous burn measures to: checkpoint index of n, or the
// finish when index lies past the last checkpoint (none is read beyond the list).
UMath::Vector3 CheckpointOrFinish(GRaceParameters& race, int index, int n);
} // namespace AITactics

class AIRaceTactic : public AITactic {
public:
    static AITactic* Construct(AITacticParams* params);
    explicit AIRaceTactic(const AITacticParams& params) : AITactic(params) {}
    float GetScore() override { return 0.1f; }
    void BeginTactic() override;
    void Update(float dT) override;

    void DefaultCollisionResolution();
    void ResolveCollision(AI::CollisionInfo& r);
    void ResolveMultipleCollisions(AI::CollisionInfo** records, unsigned n);
    void NudgeTargetLineOffset(float offset);
    void DoNOS(float dT);
    void DoTopRiredNOS(float dT);
    float GetNosTimer() const { return mNosTimer; }

protected:
    float mNosTimer = 0.0f;
};

class AIDragTactic : public AIRaceTactic {
public:
    static AITactic* Construct(AITacticParams* params);
    explicit AIDragTactic(const AITacticParams& params) : AIRaceTactic(params) {}
    float GetScore() override;
    void BeginTactic() override;
    void FinishTactic() override;
    void Update(float dT) override;
    virtual void DoNOS(float dT);
    void DontDriveStraight(float dT);

    float GetLaneFraction() const { return mLaneFraction; }
    bool IsNosDecided() const { return mNosDecided; }
    float GetWeaveOffset() const { return mWeaveOffset; }

private:
    float mLaneFraction = 1000.0f;
    float mDriftTimer = 0.0f;
    float mWeaveDirection = 0.0f;
    float mWeaveTimer = 0.0f;
    float mWeaveOffset = 0.0f;
    bool mNosDecided = false;
    int mLastGear = 1;
};

class AIDraftTactic : public AIRaceTactic {
public:
    static AITactic* Construct(AITacticParams* params);
    explicit AIDraftTactic(const AITacticParams& params) : AIRaceTactic(params) {}
    float GetScore() override;
    void BeginTactic() override { mDraftTime = 0.0f; }
    void FinishTactic() override {
        mTarget = nullptr;
        mDraftTime = -1.0f;
    }
    void Update(float dT) override;
    bool HasEnoughSpace() const;
    float GetAttemptingScore(const AI::CollisionInfo& r) const;
    float GetRemainingScore() const;
    // The nearest record directly ahead: gap above L and below 15 m.
    static AI::CollisionInfo* Candidate(AI::CollisionInfo* const* records, unsigned n);
    // The limits of staying in the slipstream after t seconds of it.
    static float MaxDistance(float draftTime);
    static float MaxRiredDifference(float draftTime);
    // The own gates ahead take the target's line as their reference, pulled
    // to it more as the draft goes on (never pushed away from it).
    static void LeanTowards(driveline::gate_vector<78>& own, const driveline::gate_vector<78>& theirs, float draftTime);

private:
    float mDraftTime = -1.0f;
    IVehicleAI* mTarget = nullptr;
};

class AIBlockTactic : public AIRaceTactic {
public:
    static AITactic* Construct(AITacticParams* params);
    explicit AIBlockTactic(const AITacticParams& params) : AIRaceTactic(params) {}
    float GetScore() override;
    void BeginTactic() override { mBlockTimer = 0.0f; }
    void FinishTactic() override;
    void Update(float dT) override;
    float IsBlockable(const AI::CollisionInfo& r);
    float GetAttemptingScore(AI::CollisionInfo& r);
    float GetRemainingScore();
    // The nearest record behind within 40 m.
    static AI::CollisionInfo* Candidate(AI::CollisionInfo* const* records, unsigned n);
    // No block within 10 s of the end of one that lasted.
    static bool Pausing(float now, float lastBlockEnd) { return now - lastBlockEnd < 10.0f; }

private:
    AI::CollisionInfo* mRecord = nullptr; // this think's only: records go when no longer detected
    unsigned mBlockGate = 0;
    driveline::vec2 mBlockPoint{0.0f, 0.0f};
    float mBlockTimer = -1.0f;
    float mLastBlockEnd = 0.0f;
    IVehicleAI* mPursuer = nullptr;
    bool mWillBlock = false;
    float mDecisionTime = 0.0f;
};

class AIPassTactic : public AIRaceTactic {
public:
    static AITactic* Construct(AITacticParams* params);
    explicit AIPassTactic(const AITacticParams& params) : AIRaceTactic(params) {}
    float GetScore() override;
    void BeginTactic() override { mAbandoned = false; }
    void FinishTactic() override { ResetGateWeights(); }
    void Update(float dT) override;
    void ResetGateWeights();
    bool IsAbandoned() const { return mAbandoned; }
    // The lateral place of the pass line on the first gate for a target at q
    // and the own car at p; false when the target lies too near the limit.
    static bool PassOffset(int side, float q, float p, float left, float right, float& h);
    // No pass in a race's first 10 s, after finishing or on fewer than 5 gates.
    static bool MayPass(float raceTime, bool hasRace, bool finished, unsigned gates) {
        return !(hasRace && raceTime < 10.0f) && !finished && gates >= 5;
    }

private:
    int mSide = 0;
    driveline::vec2 mStraight{0.0f, 0.0f};
    IVehicleAI* mTarget = nullptr; // the car's driver, which names its record
    bool mAbandoned = false;
};
