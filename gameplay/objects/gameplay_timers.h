// The timers of gameplay, all on simulation time: GTimer, a stopwatch;
// GEventTimer, a named repeating timer that tells scripts (MNotifyTimer) each
// time its interval elapses; GCallbackTimer, the same calling an object back.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

// A repeating timer as saved gameplay data carries it.
struct SavedTimerInfo {
    float mInterval;
    u8 mRunning; // 0 or 1
    u8 mPad[3];
    float mElapsed;
    char mName[19]; // zero-terminated, at most 18 characters
    u8 mPad2;
};
static_assert(sizeof(SavedTimerInfo) == 32 && offsetof(SavedTimerInfo, mRunning) == 4 &&
              offsetof(SavedTimerInfo, mElapsed) == 8 && offsetof(SavedTimerInfo, mName) == 12);

class GTimer {
public:
    GTimer() { Reset(0.0f); }
    // Keeps the time it has; a running timer goes on.
    void Start();
    void Stop();
    // The time becomes seconds; running or not stays.
    void Reset(float seconds);
    void SetTime(float seconds); // and stops
    float GetTime() const;
    bool IsRunning() const { return mRunning != 0; }

private:
    float mStart = 0.0f;       // simulation seconds at the last start or reset
    float mAccumulated = 0.0f; // seconds
    u8 mRunning = 0;
};

// What the repeating timers share; Fire is the kind's own.
class GRepeatingTimer {
public:
    static constexpr unsigned kMaxNameLength = 18;

    GRepeatingTimer() { Reset(); }
    void Reset();
    void Start();
    void Stop();
    void SetInterval(float seconds); // elapsed starts again
    // Keeps the first 18 characters; null gives the empty name.
    void SetName(const char* name);
    // Fires once when the interval is reached, however long the step; what is
    // left over stays for the next updates.
    void Update(float step);

    bool IsRunning() const { return mRunning != 0; }
    float GetInterval() const { return mInterval; }
    float GetElapsed() const { return mElapsed; }
    u32 GetNameHash() const { return mNameHash; } // bStringHash of the name; 0 after Reset
    const char* GetName() const { return mName; }

protected:
    virtual ~GRepeatingTimer() = default;
    virtual void Fire() = 0;

    float mInterval;
    u8 mRunning;
    float mElapsed;
    u32 mNameHash;
    char mName[kMaxNameLength + 2];
};

class GEventTimer : public GRepeatingTimer {
public:
    void Serialize(SavedTimerInfo& record) const;
    void Deserialize(const SavedTimerInfo& record);

protected:
    // Queues MNotifyTimer with the name to "Gameplay".
    void Fire() override;
};

class GCallbackTimer;

class GElapsedCallback {
public:
    virtual void Elapsed(GCallbackTimer* timer) = 0;

protected:
    ~GElapsedCallback() = default;
};

class GCallbackTimer : public GRepeatingTimer {
public:
    void SetCallback(GElapsedCallback* callback) { mCallback = callback; }

protected:
    void Fire() override {
        if (mCallback) mCallback->Elapsed(this);
    }

private:
    GElapsedCallback* mCallback = nullptr; // not owned; null: nothing is called
};
