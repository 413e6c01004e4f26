// Fuzz target: the minimap's offsets and flip files from arbitrary bytes,
// asked for the sample track's maps and for a name of the input's own first
// word. The text sits at the end of its own block, so any read past it trips
// the sanitizer; a placement found is finite with a scale other than 0.
#include "fe/ingame/hud/minimap.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!PlatformArenaInit()) __builtin_trap();
        return true;
    }();
    (void)ready;
    if (size > 1 << 16) return 0;
    char* text = static_cast<char*>(bMalloc(int(size ? size : 1), 0));
    if (!text) return 0;
    if (size) std::memcpy(text, data, size);
    // The input's first word (to a ':' or a space), as a map name.
    char own[80] = "";
    size_t n = 0;
    while (n < size && n < sizeof own - 1 && data[n] != ':' && data[n] > ' ') {
        own[n] = char(data[n]);
        ++n;
    }
    for (const char* map : {"MINIMAP_899408314", "MINIMAP_489546983", static_cast<const char*>(own)}) {
        MinimapPlacement p;
        char error[MinimapFiles::kErrorSize];
        if (MinimapFiles::ReadOffsets("FUZZ", text, int(size), map, p, error, sizeof error) &&
            (!std::isfinite(p.mOffsetX) || !std::isfinite(p.mOffsetY) || !std::isfinite(p.mRotation) ||
             !std::isfinite(p.mScale) || p.mScale == 0.0f))
            __builtin_trap();
        (void)MinimapFiles::ListsMap("FUZZ", text, int(size), map);
    }
    bFree(text);
    return 0;
}
