// The race action: drives an AI car along its planned racing line. Each think
// tick it keeps the navigator routed to the race target, lets the collision
// prediction, strategy and mistakes run, takes a desired speed from the speed
// plan in the gates, picks a point on the line ahead as the drive target and
// hands both to the controller. Its own task runs the start countdown and the
// off-path check; after the finish it stops the car and, with no player near,
// puts it at the road's edge.
#pragma once
#include "ai/ai_goal.h"
#include "ai/driveline/collision_gates.h"
#include "ai/driveline/road_gate.h"
#include "foundation/math/umath.h"
#include "messages/message_kinds.h"
#include "messages/handler.h"
#include "sim/sim/sim_object.h"

class AIVehicle;
class IRigidBody;
class IEngine;
class IInput;
class ICheater;
class ISimable;

namespace AIRace {

// Metres ahead of the car its drive target lies: 0.45 s of travel, at least
// 2 m (20 m under simple physics), at most 70 m.
float LookAheadDistance(float speed, bool simplePhysics);
// The point distance metres along the gates' line points from the car
// (horizontal distances only, heights interpolated); false when the line runs
// out before it.
bool PointAlongLine(const driveline::gate_vector<78>& gates, const UMath::Vector3& car, float distance,
                    UMath::Vector3& out);
// The desired speed of the speed plan 0.2 s ahead; brake says whether the
// plan 0.7 s ahead, still on the line, is slower.
// Whether every local player is beyond margin percent of the lap either side
// of lapPercent and 400 m away in a straight line.
bool PlayersClear(float lapPercent, float margin, const UMath::Vector3& car, ISimable* self);
float ProfileRired(const driveline::gate_vector<78>& gates, const UMath::Vector3& car, float speed, bool& brake);

} // namespace AIRace

class AIActionRaceBase : public AIAction {
public:
    static constexpr float kStartCountdown = -3.0f;
    static constexpr int kTaskSlot = 4;
    static constexpr float kTaskRate = 0.25f;

    explicit AIActionRaceBase(AIActionParams* params, float priority);
    ~AIActionRaceBase() override;

    bool CanBeAttempted(float dt) override;
    bool IsFinished() override { return false; }
    void BeginAction(float dt) override;
    void FinishAction(float dt) override;
    void Update(float dt) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    bool OnTask(HSIMTASK task, float dt) override;

    virtual void OnDebugDraw() {}
    virtual float GetDesiredRired() = 0;
    float GetRiredProfileDesiredRired();
    void UpdateRiredProfile() {}

    void RacerReadyHandler(const MNotifyRacerReady& message);
    void RacerStartedHandler(const MNotifyRacerStarted& message);

    float GetStartCountdown() const { return mStartCountdown; }
    HSIMTASK GetTask() const { return mTask; }
    const UMath::Vector3& GetLastRoutedTarget() const { return mLastRoutedTarget; }
    float GetSpeed() const; // m/s, of the rigid body

protected:
    AIVehicle* GetAI() const { return mAI; }
    // Aid levels for AI driving, unless a human steers the car.
    bool AidsForAI() const;

private:
    void Route(const UMath::Vector3& position, bool& stop);
    void AfterFinish(const UMath::Vector3& position);
    // Prints this think when the car is the one the AITraceCar setting names.
    void TraceThink(const UMath::Vector3& position, float speed, float desired) const;

    AIVehicle* mAI = nullptr;
    IRigidBody* mRigidBody = nullptr;
    IEngine* mEngine = nullptr;
    IInput* mInput = nullptr;
    ICheater* mCheater = nullptr; // the car's catch-up help; null for a car without one
    UMath::Vector3 mLastRoutedTarget{0.0f, -100000000.0f, 0.0f};
    int mLaneType = 0;
    HSIMTASK mTask = nullptr;
    Verude::HHANDLER mReadyHandler = 0;
    Verude::HHANDLER mStartedHandler = 0;
    float mStartCountdown = kStartCountdown;
};

class AIActionRace : public AIActionRaceBase {
public:
    explicit AIActionRace(AIActionParams* params) : AIActionRaceBase(params, 0.0f) {}
    static AIAction* Construct(AIActionParams* params);
    float GetDesiredRired() override { return GetRiredProfileDesiredRired(); }
};

class AIActionDragRaceStage : public AIActionRaceBase {
public:
    explicit AIActionDragRaceStage(AIActionParams* params) : AIActionRaceBase(params, 0.0f) {}
    static AIAction* Construct(AIActionParams* params);
    float GetDesiredRired() override { return GetRiredProfileDesiredRired(); }
    void BeginAction(float dt) override;
};
