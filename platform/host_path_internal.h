// Inside platform/ only: turns a console-style name ("\" or "/" separated,
// any case) into a host path that is guaranteed to lie inside a root directory.
#pragma once
#include <string>

namespace PlatformHostPath {

enum class Result {
    kFound,    // path names an existing entry (or, with mayCreate, a new last component)
    kNotFound, // a component does not exist: an ordinary miss, nothing is reported
    kRefused,  // the name tries to leave the root, or cannot be represented; fault says why
};

// Splits name at "\" and "/", ignores empty and "." components (so a leading
// separator means the root itself) and matches each component exactly, else
// ignoring ASCII case. ".." and components holding ":" are refused, as is any
// result whose real path (symbolic links followed) leaves the root. With
// mayCreate, a missing last component is accepted as given (its directory must exist).
Result ResolveInside(const std::string& root, const char* name, bool mayCreate, std::string& path, std::string& fault);

// The real path of dir, or "" when it does not exist.
std::string RealDirectory(const char* dir);
// True when path is root or lies below it (both real paths).
bool IsInside(const std::string& root, const std::string& path);

} // namespace PlatformHostPath
