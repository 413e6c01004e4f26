// The clock: wall-clock time banked into fixed ticks, and the chain of frame
// events that runs them. Nothing here allocates: frames, ticks and tasks are
// events in the fixed buffer of queue 1.
#include "sim/iface/anim_calls.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_calls.h"
#include "sim/sim/sim_events.h"

namespace {

using EventSys::kQueueGeneral;
using Sim::Call;
using EventSys::kQueueSimFrame;
using Sim::Internal::Frame;
using Sim::Internal::QueueEvent;

// The name pointer is stored, not the text, so callers must pass a string that lives as long as
// the definition; the macro below passes a literal made from the class name.
constexpr EventSys::EventDefinition Definition(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}

} // namespace

// Must be used at global scope, since it defines members of E. The registration object follows the
// definition it refers to, and within one source file statics initialise in that order.
#define KL_DEFINE_SIM_EVENT(E)                                                                        \
    const EventSys::EventDefinition E::EventDefinition = Definition(#E);                              \
    const char* E::GetEventName() const { return EventDefinition.mName; }                             \
    namespace {                                                                                       \
    const EventSys::EventRegistration sRegister##E(E::EventDefinition);                               \
    }

KL_DEFINE_SIM_EVENT(ESimFrameBegin)
KL_DEFINE_SIM_EVENT(ESimTick)
KL_DEFINE_SIM_EVENT(ESimTask)
KL_DEFINE_SIM_EVENT(ESimFrameEnd)
KL_DEFINE_SIM_EVENT(EWorldUpdate)
KL_DEFINE_SIM_EVENT(ESoundUpdate)
KL_DEFINE_SIM_EVENT(ERenderUpdate)
KL_DEFINE_SIM_EVENT(ECameraUpdate)
KL_DEFINE_SIM_EVENT(ECrowdUpdate)
KL_DEFINE_SIM_EVENT(EAnimUpdate)
#undef KL_DEFINE_SIM_EVENT

namespace Sim {

namespace {
// Counts stopped ticks as well and is not reset when a simulation ends.
u64 sTicksRun = 0;
}

u64 GetTicksRun() { return sTicksRun; }

// Returns the wall-clock seconds given up, zero unless the cap was hit. With a tick of 1/60 s, two
// steps of 0.010 give a bank of 0.020: one tick runs and 0.0033 stays banked.
float QueueEvents(float step) {
    using namespace Internal;
    if (mSystem == nullptr || step <= 0.0f) return 0.0f;
    const float bank = mTimeBank + step;
    if (bank < kTickStep) {
        mTimeBank = bank; // carried over to the next frame
        return 0.0f;
    }
    int ticks = int(bank / kTickStep);
    // The bank holds at least one whole tick here, so rounding in the division must not turn it
    // into none.
    if (ticks < 1) ticks = 1;
    const float remainder = bank - float(ticks) * kTickStep;
    // Rounding can leave the remainder a hair below zero; the bank must not go negative.
    mTimeBank = remainder > 0.0f ? remainder : 0.0f;
    float dropped = 0.0f;
    // After a long stall the simulation resumes without trying to catch up.
    if (ticks > kMaxTicksPerFrame) {
        // A step of 0.2 s is 12 ticks: 8 run, and 4 ticks plus the remainder are reported as
        // dropped. The bank is emptied so that this time is not counted again next frame.
        dropped = float(ticks - kMaxTicksPerFrame) * kTickStep + remainder;
        mTimeBank = 0.0f;
        ticks = kMaxTicksPerFrame;
    }
    // Only the first event of the chain is queued; nothing runs until the queue is flushed. The
    // previous frame's simulated time travels along in the frame.
    QueueEvent<ESimFrameBegin>(kQueueSimFrame, Frame{0, ticks, 0.0f, 0.0f, mLastFrameTime});
    return dropped;
}

namespace Internal {

void BeginFrame(const Frame& frame) { QueueEvent<ESimTick>(kQueueSimFrame, frame); }

// Needs a live system, which the caller checks. The clock advances before the task events run, so
// tasks see the time at the end of their tick.
float Tick(const Frame& frame) {
    ++sTicksRun;
    const float step = mSystem->UpdateState();
    if (step <= 0.0f) return 0.0f; // a stopped tick: no tasks, no simulated time
    mTime += step;
    // Later ticks of the frame hand on zero, so frame-based work is not counted once per tick.
    const float frameTime = frame.mTick == 0 ? frame.mPrevFrameTime : 0.0f;
    for (s32 slot = 0; slot < kTaskSlots; ++slot) QueueEvent<ESimTask>(kQueueSimFrame, slot, step, frameTime);
    return step;
}

// The next QueueEvents copies this into its frame. A frame of stopped ticks stores zero, and the
// one after it then skips the camera track and animation.
void EndFrame(const Frame& frame) { mLastFrameTime = frame.mSimTime; }

} // namespace Internal
} // namespace Sim

ESimFrameBegin::~ESimFrameBegin() {
    if (mFrame.mPrevFrameTime > 0.0f) {
        Call(Sim::gCameraCalls.mUpdateCameraTrack, mFrame.mPrevFrameTime);
        QueueEvent<EAnimUpdate>(kQueueGeneral, mFrame.mPrevFrameTime);
    }
    Sim::Internal::BeginFrame(mFrame);
}

ESimTick::~ESimTick() {
    Frame next = mFrame;
    if (Sim::Exists()) {
        const float step = Sim::Internal::Tick(next);
        next.mSimTime += step;
        // Wall time grows by a full tick even when the step is zero or scaled. Three ticks at half
        // speed give 0.025 s simulated and 0.05 s of wall time.
        next.mWallTime += Sim::kTickStep;
        next.mTick += 1;
        if (next.mTick < next.mTicks) {
            // Queued after the task events of this tick, so all of them run before the next tick
            // starts.
            QueueEvent<ESimTick>(kQueueSimFrame, next);
            return;
        }
    }
    QueueEvent<ESimFrameEnd>(kQueueSimFrame, next);
}

ESimTask::~ESimTask() {
    // Checked again for each slot, because a task run earlier in the tick may have changed the
    // state or ended the simulation.
    if (Sim::Exists() && Sim::GetState() == Sim::kStateRunning) Sim::Internal::RunTasks(mSlot, mStep, mFrameTime);
}

ESimFrameEnd::~ESimFrameEnd() {
    if (!Sim::Exists()) return; // shut down meanwhile: the frame ends without effect
    if (mFrame.mSimTime > 0.0f && Sim::GetState() == Sim::kStateRunning) {
        QueueEvent<EWorldUpdate>(kQueueGeneral, mFrame.mSimTime);
        QueueEvent<ESoundUpdate>(kQueueGeneral, mFrame.mSimTime);
        QueueEvent<ERenderUpdate>(kQueueGeneral, mFrame.mSimTime);
    }
    if (mFrame.mWallTime > 0.0f) {
        QueueEvent<ECameraUpdate>(kQueueGeneral, mFrame.mWallTime);
        QueueEvent<ECrowdUpdate>(kQueueGeneral, mFrame.mWallTime);
    }
    Sim::Internal::EndFrame(mFrame);
}

EWorldUpdate::~EWorldUpdate() {
    Call(Sim::gMainCalls.mPrepareWorldTimestep, mTime);
    Call(Sim::gWorldCalls.mUpdateWorldConns, mTime);
}

ESoundUpdate::~ESoundUpdate() {
    Call(Sim::gAudioCalls.mUpdateSoundConns, mTime);
    Call(Sim::gAudioCalls.mFireAudioWorldTest);
}

ERenderUpdate::~ERenderUpdate() { Call(Sim::gRenderCalls.mUpdateRenderConns, mTime); }

ECameraUpdate::~ECameraUpdate() {
    Call(Sim::gCameraCalls.mUpdateCameraAI, mTime);
    Call(Sim::gCameraCalls.mUpdateCameras, mTime);
}

ECrowdUpdate::~ECrowdUpdate() { Call(Sim::gAnimCalls.mUpdateCrowds, mTime); }

EAnimUpdate::~EAnimUpdate() {
    Call(Sim::gAnimCalls.mUpdateWorldAnims, mTime);
    Call(Sim::gWorldCalls.mPoseProps);
}
