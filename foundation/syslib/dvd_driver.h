// The disc device "dvd:": opens disc files through the platform's disc calls
// and splits every read into transfers that meet the drive's 32-byte rules,
// going through a bounce buffer where the caller's offset, length or memory
// do not. Its Read and Seek also serve the pack-file device's pack files.
#pragma once
#include "foundation/syslib/device_driver.h"
#include "foundation/syslib/list_single.h"
#include "platform/dvd.h"

// A disc file record; the driver handle returned by Open is its address.
struct DvdFileHandle : ToviStd::ListSingleNode<DvdFileHandle> {
    DVDFileInfo mFileInfo;
    u32 mPosition;
    u32 mLength;
};

class RevDvdFileDeviceDriver : public ToviFile::DeviceDriver {
public:
    RevDvdFileDeviceDriver() : DeviceDriver("dvd:") {}

    int Init() override;
    void Restore() override;
    // "dvd:" (exact case) and then one more character are dropped from the
    // name, "\" becomes "/"; names longer than kMaxName characters fail.
    long Open(const char* name, int mode, long* location) override;
    void Close(long handle) override;
    // Blocks the calling thread (only ever the disc device's worker) until the
    // bytes are in and the drive reports 0, 1 or 8.
    unsigned long Read(long handle, void* destination, unsigned long size, DeviceDriver* ownerDriver, long ownerHandle) override;
    s64 Seek(long handle, s64 offset, int whence, DeviceDriver* ownerDriver, long ownerHandle) override;
    s64 Getsize(long handle) override;
    s64 QueryLocation(long) override { return 0; }

    // The platform's completion of each transfer: posts one message.
    static void AyncDVDCallback(s32 result, DVDFileInfo* fileInfo);

    static constexpr int kMaxName = 255;
    static constexpr u32 kBounceSize = 32768;
    static constexpr u32 kBouncePiece = 16384;
    static constexpr s32 kTransferPriority = 2;
};

extern RevDvdFileDeviceDriver RevDvd_fdd;

// The transfer states of a read.
enum DvdReadState : int {
    kDvdReadShort = 1,     // the whole read is under 32 bytes: its blocks through the bounce buffer
    kDvdReadHeadBlock = 2, // the block holding a misaligned start, through the bounce buffer
    kDvdReadDirect = 3,    // whole blocks straight into the destination
    kDvdReadBounce = 4,    // up to 16 KB through the bounce buffer
    kDvdReadFinished = 5,
};
