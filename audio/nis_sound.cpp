#include "audio/nis_sound.h"

namespace {
u32 sQueued = 0;
bool sHasQueued = false;
} // namespace

void QueueNISStream(u32 streamID, int, NISStreamTimeCallback) {
    sQueued = streamID;
    sHasQueued = true;
}

bool IsNISStreamQueued(u32 streamID) { return sHasQueued && sQueued == streamID; }

void PlayNIS() {}

void QueueNISButtonThrough(u32 streamID) {
    if (sHasQueued && sQueued == streamID) sHasQueued = false;
}
