// The disc on this host: a read-only directory given at start-up.
#pragma once
#include <cstddef>

// Checks that `dir` is a readable directory and makes it the disc root.
// On failure writes one line naming the path and the fault to `error`.
bool PlatformDiscSetRoot(const char* dir, char* error, size_t errorSize);
const char* PlatformDiscGetRoot(); // "" before a root is set
// A fingerprint of the disc's contents: every file's path under the root, its
// size and its bytes (special files and what cannot be read by their names
// alone). Reads the whole disc: for input logs, which must replay on the disc
// they were captured on, not for every run. 0 before a root is set.
unsigned PlatformDiscFingerprint();
