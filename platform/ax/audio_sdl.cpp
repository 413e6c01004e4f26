// The SDL2 sink: the device's own thread pulls frames from the engine as it
// plays them, so real time paces the engine (runs with --wall-clock).
#include "platform/ax/audio_device_internal.h"
#include "platform/ax/ax.h"
#include "platform/host_messages.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace {

SDL_AudioDeviceID sDevice = 0;
s16 sFrame[AX_FRAME_SAMPLES * 2];
u32 sUsed = AX_FRAME_SAMPLES; // stereo pairs of sFrame already played

void Pull(void* /*user*/, Uint8* stream, int len) {
    s16* out = reinterpret_cast<s16*>(stream);
    u32 pairs = static_cast<u32>(len) / 4;
    while (pairs > 0) {
        if (sUsed == AX_FRAME_SAMPLES) {
            AXRenderFrame(sFrame);
            AxDevice::CountFrame();
            sUsed = 0;
        }
        u32 n = AX_FRAME_SAMPLES - sUsed;
        if (n > pairs) n = pairs;
        std::memcpy(out, sFrame + sUsed * 2, n * 4);
        out += n * 2;
        sUsed += n;
        pairs -= n;
    }
}

} // namespace

bool AxDevice::OpenSdl(char* why, size_t whySize) {
    // ALSA prints a line for each device it fails to open; the reason that matters comes back in why.
    PlatformQuietHostMessages quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        snprintf(why, whySize, "%s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AX_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Pull;
    sUsed = AX_FRAME_SAMPLES;
    // No changes allowed: SDL converts to whatever the hardware wants.
    sDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sDevice == 0) {
        snprintf(why, whySize, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(sDevice, 0);
    return true;
}

void AxDevice::CloseSdl() {
    if (sDevice == 0) return;
    PlatformQuietHostMessages quiet;
    SDL_CloseAudioDevice(sDevice);
    sDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
