// The jukebox playlist's least form: its mode and start are kept for the
// music object to come.
#include "audio/vibelist.h"

namespace {
VibelistState sState;
} // namespace

void InitializeVibelist(bool reset, int mode) {
    sState.mMode = mode;
    sState.mReset = reset;
    ++sState.mStarts;
}

const VibelistState& GetVibelistState() { return sState; }
