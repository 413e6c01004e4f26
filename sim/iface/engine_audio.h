// What game audio's engine voices ask of the view they are heard from (the
// car's own engine speed they read through its IEngine). Installed by the
// cameras from a static in their files; while it is empty every car is heard
// at full level.
#pragma once
#include "foundation/math/umath.h"

namespace Sim {

struct EngineAudioCalls {
    // Where view 1's camera is, world metres; false while it has none.
    bool (*mListenerPosition)(UMath::Vector3* position) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit EngineAudioCalls gEngineAudioCalls;

} // namespace Sim
