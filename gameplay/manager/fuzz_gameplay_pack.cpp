// Fuzz target of the gameplay pack loader: the input is a pack's compressed
// twin or its image; whatever is accepted has its vault table built and every
// name looked up.
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"

#include "foundation/base/data_fault.h"
#include "foundation/memory/heap.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    static GManager* manager = new GManager;
    DataFault fault;
    unsigned imageSize = 0;
    u8* image = GManagerBase::DecompressVaultPack(data, unsigned(size), &imageSize, fault);
    if (image == nullptr) {
        // Not a twin: the bytes themselves, in low memory at a block's end.
        image = static_cast<u8*>(bMalloc(int(size ? size : 1), BMALLOC_LOW_END));
        std::memcpy(image, data, size);
        imageSize = unsigned(size);
    }
    if (manager->BuildVaultTable(image, imageSize, "fuzz")) {
        for (unsigned i = 0; i < manager->GetNumVaults(); ++i) {
            const GVault* v = manager->GetVault(i);
            if (manager->FindVault(v->GetName()) == nullptr && i == 0 && manager->GetNumVaults() == 1) __builtin_trap();
        }
        manager->DestroyVaults();
    }
    bFree(image);
    return 0;
}
