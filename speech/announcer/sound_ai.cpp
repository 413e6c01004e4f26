// The sound AI activity: its tasks, the player's figures, the crash lines and
// the queries the speech flows share.
#include "speech/announcer/sound_ai.h"

#include "foundation/base/setting_registry.h"
#include "foundation/memory/slot_pool.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/simable.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "speech/announcer/announcer.h"
#include "speech/announcer/music_flow.h"
#include "speech/announcer/speech_observer.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"
#include "audio/system/audio_memory.h"
#include "audio/system/sound_parts.h"

#include <cmath>
#include <new>

// Runs the speech side of a race as one simulation activity and answers other systems' questions
// about the player. Construct hands out the single instance, whose constructor starts two timed
// tasks and builds the voice-actor pool before the announcer that lives in it. The faster task
// copies the player's figures and then updates the announcer; the slower one updates the observer
// and runs the speech manager's deduction. Collisions of attached vehicles arrive separately at
// OnCollision, which picks at most one crash line. Hooks installed at static initialisation look
// the instance up when called, so it may come and go beneath them.
SoundAI* SoundAI::mInstance = nullptr;
int SoundAI::mRefCount = 0;
int SoundAI::sForceVoiceRandomization = 0;

namespace {

using Speech::ObjectFacts;

constexpr int kSoundAIUpdateSlot = 16;
constexpr int kSoundAIDeduceSlot = 2;
// Lies far outside the -1 to 1 that the dot product of two unit vectors can give, so a caller can
// tell "no answer" from a real alignment.
constexpr float kNoRoadAlignment = -666.6f;
constexpr int kCrashAIRacerClass = 3;
constexpr int kCrashHumanClass = 0;

// Registering the prototype during static initialisation ties the name to Construct, so the
// activity can be made by name.
const Sim::ActivityFactory::Prototype sSoundAIPrototype(UCrc32("SoundAI"), &SoundAI::Construct);
// Development switches: every voice speaks as one speaker (above 0), and the
// voice-actor map is emptied at the next update.
const SettingRegistration sForcedSpeaker("FORCED_SPEAKER_ID", Speech::VoiceActor::sForcedSpeakerID, 0, 4);
const SettingRegistration sForceVoices("FORCE_VOICE_RANDOMIZATION", SoundAI::sForceVoiceRandomization, 0, 1);
const Attrib::Gen::LayoutRequirement sSpeechTuneLayout(Attrib::Gen::kSpeechTuneClassKey,
                                                       sizeof(Attrib::Gen::SpeechTuneLayout));

// The share of a period that one tick covers: a tick of a tenth of the period gives 0.1. The
// period must not be zero.
float SoundAITaskRate(float period) { return Sim::kTickStep / period; }

// The voice actors' view of cars and of the player, and the speech
// manager's player speed, come from here while a sound AI lives.
const bool sSoundAIInstalled = [] {
    // A missing object returns false, while an object that is no vehicle returns true and leaves
    // the reading untouched. Callers therefore need both the result and mVehicle before using the
    // position or the speed.
    Speech::VoiceActor::sReadCar = [](HSIMABLE handle, Speech::VoiceActor::CarReading& out) {
        ISimable* s = handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
        if (s == nullptr) return false;
        if (const IVehicle* v = UCOM::QueryInterface<IVehicle>(s)) {
            out.mVehicle = true;
            out.mPosition = s->GetPosition();
            out.mAbsoluteSpeed = v->GetAbsoluteRired();
        }
        return true;
    };
    // On false the output vector is left as it was. The position is the one SyncPlayers last
    // copied, not a fresh reading.
    Speech::VoiceActor::sPlayerPosition = [](UMath::Vector3& out) {
        if (SoundAI::Get() == nullptr) return false;
        out = SoundAI::Get()->mPlayerPos;
        return true;
    };
    Speech::gManagerCalls.mPlayerSpeedMph = [] { return SoundAI::Get() ? SoundAI::Get()->mPlayerSpeed : 0.0f; };
    // The music flow is driven through this entry and not by either task, so its pace is that of
    // whoever calls the entry.
    Speech::gManagerEntries.mFlowsUpdate = [] {
        if (Speech::MusicFlow* flow = SoundAI::Get() ? SoundAI::Get()->GetMusicFlow() : nullptr) flow->Update();
    };
    // A cinematic's sound event: its trigger, then the announcer's line.
    Sim::gSoundEventCalls.mNISStartTrigger = [] {
        if (SoundAI::Get() == nullptr) return false;
        SoundAI::Get()->NISStartTrigger();
        return true;
    };
    Sim::gSoundEventCalls.mTriggerNISSpeech = [](int id) {
        if (Speech::PAAnnouncer* a = SoundAI::Get() ? SoundAI::Get()->GetAnnouncer() : nullptr) a->TriggerNISSpeech(id);
    };
    return true;
}();

void SoundAIMessageRestart(const MRestartRace&) {
    // The histories and flows are reset first, then whatever is still loaded or queued from the
    // old run is dropped. Without a sound AI the message does nothing.
    if (SoundAI* ai = SoundAI::Get()) {
        ai->ResetPursuit(true);
        SoundAI::ClearSpeech();
    }
}

void SoundAIMessageTireBlown(const MGamePlayMoment&) {}

float VectorLength(const UMath::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float VectorDot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The impact value the record keeps for the side of vehicle v.
float CrashImpactOf(const Sim::Collision::Info& info, const ObjectFacts& v) {
    // A null owner handle must not match: a hit on the world can carry a null second side, which
    // would otherwise pair with an object that was not read.
    if (v.mOwnerHandle != nullptr && info.mObjA == v.mOwnerHandle) return info.mObjADVel;
    if (v.mOwnerHandle != nullptr && info.mObjB == v.mOwnerHandle) return info.mObjBDVel;
    return 0.0f;
}

bool CrashHolds(const Sim::Collision::Info& info, const ObjectFacts& v, float threshold) {
    // Mass stands on both sides, so for a car with mass the threshold is in the unit of the impact
    // value itself. At 1000 kg and a threshold of 4, an impact of 3.9 gives 3900 against 4000 and
    // fails; 4.0 just holds.
    return CrashImpactOf(info, v) * v.mMass >= v.mMass * threshold;
}

// Contact 3 or 2, even odds, from the audio system's draws (never the
// simulation's generator).
int CrashSideContact() { return Speech::SpeechRandom(2) == 0 ? 3 : 2; }

// The record is static in the speech manager, so what has been said outlives a single sound AI.
Speech::PersistantSpeechData& CrashRecord() { return Speech::Manager::mPersistantSpeechData; }

} // namespace

// ---- creation and lifetime -------------------------------------------------------------

Sim::IActivity* SoundAI::Construct(Sim::Param) {
    if (Sim::CallOr(1, Speech::gManagerCalls.mIsSoundEnabled) == 0) return nullptr;
    if (Sim::CallOr(1, Speech::gSpeechWorld.mNumCameras) > 1) return nullptr;
    // A further user gets the living object and must balance it with its own Release.
    if (mInstance != nullptr) {
        ++mRefCount;
        return mInstance;
    }
    return new SoundAI();
}

SoundAI::SoundAI() : Sim::Activity(0), mTuneInstance(Attrib::kDefaultCollectionKey, 0) {
    // Published before anything else is built, so code reached from the rest of the constructor
    // already finds the object through Get.
    mInstance = this;
    mUpdateTask = AddTask(kSoundAIUpdateSlot, SoundAITaskRate(kUpdateRate), 0.0f, Sim::kTaskEveryTick);
    mDeduceTask = AddTask(kSoundAIDeduceSlot, SoundAITaskRate(kDeduceRate), 0.0f, Sim::kTaskEveryTick);
    mFlags = 0;
    mPlayerSpeed = 0.0f;
    // Idle time starts from now; left at 0, it would seem to have been running since the world
    // clock began.
    mIdleSince = Speech::WorldTicks();
    // Without a valid collection the layout keeps its value-initialised contents and the off-track
    // time stays 0.
    if (mTuneInstance.IsValid()) {
        mTune = mTuneInstance.GetLayout();
        mTimeLostOffTrack = mTuneInstance.TimeLostOffTrack();
    }
    mRestartHandler = Verude::Handler::Create<MRestartRace>(&SoundAIMessageRestart, Verude::kPortGameplay, 0);
    mTireHandler = Verude::Handler::Create<MGamePlayMoment>(&SoundAIMessageTireBlown, Verude::kPortTireBlo, 0);
    mRefCount = 1;
    Sim::ProfileTask(mUpdateTask, "Speech");
    Sim::ProfileTask(mDeduceTask, "Speech");
    // Before the audio pool is set up (tools, tests) the slots come from the main pool.
    mVoiceActorPool = bNewSlotPool(int(Speech::VoiceActor::kSlotBytes), Speech::VoiceActor::kPoolSlots,
                                   "VoiceActors slotpool", AudioMemoryPool >= 0 ? AudioMemoryPool : 0);
    if (mVoiceActorPool != nullptr) {
        // With expansion off the pool stays at kPoolSlots, so a request beyond that fails instead
        // of growing the pool.
        mVoiceActorPool->ClearFlag(SLOTPOOL_EXPANDABLE);
        mVoiceActorPool->ClearFlag(SLOTPOOL_FLAG_8);
    }
    // Has to come before the announcer is created, because the announcer takes its slot from this
    // shared pointer and the destructor gives that slot back to the same pool.
    Speech::VoiceActor::sPool = mVoiceActorPool;
    mAnnouncer = new Speech::PAAnnouncer(GetSpeakerID());
    mObserver = new Speech::Observer;
    mMusicFlow = new Speech::MusicFlow;
    ModifyTask(mUpdateTask, SoundAITaskRate(kUpdateRate));
    ModifyTask(mDeduceTask, SoundAITaskRate(kDeduceRate));
}

SoundAI::~SoundAI() {
    // After Release a newer sound AI may already be published while this one waits to be
    // destroyed; the check keeps its pointer intact.
    if (mInstance == this) mInstance = nullptr;
    RemoveTask(mUpdateTask);
    RemoveTask(mDeduceTask);
    // The announcer's slot goes back to this object's own pool, whichever
    // pool a later sound AI has set up meanwhile.
    if (mAnnouncer != nullptr) {
        mAnnouncer->~PAAnnouncer();
        if (mVoiceActorPool != nullptr) mVoiceActorPool->Free(mAnnouncer);
    }
    delete mObserver;
    delete mMusicFlow;
    Verude::Handler::Destroy(mRestartHandler);
    Verude::Handler::Destroy(mTireHandler);
    // Same care as with the instance: a pool installed by a later sound AI is left in place.
    // Deleting our own pool comes after the announcer's slot has been returned to it.
    if (Speech::VoiceActor::sPool == mVoiceActorPool) Speech::VoiceActor::sPool = nullptr;
    bDeleteSlotPool(mVoiceActorPool);
    Sim::Collision::RemoveListener(this);
}

void SoundAI::Release() {
    // A release too many stops here, so the count cannot go negative. With two users the first
    // call takes the count from 2 to 1 and returns; the second reaches 0 and goes on to end the
    // activity.
    if (mRefCount == 0) return;
    if (--mRefCount > 0) return;
    // The activity lives on until the next garbage pass; a Construct
    // meanwhile makes a new one rather than reviving this.
    if (mInstance == this) mInstance = nullptr;
    Sim::Activity::Release();
}

void SoundAI::OnAttached(IAttachable* thing) {
    // Things that are not vehicles are still attached by the base class but bring no collision
    // reports. OnDetached mirrors this with the same vehicle interface as the key.
    if (UCOM::IUnknown* vehicle = UCOM::QueryInterface<IVehicle>(thing))
        Sim::Collision::AddListener(this, vehicle, "SoundAI");
    Sim::Activity::OnAttached(thing);
}

void SoundAI::OnDetached(IAttachable* thing) {
    if (UCOM::IUnknown* vehicle = UCOM::QueryInterface<IVehicle>(thing)) Sim::Collision::RemoveListener(this, vehicle);
    Sim::Activity::OnDetached(thing);
}

// ---- the tasks ---------------------------------------------------------------------------

void SoundAI::ClearSpeech() {
    if (Speech::Module* m = Speech::Manager::GetSpeechModule(1)) m->ReleaseResource();
    Speech::Manager::ClearPlayback();
}

bool SoundAI::OnTask(HSIMTASK task, float) {
    // Checked ahead of both tasks, so a run of either one clears speech while the screen is up.
    // The task's own work still follows in the same run.
    if (Speech::gSpeechWorld.mMovieOrLoadingUp && Speech::gSpeechWorld.mMovieOrLoadingUp()) ClearSpeech();
    if (task == mUpdateTask) {
        // The voice-actor map of the randomisation switch holds nothing: only the switch clears.
        sForceVoiceRandomization = 0;
        // Comes before the announcer's update so that its lines are chosen from this run's speed
        // and position. The observer runs on the other task and sees the figures of the latest
        // update run.
        SyncPlayers();
        if (Sim::CallOr(1, Speech::gManagerCalls.mIsSpeechEnabled) != 0 && mAnnouncer != nullptr) mAnnouncer->Update();
    } else if (task == mDeduceTask) {
        if (mObserver != nullptr) mObserver->Update();
        Speech::Manager::Deduce();
    }
    return true;
}

void SoundAI::SyncPlayers() {
    const Speech::PlayerFacts player = Speech::ReadPlayer();
    // Leaving early keeps the last known speed, position and idle state instead of zeroing them.
    if (!player.mExists || !player.mPerpetrator) return;
    mPlayerSpeed = player.mSpeed * kMphPerMps;
    const Speech::RaceFacts race = Speech::ReadRace();
    if (race.mStatus) {
        // The idle flag marks the first slow moment after the race clock starts, and mIdleSince is
        // not moved again while the flag stands. With a threshold of 5 mph, a standing car is
        // flagged once; at 10 m/s, about 22.4 mph, the other branch clears the flag and restarts
        // the time. A slow car before the clock runs touches neither.
        if (race.mTimeElapsed > 0.0f && mPlayerSpeed < mTune.IdleRired && (mFlags & kIdleFlag) == 0) {
            mIdleSince = Speech::WorldTicks();
            mFlags |= kIdleFlag;
        } else if (mPlayerSpeed >= mTune.IdleRired) {
            mFlags &= ~kIdleFlag;
            mIdleSince = Speech::WorldTicks();
        }
    }
    mPlayerPos = player.mPosition;
    mPlayerForward = player.mForward;
}

void SoundAI::ResetPursuit(bool all) {
    if (mObserver != nullptr) mObserver->Reset();
    // A reset of the pursuit alone leaves the music playing; a race restart passes true and stops
    // it too.
    if (all && mMusicFlow != nullptr) mMusicFlow->Reset();
    Speech::Manager::mGlobalHistory.Reset();
    Speech::Manager::mEvtHistoryCount = 0;
    mFlags = 0;
    mPursuitMode = 1;
    mIdleSince = Speech::WorldTicks();
}

void SoundAI::FollowRaceDay() {
    // The voice is otherwise fixed when the announcer is built, so a change of race day is not
    // heard until this is called.
    if (mAnnouncer != nullptr) mAnnouncer->SetSpeakerID(GetSpeakerID());
}

// ---- queries -----------------------------------------------------------------------------

int SoundAI::GetSpeakerID() const {
    const Speech::HubFacts hub = Speech::ReadHub();
    // Without a race day the code behaves as for organisation 6.
    return Speech::AnnouncerCodes::SpeakerOfOrg(hub.mExists ? hub.mOrg : 6);
}

bool SoundAI::PlayerWrongWay() const {
    const Speech::PlayerFacts player = Speech::ReadPlayer();
    return player.mExists && player.mHasHumanAI && player.mWrongWay;
}

float SoundAI::CalcFWVec_Road_Car() const {
    const Speech::PlayerFacts player = Speech::ReadPlayer();
    if (!player.mExists || !player.mHasVehicleAI || !player.mHasRoad) return kNoRoadAlignment;
    // For unit vectors, 1 means driving along the road, 0 across it and -1 against it.
    return VectorDot(player.mForward, player.mRoadDirection);
}

bool SoundAI::Is_A_AheadOf_B(const UMath::Vector3& a, const UMath::Vector3& b, const UMath::Vector3& dir) {
    UMath::Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    const float l = VectorLength(d);
    // Two equal positions have no direction between them; returning here also avoids dividing by
    // zero.
    if (l <= 0.0f) return false;
    d = {d.x / l, d.y / l, d.z / l};
    // Just the sign counts: with b at the origin, a at z = 5 and dir along +z, the product is 1
    // and a is ahead. A point exactly abreast gives 0 and is not ahead.
    return VectorDot(d, dir) > 0.0f;
}

IVehicle* SoundAI::GetClosestRival(HSIMABLE handle) const {
    ISimable* self = handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
    if (self == nullptr) return nullptr;
    const UMath::Vector3& p = self->GetPosition();
    IVehicle* best = nullptr;
    float bestDistance = 0.0f;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_AIRACERS)) {
        ISimable* s = v->GetSimable();
        if (s == nullptr || s->GetOwnerHandle() == handle || s == self) continue;
        const UMath::Vector3& q = s->GetPosition();
        // Squared distance on the ground plane, with height left out; the order is the same as for
        // true distances, so no root is needed. On a tie the earlier car in the list stays.
        const float d = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
        if (best == nullptr || d < bestDistance) {
            best = v;
            bestDistance = d;
        }
    }
    return best;
}

void SoundAI::NISStartTrigger() { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortNisStart); }

// ---- crash lines ---------------------------------------------------------------------------

void SoundAI::OnCollision(const Sim::Collision::Info& info) {
    Speech::PersistantSpeechData& data = CrashRecord();
    // Once either totalled flag is set, later collisions are silent until something outside this
    // method clears it.
    if (data.mPlayerTotalled || data.mOpponentTotalledSaid || mAnnouncer == nullptr) return;
    ObjectFacts a, b;
    const bool hasA = Speech::ReadObject(info.mObjA, a);
    const bool hasB = Speech::ReadObject(info.mObjB, b);
    if (!Speech::ReadPlayer().mExists) return;

    bool playerTotalled = false, opponentTotalled = false;
    for (const ObjectFacts* o : {&a, &b}) {
        // A car counts as totalled from a damage of 1.0, and just when it is in view and has its
        // car sound.
        if (!o->mExists || !o->mInView || !o->mHasCarSound || o->mDamage < 1.0f) continue;
        (o->mIsPlayer ? playerTotalled : opponentTotalled) = true;
    }
    // A totalled car is spoken of however light the touch; otherwise an impulse below 1 in size is
    // ignored.
    if (!playerTotalled && !opponentTotalled && std::fabs(info.mImpulse) < 1.0f) return;
    if ((!hasA && !hasB) || (!a.mInView && !b.mInView)) return;

    // No crash lines before the race clock runs, after the finish or near it.
    if (const Speech::RaceFacts race = Speech::ReadRace(); race.mStatus) {
        const Speech::RacerFacts r = Speech::ReadPlayer().mRacer;
        // All four conditions must hold for a line. In a 1000 m race with a minimum of 100 m
        // remaining, a player at 500 m passes and one at 950 m, with 50 m left, is silent. Without
        // a race status or a racer record this gate is skipped.
        if (r.mExists && !(r.mDistanceDriven <= race.mRaceLength && r.mRaceTime > 0.1f && r.mStillRacing &&
                           race.mRaceLength - r.mDistanceDriven > mTune.GripProgressMinRemaining))
            return;
    }

    // The player goes first: when both cars are totalled in one hit, the player's line is said and
    // the flag then silences the opponent's.
    if (playerTotalled) {
        data.mPlayerTotalled = true;
        mAnnouncer->Play_Crash(3, 3, 1);
        MControlWayscore(false, 0, 0, 0).Send(Verude::kPortPlayerTotalled);
        return;
    }
    if (opponentTotalled) {
        data.mOpponentTotalledSaid = true;
        mAnnouncer->Play_Crash(8, 3, 1);
        return;
    }

    switch (info.Type()) {
    case Sim::Collision::Info::kObject: {
        // Finds which side is the player's car, since it may be reported as either. The force is
        // then judged from the player's impact value, not the other side's.
        const ObjectFacts* p = a.mVehicle && a.mIsPlayer ? &a : b.mVehicle && b.mIsPlayer ? &b : nullptr;
        if (p != nullptr) {
            const ObjectFacts& other = p == &a ? b : a;
            if (other.mVehicle) {
                // Cars driven by other classes than racers give no line, however hard the hit.
                if (other.mDriverClass != kCrashAIRacerClass) return;
                if (CrashHolds(info, *p, mTune.CarCrashRired)) mAnnouncer->Play_Crash(0, 2, CrashSideContact());
            } else {
                if (!other.mExists || !other.mHasModel) return;
                if (CrashHolds(info, *p, mTune.PropCrashRired)) mAnnouncer->Play_Crash(1, 2, 1);
            }
        } else if (a.mVehicle && b.mVehicle) {
            // Between two cars without the player, side A must be the racer and supplies the
            // impact; side B may be of another class.
            if (a.mDriverClass != kCrashAIRacerClass) return;
            if (CrashHolds(info, a, mTune.CarCrashRired)) mAnnouncer->Play_Crash(5, 2, CrashSideContact());
        } else if (a.mVehicle || b.mVehicle) {
            if (CrashHolds(info, a.mVehicle ? a : b, mTune.PropCrashRired)) mAnnouncer->Play_Crash(6, 2, 1);
        }
        return;
    }
    case Sim::Collision::Info::kWorld:
        if (!a.mVehicle || !CrashHolds(info, a, mTune.WallCrashRired)) return;
        if (a.mDriverClass == kCrashHumanClass)
            mAnnouncer->Play_Crash(2, 2, 1);
        else if (a.mDriverClass == kCrashAIRacerClass)
            mAnnouncer->Play_Crash(7, 2, 1);
        return;
    default: return;
    }
}
