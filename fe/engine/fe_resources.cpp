/*
 * Turns the names in resource requests into 32-bit handles and later takes back the handles that
 * own memory. Loading and unloading walk the same request array, and the request type alone tells
 * a handle that stands for a heap block from one that is a hash. The type must therefore stay
 * unchanged between the two calls.
 */
#include "fe/engine/fe_resources.h"

#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/memory/heap.h"

#include <cstring>

namespace FEResources {

std::string BaseName(const char* path) {
    if (path == nullptr) return {};
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    // The search starts at the bare name, so a dot in a directory does not count: "dir.v2\\name"
    // gives "NAME".
    const char* end = std::strrchr(start, '.');
    std::string name(start, end ? size_t(end - start) : std::strlen(start));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

void Load(u32 count, FEResourceRequest* requests) {
    for (u32 i = 0; i < count; ++i) {
        FEResourceRequest& r = requests[i];
        const std::string name = BaseName(r.Name);
        if (r.Type == kMovieRequest) {
            // A longer name is cut to fit: the block always ends in a terminator.
            char* block = static_cast<char*>(bMalloc(kMovieNameBlock, 0));
            const size_t n = name.size() < size_t(kMovieNameBlock - 1) ? name.size() : size_t(kMovieNameBlock - 1);
            std::memcpy(block, name.data(), n);
            block[n] = '\0';
            Ptr32<char> handle;
            handle.Set(block);
            r.Handle = handle.Raw();
        } else {
            r.Handle = bStringHash(name.c_str());
        }
        r.UserParam = 0;
    }
}

void Unload(u32 count, FEResourceRequest* requests) {
    for (u32 i = 0; i < count; ++i) {
        FEResourceRequest& r = requests[i];
        // Handles are zeroed after the free, so a repeated call passes over them.
        if (r.Type != kMovieRequest || r.Handle == 0) continue;
        Ptr32<char> handle;
        handle.SetRaw(r.Handle);
        bFree(handle.Get());
        r.Handle = 0;
    }
}

} // namespace FEResources
