// Writable host files below their own directory.
#include "platform/host_files.h"

#include "platform/host_disc.h"
#include "platform/host_path_internal.h"
#include "platform/os_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
// Opens, reads, writes and replaces files below one writable directory. Calls that take a name
// copy the root under sLock, resolve the name inside it, and check that the root is not inside the
// disc before they touch the file. Handles are plain file descriptors, and reads and writes carry
// their own offset. A replacement also has an entry in sPending from its begin to its commit or
// discard. The same lock guards that table, and it is released before the slow disk work of a
// commit.
std::mutex sLock;
std::string sRoot;
} // namespace

// The path is resolved before the disc check, so a symlink that leads into the disc is caught. The
// root is replaced after the last check, so a failed call keeps the old one. With no disc root set
// yet the disc check is skipped, which is why the calls that write repeat it.
bool PlatformHostFilesSetRoot(const char* dir, char* error, size_t errorSize) {
    std::string real = PlatformHostPath::RealDirectory(dir);
    if (real.empty()) {
        snprintf(error, errorSize, "files: %s: %s", dir ? dir : "(null)", dir && *dir ? strerror(errno) : "no directory given");
        return false;
    }
    struct stat st;
    if (stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        snprintf(error, errorSize, "files: %s: not a directory", dir);
        return false;
    }
    if (access(real.c_str(), W_OK | X_OK) != 0) {
        snprintf(error, errorSize, "files: %s: %s", dir, strerror(errno));
        return false;
    }
    std::string disc = PlatformDiscGetRoot();
    if (!disc.empty() && PlatformHostPath::IsInside(disc, real)) {
        snprintf(error, errorSize, "files: %s: lies inside the disc %s, which is read-only", dir, disc.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(sLock);
    sRoot = real;
    return true;
}

// Set at start-up, before any file is written.
const char* PlatformHostFilesGetRoot() { return sRoot.c_str(); }

s32 PlatformHostFileOpen(const char* name, int mode) {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(sLock);
        root = sRoot;
    }
    if (root.empty()) {
        OSReport("files: cannot open \"%s\": no directory for written files is set\n", name ? name : "(null)");
        return -1;
    }
    int flags;
    switch (mode) {
    case kHostFileRead: flags = O_RDONLY; break;
    case kHostFileWriteExisting: flags = O_RDWR; break;
    case kHostFileCreate: flags = O_RDWR | O_CREAT; break;
    case kHostFileTruncate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    default: return -1;
    }
    // Tells the resolver whether this mode may make the file: true for modes 2 and 6, false for 0
    // and 1.
    bool create = (flags & O_CREAT) != 0;
    std::string path, fault;
    PlatformHostPath::Result r = PlatformHostPath::ResolveInside(root, name, create, path, fault);
    if (r == PlatformHostPath::Result::kRefused) {
        OSReport("files: refused \"%s\": %s\n", name ? name : "(null)", fault.c_str());
        return -1;
    }
    // Failures other than a refusal go unreported here, since a missing file is an ordinary
    // answer.
    if (r != PlatformHostPath::Result::kFound) return -1;
    // The disc may have been chosen after the directory: never write into it.
    std::string disc = PlatformDiscGetRoot();
    if (!disc.empty() && PlatformHostPath::IsInside(disc, root)) {
        OSReport("files: refused \"%s\": the directory lies inside the read-only disc\n", name);
        return -1;
    }
    // O_NOFOLLOW makes the open fail if the last component is a symlink, so a link put there after
    // the name was resolved is not followed. The permission bits matter just when the file is
    // created.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    struct stat st;
    // A directory can be opened for reading, so the type is checked too. It is asked of the
    // descriptor, not the path, so the answer is about the very file that was opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Repeats pwrite until all bytes are out, because one call may take just a part. An error after
// some progress gives the short count: if 6 of 10 bytes fit before the disk fills, the result is
// 6, not -1. Callers must therefore compare the result with size.
s32 PlatformHostFileWrite(s32 handle, u32 offset, const void* data, u32 size) {
    if (handle < 0) return -1;
    const u8* p = static_cast<const u8*>(data);
    u32 done = 0;
    while (done < size) {
        // The offset is widened to off_t before done is added, so with a 64-bit off_t the sum does
        // not wrap at 4 GiB.
        ssize_t n = pwrite(handle, p + done, size - done, static_cast<off_t>(offset) + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<s32>(done) : -1;
        }
        done += static_cast<u32>(n);
    }
    return static_cast<s32>(done);
}

s32 PlatformHostFileRead(s32 handle, u32 offset, void* data, u32 size) {
    if (handle < 0) return -1;
    u8* p = static_cast<u8*>(data);
    u32 done = 0;
    while (done < size) {
        ssize_t n = pread(handle, p + done, size - done, static_cast<off_t>(offset) + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<s32>(done) : -1;
        // End of file: reading 4 bytes at offset 8 of a 10-byte file gets 2, then 0, and returns
        // 2.
        if (n == 0) break;
        done += static_cast<u32>(n);
    }
    return static_cast<s32>(done);
}

bool PlatformHostDirectoryMake(const char* name) {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(sLock);
        root = sRoot;
    }
    std::string path, fault;
    const PlatformHostPath::Result r = PlatformHostPath::ResolveInside(root, name, true, path, fault);
    if (r == PlatformHostPath::Result::kRefused) {
        OSReport("files: refused \"%s\": %s\n", name ? name : "(null)", fault.c_str());
        return false;
    }
    if (r != PlatformHostPath::Result::kFound) return false;
    std::string disc = PlatformDiscGetRoot();
    if (!disc.empty() && PlatformHostPath::IsInside(disc, root)) return false;
    struct stat st;
    // A directory that is already there counts as success; a file of that name does not.
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path.c_str(), 0755) == 0;
}

s64 PlatformHostFileSize(s32 handle) {
    struct stat st;
    if (handle < 0 || fstat(handle, &st) != 0) return -1;
    return st.st_size;
}

// A handle from a replacement belongs to commit or discard instead: closing it here would leave
// its sPending entry and its temporary file behind.
void PlatformHostFileClose(s32 handle) {
    if (handle >= 0) close(handle);
}

namespace {
// The temporary files of replacements begun and not yet committed or discarded.
struct Pending {
    // Held as copies, so the caller's name need not outlive the begin call.
    std::string mTemp, mPath, mName;
};
std::map<s32, Pending> sPending;
} // namespace

s32 PlatformHostFileReplaceBegin(const char* name, const char* tempSuffix) {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(sLock);
        root = sRoot;
    }
    if (root.empty()) {
        OSReport("files: cannot save \"%s\": no directory for written files is set\n", name ? name : "(null)");
        return -1;
    }
    std::string path, fault;
    if (PlatformHostPath::ResolveInside(root, name, true, path, fault) != PlatformHostPath::Result::kFound) {
        OSReport("files: refused \"%s\": %s\n", name ? name : "(null)", fault.empty() ? "cannot be made" : fault.c_str());
        return -1;
    }
    std::string disc = PlatformDiscGetRoot();
    if (!disc.empty() && PlatformHostPath::IsInside(disc, root)) {
        OSReport("files: refused \"%s\": the directory lies inside the read-only disc\n", name);
        return -1;
    }
    // Added to the resolved path, so the temporary file lands in the target's own directory, where
    // rename can swap it in as one step: save.dat is written as save.dat.new.
    const std::string temp = path + (tempSuffix ? tempSuffix : ".new");
    // O_TRUNC empties a temporary file left by a killed run. The rename keeps this file's mode, so
    // a replaced file ends up readable by its owner alone, unlike one made by
    // PlatformHostFileOpen.
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        OSReport("files: cannot save \"%s\": %s: %s\n", name, temp.c_str(), strerror(errno));
        return -1;
    }
    std::lock_guard<std::mutex> lock(sLock);
    sPending[fd] = Pending{temp, path, name};
    return fd;
}

bool PlatformHostFileReplaceCommit(s32 handle) {
    Pending p;
    {
        std::lock_guard<std::mutex> lock(sLock);
        auto it = sPending.find(handle);
        if (it == sPending.end()) return false;
        p = it->second;
        // Taking the entry out under the lock makes a handle good for one commit or discard. A
        // second call finds nothing and does not close a descriptor number that may by then belong
        // to another file.
        sPending.erase(it);
    }
    // The bytes must reach the device before the rename, or a crash could leave the new name on
    // incomplete data. errno is saved because close may change it.
    const bool flushed = fsync(handle) == 0;
    const int err = errno;
    close(handle);
    if (!flushed || rename(p.mTemp.c_str(), p.mPath.c_str()) != 0) {
        OSReport("files: cannot save \"%s\": %s\n", p.mName.c_str(), strerror(flushed ? errno : err));
        unlink(p.mTemp.c_str());
        return false;
    }
    // The rename itself is durable only once the directory is flushed.
    const std::string::size_type slash = p.mPath.rfind('/');
    int dir = open(slash == std::string::npos ? "." : p.mPath.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The result is not checked: the new file is already in place, so the commit still answers
        // true.
        fsync(dir);
        close(dir);
    }
    return true;
}

void PlatformHostFileReplaceDiscard(s32 handle) {
    Pending p;
    {
        std::lock_guard<std::mutex> lock(sLock);
        auto it = sPending.find(handle);
        if (it == sPending.end()) return;
        p = it->second;
        sPending.erase(it);
    }
    close(handle);
    unlink(p.mTemp.c_str());
}

bool PlatformHostFileReplace(const char* name, const void* data, u32 size) {
    const s32 fd = PlatformHostFileReplaceBegin(name);
    if (fd < 0) return false;
    // A short count is a failure as well, and discarding then leaves the old file as it was.
    if (PlatformHostFileWrite(fd, 0, data, size) != static_cast<s32>(size)) {
        OSReport("files: cannot save \"%s\": %s\n", name, strerror(errno));
        PlatformHostFileReplaceDiscard(fd);
        return false;
    }
    return PlatformHostFileReplaceCommit(fd);
}
