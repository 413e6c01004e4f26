// The console's flash file system as the memory-card driver calls it: one
// title directory of flat files, whose writes go through the safe-open pair
// so that new content appears only when the file is closed. Two stand-ins
// carry it: the host's save directory (<save>/nand/) and an in-memory store
// for tests that can fail any call (nand_memory.h).
#pragma once
#include "platform/os_types.h"

// Results; the failures are negative.
constexpr s32 kNandOk = 0;
constexpr s32 kNandAccess = -1;     // not allowed (a file opened for reading written, say)
constexpr s32 kNandIoError = -4;    // the medium failed
constexpr s32 kNandEccCrash = -5;   // the data is damaged
constexpr s32 kNandExists = -6;
constexpr s32 kNandInvalid = -8;    // a bad argument or a refused name
constexpr s32 kNandMaxBlocks = -9;  // the title's area or the console has no block left
constexpr s32 kNandMaxFd = -10;     // every descriptor is in use
constexpr s32 kNandMaxFiles = -11;  // no file entry left
constexpr s32 kNandNoExists = -12;
constexpr s32 kNandAuthentication = -15; // the data fails its check
constexpr s32 kNandFatal = -128;

// Open modes.
constexpr u8 kNandRead = 1;
constexpr u8 kNandWrite = 2;
constexpr u8 kNandReadWrite = 3;

// Seek origins.
constexpr s32 kNandSeekSet = 0;
constexpr s32 kNandSeekCur = 1;
constexpr s32 kNandSeekEnd = 2;

// Permission bits: owner, group, others, read and write each.
constexpr u8 kNandOwnerRead = 0x10, kNandOwnerWrite = 0x20;
constexpr u8 kNandGroupRead = 0x04, kNandGroupWrite = 0x08;
constexpr u8 kNandOtherRead = 0x01, kNandOtherWrite = 0x02;

constexpr u32 kNandBlockSize = 16384; // a file-system block: one sector
constexpr unsigned kNandMaxName = 12; // file names: letters, digits, "_" and "."
constexpr unsigned kNandMaxPath = 64;

struct NANDFileInfo {
    s32 mDescriptor = -1; // the stand-in's slot, -1 when closed
    u8 mAccess = 0;
    u8 mSafe = 0;
};

struct NANDStatus {
    u32 mOwnerId = 0;
    u16 mGroupId = 0;
    u8 mAttribute = 0;
    u8 mPermission = 0;
};

// Readies the store; an unfinished safe write of an earlier run (a temporary
// file its process left) is removed. kNandFatal with no store (no writable
// save directory).
s32 NANDInit();
s32 NANDGetHomeDir(char path[kNandMaxPath]);
// Only the title's own directory exists.
s32 NANDChangeDir(const char* path);
// An empty file; kNandExists when there is one.
s32 NANDCreate(const char* name, u8 permission, u8 attribute);
s32 NANDGetStatus(const char* name, NANDStatus* status);
s32 NANDSetStatus(const char* name, const NANDStatus* status);
s32 NANDOpen(const char* name, NANDFileInfo* info, u8 access);
// A file safe-opened for writing is discarded: the old content stays.
s32 NANDClose(NANDFileInfo* info);
// For writing, the file's content is copied into a temporary file beside it,
// which every write changes; buffer (length bytes) is the caller's copy area.
s32 NANDSafeOpen(const char* name, NANDFileInfo* info, u8 access, void* buffer, u32 length);
// Commits a safe write: the temporary file replaces the old one whole.
s32 NANDSafeClose(NANDFileInfo* info);
// The new position, or a failure.
s32 NANDSeek(NANDFileInfo* info, s32 offset, s32 origin);
// Bytes moved, or a failure.
s32 NANDRead(NANDFileInfo* info, void* buffer, u32 length);
s32 NANDWrite(NANDFileInfo* info, const void* buffer, u32 length);
s32 NANDGetLength(NANDFileInfo* info, u32* length);
s32 NANDDelete(const char* name);
// Null or the title's directory. nameList null: *count receives the number of
// files; else up to *count names, each followed by a zero, in name order.
s32 NANDReadDir(const char* path, char* nameList, u32* count);
// The title's free blocks and file entries.
s32 NANDGetAvailableArea(u32* blocks, u32* inodes);
// *answer: 0 when blocks and files more fit, else bits: 0x1 the title's
// blocks, 0x2 its files, 0x4 the console's blocks, 0x8 its files run short.
s32 NANDCheck(u32 blocks, u32 inodes, u32* answer);

// Development switch (the NandStopAfterSector setting): 0, off; else once the
// process has written that many sectors (16 KB blocks a write reaches into)
// it reports the sector and the file on stderr and stops itself (SIGSTOP),
// still inside the write, its safe write uncommitted, so that a test can kill
// it there as a power cut would. Continued, it goes on as if never stopped.
extern int gNandStopAfterSector;
// Sectors written since the process started (what the switch counts).
u32 NANDSectorsWritten();
