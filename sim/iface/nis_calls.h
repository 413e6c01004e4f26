// What the layers under animation ask of the cinematic scene chooser (the
// script binding that plays a cinematic picks its scene and camera track
// first). Installed by animation from a static; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct NISCalls {
    // sceneName: 64 characters, "(Automatic)" or a scene on entry, the scene on
    // return; cameraTrack -1 when the scene is not listed. False then.
    bool (*mChooseAnim)(const char* kindName, char* sceneName, int& cameraTrack) = nullptr;
    int (*mTypeStringToEnum)(const char* kindName) = nullptr; // the cinematic kind of a name; 0 for none
    bool (*mPlayerWon)() = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit NISCalls gNISCalls;

} // namespace Sim
