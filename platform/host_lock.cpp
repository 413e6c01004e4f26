// The directory lock: an advisory flock on a file inside the directory. The
// holder writes its process id into the file, so the refused run can name it.
#include "platform/host_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int PlatformLockDirectory(const char* dir, char* error, size_t errorSize) {
    const std::string path = std::string(dir ? dir : "") + "/" + kPlatformLockFileName;
    // Close-on-exec: a restart runs kerbline again in this process, and takes the lock anew.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        snprintf(error, errorSize, "save: %s: cannot make its lock file %s: %s", dir, kPlatformLockFileName,
                 strerror(errno));
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char holder[32] = {};
        ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
        const long pid = n > 0 ? strtol(holder, nullptr, 10) : 0;
        close(fd);
        if (why != EWOULDBLOCK) {
            snprintf(error, errorSize, "save: %s: cannot lock it: %s", dir, strerror(why));
        } else if (pid > 0) {
            snprintf(error, errorSize, "save: %s is in use by another run (process %ld)", dir, pid);
        } else {
            snprintf(error, errorSize, "save: %s is in use by another run", dir);
        }
        return -1;
    }
    char pid[32];
    const int length = snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(getpid()));
    // The id is only for the message: a failure to write it leaves the lock held.
    if (ftruncate(fd, 0) == 0 && pwrite(fd, pid, size_t(length), 0) != length) errno = 0;
    return fd;
}

void PlatformUnlockDirectory(int handle) {
    if (handle >= 0) close(handle);
}
