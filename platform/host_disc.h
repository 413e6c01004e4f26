// The disc on this host: a read-only directory given at start-up.
#pragma once
#include <cstddef>

// Checks that `dir` is a readable directory and makes it the disc root.
// On failure writes one line naming the path and the fault to `error`.
bool PlatformDiscSetRoot(const char* dir, char* error, size_t errorSize);
const char* PlatformDiscGetRoot(); // "" before a root is set
