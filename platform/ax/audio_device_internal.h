// Between the audio device and its SDL2 sink (inside platform/ax only).
#pragma once
#include <cstddef>

namespace AxDevice {

// Opens the default output device at 32,000 Hz, 16-bit stereo, pulling
// frames from the engine on SDL's audio thread. False with the reason when
// none opens.
bool OpenSdl(char* why, size_t whySize);
void CloseSdl();
void CountFrame();

} // namespace AxDevice
