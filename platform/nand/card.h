// The console's memory-card slots, which this system never addresses: only
// the probe the library uses to notice that the autosave device went away is
// here, and it always finds the device in place.
#pragma once
#include "platform/os_types.h"

constexpr s32 kCardResultReady = 0;

// Ready, with the sector size of the flash memory's files; memSize (null or
// not) receives 0.
s32 CARDProbeEx(s32 channel, s32* memSize, s32* sectorSize);
