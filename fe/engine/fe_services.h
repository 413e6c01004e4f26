// The front-end engine's services that start-up and the frame call: the
// resident package manager, the front end's pad reader and the checksum of
// the active screens. No package runs yet, so the pad reader has no pads to
// move and the checksum covers no screens.
#pragma once

namespace FEPackageManager {
void Init();
bool IsInitialized();
} // namespace FEPackageManager

// The front end's pad reader (single instance, created at start-up).
class cFEngJoyInput {
public:
    static cFEngJoyInput* mInstance;

    // Moves queued pad actions of the enabled ports into the engine's pad state.
    void HandleJoy();
    int GetHandledFrames() const { return mHandled; }

private:
    int mHandled = 0;
};

// Over the active screens: 0 while none is active.
unsigned FEngGetActiveScreensChecksum();

// A development hook for long pauses of the main thread; it does nothing.
void DetectMacroPause(unsigned startTicks, const char* label);
