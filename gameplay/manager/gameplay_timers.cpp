// The manager's eight named gameplay timers, set and killed by scripts and
// read by the data layer and the HUD.
#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"

// Timers are matched by name hash through a linear scan of the eight entries. Setting a timer
// looks for its name in every entry first, running or not, and only then claims an idle one, so a
// repeated name restarts its own entry. UpdateTimers passes the tick's seconds to each entry, and
// the remaining time is computed when asked for.
bool GManagerBase::SetTimer(const char* name, float seconds) {
    if (name == nullptr) return false;
    // The hash of the name as a timer keeps it (at most 18 characters).
    GEventTimer probe;
    probe.SetName(name);
    const u32 hash = probe.GetNameHash();
    for (GEventTimer& t : mTimers) {
        if (t.GetNameHash() != hash) continue;
        t.Stop();
        t.SetInterval(seconds);
        t.Start();
        return true;
    }
    // Reached only when no entry has this name; the idle entry's former name is overwritten.
    for (GEventTimer& t : mTimers) {
        if (t.IsRunning()) continue;
        t.SetName(name);
        t.SetInterval(seconds);
        t.Start();
        return true;
    }
    return false;
}

void GManagerBase::KillTimer(const char* name) {
    if (name == nullptr) return;
    GEventTimer probe;
    probe.SetName(name);
    for (GEventTimer& t : mTimers) {
        if (t.GetNameHash() != probe.GetNameHash()) continue;
        t.Stop();
        return;
    }
}

bool GManagerBase::GetTimerTimeRemaining(const char* name, float* out) const {
    if (name == nullptr || out == nullptr) return false;
    GEventTimer probe;
    probe.SetName(name);
    for (const GEventTimer& t : mTimers) {
        // An idle match is passed over, leaving out unwritten. A running timer with interval 30
        // and elapsed 12 gives 18.
        if (t.GetNameHash() != probe.GetNameHash() || !t.IsRunning()) continue;
        *out = t.GetInterval() - t.GetElapsed();
        return true;
    }
    return false;
}

void GManagerBase::ResetTimers() {
    for (GEventTimer& t : mTimers) t.Reset();
}

void GManagerBase::UpdateTimers(float seconds) {
    for (GEventTimer& t : mTimers) t.Update(seconds);
}

void GManagerBase::SaveTimerInfo(SavedTimerInfo (&records)[kNumTimers]) const {
    for (unsigned i = 0; i < kNumTimers; ++i) mTimers[i].Serialize(records[i]);
}

void GManagerBase::LoadTimerInfo(const SavedTimerInfo (&records)[kNumTimers]) {
    // Record i goes back to timer i, the order SaveTimerInfo wrote.
    for (unsigned i = 0; i < kNumTimers; ++i) mTimers[i].Deserialize(records[i]);
}
