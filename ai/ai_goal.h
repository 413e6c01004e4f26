// Goals and actions: an AI car does what its goal says, and the goal runs the
// one of its actions that its choice rule picks each think tick. Goals and
// actions are made by name through their factories; a name no factory knows
// is left out, and the car carries on without it.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"
#include "sim/sim/sim_object.h"

#include <cstddef>

class ISimable;
class IVehicle;
class IVehicleAI;

struct AIActionParams {
    ISimable* mOwner; // the car; may be null
};

class AIAction : public Sim::Object {
public:
    AIAction(AIActionParams* params, float priority);
    ~AIAction() override;

    virtual bool CanBeAttempted(float dt) = 0;
    virtual bool IsFinished() = 0;
    virtual void OnBehaviorChange(const UCrc32&) {}
    virtual void BeginAction(float dt) = 0;
    virtual void FinishAction(float dt) = 0;
    virtual void Update(float dt) = 0;
    virtual bool ShouldRestartWhenFinished() { return false; }

    float GetPriority() const { return mPriority; }
    const char* GetName() const { return mName; }
    const UCrc32& GetNameKey() const { return mNameKey; }
    // Set by AIGoal::AddAction.
    void SetName(const char* name);

protected:
    ISimable* GetOwner() const { return mOwner; }
    IVehicle* GetVehicle() const { return mVehicle; }
    IVehicleAI* GetVehicleAI() const { return mVehicleAI; }

private:
    ISimable* mOwner;       // not owned; null without owner
    const char* mName = ""; // static text of the factory name
    UCrc32 mNameKey;
    IVehicle* mVehicle;     // looked up at construction; null without owner
    IVehicleAI* mVehicleAI; // as mVehicle
    float mPriority;
};

// Always attemptable, never finished, does nothing.
class AIActionNone : public AIAction {
public:
    explicit AIActionNone(AIActionParams* params) : AIAction(params, 0.0f) {}
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return false; }
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override {}
};

typedef UCOM::Factory<AIActionParams*, AIAction, UCrc32> AIActionFactory;

class AIGoal {
public:
    explicit AIGoal(ISimable* owner);
    virtual ~AIGoal();
    AIGoal(const AIGoal&) = delete;
    AIGoal& operator=(const AIGoal&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Picks the action to run (see the rule in the source); at most one
    // FinishAction and one BeginAction per call.
    virtual void ChooseAction(float dt);
    // ChooseAction, then the current action's Update.
    virtual void Update(float dt);
    virtual void OnBehaviorChange(const UCrc32& mechanic);
    virtual bool IsGoalAccomplished() { return false; }
    virtual void OnDebugDraw() {}

    // Appends the action the factory makes under the name; a name no factory
    // knows adds nothing. name must be static text.
    void AddAction(const char* name);
    // Appends an action made elsewhere; the goal owns it from now on.
    void AddAction(AIAction* action, const char* name);
    void ClearAllActions();

    AIAction* GetCurrentAction() const { return mCurrentAction; }
    unsigned GetNumActions() const { return mNumActions; }
    ISimable* GetOwner() const { return mOwner; }

private:
    struct Node : bTNode<Node> {
        explicit Node(AIAction* action) : mAction(action) {}
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
        AIAction* mAction; // owned
    };

    AIAction* mCurrentAction = nullptr; // one of the list's; null before the first choice
    bTList<Node> mActions;              // in the order added
    unsigned mNumActions = 0;
    ISimable* mOwner;                   // the car; not owned
};

typedef UCOM::Factory<ISimable*, AIGoal, UCrc32> AIGoalFactory;

// The goals of this file: their actions, in the order ChooseAction walks
// them; all but AIGoalNone make their first choice when built.
class AIGoalNone : public AIGoal {
public:
    explicit AIGoalNone(ISimable* owner);
};
class AIGoalStopShort : public AIGoal {
public:
    explicit AIGoalStopShort(ISimable* owner);
};
class AIGoalRacer : public AIGoal {
public:
    explicit AIGoalRacer(ISimable* owner);
};
class AIGoalDragRaceStage : public AIGoal {
public:
    explicit AIGoalDragRaceStage(ISimable* owner);
};
class AIGoalSteeringTest : public AIGoal {
public:
    explicit AIGoalSteeringTest(ISimable* owner);
};

// Keyed slots that strategies and tactics keep data in: a key keeps its
// slot while the car lives.
class IDataRepositoryImpl {
public:
    static constexpr unsigned kFirstReserve = 10;

    IDataRepositoryImpl() = default;
    IDataRepositoryImpl(const IDataRepositoryImpl&) = delete;
    IDataRepositoryImpl& operator=(const IDataRepositoryImpl&) = delete;
    ~IDataRepositoryImpl();

    // The key's slot, made (null) at its first use.
    int GetDataIndex(unsigned key);
    // Null for an index never handed out.
    void* GetData(unsigned index) const;
    void SetData(unsigned key, void* value);

private:
    struct Entry {
        unsigned mKey;
        int mSlotPlusOne;
    };
    bool Grow(unsigned need);

    // Storage from gFastMem; both arrays share one capacity.
    Entry* mEntries = nullptr;
    void** mSlots = nullptr;
    unsigned mCount = 0;
    unsigned mCapacity = 0;
};
