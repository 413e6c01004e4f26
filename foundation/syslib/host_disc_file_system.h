// The file system started over a host folder standing in for the disc, in the
// disc's test mode: what tests and benchmarks that read files through the
// game's own file layer set up first. No test framework here, so benchmarks
// can use it too.
#pragma once
#include "foundation/memory/allocator.h"
#include "foundation/syslib/file_system.h"
#include "platform/dvd.h"
#include "platform/host_disc.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace kltest {

// Zero handles or operations keep the file system's own defaults. False, with
// the reason in err, when the folder can't be the disc or the file system
// doesn't start.
inline bool StartHostDiscFileSystem(const std::filesystem::path& root, char* err, size_t errSize, int handles = 0,
                                    int operations = 0) {
    if (!PlatformDiscSetRoot(root.c_str(), err, errSize)) return false;
    PlatformDvdSetTestMode(true);
    FILESYSOPTS o;
    o.mSize = kFileSysOptsSize;
    FILE_getopts(&o);
    o.mAllocator = gMemoryAllocator;
    if (handles > 0) o.mNumHandles = handles;
    if (operations > 0) o.mNumOperations = operations;
    FILE_setopts(&o);
    if (FILE_init(nullptr, 0) != 1) {
        std::snprintf(err, errSize, "the file system did not start over %s", root.c_str());
        return false;
    }
    return true;
}

inline void StopHostDiscFileSystem() {
    FILE_restore();
    PlatformDvdSetTestMode(false);
}

} // namespace kltest
