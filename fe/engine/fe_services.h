// The front-end engine's services that start-up and the frame call: the
// resident package manager (fe_package_manager.h), the front end's pad reader
// and the checksum of the active screens. The pad reader drains its queues
// into no pad state yet.
#pragma once
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_package_manager.h"
#include "input/action_queue.h"

// The front end's pad reader (single instance, created at start-up).
// It owns the "fe" queues of ports 0 and 1 (configuration "fe", unplugging not watched).
class cFEngJoyInput {
public:
    static cFEngJoyInput* mInstance;
    static constexpr int kPorts = 2;

    cFEngJoyInput();

    // Moves queued pad actions of the enabled ports into the engine's pad state.
    void HandleJoy();
    int GetHandledFrames() const { return mHandled; }
    int GetHandledActions() const { return mActions; }
    ActionQueue& GetQueue(int port) { return port == 0 ? mQueue0 : mQueue1; }
    // Port 4 is every port: enabled when all of them are.
    bool IsPortEnabled(int port);
    void EnableAllPorts(bool flush);
    void DisableAllPorts(bool flush);
    // Drops every queued action of every port.
    void FlushActions();
    // The engine's button bits of a pad: none until the pad state is built.
    unsigned GetJoyPadMask(unsigned char pad) const {
        (void)pad;
        return 0;
    }

private:
    ActionQueue mQueue0;
    ActionQueue mQueue1;
    int mHandled = 0;
    int mActions = 0; // actions taken from the queues
};

// A development hook for long pauses of the main thread; it does nothing.
void DetectMacroPause(unsigned startTicks, const char* label);
