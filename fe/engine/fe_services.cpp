// Start-up and per-frame services of the front-end engine: the front end's
// pad input and the controller-unplugged check.
#include "fe/engine/fe_services.h"

#include "data/dal_manager.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/fe_manager.h"
#include "input/input_calls.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "platform/os_report.h"
#include "sim/iface/unplug_error_allowable.h"
#include "sim/sim/sim_system.h"

#include <cstring>

cFEngJoyInput* cFEngJoyInput::mInstance = nullptr;

// A row's index here is also its index in mValues, so HandleJoy and GetJoyPadMask must see the
// same order and count. Both cancel actions drive bit 0x0020 from separate rows, so the bit stays
// set until both are released.
const cFEngJoyInput::PadRow cFEngJoyInput::kPadRows[kRows] = {
    {FRONTENDACTION_UP, 0x0001, "FEPad_Up"},
    {FRONTENDACTION_DOWN, 0x0002, "FEPad_Down"},
    {FRONTENDACTION_LEFT, 0x0004, "FEPad_Left"},
    {FRONTENDACTION_RIGHT, 0x0008, "FEPad_Right"},
    {FRONTENDACTION_ACCEPT, 0x0010, "FEPad_Accept"},
    {FRONTENDACTION_CANCEL, 0x0020, "FEPad_Back"},
    {FRONTENDACTION_CANCEL_ALT, 0x0020, "FEPad_Back"},
    {FRONTENDACTION_START, 0x0040, "FEPad_Start"},
    {FRONTENDACTION_BUTTON0, 0x0200, "FEPad_Button0"},
    {FRONTENDACTION_BUTTON1, 0x0400, "FEPad_Button1"},
    {FRONTENDACTION_BUTTON2, 0x0800, "FEPad_Button2"},
    {FRONTENDACTION_BUTTON3, 0x1000, "FEPad_Button3"},
    {FRONTENDACTION_BUTTON4, 0x2000, "FEPad_Button4"},
    {FRONTENDACTION_BUTTON5, 0x4000, "FEPad_Button5"},
    {FRONTENDACTION_LTRIGGER, 0x0080, "FEPad_LeftTrigger"},
    {FRONTENDACTION_RTRIGGER, 0x0100, "FEPad_RightTrigger"},
};

namespace {

constexpr u32 kPadInputConfigKey = 0x82D21520; // stringhash32("fe")
constexpr const char kPadInputQueueName[] = "FEng";

bool IsPadInputPort(int port) { return port >= 0 && port < cFEngJoyInput::kPorts; }

int PadInputSplitScreen() {
    int split = 0;
    gTheDALManager.GetInt(cFEngJoyInput::kSplitScreenId, split);
    return split;
}

// 1 when the second player uses the port, else 0 (the manager's GetJoystickPortsPlayer).
int PadInputPlayerOfPort(int port) { return FEManager::GetPlayersJoystickPort(1) == port ? 1 : 0; }

} // namespace

cFEngJoyInput::cFEngJoyInput()
    : mQueue0(0, kPadInputConfigKey, kPadInputQueueName, false), mQueue1(1, kPadInputConfigKey, kPadInputQueueName, false) {}

// Drains each queue in turn and leaves the values that GetJoyPadMask reads. A value persists
// across frames until another action for its row replaces it or the port's values are cleared,
// which is how a held button keeps its bit without new actions.
void cFEngJoyInput::HandleJoy() {
    ++mHandled;
    for (int port = 0; port < kPorts; ++port) {
        ActionQueue& q = GetQueue(port);
        // Popping in the loop header means that every continue below still consumes its action.
        for (; !q.IsEmpty(); q.PopAction()) {
            ++mActions;
            const ActionData a = *q.GetAction();
            if (a.mID == ACTION_PLUGGED) {
                OnPluggedIn(port);
                continue;
            }
            if (!q.IsConnected()) {
                ClearPortValues(port);
                continue;
            }
            mEverConnected[port] = true;
            // The queue's mapping forgets held buttons on a flush: their releases
            // would never come, so the port's values restart with it.
            if (a.mID == ACTION_FLUSH) {
                ClearPortValues(port);
                continue;
            }
            int row = 0;
            while (row < kRows && kPadRows[row].mAction != a.mID) ++row;
            if (row == kRows) continue;
            FEManager::SetLastUsedFeJoyport(port);
            // Adding a half before truncation rounds the value: 0.4 is stored as 0 and 0.5 as 1,
            // so a light analogue press sets no pad bit.
            mValues[row][port] = int(a.mData + 0.5f);
            FEKeyboardInput* keyboard = FEKeyboardInput::GetInterface();
            // The value is already stored, so the pad mask still follows the buttons while the
            // keyboard captures; only the two hooks below are held back.
            if (keyboard && keyboard->IsCapturing()) continue;
            if (a.mID == FRONTENDACTION_BUTTON2 && a.mData == 1.0f && gFEngJoyInputCalls.mSetVibelistSecondButton)
                gFEngJoyInputCalls.mSetVibelistSecondButton();
            if (a.mID == FRONTENDACTION_BUTTON3 && gFEngJoyInputCalls.mSetThirdButtonHeld)
                gFEngJoyInputCalls.mSetThirdButtonHeld(a.mData == 1.0f);
        }
    }
}

// With two players, plugging in either one's port enables the other's as well. With one player p1
// stays kNoPort, so only the port itself is enabled.
void cFEngJoyInput::OnPluggedIn(int port) {
    mEverConnected[port] = true;
    const bool twoPlayers = PadInputSplitScreen() != 0 || Sim::GetNumUsers() >= 2;
    const int p0 = FEManager::GetPlayersJoystickPort(0);
    const int p1 = twoPlayers ? FEManager::GetPlayersJoystickPort(1) : kNoPort;
    if (port == p0 && p1 != kNoPort) JoyEnable(p1, false);
    if (port == p1 && p0 != kNoPort) JoyEnable(p0, false);
    JoyEnable(port, false);
}

// Pads 2 and 3 are accepted but give 0, because HandleJoy writes only columns 0 and 1. With up and
// accept held on pad 0 the result is 0x0001 | 0x0010 = 0x0011.
unsigned cFEngJoyInput::GetJoyPadMask(unsigned char pad) const {
    if (pad >= 4) return 0;
    unsigned mask = 0;
    for (int row = 0; row < kRows; ++row)
        if (mValues[row][pad] != 0) mask |= kPadRows[row].mPadBit;
    return mask;
}

void cFEngJoyInput::ClearPortValues(int port) {
    for (auto& row : mValues) row[port] = 0;
}

void cFEngJoyInput::FlushActions() {
    for (int port = 0; port < kPorts; ++port) {
        GetQueue(port).Flush();
        ClearPortValues(port);
    }
}

void cFEngJoyInput::JoyEnable(int port, bool flush) {
    if (port == kAllPorts) {
        for (int p = 0; p < kPorts; ++p) JoyEnable(p, flush);
        return;
    }
    // A queue that is already enabled returns here without a flush, so repeated calls with flush
    // set do not discard its waiting input.
    if (!IsPadInputPort(port) || GetQueue(port).IsEnabled()) return;
    GetQueue(port).Enable(true);
    if (flush) GetQueue(port).Flush();
}

void cFEngJoyInput::JoyDisable(int port, bool flush) {
    if (port == kAllPorts) {
        for (int p = 0; p < kPorts; ++p) JoyDisable(p, flush);
        return;
    }
    if (!IsPadInputPort(port)) return;
    GetQueue(port).Enable(false);
    // A disabled queue delivers no releases: what it held is let go.
    ClearPortValues(port);
    if (flush) GetQueue(port).Flush();
}

bool cFEngJoyInput::IsJoyEnabled(int port) const {
    if (port == kAllPorts) return mQueue0.IsEnabled() && mQueue1.IsEnabled();
    return IsPadInputPort(port) && GetQueue(port).IsEnabled();
}

bool cFEngJoyInput::IsAnyJoyPluggedIn() const { return mQueue0.IsConnected() || mQueue1.IsConnected(); }

void cFEngJoyInput::SetRequiredJoy(int port, bool required) {
    if (port == kAllPorts) {
        for (int p = 0; p < kPorts; ++p) SetRequiredJoy(p, required);
        return;
    }
    if (IsPadInputPort(port)) GetQueue(port).SetWatchesUnplug(required);
}

bool cFEngJoyInput::IsRequiredJoy(int port) const {
    if (port == kAllPorts) return mQueue0.WatchesUnplug() && mQueue1.WatchesUnplug();
    return IsPadInputPort(port) && GetQueue(port).WatchesUnplug();
}

void cFEngJoyInput::WantControllerError(int port) {
    if (!IsPadInputPort(port) || GameFlowState() == kGameFlowUnloadingFrontEnd) return;
    PortError& e = mErrors[port];
    // A repeated want keeps the first time; restarting it each frame would stop the delay from
    // ever running out.
    if (e.mWanted) return;
    e.mSince = Input::RealTime();
    e.mWanted = true;
}

void cFEngJoyInput::ClearControllerError(int port) {
    if (port == kAllPorts) {
        for (PortError& e : mErrors) e.mWanted = false;
        return;
    }
    if (IsPadInputPort(port)) mErrors[port].mWanted = false;
}

bool cFEngJoyInput::IsAllowingControllerError() { return IsUnplugErrorAllowedByAll(); }

int cFEngJoyInput::GetUnpluggedPlayer() const {
    return gFEngJoyInputCalls.mGetUnpluggedPlayer ? gFEngJoyInputCalls.mGetUnpluggedPlayer() : mUnpluggedPlayer;
}

// Getter and setter test separate hooks, so install both or neither; with one alone, reads and
// writes would go to different places.
void cFEngJoyInput::SetUnpluggedPlayer(int player) {
    if (gFEngJoyInputCalls.mSetUnpluggedPlayer)
        gFEngJoyInputCalls.mSetUnpluggedPlayer(player);
    else
        mUnpluggedPlayer = player;
}

// Works in two passes: the first updates which ports are watched and which errors are wanted, the
// second acts on errors that have outlasted the delay.
void cFEngJoyInput::CheckUnplugged() {
    const bool inFrontEnd = GameFlowState() == kGameFlowInFrontEnd;
    for (int player = 0; player < 4; ++player) {
        int port = FEManager::GetPlayersJoystickPort(player);
        // A player listening to both ports is checked on the port last used, so the loss of that
        // one controller is noticed: port 4 with last-used port 1 becomes 1.
        if (inFrontEnd && port == kAllPorts && FEManager::GetLastUsedFeJoyport() != kNoPort)
            port = FEManager::GetLastUsedFeJoyport();
        if (port < 0) continue;
        if (port < kAllPorts && GetUnpluggedPlayer() == -1) {
            SetRequiredJoy(port, true);
            if (!IsPadInputPort(port)) continue;
            if (!GetQueue(port).IsConnected()) {
                // A port no controller was ever seen on is not missing one: a
                // host without controllers runs on (the console always has the remote).
                if (mEverConnected[port]) WantControllerError(port);
                continue;
            }
            mEverConnected[port] = true;
            ClearControllerError(port);
            const bool twoViews = Sim::GetNumUsers() == 2 && Sim::GetNumCameras() == 2;
            // A lone front-end player goes back to listening on both ports once the controller is
            // present, with neither port watched. JoyEnable skips queues already enabled, so
            // repeating this each frame flushes only a newly enabled one.
            if (inFrontEnd && PadInputSplitScreen() == 0 && !twoViews) {
                SetRequiredJoy(kAllPorts, false);
                FEManager::SetPlayersJoystickPort(0, kAllPorts);
                FEManager::SetPlayersJoystickPort(1, kNoPort);
                JoyEnable(kAllPorts, true);
            }
        } else {
            SetRequiredJoy(port, PadInputPlayerOfPort(port) == port);
            ClearControllerError(port);
        }
    }
    // Wanted errors keep their start times through this return, so one that has waited long enough
    // shows at the first check that allows it.
    if (!IsAllowingControllerError()) return;
    const int now = Input::RealTime();
    for (int port = 0; port < kPorts; ++port) {
        const PortError& e = mErrors[port];
        // The wait must exceed the delay: a difference of 1800 ticks is still skipped and 1801
        // passes.
        if (!e.mWanted || now - e.mSince <= kUnplugDelayTicks) continue;
        IOModule* io = IOModule::GetIOModule();
        for (int i = 0; i < io->GetDeviceCount(); ++i)
            if (InputDevice* d = io->GetDevice(i)) d->StopVibration();
        cFEng& fe = cFEng::Get();
        // The error can stay wanted while the screen is up, so this test keeps later frames from
        // pushing a second copy.
        if (!fe.IsPackagePushed(kUnpluggedPackage)) {
            SetUnpluggedPlayer(PadInputPlayerOfPort(port));
            fe.PushErrorPackage(kUnpluggedPackage, kAllPorts, port);
        }
        return; // one port a frame
    }
}

void cFEngJoyInput::NoteMaskRead(unsigned pad, unsigned mask) {
    // The stored masks start at 0, so a first read of 0 is not traced. A change is recorded even
    // with tracing off, so turning it on reports only later changes.
    if (pad >= unsigned(kPorts) || mTracedMask[pad] == mask) return;
    mTracedMask[pad] = mask;
    if (ActionQueue::sTraceAccepted)
        OSReport("fe pads: frame %d pad %u mask 0x%04x\n", ActionQueue::GetJoylogFrame(), pad, mask);
}

void DetectMacroPause(unsigned, const char*) {}

// Compares the text with case counting; a null on either side gives false.
bool cFEng::IsPackageInControl(const char* name) const {
    return name != nullptr && mInControl != nullptr && std::strcmp(name, mInControl) == 0;
}
