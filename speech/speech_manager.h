// The speech manager as far as cinematics use it: the speech playback a
// skipped cinematic clears, and the speech modules it stops. No speech is
// played yet; the modules count what they were asked.
#pragma once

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
    static constexpr int kModules = 4;
    static void ClearPlayback();
    // Null for an index outside 0 to kModules - 1.
    static Module* GetSpeechModule(int index);

    static int GetClears();
    static void ResetForTests();
};

} // namespace Speech
