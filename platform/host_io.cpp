// Host files by path, with an in-memory mode for tests.
#include "platform/host_io.h"

#include "platform/host_disc.h"
#include "platform/host_path_internal.h"
#include "platform/os_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Serves whole-path file calls from the host's disk or, in memory mode, from a map of byte
// vectors. Calls check the mode under the lock and finish there when it is on; otherwise they
// release the lock and use the disk. Size, read, write and rename first pass Allowed, which
// compares the path's real location with the disc root. No descriptor outlives a call, so callers
// track their own read offsets.
std::mutex sHostIoLock;
bool sMemory = false;
// Keyed by the path text exactly as given, so "a" and "./a" are two files here though they are one
// on disk.
std::map<std::string, std::vector<u8>> sFiles;

// The real path of the directory that would hold path, joined with its last component.
std::string RealTarget(const char* path) {
    std::string p = path;
    size_t slash = p.find_last_of('/');
    // Splits off the directory: "log" gives ".", "/log" gives "/", and "/a/log" gives "/a". The
    // directory alone is resolved, because the file itself may not exist yet.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string real = PlatformHostPath::RealDirectory(dir.c_str());
    if (real.empty()) return std::string();
    // A root directory already ends in a slash, so "/log" does not become "//log".
    return real + (real == "/" ? "" : "/") + name;
}

// False, after a report, for a path that is empty or lies inside the disc.
bool Allowed(const char* path, const char* what) {
    if (!path || !*path) {
        OSReport("host file: %s: no path given\n", what);
        return false;
    }
    // Memory files do not touch the host, so the disc cannot be changed.
    if (sMemory) return true;
    std::string disc = PlatformDiscGetRoot();
    if (disc.empty()) return true;
    std::string target = RealTarget(path);
    // An empty target means the parent directory could not be resolved; the path is let through
    // and the caller's own file call decides the outcome.
    if (!target.empty() && PlatformHostPath::IsInside(disc, target)) {
        OSReport("host file: %s: refused %s: it lies inside the read-only disc %s\n", what, path, disc.c_str());
        return false;
    }
    return true;
}

} // namespace

// The files are dropped on leaving the mode as well as on entering, so one test's files do not
// reach the next.
void PlatformHostIOUseMemory(bool enable) {
    std::lock_guard<std::mutex> lock(sHostIoLock);
    sMemory = enable;
    sFiles.clear();
}

s64 PlatformHostIOSize(const char* path) {
    if (!path || !*path) return -1;
    {
        std::lock_guard<std::mutex> lock(sHostIoLock);
        if (sMemory) {
            auto it = sFiles.find(path);
            return it == sFiles.end() ? -1 : static_cast<s64>(it->second.size());
        }
    }
    if (!Allowed(path, "size")) return -1;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

s32 PlatformHostIORead(const char* path, u64 offset, void* buffer, u32 size) {
    // The count comes back as a signed 32-bit value, so a request for 3000000000 bytes is cut to
    // 2147483647 rather than returned as a negative number.
    if (size > INT32_MAX) size = INT32_MAX;
    {
        std::lock_guard<std::mutex> lock(sHostIoLock);
        if (sMemory) {
            auto it = sFiles.find(path ? path : "");
            if (it == sFiles.end()) {
                OSReport("host file: cannot read %s: no such file\n", path ? path : "(null)");
                return -1;
            }
            const std::vector<u8>& f = it->second;
            // Must come before the subtraction, which is unsigned and would wrap for an offset
            // past the end. With 7 bytes, offset 5 and size 8, n becomes 2.
            if (offset >= f.size()) return 0;
            u64 n = f.size() - offset;
            if (n > size) n = size;
            memcpy(buffer, f.data() + offset, n);
            return static_cast<s32>(n);
        }
    }
    if (!Allowed(path, "read")) return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        OSReport("host file: cannot read %s: %s\n", path, strerror(errno));
        return -1;
    }
    u32 done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<u8*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes gives -1, not a short count as PlatformHostFileRead does, so
        // the buffer may be partly filled on failure.
        if (n < 0) {
            OSReport("host file: cannot read %s at %llu: %s\n", path, static_cast<unsigned long long>(offset + done),
                     strerror(errno));
            close(fd);
            return -1;
        }
        if (n == 0) break;
        done += static_cast<u32>(n);
    }
    close(fd);
    return static_cast<s32>(done);
}

// Shared by append and truncate, which differ in the flag they pass. On a failure partway, the
// bytes already written stay in the file.
static bool WriteFile(const char* path, const void* data, u32 size, int flags, const char* what) {
    {
        std::lock_guard<std::mutex> lock(sHostIoLock);
        if (sMemory) {
            if (!path || !*path) {
                OSReport("host file: %s: no path given\n", what);
                return false;
            }
            std::vector<u8>& f = sFiles[path];
            // Without this flag the new bytes go after the old: "abc" then "defg" makes 7 bytes.
            if (flags & O_TRUNC) f.clear();
            const u8* p = static_cast<const u8*>(data);
            f.insert(f.end(), p, p + size);
            return true;
        }
    }
    if (!Allowed(path, what)) return false;
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        OSReport("host file: cannot %s %s: %s\n", what, path, strerror(errno));
        return false;
    }
    const u8* p = static_cast<const u8*>(data);
    u32 done = 0;
    while (done < size) {
        ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a fault here, since retrying with no progress could loop for ever.
        if (n <= 0) {
            OSReport("host file: cannot %s %s: %s\n", what, path, n < 0 ? strerror(errno) : "nothing written");
            close(fd);
            return false;
        }
        done += static_cast<u32>(n);
    }
    // Some file systems report a failed write as late as close, so its result decides success too.
    if (close(fd) != 0) {
        OSReport("host file: cannot %s %s: %s\n", what, path, strerror(errno));
        return false;
    }
    return true;
}

bool PlatformHostIOAppend(const char* path, const void* data, u32 size) {
    return WriteFile(path, data, size, O_APPEND, "append to");
}

// With size 0 the write loop does not run; opening with O_TRUNC does all the work.
bool PlatformHostIOTruncate(const char* path) { return WriteFile(path, nullptr, 0, O_TRUNC, "create"); }

bool PlatformHostIOIdentify(const char* path, PlatformHostIOFileId* out) {
    if (!path || !*path || !out) return false;
    {
        std::lock_guard<std::mutex> lock(sHostIoLock);
        if (sMemory) {
            // A missing name fails as it would on disk. For a present one the hash of its name
            // stands in for the inode, beside a device number of all one bits.
            if (sFiles.find(path) == sFiles.end()) return false;
            *out = {~0ull, std::hash<std::string>()(path)};
            return true;
        }
    }
    // Non-blocking, so that a FIFO in its place answers at once.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Asked of the open descriptor, so the device and inode belong to the file that was reached,
    // even if the path is changed meanwhile.
    const bool ok = fstat(fd, &st) == 0;
    close(fd);
    if (!ok) return false;
    *out = {static_cast<u64>(st.st_dev), static_cast<u64>(st.st_ino)};
    return true;
}

bool PlatformHostIORename(const char* from, const char* to) {
    {
        std::lock_guard<std::mutex> lock(sHostIoLock);
        if (sMemory) {
            auto it = sFiles.find(from ? from : "");
            if (it == sFiles.end() || !to || !*to) {
                OSReport("host file: cannot rename %s to %s: no such file\n", from ? from : "(null)", to ? to : "(null)");
                return false;
            }
            // The bytes are moved out before the erase destroys their entry; this order also keeps
            // the contents when both names are equal.
            std::vector<u8> bytes = std::move(it->second);
            sFiles.erase(it);
            sFiles[to] = std::move(bytes);
            return true;
        }
    }
    // Both ends are checked, because a rename removes the source from its directory as well as
    // writing the target.
    if (!Allowed(from, "rename") || !Allowed(to, "rename")) return false;
    // On the disk first: a crash after the rename must not leave an empty file in place of the old one.
    int fd = open(from, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        OSReport("host file: cannot rename %s to %s: %s\n", from, to, strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    // rename does not cross file systems, and there is no fallback to copying, so both paths must
    // be on the same one.
    if (rename(from, to) != 0) {
        OSReport("host file: cannot rename %s to %s: %s\n", from, to, strerror(errno));
        return false;
    }
    return true;
}
