// Case-insensitive resolution of console names below a host root directory.
#include "platform/host_path_internal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace PlatformHostPath {

namespace {

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals component ignoring ASCII case ("" when none).
std::string FindFolded(const std::string& dir, const std::string& component) {
    DIR* d = opendir(dir.c_str());
    // A directory that can't be opened gives the same empty answer as one without a match.
    if (!d) return std::string();
    std::string found;
    while (dirent* e = readdir(d)) {
        // If several entries differ only in case, the first one readdir returns wins.
        if (strcasecmp(e->d_name, component.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

} // namespace

// realpath gives an absolute path with no trailing separator, the form IsInside compares. Null,
// empty or unresolvable input gives "".
std::string RealDirectory(const char* dir) {
    char resolved[PATH_MAX];
    if (!dir || !*dir || !realpath(dir, resolved)) return std::string();
    return resolved;
}

bool IsInside(const std::string& root, const std::string& path) {
    if (root.empty()) return false;
    if (path == root) return true;
    if (root == "/") return !path.empty() && path[0] == '/';
    // The separator after the prefix matters: with root "/data/a", "/data/ab" shares the prefix
    // but has 'b' there, so it is outside.
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

Result ResolveInside(const std::string& root, const char* name, bool mayCreate, std::string& path, std::string& fault) {
    path.clear();
    fault.clear();
    if (root.empty()) {
        fault = "no root directory is set";
        return Result::kRefused;
    }
    if (!name) {
        fault = "no name";
        return Result::kRefused;
    }
    std::string current = root;
    const char* p = name;
    while (*p) {
        while (*p == '/' || *p == '\\') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != '/' && *p != '\\') ++p;
        std::string component(start, p);
        // Trailing separators still leave a component last, so "new/" can be created; in "new/."
        // the dot counts as more name, so a missing "new" is a miss.
        bool last = true;
        for (const char* q = p; *q; ++q) {
            if (*q != '/' && *q != '\\') {
                last = false;
                break;
            }
        }
        if (component == ".") continue;
        if (component == "..") {
            fault = "\"..\" would leave the directory";
            return Result::kRefused;
        }
        if (component.find(':') != std::string::npos) {
            fault = "a device prefix is not a path component";
            return Result::kRefused;
        }
        if (current.size() + 1 + component.size() >= PATH_MAX) {
            fault = "the name is too long";
            return Result::kRefused;
        }
        std::string next = current + (current == "/" ? "" : "/") + component;
        if (!Exists(next)) {
            // Folding is tried only after the exact name misses, so an exact match beats a
            // differently cased neighbour.
            std::string folded = FindFolded(current, component);
            if (!folded.empty()) {
                next = current + (current == "/" ? "" : "/") + folded;
            } else if (!(last && mayCreate)) {
                return Result::kNotFound;
            }
        }
        current = next;
    }
    // Symbolic links inside the tree may point anywhere: check where the path really is.
    char resolved[PATH_MAX];
    // realpath needs an existing entry, so a component still to be created is checked through its
    // directory. For "/new" the last slash is at 0 and substr would give "", hence the explicit
    // "/".
    std::string check = current;
    if (!Exists(current)) {
        size_t slash = current.find_last_of('/');
        check = slash == 0 ? std::string("/") : current.substr(0, slash);
    }
    if (!realpath(check.c_str(), resolved)) return Result::kNotFound;
    // root must itself be a real path, as RealDirectory returns, or the prefix comparison would
    // refuse entries that do lie below it.
    if (!IsInside(root, resolved)) {
        fault = "the name leads outside the directory";
        return Result::kRefused;
    }
    // The caller gets the path as walked, not the resolved one; path stays empty for every other
    // result.
    path = current;
    return Result::kFound;
}

} // namespace PlatformHostPath
