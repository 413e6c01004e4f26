// The animation library's memory hooks: every allocation of the library outside
// its anim pool goes through UqGL4Malloc/UqGL4Free, which the game points at its
// own heap. Without an installed override an allocation fails (null), and every
// caller reports that instead of using the block.
#pragma once
#include <cstddef>

namespace UqGL4Internal {

using MallocFn = void* (*)(unsigned size, const char* label);
using FreeFn = void (*)(void* p, unsigned size);

extern MallocFn UqGL4Malloc;
extern FreeFn UqGL4Free;

void* DefaultMalloc(unsigned size, const char* label);
void DefaultFree(void* p, unsigned size);

void SetMallocOverride(MallocFn fn);
void SetFreeOverride(FreeFn fn);

} // namespace UqGL4Internal
