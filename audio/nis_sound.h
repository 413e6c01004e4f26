// A cinematic's own sound as the cinematics call it: its stream queued while
// the scene loads (by the scene's name hash, the key of its cut-scene audio
// settings), started when the scene plays, let go by a skip and ended with
// the scene; the audio system's cut-scene stream object does the work.
#pragma once
#include "audio/system/sound_parts.h" // NIS_RevManager
#include "platform/os_types.h"

// time: the stream's play position as the stream reports it.
typedef void (*NISStreamTimeCallback)(unsigned streamID, int time);

void QueueNISStream(u32 streamID, int cameraTrack, NISStreamTimeCallback callback);
// True once the queued audio is buffered (and whenever nothing is to be waited for).
bool IsNISStreamQueued(u32 streamID);
void PlayNIS();
// The player skipped the cinematic: the queued stream is let go.
void QueueNISButtonThrough(u32 streamID);
// The cinematic ended: its audio stops unless it keeps playing.
void NISSoundFinished();
