// The console's cache range calls. The host's caches are coherent with
// every reader of memory, so all are empty; callers keep them where the
// console needs them (data handed to the graphics hardware or the audio DSP).
#pragma once
#include "platform/os_types.h"

inline void DCStoreRange(void* /*start*/, u32 /*size*/) {}
inline void DCInvalidateRange(void* /*start*/, u32 /*size*/) {}
inline void DCFlushRange(void* /*start*/, u32 /*size*/) {}
inline void ICInvalidateRange(void* /*start*/, u32 /*size*/) {}
