// Fuzz target: any bytes as a resident package chunk. The first byte picks
// the id (bit 0 clear: plain 0x00030203, set: compressed 0x00030210) and
// whether a pushed package is left for the chunk's unload to close (bit 1); the rest is
// the payload, placed at the end of a buffer so that a read past it trips the
// sanitizer. A chunk the loader keeps is pushed through the engine (its data
// handed over, decompressed and read), updated, drawn and popped, then
// unloaded; nothing may be left on the engine heap between inputs.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"

#include <cstring>

namespace {

constexpr size_t kMaxPayload = 1 << 16;
alignas(16) u8 gBuffer[kMaxPayload + sizeof(bChunk)];
FEngine* gEngine = nullptr;

void SetUp() {
    if (gEngine) return;
    if (!PlatformArenaInit()) __builtin_trap();
    InitFEngMemoryPool();
    gEngine = new FEngine();
    gEngine->mGameInterface = cFEngGameInterface::pInstance;
    FEPackageManager::Init();
    FEPackageManager::SetEngine(gEngine);
    FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {}; // built, never shown
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > kMaxPayload) return 0;
    SetUp();
    const size_t payload = size - 1;
    bChunk* chunk = reinterpret_cast<bChunk*>(gBuffer + sizeof gBuffer - payload - sizeof(bChunk));
    chunk->mID = (data[0] & 1) ? FEPackageChunk::kCompressed : FEPackageChunk::kPlain;
    chunk->mSize = u32(payload);
    std::memcpy(chunk->GetData(), data + 1, payload);
    const int engineFree = bCountFreeMemory(FEngMemoryPoolNumber);
    FEPackageManager& manager = *FEPackageManager::mInstance;
    if (FEPackageManager::Loader(chunk, false) != 1) __builtin_trap(); // both ids are always handled
    if (FEPackageData* record = manager.FindFEPackageData(chunk)) {
        // The seeds' names push through the engine and the game interface;
        // any other name hash has its data read as the push would read it.
        const char* name = nullptr;
        for (const char* seed : {"DiscError.fng", "FEICEGradient.fng"})
            if (record->GetNameHash() == FEHashUpper(seed)) name = seed;
        if (name) {
            if (FEPackage* package = gEngine->PushPackage(name, 0, 1, false)) {
                gEngine->Update(16);
                gEngine->Render();
                if (!(data[0] & 2)) gEngine->UnloadPackage(package); // else the bundle's unload closes it
            }
        } else if (const u8* bytes = record->GetDataChunk("fuzz.fng")) {
            u32 root;
            std::memcpy(&root, bytes + 4, 4);
            if (FEPackage* package = gEngine->LoadPackage(bytes, 8 + root, false)) {
                package->Update(gEngine, 16);
                package->Shutdown(gEngine->mGameInterface);
                delete package;
            }
        }
    }
    FEPackageManager::UnLoader(chunk, false);
    if (manager.CountRecords() != 0) __builtin_trap();
    gEngine->mMessageQueue.Purge();
    while (FEMinNode* library = gEngine->mLibraryList.RemHead()) delete library;
    while (FEMinNode* idle = gEngine->mIdlePackages.RemHead()) delete idle;
    cFEngRender::mInstance->Clear();
    if (bCountFreeMemory(FEngMemoryPoolNumber) != engineFree) __builtin_trap(); // nothing kept
    return 0;
}
