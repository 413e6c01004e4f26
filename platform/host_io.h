// Files on the development host, named by host path: the input logs that a
// developer captures and replays live beside the game on the host, never on
// the disc. Each call opens and closes the file. A memory mode keeps the files
// in memory, for tests.
#pragma once
#include "platform/os_types.h"

// Bytes in the file, or -1 when it cannot be opened (nothing is reported: a
// missing file is an ordinary answer).
s64 PlatformHostIOSize(const char* path);
// Reads up to size bytes from offset: the bytes read (0 at or past the end),
// or -1 when the file cannot be read (reported).
s32 PlatformHostIORead(const char* path, u64 offset, void* buffer, u32 size);
// Appends, creating the file when missing. False, after a report, on any fault.
bool PlatformHostIOAppend(const char* path, const void* data, u32 size);
// Creates the file, or empties it. False, after a report, on any fault.
bool PlatformHostIOTruncate(const char* path);

// What makes two paths one file (device and inode; in the memory mode, the name).
struct PlatformHostIOFileId {
    u64 mDevice = 0;
    u64 mInode = 0;
    bool operator==(const PlatformHostIOFileId&) const = default;
};
// The identity of the file path reaches (links followed), taken from the open
// file. False when it cannot be opened (nothing is reported).
bool PlatformHostIOIdentify(const char* path, PlatformHostIOFileId* out);
// Puts a finished file in place of `to` in one step, so a reader of `to` sees
// the old file or the new one, never a part. False, after a report, on any fault.
bool PlatformHostIORename(const char* from, const char* to);

// Paths inside the disc root are refused by every call (reported): the disc
// stays read-only and its files are never mistaken for logs.

// Tests: files kept in memory instead (entering the mode empties it).
void PlatformHostIOUseMemory(bool enable);
