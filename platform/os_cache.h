// The console's data-cache range calls. The host's caches are coherent with
// every reader of memory, so both are empty; callers keep them where the
// console needs them (data handed to the graphics hardware).
#pragma once
#include "platform/os_types.h"

inline void DCStoreRange(void* /*start*/, u32 /*size*/) {}
inline void DCInvalidateRange(void* /*start*/, u32 /*size*/) {}
