// The front-end engine's services that start-up and the frame call: the
// front end's pad input (its two "fe" action queues become the engine's pad
// masks, the ports it listens to, the controller-unplugged check) and the
// checksum of the active screens.
#pragma once
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_package_manager.h"
#include "input/action_queue.h"

// What the pad input asks of the game and tells the front-end manager.
// Installed from above (the program, the manager); an empty entry is skipped,
// and the manager's unplugged player is then kept by the pad input itself.
struct cFEngJoyInputCalls {
    int (*mGameFlowState)() = nullptr;         // 2 unloading the front end, 3 in it, 6 racing; empty: 0
    void (*mSetVibelistSecondButton)() = nullptr; // FEManager::SetVibelistSecondButton
    void (*mSetThirdButtonHeld)(bool held) = nullptr; // the manager's third-button flag
    int (*mGetUnpluggedPlayer)() = nullptr;    // the manager's unplugged player (-1: none)
    void (*mSetUnpluggedPlayer)(int player) = nullptr;
};
inline cFEngJoyInputCalls gFEngJoyInputCalls;

// The front end's pad reader (single instance, made at start-up). It owns
// the "fe" queues of ports 0 and 1. Ports: 0 and 1 one controller each, 4
// both, -1 none.
class cFEngJoyInput {
public:
    static cFEngJoyInput* mInstance;
    static constexpr int kPorts = 2;
    static constexpr int kAllPorts = 4, kNoPort = -1;
    static constexpr int kRows = 16;
    // An error wanted for longer than this (wall-clock ticks of 1/4000 s, 0.45 s) shows the screen.
    static constexpr int kUnplugDelayTicks = 1800;
    static constexpr const char* kUnpluggedPackage = "ControllerUnplugged.fng";
    static constexpr int kGameFlowUnloadingFrontEnd = 2, kGameFlowInFrontEnd = 3;
    static constexpr int kSplitScreenId = 3035; // the event is split-screen (data id)

    // A front-end action and the engine pad bit it drives.
    struct PadRow {
        int mAction;       // ActionID
        unsigned mPadBit;  // FEJoyPad bit mask
        const char* mName; // debug name
    };
    static const PadRow kPadRows[kRows];

    cFEngJoyInput();

    // Reads both queues into the rows' state values (first in every front-end frame).
    void HandleJoy();
    // The OR of the pad bits of every row whose last value on that port is non-zero.
    unsigned GetJoyPadMask(unsigned char pad) const;
    // Flushes both queues and clears the state values of both ports.
    void FlushActions();

    void JoyEnable(int port, bool flush);
    void JoyDisable(int port, bool flush);
    bool IsJoyEnabled(int port) const;
    bool IsAnyJoyPluggedIn() const;
    void SetRequiredJoy(int port, bool required);
    bool IsRequiredJoy(int port) const;
    // Older names of the same operations.
    bool IsPortEnabled(int port) const { return IsJoyEnabled(port); }
    void EnableAllPorts(bool flush) { JoyEnable(kAllPorts, flush); }
    void DisableAllPorts(bool flush) { JoyDisable(kAllPorts, flush); }

    // Records when a port's error was first wanted (nothing for -1 or while
    // the front end unloads); ClearControllerError of 4 clears every port's.
    void WantControllerError(int port);
    void ClearControllerError(int port);
    bool IsControllerErrorWanted(int port) const { return port >= 0 && port < kPorts && mErrors[port].mWanted; }
    // Every registered IUnplugErrorAllowable allows the controller-unplugged screen.
    static bool IsAllowingControllerError();
    // The players' ports against their queues; pushes the unplugged screen
    // for a port missing more than 0.45 s (once each frame after the engine's service).
    void CheckUnplugged();

    // The manager's unplugged player (through its hook when installed).
    int GetUnpluggedPlayer() const;
    void SetUnpluggedPlayer(int player);

    int GetHandledFrames() const { return mHandled; }
    int GetHandledActions() const { return mActions; }
    ActionQueue& GetQueue(int port) { return port == 0 ? mQueue0 : mQueue1; }
    const ActionQueue& GetQueue(int port) const { return port == 0 ? mQueue0 : mQueue1; }
    // The engine read a pad's mask: traced (with --trace-input) when it changed.
    void NoteMaskRead(unsigned pad, unsigned mask);

private:
    struct PortError {
        bool mWanted = false;
        int mSince = 0; // wall-clock ticks when first wanted
    };
    void ClearPortValues(int port);
    void OnPluggedIn(int port);
    int GameFlowState() const { return gFEngJoyInputCalls.mGameFlowState ? gFEngJoyInputCalls.mGameFlowState() : 0; }

    ActionQueue mQueue0;
    ActionQueue mQueue1;
    int mValues[kRows][4] = {}; // per row, the last value on ports 0-3, rounded (a press 1, a release 0)
    PortError mErrors[kPorts];
    bool mEverConnected[kPorts] = {}; // a controller was seen on the port this run
    int mUnpluggedPlayer = -1;        // without the manager's hook
    unsigned mTracedMask[kPorts] = {};
    int mHandled = 0;
    int mActions = 0; // actions taken from the queues
};

// A development hook for long pauses of the main thread; it does nothing.
void DetectMacroPause(unsigned startTicks, const char* label);
