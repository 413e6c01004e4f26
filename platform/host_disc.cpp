// Disc root selection; the device calls over it come with the file system.
#include "platform/host_disc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Keeps one resolved disc root for the process and can hash the tree below it. Setting the root
// checks the directory first and stores its real path last, so a failed call leaves the earlier
// root in place. The fingerprint walks that stored path and feeds names, sizes and bytes into one
// running hash. An empty string here means no root yet.
char sDiscRoot[PATH_MAX] = "";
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
    snprintf(sDiscRoot, sizeof(sDiscRoot), "%s", resolved);
    return true;
}

const char* PlatformDiscGetRoot() { return sDiscRoot; }

namespace {

struct Fnv {
    unsigned mHash = 2166136261u;
    void Add(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // The xor comes before the multiply and the product wraps at 32 bits, so order counts and
        // so does a zero byte: one zero byte turns 2166136261 into 84696351.
        for (size_t i = 0; i < size; ++i) mHash = (mHash ^ p[i]) * 16777619u;
    }
};

void FingerprintDirectory(const std::string& dir, const std::string& relative, int depth, Fnv& fnv) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
    // readdir promises no order; without the sort, two copies of one disc could hash differently.
    std::sort(names.begin(), names.end());
    static char buffer[1 << 16];
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        const std::string rel = relative + "/" + name;
        // The path starts below the root, so moving the disc changes nothing. The extra byte is
        // the terminating zero, which keeps a path from running into what is hashed next.
        fnv.Add(rel.c_str(), rel.size() + 1);
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The root is depth 0, so directories down to depth 16 are listed; one found deeper
            // adds its path and nothing more.
            if (depth < 16) FingerprintDirectory(path, rel, depth + 1, fnv); // links can make loops
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        const long long size = st.st_size;
        fnv.Add(&size, sizeof size);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            fnv.Add(buffer, size_t(n));
        }
        close(fd);
    }
}

} // namespace

unsigned PlatformDiscFingerprint() {
    if (!sDiscRoot[0]) return 0;
    Fnv fnv;
    FingerprintDirectory(sDiscRoot, "", 0, fnv);
    return fnv.mHash;
}
