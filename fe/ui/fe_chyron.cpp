// The chyron's on-screen state.
#include "fe/ui/fe_chyron.h"

#include "fe/ui/fe_manager.h"

#include <cstring>

bool FeChyron::sOnScreen = false;
int FeChyron::sDismissCount = 0;

void FeChyron::Dismiss() {
    ++sDismissCount;
    sOnScreen = false;
}

namespace {
char sNextMovie[64] = "";
} // namespace

void FEAnyMovieScreen::SetMovieName(const char* name) {
    std::memset(sNextMovie, 0, sizeof sNextMovie);
    if (name) std::strncpy(sNextMovie, name, sizeof sNextMovie - 1);
}

const char* FEAnyMovieScreen::GetMovieName() { return sNextMovie; }
