// The library's memory hooks and their defaults.
#include "anim/lib/uqgl4_memory.h"

namespace UqGL4Internal {

namespace {
// Read at each default call, so a new override takes effect at once, even for freeing blocks an
// earlier one allocated.
MallocFn gUqGL4ANIM_Malloc = nullptr;
FreeFn gUqGL4ANIM_Free = nullptr;
} // namespace

MallocFn UqGL4Malloc = DefaultMalloc;
FreeFn UqGL4Free = DefaultFree;

void* DefaultMalloc(unsigned size, const char* label) {
    return gUqGL4ANIM_Malloc ? gUqGL4ANIM_Malloc(size, label) : nullptr;
}

void DefaultFree(void* p, unsigned size) {
    // Null never reaches the override; with none installed, the block is not released.
    if (p && gUqGL4ANIM_Free) gUqGL4ANIM_Free(p, size);
}

void SetMallocOverride(MallocFn fn) { gUqGL4ANIM_Malloc = fn; }
void SetFreeOverride(FreeFn fn) { gUqGL4ANIM_Free = fn; }

} // namespace UqGL4Internal
