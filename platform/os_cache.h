// The console's cache range calls. The host's caches are coherent with
// every reader of memory; callers keep the calls where the console needs them
// (data handed to the graphics hardware or the audio DSP). A store or flush
// tells the graphics layer, whose texture cache holds decoded copies of CPU
// memory; the others are empty.
#pragma once
#include "platform/os_types.h"

// Set by the graphics layer while it runs; null otherwise.
typedef void (*OSCacheStoreHook)(const void* start, u32 size);
inline OSCacheStoreHook gOSCacheStoreHook = nullptr;

inline void DCStoreRange(void* start, u32 size) {
    if (gOSCacheStoreHook) gOSCacheStoreHook(start, size);
}
inline void DCFlushRange(void* start, u32 size) {
    if (gOSCacheStoreHook) gOSCacheStoreHook(start, size);
}
inline void DCFlushRangeNoSync(void* start, u32 size) {
    if (gOSCacheStoreHook) gOSCacheStoreHook(start, size);
}
inline void PPCSync() {}
inline void DCInvalidateRange(void* /*start*/, u32 /*size*/) {}
inline void ICInvalidateRange(void* /*start*/, u32 /*size*/) {}
