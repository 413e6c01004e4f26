// Where the voice engine's frames go, and what paces them. A device that
// plays in real time (SDL2) pulls frames as it needs them. Otherwise the main
// loop hands over each frame's step: whole audio frames are rendered (the rest
// carried to the next step), each waiting until the threads it woke sleep
// again, so the output of a run repeats exactly. A WAV file or nothing takes
// those frames.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

enum class AudioSinkKind { kNull, kWavFile, kSdl };

// Opens the output, closing any open one. kSdl falls back to kNull (with a
// report) when no device opens; kWavFile returns false, naming the file and
// the fault in `error`, when the file cannot be created.
bool PlatformAudioOpen(AudioSinkKind kind, const char* wavPath, char* error, size_t errorSize);
AudioSinkKind PlatformAudioGetSink();
// Main-loop pacing: the frame's step, `step` / `perSecond` s (the main loop
// hands over its step in whole 1/3,600 s). Does nothing while a device pulls
// frames.
void PlatformAudioAdvance(s64 step, s64 perSecond);
// Stops the output; a WAV file gets its final sizes. Returns false, after a
// report, when the file could not be completed.
bool PlatformAudioClose();
u64 PlatformAudioFramesRendered(); // since the output was opened
