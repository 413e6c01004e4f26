// The audio device: the null and WAV sinks, main-loop pacing with its carried
// remainder, and the AI calls. The SDL2 sink lives in audio_sdl.cpp.
#include "platform/ax/audio_device.h"
#include "platform/ax/ai.h"
#include "platform/ax/audio_device_internal.h"
#include "platform/ax/ax.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Turns elapsed main-loop time into rendered audio frames and, for a WAV sink, appends them to a
// file. PlatformAudioOpen closes any earlier output, resets the pacing state and picks the sink.
// PlatformAudioAdvance then adds each step to a carried remainder and renders while a whole frame
// is due, unless SDL is the sink and pulls frames itself. PlatformAudioClose goes back over the
// WAV header, because the data size is known only at the end. All of them share the file-level
// state below, of which only the frame count is atomic.
constexpr u32 kWavHeaderSize = 44;

AudioSinkKind sSink = AudioSinkKind::kNull;
bool sOpen = false;
// Time handed over but not yet rendered, in samples x sPerSecond (so that
// steps in any unit carry exactly).
u64 sCarry = 0;
u64 sPerSecond = 1;
std::atomic<u64> sFrames{0};
FILE* sWav = nullptr;
const char* sWavPath = "";
char sWavPathStore[1024];
u64 sWavBytes = 0;
bool sWavFailed = false;
bool sAiInitialized = false;

void Le16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void Le32(u8* p, u32 v) {
    Le16(p, v);
    Le16(p + 2, v >> 16);
}

// Builds the 44-byte header for 16-bit stereo, 4 bytes per sample pair. The RIFF size leaves out
// its own tag and size field, hence 36 plus the data: 384 data bytes give 420.
void WavHeader(u8* h, u32 dataBytes) {
    std::memcpy(h, "RIFF", 4);
    Le32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Le32(h + 16, 16);
    Le16(h + 20, 1); // PCM
    Le16(h + 22, 2);
    Le32(h + 24, AX_SAMPLE_RATE);
    Le32(h + 28, AX_SAMPLE_RATE * 4);
    Le16(h + 32, 4);
    Le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Le32(h + 40, dataBytes);
}

void WavWrite(const s16* frame) {
    if (!sWav || sWavFailed) return;
    u8 bytes[AX_FRAME_SAMPLES * 4];
    for (u32 i = 0; i < AX_FRAME_SAMPLES * 2; ++i) Le16(bytes + i * 2, static_cast<u16>(frame[i]));
    // A RIFF file cannot describe more than 4 GB of data: stop writing there.
    if (sWavBytes + sizeof(bytes) > 0xFFFFFFFFu - 36) return;
    if (fwrite(bytes, 1, sizeof(bytes), sWav) != sizeof(bytes)) {
        OSReport("audio: %s: write failed: %s\n", sWavPath, strerror(errno));
        // The failure is latched: later frames are skipped and PlatformAudioClose returns false.
        sWavFailed = true;
        return;
    }
    sWavBytes += sizeof(bytes);
}

} // namespace

void AxDevice::CountFrame() { sFrames.fetch_add(1, std::memory_order_relaxed); }

bool PlatformAudioOpen(AudioSinkKind kind, const char* wavPath, char* error, size_t errorSize) {
    PlatformAudioClose();
    sCarry = 0;
    sPerSecond = 1;
    sFrames = 0;
    sSink = AudioSinkKind::kNull;
    if (kind == AudioSinkKind::kWavFile) {
        // A path too long to keep is refused, never cut to another file's name.
        if (!wavPath || strlen(wavPath) >= sizeof(sWavPathStore)) {
            snprintf(error, errorSize, "%.200s...: the audio file's path is too long", wavPath ? wavPath : "");
            return false;
        }
        snprintf(sWavPathStore, sizeof(sWavPathStore), "%s", wavPath);
        sWavPath = sWavPathStore;
        sWav = fopen(sWavPath, "wb");
        u8 header[kWavHeaderSize];
        // Holds the header's place with a data size of 0, so that samples start at byte 44.
        WavHeader(header, 0);
        if (!sWav || fwrite(header, 1, sizeof(header), sWav) != sizeof(header)) {
            snprintf(error, errorSize, "%s: cannot write the audio file: %s", sWavPath, strerror(errno));
            if (sWav) fclose(sWav);
            sWav = nullptr;
            return false;
        }
        sWavBytes = 0;
        sWavFailed = false;
        sSink = kind;
    } else if (kind == AudioSinkKind::kSdl) {
        char why[256];
        // On failure the sink stays kNull and the open still succeeds, so the main loop paces the
        // frames.
        if (AxDevice::OpenSdl(why, sizeof(why))) sSink = kind;
        else OSReport("audio: no output device (%s); audio goes nowhere\n", why);
    }
    sOpen = true;
    return true;
}

AudioSinkKind PlatformAudioGetSink() { return sSink; }

void PlatformAudioAdvance(s64 step, s64 perSecond) {
    if (!sOpen || sSink == AudioSinkKind::kSdl || step <= 0 || perSecond <= 0) return;
    if (u64(perSecond) != sPerSecond) {
        // Keeps the same carried time when the unit changes, rounding down to a whole unit.
        sCarry = sCarry * u64(perSecond) / sPerSecond;
        sPerSecond = u64(perSecond);
    }
    // With 60/3600 s at 32,000 Hz this adds 1,920,000 units. A 96-sample frame takes 345,600, so
    // five frames are rendered and 192,000 units (53 1/3 samples) stay carried.
    sCarry += u64(step) * AX_SAMPLE_RATE;
    const u64 frameUnits = u64{AX_FRAME_SAMPLES} * sPerSecond;
    s16 frame[AX_FRAME_SAMPLES * 2];
    while (sCarry >= frameUnits) {
        sCarry -= frameUnits;
        AXRenderFrame(frame);
        AxDevice::CountFrame();
        // Threads woken during rendering must sleep again before the next frame, or their results
        // would land in varying frames.
        PlatformWaitWokenThreads();
        if (sSink == AudioSinkKind::kWavFile) WavWrite(frame);
    }
}

bool PlatformAudioClose() {
    bool ok = true;
    if (sSink == AudioSinkKind::kSdl) AxDevice::CloseSdl();
    if (sWav) {
        u8 header[kWavHeaderSize];
        WavHeader(header, static_cast<u32>(sWavBytes));
        ok = !sWavFailed && fseek(sWav, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof(header), sWav) == sizeof(header);
        // fclose comes first in the expression so that the file is closed even after an earlier
        // failure; it can also report a failed flush.
        ok = fclose(sWav) == 0 && ok;
        if (!ok) OSReport("audio: %s: the file could not be completed\n", sWavPath);
        sWav = nullptr;
    }
    sSink = AudioSinkKind::kNull;
    sOpen = false;
    return ok;
}

u64 PlatformAudioFramesRendered() { return sFrames.load(std::memory_order_relaxed); }

void AIInit(u8* /*stack*/) { sAiInitialized = true; }
void AIReset() { sAiInitialized = false; }
bool AIIsInitialized() { return sAiInitialized; }
