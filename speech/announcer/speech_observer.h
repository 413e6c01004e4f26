// Speech flows: small state holders the sound AI updates every 0.25 s. The
// speech observer is the speech system's listener for race events: it hears
// the game's messages, turns those about the player into calls of the
// announcer, and checks the race for moments no message reports (a drag
// launch and its half-way point, the leader's last lap and quiet stretches
// of grip races, drift spins, leaving the track and an idle player).
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

struct HHANDLER__;
class UqXCop;

namespace Speech {

class SpeechFlow {
public:
    virtual ~SpeechFlow() = default;
    virtual void Update() = 0;
    virtual bool IsTransitionable() = 0;
    virtual void ChangeStateTo(int state) {
        if (state == mState) return;
        mPrevState = mState;
        mState = state;
    }
    virtual int GetState() const { return mState; }
    virtual void Reset() {
        ChangeStateTo(-1);
        mBusy = 0;
    }
    virtual bool IsBusy() const { return mBusy != 0; }
    virtual void OnCopAdded(UqXCop*) {}
    virtual void OnCopRemoved(UqXCop*) {}

    int GetPrevState() const { return mPrevState; }

protected:
    int mState = 0;
    int mPrevState = -1;
    int mBusy = 0;
};

class Observer : public SpeechFlow {
public:
    static constexpr int kNumHandlers = 27;
    static constexpr u32 kSpinTracking = 0x1;
    static constexpr u32 kSpinConfirmed = 0x10;
    static constexpr u32 kStagingTimer = 0x8000;
    static constexpr u32 kOffTrack = 0x10000;

    Observer();
    ~Observer() override;

    void Update() override;
    bool IsTransitionable() override { return true; }
    void Reset() override;
    virtual void CullCheck();

    u32 GetFlags() const { return mFlags; }
    bool InStagingArea() const { return mInStagingArea; }
    bool InStaging() const { return mInStaging; }
    float GetStagingDelay() const { return mStagingDelay; }

    // The message handlers' work, also reached by tests without messages.
    void OnLapFinished(HSIMABLE car);
    void OnRacerFinished(HSIMABLE car, int reason);
    void OnEnterStaging(HSIMABLE car, float delay);
    void OnExitStaging() { mInStagingArea = false; }
    void OnRacerReady(HSIMABLE car);

private:
    void AssessPlayerIdle();
    void AssessOffTrack();
    void Assess180();

    u32 mFlags = 0;
    u32 mSpinTime = 0;      // WorldTimer ticks
    u32 mOffTrackSince = 0;
    u32 mStagingSince = 0;
    float mBestAlignment = 0.0f;
    bool mLaunchSaid = false;
    bool mHalfSaid = false;
    bool mLastLapSaid = false;
    bool mInStaging = false;
    bool mInStagingArea = false;
    float mStagingDelay = 0.0f;
    UMath::Vector3 mPlayerForward{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mRoadDirection{0.0f, 0.0f, 0.0f};
    // The spin check's start: road direction, player position and samples.
    UMath::Vector3 mSpinRoad{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mSpinStart{0.0f, 0.0f, 0.0f};
    s8 mSpinSamples = 0;
    HHANDLER__* mHandlers[kNumHandlers] = {};
};

} // namespace Speech
