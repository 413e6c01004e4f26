// The hold on a car sound's later requests (sweeteners, gear changes, the
// reverb's presets): they wait while the engines' do, and then while a
// listed car is still waiting for the sound data in flight, for a bounded
// number of updates. Read before, they would hold the race's loading steps,
// the engines' recordings and the other cars' first sounds back.
#pragma once
#include "audio/sfx/engine_sfx.h"
#include "audio/system/aems_manager.h"
#include "audio/system/car_audio_state.h"

class CarBankHold {
public:
    static constexpr int kHoldUpdates = 120;
    // Whether the requests still wait; each call counts as one update.
    bool Held() {
        if (CARSFX_EngineBase::sLoadsHeld && CARSFX_EngineBase::sLoadsHeld()) {
            mHeldUpdates = 0;
            return true;
        }
        if (++mHeldUpdates > kHoldUpdates) return false;
        for (int i = 0; i < UqX_CarState::GetNumListed(); ++i)
            if (const UqX_CarState* car = UqX_CarState::GetListed(i); car && !car->mLoaded) return true;
        return false;
    }
    void Restart() { mHeldUpdates = 0; }

private:
    int mHeldUpdates = 0; // since the engines' loads were let go
};

// A bank read last of a car's (nitrous, engine damage): it waits out the
// common hold, then the sound data in flight, then `delay` more updates;
// `updatesFree` counts those and is the caller's to clear on a restart.
inline bool LateBankHeld(CarBankHold& hold, int& updatesFree, int delay) {
    if (hold.Held()) {
        updatesFree = 0;
        return true;
    }
    if (gAEMSMgr && (gAEMSMgr->AreResourceLoadsPending() || gAEMSMgr->GetNumRequests() > 0)) return true;
    return ++updatesFree <= delay;
}
