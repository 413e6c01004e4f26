// The remote libraries over the chosen back end: one state per port written
// once per frame, samples made from it on every read, the library lock that
// the sampling alarm checks, and the script back end's frame clock.
#include "platform/os_power.h"
#include "platform/os_report.h"
#include "platform/os_time.h"
#include "platform/pad/kpad.h"
#include "platform/pad/pad_host.h"
#include "platform/pad/pad_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Channel {
    PadScriptState mState;   // the back end's latest
    u32 mLastHold = 0;       // of the previous sample handed out
    bool mDisconnected = false; // by WPADDisconnect, until the remote is seen unplugged
    bool mMotor = false;
};

std::mutex sLibrary;                  // held by every call into the library
std::atomic<bool> sHeldForTest{false};
Channel sChannels[WPAD_MAX_CONTROLLERS];
std::atomic<PadBackEnd> sBackEnd{PadBackEnd::kNone}; // read by the sampling alarm's thread
PadScript sScript;
size_t sScriptNext = 0;
int sPadFrame = 0;       // frames stepped
int sScriptFrame = 0; // the script's frame of the next step: frames stepped, moved by its waits
size_t sWaitNext = 0; // the first wait not yet met

// The waits' texts and how many of them have had their line printed, in
// order: written by the report watcher on whichever thread printed.
std::mutex sWaitLock;
std::vector<std::string> sWaitTexts;
size_t sWaitsSeen = 0;
std::atomic<OSTime> sScriptTime{0};

OSAlarm* sAlarm = nullptr; // script back end: the alarm fired from the frame
OSAlarmHandler sAlarmHandler = nullptr;

constexpr int kMotorLogSize = 256;
PadMotorCommand sMotorLog[kMotorLogSize];
int sMotorLogCount = 0;

bool ValidChannel(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

// Whether the remote is there as the game sees it.
bool Present(const Channel& c) { return c.mState.mPlugged && !c.mDisconnected; }

void ResetChannels() {
    for (Channel& c : sChannels) c = Channel();
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void MakeSample(Channel& c, KPADStatus& s) {
    memset(&s, 0, sizeof(s));
    if (!Present(c)) {
        s.mError = KPAD_READ_ERR_NO_CONTROLLER;
        return;
    }
    const PadScriptState& st = c.mState;
    s.mError = st.mError;
    s.mHold = st.mHold;
    s.mTrigger = st.mHold & ~c.mLastHold;
    s.mRelease = c.mLastHold & ~st.mHold;
    c.mLastHold = st.mHold;
    s.mAcc = {st.mAcc[0], st.mAcc[1], st.mAcc[2]};
    s.mAccValue = Length(st.mAcc);
    s.mDevType = st.mAttach;
    if (st.mAttach == WPAD_DEV_NUNCHUK) {
        s.mStick = {st.mStick[0], st.mStick[1]};
        s.mNcAcc = {st.mNcAcc[0], st.mNcAcc[1], st.mNcAcc[2]};
        s.mNcAccValue = Length(st.mNcAcc);
    }
}

// Takes the back end's new port states; a remote seen unplugged may connect again.
void TakeStates(const PadScriptState (&ports)[4]) {
    std::lock_guard<std::mutex> lock(sLibrary);
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; ++i) {
        Channel& c = sChannels[i];
        if (!ports[i].mPlugged) c.mDisconnected = false;
        c.mState = ports[i];
    }
}

// Whether `text` holds a line that begins with `start`.
bool HasLineStarting(const char* text, const std::string& start) {
    for (const char* line = text; *line;) {
        if (std::strncmp(line, start.c_str(), start.size()) == 0) return true;
        const char* newline = std::strchr(line, '\n');
        if (!newline) return false;
        line = newline + 1;
    }
    return false;
}

// One report: it meets the next wait whose line it is, and then the waits
// after it in turn when the same report holds theirs too.
void WatchReport(const char* text) {
    std::lock_guard<std::mutex> lock(sWaitLock);
    while (sWaitsSeen < sWaitTexts.size() && HasLineStarting(text, sWaitTexts[sWaitsSeen])) ++sWaitsSeen;
}

void WatchWaits(const PadScript& script) {
    {
        std::lock_guard<std::mutex> lock(sWaitLock);
        sWaitTexts.clear();
        for (const PadScriptWait& w : script.mWaits) sWaitTexts.push_back(w.mText);
        sWaitsSeen = 0;
    }
    PlatformSetReportWatcher(script.mWaits.empty() ? nullptr : &WatchReport);
}

size_t WaitsSeen() {
    std::lock_guard<std::mutex> lock(sWaitLock);
    return sWaitsSeen;
}

// The script's frame for this step: the waits whose lines were printed move
// it on to theirs; the wait not yet met holds it short of its frame.
int ScriptFrameOfStep() {
    int frame = sScriptFrame;
    const size_t seen = WaitsSeen();
    for (; sWaitNext < seen; ++sWaitNext) frame = std::max(frame, sScript.mWaits[sWaitNext].mFrame);
    if (sWaitNext < sScript.mWaits.size()) frame = std::min(frame, sScript.mWaits[sWaitNext].mFrame - 1);
    return frame;
}

void SwitchTo(PadBackEnd backEnd) {
    if (sBackEnd == PadBackEnd::kHost) PadSdlStop();
    WatchWaits(PadScript());
    std::lock_guard<std::mutex> lock(sLibrary);
    sBackEnd = backEnd;
    ResetChannels();
    sPadFrame = 0;
    sScriptFrame = 0;
    sWaitNext = 0;
    sScriptNext = 0;
    sScriptTime = kPadScriptFrameTicks;
}

} // namespace

void PadTiltToAcc(float left, float forward, float (&acc)[3]) {
    const float quarterPi = 0.78539816f;
    float roll = left * quarterPi, pitch = forward * quarterPi;
    acc[0] = std::sin(roll) * std::cos(pitch);
    acc[1] = -std::cos(roll) * std::cos(pitch);
    acc[2] = std::sin(pitch);
}

// ---- Host side --------------------------------------------------------------

void PlatformPadUseNone() { SwitchTo(PadBackEnd::kNone); }

bool PlatformPadUseHost() {
    SwitchTo(PadBackEnd::kNone);
    if (!PadSdlStart()) return false;
    std::lock_guard<std::mutex> lock(sLibrary);
    sBackEnd = PadBackEnd::kHost;
    return true;
}

void PlatformPadUseScript(const PadScript& script) {
    SwitchTo(PadBackEnd::kScript);
    sScript = script;
    WatchWaits(sScript);
}

PadBackEnd PlatformPadGetBackEnd() { return sBackEnd; }

void PlatformPadShutdown() {
    if (sAlarm) PlatformPadCancelSampleAlarm(sAlarm);
    SwitchTo(PadBackEnd::kNone);
    sScript = PadScript();
}

int PlatformPadFrameNumber() { return sPadFrame; }

void PlatformPadFrame() {
    PadScriptState ports[4];
    switch (sBackEnd) {
    case PadBackEnd::kNone: return;
    case PadBackEnd::kHost:
        PadSdlFrame(ports);
        PlatformSetResetButton(ports[0].mReset);
        TakeStates(ports);
        ++sPadFrame;
        return;
    case PadBackEnd::kScript: break;
    }
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; ++i) ports[i] = sChannels[i].mState;
    const int frame = ScriptFrameOfStep();
    sScript.Apply(frame, ports, sScriptNext);
    sScriptFrame = frame + 1;
    PlatformSetResetButton(ports[0].mReset || ports[1].mReset || ports[2].mReset || ports[3].mReset);
    TakeStates(ports);
    const OSTime frameStart = kPadScriptFrameTicks * (sPadFrame + 1);
    for (int call = 0; call < 3; ++call) {
        sScriptTime = frameStart + call * (kPadScriptFrameTicks / 3);
        if (sAlarm && sAlarmHandler) sAlarmHandler(sAlarm, nullptr);
    }
    sScriptTime = frameStart + kPadScriptFrameTicks;
    ++sPadFrame;
}

void PlatformPadSetSampleAlarm(OSAlarm* alarm, OSTime period, OSAlarmHandler handler) {
    sAlarm = alarm;
    sAlarmHandler = handler;
    if (sBackEnd == PadBackEnd::kScript) return;
    OSSetPeriodicAlarm(alarm, OSGetTime(), period, handler);
}

void PlatformPadCancelSampleAlarm(OSAlarm* alarm) {
    if (sAlarm == alarm) {
        sAlarm = nullptr;
        sAlarmHandler = nullptr;
    }
    OSCancelAlarm(alarm);
}

int PlatformPadMotorLog(const PadMotorCommand** commands) {
    *commands = sMotorLog;
    return sMotorLogCount;
}

void PlatformPadClearMotorLog() { sMotorLogCount = 0; }

bool PlatformPadAddScriptLine(const PadScriptLine& line) {
    if (sBackEnd != PadBackEnd::kScript || line.mFrame < sScriptFrame || line.mPort < 0 || line.mPort >= WPAD_MAX_CONTROLLERS)
        return false;
    if (!sScript.mLines.empty() && line.mFrame < sScript.mLines.back().mFrame) return false;
    sScript.mLines.push_back(line);
    return true;
}

void PlatformPadHoldLibrary(bool hold) { sHeldForTest = hold; }

// ---- The library --------------------------------------------------------------

void KPADInit() {}

s32 KPADRead(s32 chan, KPADStatus* samples, u32 length, s32* err) {
    if (err) *err = KPAD_READ_ERR_NO_CONTROLLER;
    if (!ValidChannel(chan) || samples == nullptr || length == 0) return 0;
    std::lock_guard<std::mutex> lock(sLibrary);
    Channel& c = sChannels[chan];
    MakeSample(c, samples[0]);
    if (err) *err = samples[0].mError;
    return 1;
}

void KPADDisableDPD(s32) {}

s32 WPADProbe(s32 chan, u32* type) {
    if (!ValidChannel(chan)) return WPAD_ERR_NO_CONTROLLER;
    std::lock_guard<std::mutex> lock(sLibrary);
    const Channel& c = sChannels[chan];
    if (!Present(c)) return WPAD_ERR_NO_CONTROLLER;
    if (type) *type = c.mState.mAttach;
    return WPAD_ERR_NONE;
}

void WPADDisconnect(s32 chan) {
    if (!ValidChannel(chan)) return;
    std::lock_guard<std::mutex> lock(sLibrary);
    Channel& c = sChannels[chan];
    if (c.mState.mPlugged) c.mDisconnected = true;
}

void WPADControlMotor(s32 chan, u32 command) {
    if (!ValidChannel(chan)) return;
    bool on = command == WPAD_MOTOR_RUMBLE;
    {
        std::lock_guard<std::mutex> lock(sLibrary);
        sChannels[chan].mMotor = on;
        if (sBackEnd == PadBackEnd::kScript) {
            if (sMotorLogCount == kMotorLogSize) {
                memmove(sMotorLog, sMotorLog + 1, sizeof(sMotorLog) - sizeof(sMotorLog[0]));
                --sMotorLogCount;
            }
            sMotorLog[sMotorLogCount++] = {sPadFrame - 1, chan, command};
        }
    }
    if (sBackEnd == PadBackEnd::kHost) PadSdlMotor(chan, on);
}

void WPADControlDpd(s32, u32) {}

s32 WPADGetInfoAsync(s32 chan, WPADInfo* info, WPADInfoCallback callback) {
    if (!ValidChannel(chan) || info == nullptr) return WPAD_ERR_NO_CONTROLLER;
    {
        std::lock_guard<std::mutex> lock(sLibrary);
        const Channel& c = sChannels[chan];
        if (!Present(c)) return WPAD_ERR_NO_CONTROLLER;
        memset(info, 0, sizeof(*info));
        info->mAttach = c.mState.mAttach != WPAD_DEV_CORE;
        info->mBattery = 4; // host controllers report no level: full
    }
    // The host answers at once; the callback runs outside the library lock.
    if (callback) callback(chan, WPAD_ERR_NONE);
    return WPAD_ERR_NONE;
}

void WPADSetAutoSleepTime(u8) {}
void WPADRegisterAllocator(WPADAllocFunc, WPADFreeFunc) {}

bool WPADIsLibraryActive() {
    if (sHeldForTest) return true;
    if (!sLibrary.try_lock()) return true;
    sLibrary.unlock();
    return false;
}

OSTime WPADGetSampleTime() { return sBackEnd == PadBackEnd::kScript ? sScriptTime.load() : OSGetTime(); }

namespace {
int sAllMotorCommands = 0;
}
void PADInit() {}
void PADControlAllMotors(const u32*) { ++sAllMotorCommands; }
int PlatformPadAllMotorCommands() { return sAllMotorCommands; }
