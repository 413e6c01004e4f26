// The simulation system: start and shutdown, the per-tick state update, the
// system's own tasks, input pause, player cameras and the streaming position.
#include "sim/sim/sim_system.h"

#include "foundation/memory/fast_mem.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/view_id.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/activity.h"
#include "sim/sim/garbage.h"
#include "sim/sim/sim_calls.h"

namespace {
// Tag for the system's own memory; Alloc and Free are given the same one.
const char kSystemName[] = "SimSystem";
using Sim::Call;

// Render space (x, y, z) to simulation space (-y, z, x) and back.
UMath::Vector3 RenderToSim(const UMath::Vector3& r) { return UMath::Vector3{-r.y, r.z, r.x}; }
// The exact inverse of RenderToSim: render (1, 2, 3) becomes simulation (-2, 3, 1), and this turns
// it back into (1, 2, 3).
UMath::Vector3 SimToRender(const UMath::Vector3& s) { return UMath::Vector3{s.z, -s.x, s.y}; }
} // namespace

// Sim::SubSystem

Sim::SubSystem::SubSystem(const char* name, Function start, Function stop)
    : mStart(start), mStop(stop), mNext(mHead), mKey(stringhash32(name)), mName(name) {
    // Pushes the entry at the front; mNext took the old head in the initializer list, so this must
    // come after it.
    mHead = this;
}

// Entries that lack the wanted function are skipped, so one name may have its start and its stop
// in separate entries. Where several match, the one registered last wins.
const Sim::SubSystem* Sim::SubSystem::Find(u32 key, bool start) {
    for (const SubSystem* s = mHead; s != nullptr; s = s->mNext)
        if (s->mKey == key && (start ? s->mStart : s->mStop) != nullptr) return s;
    return nullptr;
}

// SimSystem

void* SimSystem::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kSystemName); }
void SimSystem::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kSystemName); }

// Internal::mSystem is assigned only after this constructor returns, so the tasks are added
// through the member AddTask; Sim::AddTask would return nullptr while no system is set. The
// settings are opened first because they name the sub-systems to start.
SimSystem::SimSystem() : UCOM::Object(0) {
    mSettings.Open();
    Sim::SubSystem::StartAll(mSettings.GetSubSystems());
    mRigidBodiesTask = AddTask(1, 1.0f, this, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mRigidBodiesTask, "RigidBodies");
    mWorldTriggersTask = AddTask(0, 1.0f, this, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mWorldTriggersTask, "WorldTriggers");
    mWorldUpdateTask = AddTask(11, 1.0f, this, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mWorldUpdateTask, "WorldUpdate");
    // Shares slot 11 with the world update but runs in the once-a-frame mode, not on every tick.
    mModelUpdateTask = AddTask(11, 1.0f, this, 0.0f, Sim::kTaskOnceAFrame);
    Sim::ProfileTask(mModelUpdateTask, "ModelUpdate");
}

// Runs while Sim::Internal::mSystem still points here: the objects deleted by
// the sweep remove their tasks through it.
SimSystem::~SimSystem() {
    // The activity goes first, while tasks and sub-systems still exist. DeleteAll has to follow
    // the sweep, whose objects still remove tasks by handle, and the settings are released last
    // because StopAll reads the sub-system list from them.
    if (mActivity != nullptr) mActivity->Release();
    mActivity = nullptr;
    RemoveTask(mRigidBodiesTask, this);
    RemoveTask(mWorldTriggersTask, this);
    RemoveTask(mWorldUpdateTask, this);
    RemoveTask(mModelUpdateTask, this);
    CollectGarbage();
    Sim::Internal::SweepAllGarbage();
    SimTask::DeleteAll();
    Sim::SubSystem::StopAll(mSettings.GetSubSystems());
    mSettings.Release();
}

// One callback serves all four tasks and tells them apart by handle; a handle that is not the
// system's own returns false.
bool SimSystem::OnTask(HSIMTASK task, float time) {
    const Sim::PhysicsCalls& physics = Sim::gPhysicsCalls;
    if (task == mRigidBodiesTask) {
        // Fetched before the bodies move, so that distances to the camera asked for during the
        // updates below use this tick's views.
        FetchCameras();
        Call(physics.mUpdateSimpleRigidBodies, time);
        // Push and pop bracket the rigid body update and have to stay paired around it.
        Call(physics.mPushRigidBodies);
        Call(physics.mUpdateRigidBodies, time);
        Call(physics.mPopRigidBodies);
        Call(Sim::gAICalls.mTrackAITargets);
        Call(physics.mUpdateDrafters, time);
        return true;
    }
    if (task == mWorldTriggersTask) {
        Call(Sim::gWorldCalls.mUpdateTriggers, time);
        Call(Sim::gWorldCalls.mUpdateGridElems);
        return true;
    }
    if (task == mWorldUpdateTask) {
        Call(Sim::gPartCalls.mUpdateSequencer, time);
        Call(Sim::gAICalls.mFetchPlayerInput);
        Call(Sim::gPartCalls.mUpdateSurfaces);
        return true;
    }
    if (task == mModelUpdateTask) {
        Call(Sim::gPartCalls.mProcessModels, time);
        return true;
    }
    return false;
}

// Kept apart from the constructor so that Internal::mSystem is already set when the activity is
// created and can use the Sim:: entry points.
void SimSystem::Start(UCrc32 activity) { mActivity = Sim::ActivityFactory::CreateInstance(activity, Sim::Param()); }

void SimSystem::CollectGarbage() { Sim::Internal::CollectAllGarbage(); }

// Returns the step to simulate, or 0 when the state is not running or the step is not above
// kMinTickStep. mTimeStep keeps the scaled value even when 0 is returned: at speed 0.5 it is half
// of kTickStep.
float SimSystem::UpdateState() {
    CollectGarbage();
    if (mActivity != nullptr) {
        // Both interfaces are optional. An activity without a time manager leaves mSpeed as it
        // was, and one without a state manager leaves mState and the input pause alone.
        if (Sim::ITimeManager* time = UCOM::QueryInterface<Sim::ITimeManager>(mActivity))
            mSpeed = time->OnManageTime(Sim::kTickStep, mSpeed);
        if (Sim::IStateManager* state = UCOM::QueryInterface<Sim::IStateManager>(mActivity)) {
            mState = state->OnManageState(mState);
            PauseInput(state->ShouldPauseInput());
        }
    } else {
        mState = Sim::kStateNone;
        mSpeed = 1.0f;
    }
    mTimeStep = Sim::kTickStep * mSpeed;
    return mState == Sim::kStateRunning && mTimeStep > Sim::kMinTickStep ? mTimeStep : 0.0f;
}

// Acts only on a change, so repeated requests do not clear the player input again. Feedback is
// paused on the way in only; the queues are switched and the input cleared both ways.
void SimSystem::PauseInput(bool pause) {
    if (mInputPaused == pause) return;
    mInputPaused = pause;
    const Sim::MainCalls& c = Sim::gMainCalls;
    if (pause) Call(c.mPauseFeedback);
    Call(c.mSwitchActionQueues, pause);
    Call(c.mClearPlayerInput);
}

// The w of a camera tells whether a view was found: 1 for a real position, 0 for none.
// DistanceToCamera relies on this.
void SimSystem::FetchCameras() {
    mCameras[0] = UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    mCameraAnchors[0] = mCameraAnchors[1] = 0;
    auto (*view)(int, UMath::Vector3&, u32&) = Sim::gRenderCalls.mGetViewCamera;
    UMath::Vector3 position;
    u32 anchor = 0;
    if (view != nullptr && view(EVIEW_PLAYER1, position, anchor)) {
        mCameras[0] = UMath::Vector4Make(RenderToSim(position), 1.0f);
        mCameraAnchors[0] = anchor;
    }
    // Cleared so that the first player's anchor cannot carry over into the second view.
    anchor = 0;
    if (view != nullptr && view(EVIEW_PLAYER2, position, anchor)) {
        mCameras[1] = UMath::Vector4Make(RenderToSim(position), 1.0f);
        mCameraAnchors[1] = anchor;
    } else {
        // With one view both cameras coincide, so the nearer of the two is simply the first; the
        // second anchor stays 0.
        mCameras[1] = mCameras[0];
    }
}

// Gives the distance to the nearer camera. Without a first view w is 0, which makes d0 and
// therefore the result 0, whatever d1 is.
float SimSystem::DistanceToCamera(const UMath::Vector3& p) const {
    const UMath::Vector3 c0{mCameras[0].x, mCameras[0].y, mCameras[0].z};
    const UMath::Vector3 c1{mCameras[1].x, mCameras[1].y, mCameras[1].z};
    const float d0 = UMath::fpu::Distance(p, c0) * mCameras[0].w;
    const float d1 = UMath::fpu::Distance(p, c1);
    return d0 < d1 ? d0 : d1;
}

// Rates above 1 are cut to 1 and negative phases raised to 0. Returns nullptr for a bad slot or
// when kMaxTasks tasks already exist, so callers must expect an empty handle.
HSIMTASK SimSystem::AddTask(int slot, float rate, Sim::ITaskable* owner, float phase, Sim::TaskMode mode) {
    if (rate >= 1.0f) rate = 1.0f;
    if (phase < 0.0f) phase = 0.0f;
    // The slot indexes the schedule: one outside it would be written past its end.
    if (slot < 0 || slot >= Sim::kTaskSlots) return nullptr;
    if (UTL::Countable<SimTask>::_mCount >= Sim::kMaxTasks) return nullptr;
    SimTask* task = new SimTask(slot, rate, owner, phase, mode);
    return task != nullptr ? task->GetHandle() : nullptr;
}

// Only marks the task; the SimTask object itself remains for now. The owner is ignored, and a
// handle that Find does not know does nothing.
void SimSystem::RemoveTask(HSIMTASK task, Sim::ITaskable*) {
    if (SimTask* t = SimTask::Find(task)) t->MarkRemoved();
}

void SimSystem::ModifyTask(HSIMTASK task, float rate) {
    if (SimTask* t = SimTask::Find(task)) t->SetRate(rate);
}

// The Sim:: entry points.

namespace Sim {

// The timers are reset first, so the sequencer at the end starts from time 0. The collision
// dispatcher is created before the system and, in Shutdown, destroyed after it. mSystem is set
// before Start so that the activity finds it.
void Init(UCrc32 activity, bool userMode) {
    Internal::InitTimers();
    Call(gPartCalls.mCreateCollisionDispatcher);
    Internal::mUserMode = userMode;
    Call(gPartCalls.mResetRandom);
    Internal::mSystem = new SimSystem();
    Internal::mSystem->Start(activity);
    Call(gPartCalls.mResetSequencer, Internal::mTime);
}

void Shutdown() {
    if (Internal::mSystem != nullptr) {
        // The pointer is cleared only after the delete, because objects removed by the destructor
        // still reach the system through it.
        delete Internal::mSystem;
        Internal::mSystem = nullptr;
    }
    Call(gPartCalls.mResetRandom);
    Call(gPartCalls.mDestroyCollisionDispatcher);
    Internal::mTime = 0.0f;
}

bool Exists() { return Internal::mSystem != nullptr; }
State GetState() { return Internal::mSystem != nullptr ? Internal::mSystem->GetState() : kStateNone; }
float GetTimeStep() { return Internal::mSystem != nullptr ? Internal::mSystem->GetTimeStep() : 0.0f; }
// The speed factor of the time step, not a time. It is 0 without a system, but 1 once a system
// without an activity has updated its state.
float GetRired() { return Internal::mSystem != nullptr ? Internal::mSystem->GetSpeed() : 0.0f; }
float GetTime() { return Internal::mTime; }

// Pauses the input only; state and time step are untouched. The next UpdateState may lift the
// pause if the activity's state manager does not ask for it.
void Suspend() {
    if (Internal::mSystem != nullptr) Internal::mSystem->PauseInput(true);
}

bool IsInputEnabled() { return Internal::mSystem != nullptr && !Internal::mSystem->IsInputPaused(); }

int GetNumUsers() { return CallOr(0, gMainCalls.mCountLocalPlayers); }
int GetNumCameras() { return CallOr(0, gMainCalls.mCountPlayerViews); }

float DistanceToCamera(const UMath::Vector3& position) {
    // Without a system every position counts as being at the camera.
    return Internal::mSystem != nullptr ? Internal::mSystem->DistanceToCamera(position) : 0.0f;
}

// The grid takes the position in simulation space, the streamer in render space. A blocking call
// services the non-game state, waits for loading, sets the position again and services the game
// state last; otherwise the game state comes first and nothing waits.
void SetStream(const UMath::Vector3& position, bool block) {
    if (Internal::mSystem == nullptr) return;
    Call(gWorldCalls.mSetGridStart, position);
    const UMath::Vector3 render = SimToRender(position);
    Call(gWorldCalls.mClearStreamingPositions);
    Call(gWorldCalls.mSetStreamingPosition, 0, render);
    if (block) {
        Internal::mSystem->PauseInput(true); // until the next tick's state update
        Call(gWorldCalls.mServiceNonGameState);
        Call(gWorldCalls.mBlockUntilLoadingComplete);
        Call(gWorldCalls.mSetStreamingPosition, 0, render);
        Call(gWorldCalls.mServiceGameState);
    } else {
        Call(gWorldCalls.mServiceGameState);
        Call(gWorldCalls.mServiceNonGameState);
    }
}

// Returns nullptr without a system, the same answer as for a refused task.
HSIMTASK AddTask(int slot, float rate, ITaskable* owner, float phase, TaskMode mode) {
    return Internal::mSystem != nullptr ? Internal::mSystem->AddTask(slot, rate, owner, phase, mode) : nullptr;
}

void RemoveTask(HSIMTASK task, ITaskable* owner) {
    if (Internal::mSystem != nullptr) Internal::mSystem->RemoveTask(task, owner);
}

void ModifyTask(HSIMTASK task, float rate) {
    if (Internal::mSystem != nullptr) Internal::mSystem->ModifyTask(task, rate);
}

// Does nothing, so the task names given in SimSystem's constructor have no effect.
void ProfileTask(HSIMTASK, const char*) {}
void CaptureProfile() {}

namespace Internal {
// Init calls this before anything else; Shutdown resets only mTime, so the bank and the last frame
// time keep their values until the next Init.
void InitTimers() {
    mTimeBank = 0.0f;
    mTime = 0.0f;
    mLastFrameTime = 0.0f;
}
} // namespace Internal

} // namespace Sim
