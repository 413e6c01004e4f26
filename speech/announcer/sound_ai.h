// The sound AI: the speech system's eye on the race world. One activity
// ("SoundAI", reference-counted) while a single-screen world with sound runs.
// It keeps the player's speed, position, forward direction and idle time,
// owns the announcer, the speech observer and the music flow, runs them and the speech
// manager's deduction from two simulation tasks, turns collisions into crash
// lines and clears speech while a movie or a loading screen is up. Cars
// attach to it while they have their AI, and it listens to their collisions.
#pragma once
#include "foundation/math/umath.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_collision.h"
#include "speech/announcer/speechtune_format.h"

class IVehicle;
class SlotPool;
struct HHANDLER__;

namespace Speech {
class PAAnnouncer;
class Observer;
class MusicFlow;
} // namespace Speech

class SoundAI : public Sim::Activity, public Sim::Collision::IListener {
public:
    static constexpr float kUpdateRate = 0.1f; // s
    static constexpr float kDeduceRate = 0.25f;
    static constexpr u32 kIdleFlag = 8;
    static constexpr float kMphPerMps = 2.23699f;

    // The activity factory's entry "SoundAI": null without sound or in split
    // screen; otherwise the one instance, its count raised when it exists.
    static Sim::IActivity* Construct(Sim::Param param);
    static SoundAI* Get() { return mInstance; }
    static int GetRefCount() { return mRefCount; }

    SoundAI();
    ~SoundAI() override;

    // Ends the activity when the last user releases it.
    void Release() override;
    bool OnTask(HSIMTASK task, float dt) override;
    void OnAttached(IAttachable* thing) override;
    void OnDetached(IAttachable* thing) override;
    void OnCollision(const Sim::Collision::Info& info) override;

    // Releases the game speech module's resource and empties the speech lists.
    static void ClearSpeech();

    // ---- queries ----
    int GetSpeakerID() const;
    bool PlayerWrongWay() const;
    float CalcFWVec_Road_Car() const; // -666.6 without player, vehicle AI or navigator
    static bool Is_A_AheadOf_B(const UMath::Vector3& a, const UMath::Vector3& b, const UMath::Vector3& dir);
    IVehicle* GetClosestRival(HSIMABLE handle) const;
    void NISStartTrigger();
    void ResetPursuit(bool all);
    // The announcer takes the voice of the current race day.
    void FollowRaceDay();
    void SyncPlayers();

    Speech::PAAnnouncer* GetAnnouncer() const { return mAnnouncer; }
    Speech::Observer* GetObserver() const { return mObserver; }
    Speech::MusicFlow* GetMusicFlow() const { return mMusicFlow; }
    const Attrib::Gen::SpeechTuneLayout& GetTuning() const { return mTune; }
    float GetTimeLostOffTrack() const { return mTimeLostOffTrack; }
    HSIMTASK GetUpdateTask() const { return mUpdateTask; }
    HSIMTASK GetDeduceTask() const { return mDeduceTask; }

    // Read and written by the speech flows and the speech manager.
    u32 mFlags = 0;
    // The pursuit speech's mode: 1 once the pursuit is reset, 2 after the
    // race's data jumps to the strategy flow (EJumpToStrategyFlow).
    int mPursuitMode = 0;
    float mPlayerSpeed = 0.0f; // mph
    UMath::Vector3 mPlayerPos{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mPlayerForward{0.0f, 0.0f, 0.0f};
    u32 mIdleSince = 0; // WorldTimer ticks
    // The tuning as read at construction; tests may set it.
    Attrib::Gen::SpeechTuneLayout mTune{};
    float mTimeLostOffTrack = 0.0f;

    // Development switches.
    static int sForceVoiceRandomization;

private:
    static SoundAI* mInstance;
    static int mRefCount;

    HSIMTASK mUpdateTask = nullptr;
    HSIMTASK mDeduceTask = nullptr;
    Speech::PAAnnouncer* mAnnouncer = nullptr; // owned, in the voice-actor pool
    Attrib::Gen::speechtune mTuneInstance;
    Speech::Observer* mObserver = nullptr; // owned
    Speech::MusicFlow* mMusicFlow = nullptr; // owned
    SlotPool* mVoiceActorPool = nullptr;   // owned
    HHANDLER__* mRestartHandler = nullptr;
    HHANDLER__* mTireHandler = nullptr;
};
