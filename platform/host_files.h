// Writable host files: debug output and logs the game writes (appends, dumps).
// They live in a host directory of their own, never inside the disc, which
// stays read-only. Names are console-style ("\" or "/", any case) and are
// resolved inside that directory; names that would leave it are refused.
#pragma once
#include <cstddef>
#include "platform/os_types.h"

// Makes dir (an existing, writable directory outside the disc root) the place
// for written files. On failure writes one line naming the path and the fault.
bool PlatformHostFilesSetRoot(const char* dir, char* error, size_t errorSize);
const char* PlatformHostFilesGetRoot(); // "" until set

// Open modes, the file system's numbers for them.
constexpr int kHostFileRead = 1;           // an existing file, read only
constexpr int kHostFileWriteExisting = 0;  // an existing file, for writing (appends)
constexpr int kHostFileCreate = 2;         // created when missing, for writing
constexpr int kHostFileTruncate = 6;       // created or emptied, for writing

// A handle (0 or more), or -1 when the file cannot be opened: missing, no
// directory set (reported), or the name is refused (reported).
s32 PlatformHostFileOpen(const char* name, int mode);
s32 PlatformHostFileWrite(s32 handle, u32 offset, const void* data, u32 size); // bytes written, -1 on error
s32 PlatformHostFileRead(s32 handle, u32 offset, void* data, u32 size);        // bytes read, -1 on error
// Makes the directory name (its parent must exist) inside the files' directory;
// true when it exists afterwards.
bool PlatformHostDirectoryMake(const char* name);
s64 PlatformHostFileSize(s32 handle); // -1 for a bad handle
// Replaces the file name with size bytes as one step: they go to a temporary
// file beside it, flushed to the device, then renamed over it, so a crash or a
// full disk leaves the old file whole. False (the old file untouched, the
// fault reported) on any failure.
bool PlatformHostFileReplace(const char* name, const void* data, u32 size);
// The same replacement for a writer that writes as it goes: Begin opens the
// temporary file (name + tempSuffix, beside it, empty) and answers a handle
// for PlatformHostFileWrite/Read, or -1 (reported). Commit flushes it, renames
// it over name and syncs the folder, closing the handle; Discard closes it and
// removes the temporary file. Until Commit the old file is untouched.
s32 PlatformHostFileReplaceBegin(const char* name, const char* tempSuffix = ".new");
bool PlatformHostFileReplaceCommit(s32 handle);
void PlatformHostFileReplaceDiscard(s32 handle);
void PlatformHostFileClose(s32 handle);
