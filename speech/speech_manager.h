// The speech manager as scripts and gameplay reach it: whether speech is
// switched off and whether a speech module is playing. No speech is
// scheduled or played yet, so no module plays unless a test says so.
#pragma once
#include "platform/os_types.h"

namespace Speech {

class Manager {
public:
    static constexpr int kNumModules = 4;
    static constexpr int kModulePolice = 1;

    static u8 m_speechDisable; // non-zero: speech is disabled
    // False for a module outside 0..kNumModules-1.
    static bool IsPlaying(int module);
    // Test support: a module counts as playing until cleared.
    static void SetPlaying(int module, bool playing);
};

} // namespace Speech
