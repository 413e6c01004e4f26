// The race-start listener and the police-car doors.
#include "anim/nis_listener.h"

#include "anim/anim_player.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/fast_mem.h"
#include "messages/message_ports.h"
#include "sim/iface/camera.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_system.h"

// Answers race-start and camera-freeze messages, and moves four police-car doors over time. The
// listener binds two message handlers to itself in its constructor and destroys them in its
// destructor, so it reacts for as long as it lives. A racer-ready message runs through the
// local-player check before it starts the lights, ends the flag girl's loop and queues her start.
// The doors share nothing with the listener: StartCopDoorAnim writes one door's slot in the
// arrays, and UpdateCopDoorPositions must then be called with each time step to move it.
void (*gProcessAreaStimulus)(u32, u32, u32, float, const UMath::Vector3&) = nullptr;

// An index means the same door in all five arrays. Zeroed lengths leave every door idle at the
// start.
float gCopCarDoorAnim_CurrentTime[kCopCarDoors] = {};
float gCopCarDoorAnim_AnimLength[kCopCarDoors] = {};
float gCopCarDoorAnim_StartPos[kCopCarDoors] = {};
float gCopCarDoorAnim_Delta[kCopCarDoors] = {};
float NISCopCarDoorOpenAmount[kCopCarDoors] = {};

namespace {
const char kMemName[] = "NISListenerActivity";
constexpr float kLightRadius = 10000.0f; // every start-light sequence within 10 km
constexpr u32 kQueueAllow = stringhash32("QUEUE_ALLOW");
int sLightTreeStarts = 0;
} // namespace

void* NISListenerActivity::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kMemName); }
// The destructor is virtual, so the size passed here is that of the object's real class and
// matches what Alloc was given.
void NISListenerActivity::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kMemName); }

NISListenerActivity::NISListenerActivity(const Sim::Param&) : Sim::Activity(1) {
    // Both handlers hold this object's pointer, so the handles are kept for the destructor to
    // destroy.
    mFreezeHandler = Verude::Handler::Create<MFreezeCamera>(this, &NISListenerActivity::OnFreezeCamera,
                                                            Verude::kPortCameraMessagePort, 0);
    mRacerHandler = Verude::Handler::Create<MNotifyRacerReady>(this, &NISListenerActivity::OnRacerStart,
                                                               Verude::kPortGameplay, 0);
    mTask = AddTask(14, 0.5f, 0.0f, Sim::TaskMode(0));
}

NISListenerActivity::~NISListenerActivity() {
    RemoveTask(mTask);
    mTask = nullptr;
    // A handler left behind would call into a deleted listener on the next message.
    Verude::Handler::Destroy(mFreezeHandler);
    Verude::Handler::Destroy(mRacerHandler);
    mFreezeHandler = mRacerHandler = nullptr;
}

Sim::IActivity* NISListenerActivity::Construct(Sim::Param param) {
    if (UTL::Singleton<INISLISTENER>::mInstance != nullptr) return nullptr;
    return new NISListenerActivity(param);
}

bool NISListenerActivity::OnTask(HSIMTASK task, float dt) {
    // Handles other than the listener's own belong to the base class; its own task does no work.
    if (task != mTask) return Sim::Activity::OnTask(task, dt);
    return true;
}

void NISListenerActivity::OnFreezeCamera(const MFreezeCamera& message) {
    Camera::MessageFreezeCamera(message.GetIsFrozen());
}

void NISListenerActivity::OnRacerStart(const MNotifyRacerReady& message) {
    if (!isHSimablePlayer(message.GetRacer())) return;
    StartLightTree();
    if (CAnimPlayer::GetGlobalAnim()) CAnimPlayer::BreakFlagGirlLoop();
    // Queued rather than sent, so its handlers run later, not inside this call.
    MNISFlagGirlStart().Enqueue(Verude::kPortGameplay, 0);
}

bool NISListenerActivity::isHSimablePlayer(HSIMABLE handle) {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ISimable* simable = player ? player->GetSimable() : nullptr;
    // The null handle is refused before the comparison, so a racer without a handle never counts
    // as the player.
    return simable != nullptr && handle != nullptr && simable->GetInstanceHandle() == handle;
}

void NISListenerActivity::StartLightTree() {
    // Counted before the hook is looked at, so the count also rises when no hook is installed.
    ++sLightTreeStarts;
    if (gProcessAreaStimulus)
        gProcessAreaStimulus(stringhash32("StartLight"), stringhash32("StartBoth"), kQueueAllow, kLightRadius,
                             UMath::Vector3{0.0f, 0.0f, 0.0f});
}

int NISListenerActivity::GetLightTreeStarts() { return sLightTreeStarts; }

void StartCopDoorAnim(int door, float startOpen, float duration, float endOpen) {
    if (door < 0 || door >= kCopCarDoors) return;
    gCopCarDoorAnim_CurrentTime[door] = 0.0f;
    // Without a duration the door rests at startOpen and endOpen is not used. The old start and
    // delta may stay, since a zero length keeps them from being read.
    if (duration <= 0.0f) {
        gCopCarDoorAnim_AnimLength[door] = 0.0f;
    } else {
        gCopCarDoorAnim_AnimLength[door] = duration;
        gCopCarDoorAnim_StartPos[door] = startOpen;
        gCopCarDoorAnim_Delta[door] = endOpen - startOpen;
    }
    NISCopCarDoorOpenAmount[door] = startOpen;
}

void UpdateCopDoorPositions(float dt) {
    for (int i = 0; i < kCopCarDoors; ++i) {
        const float length = gCopCarDoorAnim_AnimLength[i];
        // Skipping idle doors also keeps the division below from meeting a zero length.
        if (length <= 0.0f) continue;
        float& t = gCopCarDoorAnim_CurrentTime[i];
        t += dt;
        if (t <= 0.0f) {
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i];
        } else if (t >= length) {
            // The end is set from start plus delta, so a step past the end cannot overshoot.
            // Zeroing the length then leaves the amount alone in later updates.
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i] + gCopCarDoorAnim_Delta[i];
            gCopCarDoorAnim_AnimLength[i] = 0.0f;
        } else {
            // From 0.2 to 1.0 over 2 s the delta is 0.8, so at 0.5 s the door stands at 0.2 + 0.8
            // * 0.5 / 2 = 0.4.
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i] + gCopCarDoorAnim_Delta[i] * t / length;
        }
    }
}

namespace {
const Sim::ActivityFactory::Prototype sListenerPrototype(UCrc32("NISListenerActivity"),
                                                         &NISListenerActivity::Construct);
}
