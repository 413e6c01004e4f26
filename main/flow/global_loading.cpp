// Start-up loading of the data that stays resident.
#include "main/flow/global_loading.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "foundation/base/mem_ops.h"
#include "foundation/base/ticker.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/embedded_bundle.h"
#include "render/render_startup.h"

#include <cstdint>

const char* const BootLoadingScreenNames[kBootLoadingScreens] = {"loading_boot.fng", "loading_boot_2.fng",
                                                                 "loading_boot_3.fng", "loading_boot_4.fng"};

namespace {
bool sGlobalALoaded = false;
unsigned TicksBootLoadingScreen = 0;
int sBootScreensDrawn = 0;
const char* sBootScreen = nullptr; // the package shown, null when none
} // namespace

void LoadGlobalAChunks() {
    if (sGlobalALoaded) return;
    uintptr_t at = reinterpret_cast<uintptr_t>(bin_globala_bun);
    unsigned char* aligned = reinterpret_cast<unsigned char*>((at + 127) & ~static_cast<uintptr_t>(127));
    bOverlappedMemCpy(aligned, bin_globala_bun, bin_globala_bun_size);
    LoadChunks(reinterpret_cast<bChunk*>(aligned), bin_globala_bun_size, kEmbeddedGlobalAName);
    sGlobalALoaded = true;
}

bool GlobalAChunksLoaded() { return sGlobalALoaded; }

void LoadUniqueBootTextures() {}
void LoadGlobalChunks() {}

void BootLoadingScreen(int index, const char*) {
    if (WiiStrapScreen::mObj && WiiStrapScreen::mObj->mShowing) return;
    if (index < 0 || index >= kBootLoadingScreens) return;
    if (!TicksBootLoadingScreen) TicksBootLoadingScreen = bGetTicker() | 1;
    sBootScreen = BootLoadingScreenNames[index];
    if (FEManager::mInstance) FEManager::mInstance->Update();
    eDisplayFrame();
    ++sBootScreensDrawn;
}

void PopBootLoadingScreen(const char*) { sBootScreen = nullptr; }

int GetBootLoadingScreensDrawn() { return sBootScreensDrawn; }
