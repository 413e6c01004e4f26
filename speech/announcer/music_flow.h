// The music flow: the speech system's flow that follows the game's music
// phases. Scripts announce music parts and transitions with MNotifyMusicFlow
// on named channels; while the flow runs it measures the active play time,
// keeps the player's top speed and reports a level to the music on "Control".
#pragma once
#include "platform/os_types.h"
#include "speech/announcer/speech_observer.h"

class MNotifyMusicFlow;

namespace Speech {

// What the music flow reads of the game beyond the world timer and the
// player; an empty entry reads the game itself. Tests replace them.
struct MusicFlowCalls {
    float (*mMusicVolume)() = nullptr; // 0..1: the audio system's current music volume
    bool (*mPlayActive)() = nullptr;   // simulation absent or running, no cut-scene, the music object ready
    bool (*mMusicReady)() = nullptr;   // the music object is made (read by the empty mPlayActive)
};
inline constinit MusicFlowCalls gMusicFlowCalls;

class MusicFlow : public SpeechFlow {
public:
    static constexpr int kIdle = -1, kRunning = 333, kTerminating = 999;
    static constexpr int kNumHandlers = 7;
    // Flag bits.
    static constexpr u32 kActiveBaseSet = 0x1;
    static constexpr u32 kStarted = 0x2;
    static constexpr u32 kStateKnown = 0x4; // cleared once the state is none of idle, running, terminating
    static constexpr u32 kUserSoundtrack = 0x8;
    static constexpr u32 kPostRaceStop = 0x10;
    static constexpr u32 kPostRaceScreen = 0x20;
    static constexpr u32 kPlayActive = 0x100;
    static constexpr float kSecondsPerTick = 0.00025f; // WorldTimer ticks are 1/4000 s
    static constexpr float kDefaultTopSpeedMPH = 160.0f;

    MusicFlow();
    ~MusicFlow() override;
    MusicFlow(const MusicFlow&) = delete;
    MusicFlow& operator=(const MusicFlow&) = delete;

    void Update() override;
    bool IsTransitionable() override { return false; }
    void ChangeStateTo(int state) override;
    void Reset() override;

    int GetPart() const { return mPart; }
    int GetMusicType() const { return mMusicType; }
    int GetAnnouncedPart() const { return mAnnouncedPart; }
    u32 GetFlags() const { return mFlags; }
    float GetActiveTime() const { return mActiveTime; } // s
    float GetTopSpeed() const { return mTopSpeed; }     // mph
    bool HasChanged() const { return mChanged != 0; }
    // 0..1; no operation of the flow changes it, so it stays 0 unless set.
    void SetLevel(float level) { mLevel = level; }

private:
    void MessageNewPart(const MNotifyMusicFlow& msg);
    void MessageInitFlow(const MNotifyMusicFlow& msg);
    void MessageTerminate(const MNotifyMusicFlow& msg);
    void MessageDone(const MNotifyMusicFlow& msg);
    void MessageUserSoundtrack(const MNotifyMusicFlow& msg);
    void MessagePostRaceScreen(const MNotifyMusicFlow& msg);
    void MessageTransition(const MNotifyMusicFlow& msg);
    // What a finished flow does (the speech flows leave it open): back to idle.
    void Done();

    int mPart = 0, mMusicType = 0, mAnnouncedPart = -1;
    u32 mActiveBase = 0;     // WorldTimer ticks
    u32 mSecondStamp = 0;    // WorldTimer ticks
    float mActiveTime = 0.0f, mLevel = 0.0f, mSecondElapsed = 0.0f; // s, 0..1, s
    float mTopSpeed = 0.0f;  // mph
    u32 mFlags = kActiveBaseSet | kStarted;
    u8 mChanged = 0;
    // WorldTimer ticks when play last stopped being active and last became
    // active, both first set on the first update that runs the clock; kept
    // per flow rather than per program so a new flow starts clean.
    u32 mInactiveSince = 0, mActiveSince = 0;
    bool mStampsSet = false;
    HHANDLER__* mHandlers[kNumHandlers] = {}; // owned
};

} // namespace Speech
