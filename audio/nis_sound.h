// A cinematic's own sound: its stream queued while the scene loads, started
// when the scene plays, cut short by a skip; and the engine revs that go with
// it and with the countdown after it. No stream is decoded yet: a queued
// stream counts as ready at once and reports no time.
#pragma once
#include "audio/system/sound_parts.h" // NIS_RevManager
#include "platform/os_types.h"

// time: the stream's play position as the stream reports it.
typedef void (*NISStreamTimeCallback)(unsigned streamID, int time);

void QueueNISStream(u32 streamID, int cameraTrack, NISStreamTimeCallback callback);
bool IsNISStreamQueued(u32 streamID);
void PlayNIS();
// The player skipped the cinematic: the queued stream is let go.
void QueueNISButtonThrough(u32 streamID);
