// The resource loader's records and service.
#include "main/flow/resource_file.h"

#include "foundation/memory/slot_pool.h"

namespace {
SlotPool* sResourceFilePool = nullptr;
}

void InitResourceLoader() {
    if (!sResourceFilePool)
        sResourceFilePool = bNewSlotPool(sizeof(ResourceFile), kResourceFileRecords, "ResourceFileSlotPool", 0);
}

bool IsResourceLoaderInitialized() { return sResourceFilePool != nullptr; }

void ServiceResourceLoading() {}
bool IsResourceLoadingComplete() { return true; }
ResourceFile* FindResourceFile(const char*) { return nullptr; }
void UnloadResourceFile(ResourceFile*) {}
