// A host directory held by one process at a time: two runs on one save
// directory would write the same input logs and saves over each other.
#pragma once
#include <cstddef>

// Takes the directory's lock (the file dir/.kerbline.lock, made owner-only
// when missing) for as long as the handle stays open; the lock goes with the
// process however it ends, so a file left by a killed run never blocks.
// Returns the handle (0 or more), or -1 with one line in error naming the
// directory and, when it is held, the process holding it.
int PlatformLockDirectory(const char* dir, char* error, size_t errorSize);
// Gives the lock up (tests; a run keeps its lock to the end).
void PlatformUnlockDirectory(int handle);
constexpr const char* kPlatformLockFileName = ".kerbline.lock";
