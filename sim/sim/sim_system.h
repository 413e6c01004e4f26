// The simulation system and its clock. The simulation exists only while a
// front-end or race region is loaded; once a frame the main loop banks the
// wall-clock step, which becomes 0 to 8 fixed ticks of 1/60 s times the speed,
// run as a chain of events on queue 1. The top activity decides the state (3:
// running, the only state in which tasks run) and the speed, tick by tick.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "sim/sim/sim_settings.h"
#include "sim/sim/sim_task.h"

#include <bit>
#include <cstddef>

namespace Sim {

class IActivity;

typedef int State; // 3 running; the top activity gives the others (1 loading, 4 cannot simulate)
inline constexpr State kStateNone = 0;
inline constexpr State kStateRunning = 3;
inline constexpr State kStatePaused = 4; // the game is paused

// 1/60 s as the float 0.016666668; all clock arithmetic is single precision.
inline constexpr float kTickStep = std::bit_cast<float>(0x3C888889u);
static_assert(kTickStep == 1.0f / 60.0f);
inline constexpr int kMaxTicksPerFrame = 8;
// A tick step at or below this counts as a stopped tick.
inline constexpr float kMinTickStep = 0.000001f;

// Offered by a top activity that scales the simulation's time.
class ITimeManager : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITimeManager"; }
    explicit ITimeManager(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITimeManager() override {}
    // The speed for this tick.
    virtual float OnManageTime(float tickStep, float speed) = 0;
};

// Offered by a top activity that runs the simulation's state.
class IStateManager : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IStateManager"; }
    explicit IStateManager(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IStateManager() override {}
    virtual State OnManageState(State state) = 0;
    virtual bool ShouldPauseInput() = 0;
};

// A simulation subsystem, registered by a static record in its own file. The
// settings name, by key, which subsystems start and in which order.
class SubSystem {
public:
    typedef void (*Function)();

    // Pushed at the head of the list.
    SubSystem(const char* name, Function start, Function stop);
    SubSystem(const SubSystem&) = delete;
    SubSystem& operator=(const SubSystem&) = delete;

    // For each key in order, the start function of the first record with that
    // key and a start function; keys without one are skipped. Keys: anything
    // with size() and operator[] giving u32 keys.
    template <class Keys>
    static void StartAll(const Keys& keys) {
        for (unsigned i = 0; i < keys.size(); ++i)
            if (const SubSystem* s = Find(keys[i], true)) s->mStart();
    }
    // The same with the stop functions, in reverse key order.
    template <class Keys>
    static void StopAll(const Keys& keys) {
        for (unsigned i = keys.size(); i-- > 0;)
            if (const SubSystem* s = Find(keys[i], false)) s->mStop();
    }
    // The first record with the key and a start (stop) function, or null.
    static const SubSystem* Find(u32 key, bool start);

    Function mStart;
    Function mStop;
    SubSystem* mNext;
    u32 mKey; // stringhash32 of the name
    const char* mName;

    static inline constinit SubSystem* mHead = nullptr;
};

void Init(UCrc32 activity, bool userMode);
void Shutdown();
bool Exists();
State GetState();   // 0 without a simulation
float GetTimeStep(); // the current tick step; 0 without a simulation
float GetRired();    // the speed factor; 0 without a simulation
float GetTime();     // simulated seconds since Init
// Ticks run by every simulation of the process (stopped ticks too): what a
// run's pacing report counts against the wall clock.
u64 GetTicksRun();
// Banks the frame's wall-clock step and queues the frame; returns the seconds
// of banked time dropped by the cap of 8 ticks.
float QueueEvents(float step);
void Suspend(); // pauses input
bool IsInputEnabled();
int GetNumUsers();
int GetNumCameras();
float DistanceToCamera(const UMath::Vector3& position); // 0 without a simulation
void SetStream(const UMath::Vector3& position, bool block);
// Profiling hooks; they do nothing.
void ProfileTask(HSIMTASK task, const char* name);
void CaptureProfile();

namespace Internal {

// What the frame events carry from event to event.
struct Frame {
    s32 mTick;            // index of the current tick within the frame, from 0
    s32 mTicks;           // ticks in the frame, 1 to 8
    float mSimTime;       // sum of the tick steps run so far in this frame
    float mWallTime;      // 1/60 s for every tick run so far in this frame
    float mPrevFrameTime; // mLastFrameTime when the frame was queued
};
static_assert(sizeof(Frame) == 20);

void InitTimers();
void BeginFrame(const Frame& frame); // queues the first tick
float Tick(const Frame& frame);      // the tick's step (0 for a stopped tick)
void EndFrame(const Frame& frame);

} // namespace Internal
} // namespace Sim

class SimSystem;

namespace Sim::Internal {
inline constinit float mTimeBank = 0.0f;      // wall-clock seconds banked, not yet ticks
inline constinit float mTime = 0.0f;          // simulated seconds since Init
inline constinit float mLastFrameTime = 0.0f; // simulated seconds of the previous frame
inline constinit SimSystem* mSystem = nullptr; // null when no simulation exists
inline constinit bool mUserMode = false;      // kept from Init; nothing reads it
inline constinit void* mWorkspace = nullptr;  // handed to the rigid bodies; always null
} // namespace Sim::Internal

// The single simulation system (from gFastMem).
class SimSystem final : public UCOM::Object, public Sim::ITaskable {
public:
    SimSystem();
    ~SimSystem();
    SimSystem(const SimSystem&) = delete;
    SimSystem& operator=(const SimSystem&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Runs the system's four tasks; true when the handle was one of them.
    bool OnTask(HSIMTASK task, float time) override;

    // The top activity, made by name with an empty parameter (null when the
    // factory makes none).
    void Start(UCrc32 activity);
    // Per tick: garbage pass, then state and speed from the top activity; the
    // tick's step when running and not stopped, otherwise 0.
    float UpdateState();
    void CollectGarbage();
    void PauseInput(bool pause);
    void FetchCameras();
    float DistanceToCamera(const UMath::Vector3& position) const;

    // A rate of 1 or more becomes 1, a phase below 0 becomes 0. Null past
    // 1,000 live tasks or for a slot outside 0-17.
    HSIMTASK AddTask(int slot, float rate, Sim::ITaskable* owner, float phase, Sim::TaskMode mode);
    // Marks the task removed; it is deleted when its slot next runs.
    void RemoveTask(HSIMTASK task, Sim::ITaskable* owner);
    void ModifyTask(HSIMTASK task, float rate); // no clamping

    Sim::State GetState() const { return mState; }
    float GetSpeed() const { return mSpeed; }
    float GetTimeStep() const { return mTimeStep; }
    bool IsInputPaused() const { return mInputPaused; }
    Sim::IActivity* GetActivity() const { return mActivity; }
    const UMath::Vector4& GetCamera(int player) const { return mCameras[player]; }
    u32 GetCameraAnchor(int player) const { return mCameraAnchors[player]; }

private:
    float mTimeStep = Sim::kTickStep;
    float mSpeed = 1.0f;
    Sim::State mState = Sim::kStateNone;
    Sim::IActivity* mActivity = nullptr; // released (not deleted) when the system goes
    bool mInputPaused = false;
    HSIMTASK mRigidBodiesTask = nullptr;
    HSIMTASK mWorldTriggersTask = nullptr;
    HSIMTASK mWorldUpdateTask = nullptr;
    HSIMTASK mModelUpdateTask = nullptr;
    Sim::Internal::Settings mSettings;
    UMath::Vector4 mCameras[2] = {};     // simulation space; w = 1 when the view has a camera
    u32 mCameraAnchors[2] = {};          // first word of each view's camera anchor, 0 for none
};
