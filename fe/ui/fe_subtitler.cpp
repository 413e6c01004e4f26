#include "fe/ui/fe_subtitler.h"

#include <cstring>

namespace {
char sMovieName[64] = {};
}

void FESubtitler::SetMovieName(const char* name) {
    std::memset(sMovieName, 0, sizeof sMovieName);
    if (name) std::strncpy(sMovieName, name, sizeof sMovieName - 1);
}

const char* FESubtitler::GetMovieName() { return sMovieName; }
