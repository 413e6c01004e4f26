// Stopwatches and repeating timers on simulation time.
#include "gameplay/objects/gameplay_timers.h"

#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/sim/sim_system.h"

#include <cstring>

// A stopwatch holds banked seconds plus, while running, the simulation time since mStart. Start
// and Stop bank GetTime() before they change mStart or mRunning, or the current stretch would be
// lost. Repeating timers instead add up the steps given to Update and call Fire at the interval;
// GEventTimer then queues a message with its name. Its saved record leaves out the hash, which
// loading rebuilds through SetName.
void GTimer::Start() {
    mAccumulated = GetTime();
    mStart = Sim::GetTime();
    mRunning = 1;
}

void GTimer::Stop() {
    mAccumulated = GetTime();
    mRunning = 0;
}

void GTimer::Reset(float seconds) {
    mAccumulated = seconds;
    mStart = Sim::GetTime();
}

void GTimer::SetTime(float seconds) {
    mAccumulated = seconds;
    mRunning = 0;
}

float GTimer::GetTime() const { return mRunning ? mAccumulated + (Sim::GetTime() - mStart) : mAccumulated; }

void GRepeatingTimer::Reset() {
    mInterval = 1.0f;
    mRunning = 0;
    mElapsed = 0.0f;
    mNameHash = 0;
    std::memset(mName, 0, sizeof mName);
}

void GRepeatingTimer::Start() {
    mRunning = 1;
    mElapsed = 0.0f;
}

void GRepeatingTimer::Stop() {
    mRunning = 0;
    mElapsed = 0.0f;
}

void GRepeatingTimer::SetInterval(float seconds) {
    mInterval = seconds;
    mElapsed = 0.0f;
}

void GRepeatingTimer::SetName(const char* name) {
    std::memset(mName, 0, sizeof mName);
    for (unsigned i = 0; name && i < kMaxNameLength && name[i] != '\0'; ++i) mName[i] = name[i];
    mNameHash = bStringHash(mName);
}

void GRepeatingTimer::Update(float step) {
    if (!mRunning) return;
    mElapsed += step;
    if (mElapsed < mInterval) return;
    // Done before Fire, so a callback that stops or resets the timer is not overwritten
    // afterwards. Subtracting keeps the excess: 2.5 s against 1 s leaves 1.5.
    mElapsed -= mInterval;
    Fire();
}

void GEventTimer::Fire() { MNotifyTimer(mName).Enqueue(Verude::kPortGameplay, 0); }

void GEventTimer::Serialize(SavedTimerInfo& record) const {
    std::memset(&record, 0, sizeof record);
    record.mInterval = mInterval;
    record.mRunning = mRunning ? 1 : 0;
    record.mElapsed = mElapsed;
    // The 19th byte stays 0 from the memset, which ends a full-length name.
    std::memcpy(record.mName, mName, kMaxNameLength);
}

void GEventTimer::Deserialize(const SavedTimerInfo& record) {
    mInterval = record.mInterval;
    mRunning = record.mRunning ? 1 : 0;
    mElapsed = record.mElapsed;
    char name[kMaxNameLength + 1] = {};
    std::memcpy(name, record.mName, kMaxNameLength); // a record without its zero stays bounded
    SetName(name);
}
