// Wall-clock and world time stepping, and the Timer value type.
#include "main/real_time.h"

#include "fe/engine/localize.h"
#include "foundation/joylog/joylog.h"
#include "main/dev_settings.h"
#include "sim/iface/main_calls.h"
#include "sim/sim/sim_system.h"

// Keeps two clocks in globals, each moved by a prepare step and then an advance step. For
// wall-clock time, PrepareRealTimestep turns a measured or replayed step into whole 1/3600 s and
// AdvanceRealTime adds it to the counters. For world time, VoveToPrepareWorldTimestep is the
// handshake: PrepareWorldTimestep clears it and AdvanceWorldTime sets it again. The Timer methods
// at the end count down, split and print 1/4000 s values.
float RealTimeElapsed = 2.0f / 30.0f;
int RealTimeElapsedQuantized = 0;
float RealTimeElapsedError = 0.0f;
float RealTimeElapsedFrame = 0.0f;
int RealTimeFrames = 1;
int RealTime = 1;
int RealTimeFramesElapsed = 2;
int RealLoopCounter = 0;
float MaxTicksPerTimestep = 4.0f;
int CurrentVideoMode = 2;
Timer RealTimer;

float WorldTimeElapsed = 0.0f;
int VoveToPrepareWorldTimestep = 1;
float WorldTimeElapsedFrame = 0.0f;
int WorldTimeFrames = 1;
int WorldTime = 1;
int WorldTimeFramesElapsed = 0;
int WorldLoopCounter = 100000;
Timer WorldTimer;
float WorldTimeSeconds = 1.0f;
float AccumulatedWorldTimeSeconds = 0.0f;

// constinit guarantees constant initialisation, so other files' start-up code can't see it before
// it has its value.
constinit Timer MessengerCreationTimer;

RealTimestepProblem gRealTimestepProblem;
RealTimestepCapped gRealTimestepCapped;

// The simulation frame's world update hands its step over through the main hook table.
static const bool sWorldStepInstalled = (Sim::gMainCalls.mPrepareWorldTimestep = &PrepareWorldTimestep, true);

// Written as a negated range test so that NaN, which fails both comparisons, counts as implausible
// too.
static bool Implausible(float seconds) { return !(seconds >= 0.0f && seconds <= 86400.0f); }

void PrepareRealTimestep(float seconds) {
    float step = seconds;
    if (SkipFEAutoRaceTest) step = 0.0666667f;
    // Kept from before the remainder and the cap, for the problem record below.
    float incoming = step;
    int q;
    if (Joylog::IsReplaying()) {
        q = static_cast<int>(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP));
        // The value is dropped, but it must be read: recording writes two 16-bit values a step,
        // and skipping one would put later reads out of place.
        Joylog::GetData(16, JOYLOG_CHANNEL_LOOP_COUNTER);
    } else {
        step += RealTimeElapsedError;
        // With the default of 4 fields this is 0.08 s (q = 288) in mode 0 and about 0.0667 s (q =
        // 240) in any other mode.
        float cap = CurrentVideoMode == 0 ? MaxTicksPerTimestep / 50.0f : MaxTicksPerTimestep / 60.0f;
        if (step > cap) {
            ++gRealTimestepCapped.mFrames;
            gRealTimestepCapped.mSeconds += step - cap;
            step = cap;
        }
        q = static_cast<int>(3600.0f * step + 0.5f);
        // The remainder is measured against the step rounded to Timer resolution.
        int r = static_cast<int>(4000.0f * (static_cast<float>(q) / 3600.0f) + 0.5f);
        // For 0.0101 s, q is 36 and r is 40 ticks (0.01 s), so 0.0001 s is carried. It can be
        // negative: a step capped at 4/60 s rounds up to 267 ticks.
        RealTimeElapsedError = step - static_cast<float>(r) * 0.00025f;
        Joylog::AddData(static_cast<unsigned>(q), 16, JOYLOG_CHANNEL_TIMESTEP);
        Joylog::AddData(static_cast<unsigned>(RealLoopCounter) & 0xFFFF, 16, JOYLOG_CHANNEL_LOOP_COUNTER);
    }
    RealTimeElapsedQuantized = q;
    // Derived from q on both paths, so a replayed step yields the same float as the recorded one.
    RealTimeElapsed = static_cast<float>(q) * (1.0f / 3600.0f);
    // The first problem stays latched; later ones don't overwrite it.
    if (!gRealTimestepProblem.mLatched &&
        (Implausible(seconds) || Implausible(incoming) || Implausible(step))) {
        gRealTimestepProblem = {true, seconds, incoming, step};
    }
}

void AdvanceRealTime() {
    RealTimeElapsedFrame += RealTimeElapsed;
    int n = static_cast<int>(60.0f * RealTimeElapsedFrame);
    // Must come before n is raised to 1, or a short frame would drive the fraction negative. A
    // 0.005 s step gives n = 0, keeps its 0.005 s and still counts one frame.
    RealTimeElapsedFrame -= static_cast<float>(n) / 60.0f;
    if (n == 0) n = 1; // a short frame still counts one frame but keeps its fraction
    RealTimeFrames += n;
    RealTime = RealTimeFrames;
    RealTimeFramesElapsed = n;
    RealLoopCounter += 1;
    // The same rounding as r in PrepareRealTimestep, so the carried error matches the ticks added
    // here.
    RealTimer += static_cast<int>(4000.0f * RealTimeElapsed + 0.5f);
}

// Leaves the handshake flag alone. If a step was pending it is now 0, and the next
// AdvanceWorldTime merely re-arms.
void ResetWorldTime() {
    float t = Sim::GetTime();
    WorldTime = WorldTimeFrames = 1;
    WorldTimeElapsed = WorldTimeElapsedFrame = 0.0f;
    WorldTimer = Timer(static_cast<int>(4000.0f * t + 0.5f));
    WorldTimeFramesElapsed = 0;
    WorldLoopCounter = 0;
    WorldTimeSeconds = WorldTimer.GetSeconds();
    AccumulatedWorldTimeSeconds += WorldTimeSeconds;
}

void PrepareWorldTimestep(float seconds) {
    if (!VoveToPrepareWorldTimestep) return;
    WorldTimeElapsed = seconds;
    VoveToPrepareWorldTimestep = 0;
}

void AdvanceWorldTime() {
    if (VoveToPrepareWorldTimestep) return;
    // Re-armed before the zero test; otherwise one zero step would make PrepareWorldTimestep
    // ignore all later ones.
    VoveToPrepareWorldTimestep = 1;
    // WorldTimeFramesElapsed keeps its previous value on this path.
    if (WorldTimeElapsed == 0.0f) return;
    WorldTimeElapsedFrame += WorldTimeElapsed;
    int n = static_cast<int>(60.0f * WorldTimeElapsedFrame);
    WorldTimeFrames += n;
    WorldTime = WorldTimeFrames;
    WorldTimeFramesElapsed = n; // unlike wall-clock time, a world advance may count 0 frames
    WorldTimeElapsedFrame -= static_cast<float>(n) / 60.0f;
    WorldLoopCounter += 1;
    WorldTimeElapsed = 0.0f;
    // Read afresh from the simulation rather than summed, so rounding doesn't build up.
    WorldTimer = Timer(static_cast<int>(4000.0f * Sim::GetTime() + 0.5f));
    WorldTimeSeconds = WorldTimer.GetSeconds();
}

float GetDebugRealTime() { return static_cast<float>(RealTimer.GetPackedTime()) * 0.00025f; }

int GetVideoMode() { return CurrentVideoMode; }

int SetVideoMode(int mode) {
    int previous = CurrentVideoMode;
    CurrentVideoMode = mode;
    return previous;
}

int GetBuildRegionVideoMode() { return 0; }

// Repeats the initial values given at the top, so the two must change together.
void ResetTimeForTests() {
    RealTimeElapsed = 2.0f / 30.0f;
    RealTimeElapsedQuantized = 0;
    RealTimeElapsedError = RealTimeElapsedFrame = 0.0f;
    RealTimeFrames = RealTime = 1;
    RealTimeFramesElapsed = 2;
    RealLoopCounter = 0;
    MaxTicksPerTimestep = 4.0f;
    CurrentVideoMode = 2;
    RealTimer = Timer();
    WorldTimeElapsed = WorldTimeElapsedFrame = 0.0f;
    VoveToPrepareWorldTimestep = 1;
    WorldTimeFrames = WorldTime = 1;
    WorldTimeFramesElapsed = 0;
    WorldLoopCounter = 100000;
    WorldTimer = Timer();
    WorldTimeSeconds = 1.0f;
    AccumulatedWorldTimeSeconds = 0.0f;
    gRealTimestepProblem = {};
    gRealTimestepCapped = {};
}

// ---- Timer ----

bool Timer::CountDown(float seconds) {
    // Skipping unset timers keeps kUnsetHigh from losing ticks and turning into a set time.
    if (IsSet()) {
        // Truncates, so a step under 1/4000 s takes nothing off.
        mTicks -= static_cast<int>(4000.0f * seconds);
        if (mTicks < 0) mTicks = 0;
    }
    return IsSet();
}

void Timer::GetHoursMinsSeconds(int& hours, int& minutes, int& seconds, int& milliseconds) const {
    int v = mTicks;
    hours = v / 14400000;
    int s = v / 4000 - hours * 3600;
    minutes = s / 60;
    seconds = s % 60;
    // Multiplies before dividing to keep the fraction: 2000 leftover ticks give 500 ms.
    milliseconds = (v % 4000) * 1000 / 4000;
}

void Timer::PrintToString(char* buffer, int format) const {
    // Without this, kUnsetHigh would print as a time of 149 hours.
    if (!IsSet()) {
        Localize::FormatTime(buffer, 0, 0, 0, 0, false, format);
        return;
    }
    // The most negative value has no positive twin; it prints one tick short.
    Timer magnitude(mTicks >= 0 ? mTicks : (mTicks == -kUnsetHigh - 1 ? kUnsetHigh : -mTicks));
    // Tests mTicks because magnitude has already lost the sign.
    if (mTicks < 0 && !(format & 2)) format |= 1;
    int hours, minutes, seconds, milliseconds;
    magnitude.GetHoursMinsSeconds(hours, minutes, seconds, milliseconds);
    // Passes hundredths: -6000 ticks become 1 s and 500 ms, handed on as 50.
    Localize::FormatTime(buffer, hours, minutes, seconds, milliseconds / 10, false, format);
}
