// A speech module: what plays the events whose sentences the manager has
// chosen. Only index 1 is ever filled, by the game speech module in race
// mode; until that module exists the base stands in for it: no data, no
// stream, nothing playing unless a test says so.
#pragma once
#include "platform/os_types.h"

class SndBase;

namespace Speech {

class ScheduledSpeechEvent;

class Module {
public:
    static constexpr int kFlagHolding = 4;    // holding after playback
    static constexpr int kFlagStreamBusy = 8; // the stream is busy

    virtual ~Module() = default;

    virtual void Init(int channel) { mChannel = channel; }
    virtual void Update() {}
    virtual bool IsDataLoaded() const { return false; }
    virtual int GetNumBanks() const { return 0; }
    // The event database to register (null: none) and its bytes.
    virtual char* GetEventDat(unsigned* size) {
        if (size) *size = 0;
        return nullptr;
    }
    virtual void* GetCSIptr() { return nullptr; } // the command data to subscribe; null: none
    virtual void LoadBanks() {}
    virtual int GetBankOffset(int) const { return 0; }
    virtual void IssueSampleRequests() {}
    virtual void ReleaseResource() {}
    virtual void AttachSFXOBJ(SndBase*, int) {}

    virtual bool HasStream() const { return mStreamPlaying; }
    virtual bool IsStreamPlaying() const { return mStreamPlaying; }
    virtual bool DonePlaying() const { return !mStreamPlaying; }
    // Whether the stream played one of its requests at the last update: what
    // is heard, where busy holds from the queueing to after the event.
    virtual bool IsStreamSounding() const { return false; }
    // The time (1/4000 s) the stream was last busy.
    virtual int GetLastBusyTime() const { return mLastBusy; }
    virtual ScheduledSpeechEvent* GetCurrentEvent() const { return mCurrentEvent; }
    virtual int GetFlags() const { return mFlags; }

    int GetChannel() const { return mChannel; }
    void Stop() { ++mStops; }
    int GetStops() const { return mStops; }

    // The stand-in's state, set by tests.
    void SetStreamPlaying(bool on) { mStreamPlaying = on; }
    void SetCurrentEvent(ScheduledSpeechEvent* e) { mCurrentEvent = e; }
    void SetFlags(int flags) { mFlags = flags; }
    void SetLastBusyTime(int t) { mLastBusy = t; }

private:
    int mChannel = 0;
    int mStops = 0;
    int mFlags = 0;
    int mLastBusy = 0;
    bool mStreamPlaying = false;
    ScheduledSpeechEvent* mCurrentEvent = nullptr; // not owned
};

} // namespace Speech
