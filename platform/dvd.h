// The console's disc calls over the host disc directory (platform/host_disc.h):
// path to entry number, open by entry, prioritised asynchronous reads with a
// completion callback, and the drive status. The disc is read-only.
// Transfers must follow the drive's rules: the memory address and the length
// a multiple of 32 bytes, the disc offset a multiple of 4; anything else stops.
#pragma once
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "platform/os_types.h"

// Drive states reported by DVDGetDriveStatus (our names, the drive's numbers).
constexpr s32 kDvdDriveFatal = -1;
constexpr s32 kDvdDriveReady = 0;     // idle, the last command ended
constexpr s32 kDvdDriveBusy = 1;      // a command is running
constexpr s32 kDvdDriveNoDisc = 4;
constexpr s32 kDvdDriveCoverOpen = 5;
constexpr s32 kDvdDriveWrongDisc = 6;
constexpr s32 kDvdDrivePausing = 8;
constexpr s32 kDvdDriveRetry = 11;

struct DVDFileInfo;
// result: the bytes transferred, or -1 when the transfer failed.
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

// One transfer in flight per file record (the console keeps its command block
// inside the file record too). Fields belong to the platform.
struct DVDCommandBlock {
    void* mAddress;
    s32 mLength;
    s32 mOffset;
    s32 mPriority;
    DVDCallback mCallback;
    s32 mState;        // 0 idle, 1 queued or held, 2 completing
    u64 mSerial;       // submission order
    OSAlarm mAlarm;    // delivers the completion when a latency is set
    DVDCommandBlock* mNextHeld;
};

struct DVDFileInfo {
    DVDCommandBlock mBlock;
    s32 mEntry;      // -1 when closed
    u32 mLength;     // file length in bytes
    s32 mHostFile;   // the host's descriptor, read-only
    void* mUser;     // free for the caller
};

// The entry number of a disc path ("\" or "/" separated, any case, a leading
// separator for the disc root), or -1 when there is no such entry. Paths that
// would leave the disc ("..", device prefixes, links out of the tree) are
// refused with a report and give -1.
s32 DVDConvertPathToEntrynum(const char* path);
// Opens a file entry read-only. False for an unknown entry or a directory.
bool DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);
bool DVDClose(DVDFileInfo* fileInfo);
// Starts a read of length bytes at offset into address; callback runs when it
// ends ("interrupt context": it must not block). Bytes past the end of the
// file read as zeros, as the disc's last sector does. Priority 0 is the most urgent.
// False when the file is not open or a transfer is already in flight on it.
bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, s32 length, s32 offset, DVDCallback callback, s32 priority);
// A disc directory that has gone away reads as no disc (kDvdDriveNoDisc).
s32 DVDGetDriveStatus();
// Whether the host's disc directory is there at this moment (it goes away
// when it is unmounted or moved, at a time no run can repeat).
bool PlatformDvdHostDiscPresent();
// From the first call on, the drive status takes the disc's presence only
// from here: told at fixed points of a run (with the value its input log
// gives back), every status read in between, on any thread, sees the same
// disc in a capture and in its replay. Before it, the host is looked at live.
void PlatformDvdTellDiscPresent(bool present);
// Opens and look-ups of names new to the drive made while the host's disc
// directory is away wait for it to come back (or for the power button) and
// then go ahead; the number of such waits so far.
int PlatformDvdHostDiscWaits();

// The disc's identity: its game name first (four characters).
struct DVDDiskID {
    char mGameName[4];
    char mCompany[2];
    u8 mDiskNumber;
    u8 mGameVersion;
};
void DVDInit(); // the drive needs no start-up on the host
DVDDiskID* DVDGetCurrentDiskID();
// Off: the game shows its own screen for a fatal drive error.
void DVDSetAutoFatalMessaging(bool on);
bool DVDGetAutoFatalMessaging();
// Asks the drive to check the disc again; the host's check ends at once.
bool DVDCheckDiskAsync(DVDCommandBlock* block, void (*callback)(s32 result, DVDCommandBlock* block));
int PlatformDvdDiskChecks(); // calls of DVDCheckDiskAsync

// Modelled timing (headless runs): the drive serves one transfer at a time in
// priority order, each taking a fixed seek plus its bytes at a fixed rate of
// the time base, and completes it by an alarm. Under the virtual clock a
// run's completions then depend only on what was read, never on the host.
// Off: the host's drive thread completes reads as fast as the host reads.
constexpr OSTime kDvdModelSeekTicks = OSMillisecondsToTicks(2);
constexpr s64 kDvdModelBytesPerSecond = 8 * 1024 * 1024;
void PlatformDvdModelTiming(bool on);
bool PlatformDvdIsModelTiming();
constexpr OSTime PlatformDvdModelTicks(s32 length) {
    return kDvdModelSeekTicks + static_cast<OSTime>(length) * OS_TIMER_CLOCK / kDvdModelBytesPerSecond;
}

// Test mode: transfers complete synchronously inside DVDReadAsyncPrio (no
// drive thread), every transfer is logged, and latency, completion order and
// the drive status can be injected. Turning it on or off clears the log,
// counters and injections.
void PlatformDvdSetTestMode(bool on);
bool PlatformDvdIsTestMode();
// Each completion arrives `ticks` of the time base after its submission (an alarm:
// under the virtual clock, when the clock is advanced). 0: at once.
void PlatformDvdSetLatency(OSTime ticks);
// While on, completions are kept back until released, in any order the test picks.
void PlatformDvdHoldCompletions(bool hold);
int PlatformDvdHeldCompletions();
// Delivers the index-th held completion (0 = the oldest still held). False when there is none.
bool PlatformDvdReleaseCompletion(int index);
// The next `polls` calls of DVDGetDriveStatus report status (-1: until set again);
// after them the drive reports ready.
void PlatformDvdSetDriveStatus(s32 status, int polls = -1);
// Appends a state for `polls` calls (-1: until set again) after the ones set
// or queued before it, so a test scripts a sequence (cover open, busy, ready).
void PlatformDvdQueueDriveStatus(s32 status, int polls);
int PlatformDvdStatusPolls(); // calls of DVDGetDriveStatus since test mode was set

struct PlatformDvdTransfer {
    s32 mEntry;
    s32 mOffset;
    s32 mLength;
    s32 mPriority;
    u64 mAddress;
};
int PlatformDvdTransferCount();
PlatformDvdTransfer PlatformDvdGetTransfer(int index);
void PlatformDvdClearTransfers();
int PlatformDvdOpenCount(); // successful DVDFastOpen calls in test mode
// While on, every file opened is reported with its size ("disc: opened NAME (N
// bytes)"), and the first read of each ("disc: read NAME").
void PlatformDvdTraceOpens(bool on);
