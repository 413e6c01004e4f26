// The driver interface of file-system devices: a driver opens, reads, seeks
// and sizes files on one medium, named by its device prefix ("dvd:", "null:",
// "gfil:"). The file system calls a driver only from its device's worker,
// except opens for quick file information, which run on the calling thread.
#pragma once
#include "platform/os_types.h"

namespace ToviFile {

constexpr int kDeviceNameSize = 16; // prefixes of up to 15 characters

class DeviceDriver {
public:
    // name: the device prefix, including its ":"; longer names are cut to 15 characters.
    explicit DeviceDriver(const char* name);
    virtual ~DeviceDriver();

    virtual int Init();     // when the device starts; 1 when ready
    virtual void Restore(); // releases what Init made
    // A driver handle, or -1 when the file is not there. A driver whose files
    // live inside another open file stores that file's FILESYSHANDLE pointer in
    // *location (left alone otherwise); reads then run on that file's device.
    virtual long Open(const char* name, int mode, long* location) = 0;
    virtual void Close(long handle) = 0;
    // The reads and seeks of a file inside another one get that file's driver and handle.
    virtual unsigned long Read(long handle, void* buffer, unsigned long size, DeviceDriver* ownerDriver, long ownerHandle) = 0;
    virtual unsigned long Write(long handle, const void* buffer, unsigned long size, DeviceDriver* ownerDriver, long ownerHandle);
    // whence 0: from the start, 1: from the current position, 2: from the end. The resulting position.
    virtual s64 Seek(long handle, s64 position, int whence, DeviceDriver* ownerDriver, long ownerHandle) = 0;
    virtual s64 Getsize(long handle) = 0;
    virtual s64 QueryLocation(long handle); // where the file lies on its medium; 0 when unknown
    virtual int Remove(const char* name);
    virtual s64 Getspace();
    virtual const char* GetName();
    virtual unsigned long GetOptimalReadSize(); // the largest piece a read should ask for; 0: no limit

protected:
    char mName[kDeviceNameSize];
};

} // namespace ToviFile

// "null:": finds no file; device 0, whose opens walk the search path.
class NullFileDriver : public ToviFile::DeviceDriver {
public:
    NullFileDriver() : DeviceDriver("null:") {}
    long Open(const char*, int, long*) override { return -1; }
    void Close(long) override {}
    unsigned long Read(long, void*, unsigned long, DeviceDriver*, long) override { return 0; }
    s64 Seek(long, s64, int, DeviceDriver*, long) override { return 0; }
    s64 Getsize(long) override { return 0; }
};

extern NullFileDriver nulldrv;
