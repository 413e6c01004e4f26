// Disc root selection; the device calls over it come with the file system.
#include "platform/host_disc.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
char sRoot[PATH_MAX] = "";
}

bool PlatformDiscSetRoot(const char* dir, char* error, size_t errorSize) {
    struct stat st;
    if (!dir || !*dir) {
        snprintf(error, errorSize, "disc: no disc directory given");
        return false;
    }
    if (stat(dir, &st) != 0) {
        snprintf(error, errorSize, "disc: %s: %s", dir, strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        snprintf(error, errorSize, "disc: %s: not a directory", dir);
        return false;
    }
    if (access(dir, R_OK | X_OK) != 0) {
        snprintf(error, errorSize, "disc: %s: %s", dir, strerror(errno));
        return false;
    }
    char resolved[PATH_MAX];
    if (!realpath(dir, resolved)) {
        snprintf(error, errorSize, "disc: %s: %s", dir, strerror(errno));
        return false;
    }
    snprintf(sRoot, sizeof(sRoot), "%s", resolved);
    return true;
}

const char* PlatformDiscGetRoot() { return sRoot; }
