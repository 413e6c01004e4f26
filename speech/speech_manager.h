// The speech manager as its callers reach it so far: whether speech is
// switched off, whether a speech module is playing, and the playback a
// skipped cinematic clears with the modules it stops. No speech is scheduled
// or played yet, so no module plays unless a test says so; the modules count
// what they were asked.
#pragma once
#include "platform/os_types.h"

namespace Speech {

class Module {
public:
    void Stop() { ++mStops; }
    int GetStops() const { return mStops; }

private:
    int mStops = 0;
};

class Manager {
public:
    static constexpr int kNumModules = 4;
    static constexpr int kModules = kNumModules;
    static constexpr int kModulePolice = 1;

    static u8 m_speechDisable; // non-zero: speech is disabled
    // False for a module outside 0..kNumModules-1.
    static bool IsPlaying(int module);
    // Test support: a module counts as playing until cleared.
    static void SetPlaying(int module, bool playing);

    static void ClearPlayback();
    // Null for an index outside 0 to kModules - 1.
    static Module* GetSpeechModule(int index);

    static int GetClears();
    static void ResetForTests();
};

} // namespace Speech
