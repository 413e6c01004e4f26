// The goal/action framework, the goals that only choose among actions, the
// data repository, and the factory entries of the actions and goals built here.
#include "ai/ai_goal.h"

#include "ai/ai_owner.h"
#include "foundation/memory/fast_mem.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <cstring>

namespace {
constexpr const char kGoalName[] = "AIGoal";
constexpr const char kGoalNodeName[] = "AIGoal::Node";
constexpr const char kRepositoryName[] = "IDataRepositoryImpl";

} // namespace

// The interfaces are looked up once, from mOwner, which must stay declared before mVehicle and
// mVehicleAI because members are initialised in declaration order.
AIAction::AIAction(AIActionParams* params, float priority)
    : Sim::Object(0), mOwner(params != nullptr ? params->mOwner : nullptr), mVehicle(AIFind<IVehicle>(mOwner)),
      mVehicleAI(AIFind<IVehicleAI>(mOwner)), mPriority(priority) {}

AIAction::~AIAction() {}

// Keeps the pointer without copying the text, so it must outlive the action. Null becomes an empty
// name, and the key is always made from the name kept.
void AIAction::SetName(const char* name) {
    mName = name != nullptr ? name : "";
    mNameKey = UCrc32(mName);
}

AIAction* AIActionNone::Construct(AIActionParams* params) { return new AIActionNone(params); }

// Derived goals use this pair too; the virtual destructor makes delete pass the size of the real
// class, matching the allocation.
void* AIGoal::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kGoalName); }
void AIGoal::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kGoalName); }
void* AIGoal::Node::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kGoalNodeName); }
void AIGoal::Node::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kGoalNodeName); }

AIGoal::AIGoal(ISimable* owner) : mOwner(owner) {}

AIGoal::~AIGoal() { ClearAllActions(); }

// Makes the action through the factory, then hands it to the overload that names and owns it.
void AIGoal::AddAction(const char* name) {
    AIActionParams params{mOwner};
    // A name without a factory entry (an action not built yet) is left out.
    AIAction* action = AIActionFactory::CreateInstance(UCrc32(name), &params);
    if (action != nullptr) AddAction(action, name);
}

// Added at the tail, since the order matters: ChooseAction walks from the head and lets a later
// action win a tie.
void AIGoal::AddAction(AIAction* action, const char* name) {
    if (action == nullptr) return;
    action->SetName(name);
    mActions.AddTail(new Node(action));
    ++mNumActions;
}

// Deletes the actions without calling FinishAction, even on the running one. The current action is
// one of them, so its pointer is cleared as well.
void AIGoal::ClearAllActions() {
    while (!mActions.IsEmpty()) {
        Node* n = mActions.RemoveHead();
        delete n->mAction;
        delete n;
    }
    mNumActions = 0;
    mCurrentAction = nullptr;
}

// The attemptable action of highest priority, ties to the later one; an
// unfinished current action is only displaced by one of at least its
// priority, a finished one by any attemptable action (itself included).
void AIGoal::ChooseAction(float dt) {
    AIAction* current = mCurrentAction;
    const bool currentFinished = current != nullptr && current->IsFinished();
    // With no current action the bar is 0, so an action of negative priority cannot be the first
    // choice.
    float bar = current != nullptr ? current->GetPriority() : 0.0f;
    AIAction* picked = nullptr;
    for (Node* n = mActions.GetHead(); n != mActions.EndOfList(); n = n->GetNext()) {
        AIAction* a = n->mAction;
        // An unfinished current action is no candidate, which keeps it from being finished and
        // begun again every tick.
        if (a == current && !currentFinished) continue;
        if (!a->CanBeAttempted(dt)) continue;
        // After a finished action of priority 5, the first attemptable one is taken even at
        // priority 1. The bar then drops to 1, so a later one of 3 replaces it. While the action
        // of 5 is unfinished, neither would do.
        if ((currentFinished && picked == nullptr) || a->GetPriority() >= bar) {
            picked = a;
            bar = a->GetPriority();
        }
    }
    // With nothing to pick the current action stays, even a finished one, and Update goes on
    // running it.
    if (picked == nullptr) return;
    if (current != nullptr) current->FinishAction(dt);
    // Set before BeginAction, so GetCurrentAction already gives the new action while it begins.
    mCurrentAction = picked;
    picked->BeginAction(dt);
}

// An action picked in this tick gets its first Update in the same tick, with the same dt.
void AIGoal::Update(float dt) {
    ChooseAction(dt);
    if (mCurrentAction != nullptr) mCurrentAction->Update(dt);
}

// Reaches every action, not just the current one, so waiting actions also learn of the change.
void AIGoal::OnBehaviorChange(const UCrc32& mechanic) {
    for (Node* n = mActions.GetHead(); n != mActions.EndOfList(); n = n->GetNext())
        n->mAction->OnBehaviorChange(mechanic);
}

AIGoalNone::AIGoalNone(ISimable* owner) : AIGoal(owner) { AddAction("AIActionNone"); }

// The choice at the end comes after all actions are added, so each can compete; the chosen one
// begins inside the constructor, with a dt of 0.
AIGoalStopShort::AIGoalStopShort(ISimable* owner) : AIGoal(owner) {
    AddAction("AIActionStopShort");
    AddAction("AIActionTooDamaged");
    AddAction("AIActionGetUnstuck");
    AddAction("AIActionAirborne");
    ChooseAction(0.0f);
}

// AIActionGetUnstuck is added last and so wins a tie in priority against the two before it.
AIGoalRacer::AIGoalRacer(ISimable* owner) : AIGoal(owner) {
    AddAction("AIActionRace");
    AddAction("AIActionStunned");
    AddAction("AIActionGetUnstuck");
    ChooseAction(0.0f);
}

AIGoalDragRaceStage::AIGoalDragRaceStage(ISimable* owner) : AIGoal(owner) {
    AddAction("AIActionDragRaceStage");
    AddAction("AIActionStunned");
    ChooseAction(0.0f);
}

AIGoalSteeringTest::AIGoalSteeringTest(ISimable* owner) : AIGoal(owner) {
    AddAction("AIActionSteeringTest");
    ChooseAction(0.0f);
}

// Capacity 0 means nothing was ever allocated. Only the arrays are freed; what the slots point to
// is not owned.
IDataRepositoryImpl::~IDataRepositoryImpl() {
    if (mCapacity == 0) return;
    gFastMem.Free(mEntries, unsigned(mCapacity * sizeof(Entry)), kRepositoryName);
    gFastMem.Free(mSlots, unsigned(mCapacity * sizeof(void*)), kRepositoryName);
}

// Starts at 10 and doubles: a need of 11 gives 20. It does nothing while the need still fits.
bool IDataRepositoryImpl::Grow(unsigned need) {
    if (need <= mCapacity) return true;
    unsigned capacity = mCapacity == 0 ? kFirstReserve : mCapacity * 2;
    while (capacity < need) capacity *= 2;
    auto* entries = static_cast<Entry*>(gFastMem.Alloc(unsigned(capacity * sizeof(Entry)), kRepositoryName));
    auto* slots = static_cast<void**>(gFastMem.Alloc(unsigned(capacity * sizeof(void*)), kRepositoryName));
    if (entries == nullptr || slots == nullptr) return false;
    if (mCapacity != 0) {
        // Only the mCount entries in use are copied, and before the old arrays are freed. Slot
        // positions stay the same, so indices already handed out remain good.
        std::memcpy(entries, mEntries, mCount * sizeof(Entry));
        std::memcpy(slots, mSlots, mCount * sizeof(void*));
        gFastMem.Free(mEntries, unsigned(mCapacity * sizeof(Entry)), kRepositoryName);
        gFastMem.Free(mSlots, unsigned(mCapacity * sizeof(void*)), kRepositoryName);
    }
    mEntries = entries;
    mSlots = slots;
    mCapacity = capacity;
    return true;
}

// Searches the keys in order and appends the key if it is new. The entry stores the index plus
// one: the first key gets index 0 and stores 1. Returns -1 when the arrays cannot grow.
int IDataRepositoryImpl::GetDataIndex(unsigned key) {
    for (unsigned i = 0; i < mCount; ++i)
        if (mEntries[i].mKey == key && mEntries[i].mSlotPlusOne > 0) return mEntries[i].mSlotPlusOne - 1;
    if (!Grow(mCount + 1)) return -1;
    mSlots[mCount] = nullptr;
    mEntries[mCount] = Entry{key, int(mCount) + 1};
    return int(mCount++);
}

// The index is unsigned, so a -1 from GetDataIndex turns into a huge number and gives null.
void* IDataRepositoryImpl::GetData(unsigned index) const { return index < mCount ? mSlots[index] : nullptr; }

// Makes the slot if the key is new; if that fails the value is dropped without notice.
void IDataRepositoryImpl::SetData(unsigned key, void* value) {
    const int index = GetDataIndex(key);
    if (index >= 0) mSlots[index] = value;
}

namespace {

// Gives each goal class a plain function of the same signature, which the factory table can hold.
template <class G>
AIGoal* ConstructGoal(ISimable* owner) {
    return new G(owner);
}

// Pushed on the front in this order, so the last of a family is found first.
const AIActionFactory::Prototype sActionNone(UCrc32("AIActionNone"), &AIActionNone::Construct);
// Each key is hashed from the text here, so a goal is found only under exactly this name.
const AIGoalFactory::Prototype sGoals[] = {
    {UCrc32("AIGoalNone"), &ConstructGoal<AIGoalNone>},
    {UCrc32("AIGoalStopShort"), &ConstructGoal<AIGoalStopShort>},
    {UCrc32("AIGoalRacer"), &ConstructGoal<AIGoalRacer>},
    {UCrc32("AIGoalDragRaceStage"), &ConstructGoal<AIGoalDragRaceStage>},
    {UCrc32("AIGoalSteeringTest"), &ConstructGoal<AIGoalSteeringTest>},
};

} // namespace
