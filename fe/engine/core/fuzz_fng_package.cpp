// Fuzz target: any bytes as a front-end package. The engine heap, the type
// library and a library package ("Lib", the sample library) are set up once;
// each input is loaded from the end of a buffer (so a read past it trips the
// sanitizer), its package updated for a frame and deleted, and the engine's
// libraries given back, so nothing may be left between inputs.
#include "fe/engine/core/fe_package_reader.h"
#include "fe/engine/core/fe_recording_host.h"
#include "fe/engine/core/fengine.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"
#include "tools/fng/fng_samples.h"
#include "tools/fng/fng_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxImage = 1 << 16;
alignas(16) u8 gImage[kMaxImage];

class FuzzHost : public FERecordingHost {
public:
    u8* GetPackageData(const char* name, u8*& buffer, bool& owned) override {
        buffer = nullptr;
        owned = false;
        return std::strcmp(name, "Lib") == 0 && !mLibrary.empty() ? mLibrary.data() : nullptr;
    }
    bool LoadResources(FEPackage*, u32 count, FEResourceRequest* requests) override {
        for (u32 i = 0; i < count; ++i) requests[i].Handle = requests[i].ID;
        return true;
    }
    std::vector<u8> mLibrary;
};

FuzzHost* gHost = nullptr;
FEngine* gEngine = nullptr;

void SetUp() {
    if (gEngine) return;
    if (!PlatformArenaInit()) __builtin_trap();
    InitFEngMemoryPool();
    gHost = new FuzzHost();
    gEngine = new FEngine();
    gEngine->mGameInterface = gHost;
    std::string error;
    if (!kltools::WriteFngFromText(kltools::kFngSampleLibrary, gEngine->mTypeLib, gHost->mLibrary, error)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxImage) return 0;
    SetUp();
    u8* bytes = gImage + kMaxImage - size;
    std::memcpy(bytes, data, size);
    const int freeBefore = bCountFreeMemory(FEngMemoryPoolNumber);
    FEPackageReader reader;
    reader.SetSourceName("fuzz.fng");
    FEPackage* package = reader.Load(bytes, u32(size), gHost, gEngine, true, true, false);
    if (!package && !reader.GetError()[0]) __builtin_trap(); // a refusal always says why
    if (package) {
        package->Update(gEngine, 16);
        delete package;
    }
    while (FEMinNode* library = gEngine->mLibraryList.RemHead()) delete library;
    gEngine->mMessageQueue.Purge();
    gHost->mCalls.clear();
    if (bCountFreeMemory(FEngMemoryPoolNumber) != freeBefore) __builtin_trap(); // nothing kept
    return 0;
}
