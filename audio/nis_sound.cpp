/*
 * Passes each cinematic call on to the global audio object and does nothing while there is none;
 * the queued check then answers true, so no caller waits.
 */
#include "audio/nis_sound.h"

#include "audio/system/uqx_sound.h"

void QueueNISStream(u32 streamID, int cameraTrack, NISStreamTimeCallback) {
    if (g_pUqXSound) g_pUqXSound->QueueNISStream(streamID, cameraTrack, nullptr);
}

bool IsNISStreamQueued(u32) { return g_pUqXSound ? g_pUqXSound->IsNISStreamQueued() : true; }

void PlayNIS() {
    if (g_pUqXSound) g_pUqXSound->PlayNIS();
}

void QueueNISButtonThrough(u32 streamID) {
    if (g_pUqXSound) g_pUqXSound->QueueNISButtonThrough(streamID, 0);
}

void NISSoundFinished() {
    if (g_pUqXSound) g_pUqXSound->NISFinished();
}
