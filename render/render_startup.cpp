// Start-up and frame calls of the renderer.
#include "render/render_startup.h"

#include "foundation/memory/heap.h"

namespace {
bool sInitialized = false;
void (*sDisplaySystemInit)() = nullptr;
int sDisplaySystem = -1;
int sFrameCounter = 0;
unsigned sFrameMemoryTotal = 0;
void* sFrameMemory[2] = {nullptr, nullptr};
} // namespace

void Render::Init() {
    sInitialized = true;
    // The flag is already true here, so IsInitialized reads true inside the hook. The hook must be
    // installed before Init; one installed afterwards waits for the next Init call.
    if (sDisplaySystemInit) sDisplaySystemInit();
}

void Render::SetDisplaySystemInit(void (*init)()) { sDisplaySystemInit = init; }
bool Render::IsInitialized() { return sInitialized; }

void ClearXenonEmitters() {}
void eMathInit() {}
void InitWorldModels() {}
void EmitterSystem::Init() {}

void eSetDisplaySystem(int mode) { sDisplaySystem = mode; }
int eGetDisplaySystem() { return sDisplaySystem; }

unsigned eGetDesiredFrameMallocBufferSize(bool) { return 1536000; }

void eAllocateFrameMallocBuffers(unsigned totalSize, int allocFlags) {
    // Any earlier pair goes first, so a repeated call does not leak it.
    eFreeFrameMallocBuffers();
    sFrameMemoryTotal = totalSize;
    // A total of 100 halves to 50 and rounds down to 48 bytes a buffer, while
    // eGetCurrentFrameMallocBufferSize still reports 100.
    int half = static_cast<int>((totalSize / 2) & ~15u);
    sFrameMemory[0] = bMalloc(half, allocFlags);
    sFrameMemory[1] = bMalloc(half, allocFlags);
}

void eFreeFrameMallocBuffers() {
    bFree(sFrameMemory[0]);
    bFree(sFrameMemory[1]);
    // Clearing both pointers keeps a second call from handing bFree the same blocks again.
    sFrameMemory[0] = sFrameMemory[1] = nullptr;
    sFrameMemoryTotal = 0;
}

unsigned eGetCurrentFrameMallocBufferSize() { return sFrameMemoryTotal; }

void eDisplayFrame() { ++sFrameCounter; }
int eGetFrameCounter() { return sFrameCounter; }

void RenderConn::UpdateLoading() {}

void MaybePrintUnusedTextures() {}

namespace {
int sScenes = 0;
bool sInScene = false;
} // namespace

void eSetOrthographicMatrixToHW() {}
void vsVtxAttrFmt(int) {}
void InitGXlite() {}
void eBeginScene() { sInScene = true; }
void eEndScene() {
    // Counts only an end that closes an open scene: two begins followed by two ends count one.
    if (sInScene) ++sScenes;
    sInScene = false;
}
int eGetScenesDrawn() { return sScenes; }
