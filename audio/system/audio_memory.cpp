// The audio pool's blocks and the fall-back to the main pool.
#include "audio/system/audio_memory.h"

#include "foundation/memory/heap.h"

// Hands out 64-byte aligned blocks from one audio pool and turns to the main pool when that pool
// is missing or its largest free block is too small. InitMemoryPool must run before blocks can
// come from the audio pool. The class operators and both allocator objects go through
// AllocateMemory, so they share one fallback count, and they free through bFree.
int AudioMemoryPool = int(0xFFFFFFFFu);
AudioMemoryManager gAudioMemoryManager;
ZqfDMixAllocator g_DMixCoreAllocator;
WS_Allocator gWS_MemoryAllocator;

namespace {
// Both values are the alignment times 64 (64 * 64 = 0x1000), which leaves the low bits free for
// the pool number and the top flag.
constexpr int kAlign64 = bMallocAlignFlags(AudioMemoryManager::kBlockAlignment); // 0x1000
constexpr int kAlign128 = bMallocAlignFlags(AudioMemoryManager::kPoolAlignment); // 0x2000
constexpr int kTopFlag = 0x40;
static_assert(kAlign64 == 0x1000 && kAlign128 == 0x2000);
} // namespace

void AudioMemoryManager::InitMemoryPool(eAUDMEMPOOLTYPE kind, int size) {
    if (kind != eAUDMEMPOOL_AUDIO || size <= 0) return;
    mPoolSize = size;
    mPoolBuffer = bMallocNamed(size, kPoolName, __LINE__, bMemoryGetPoolRevMEM2() + kAlign128);
    // Storing the number switches AllocateMemory over from the main pool.
    AudioMemoryPool = bGetFreeMemoryPoolNum();
    bInitMemoryPool(AudioMemoryPool, mPoolBuffer, size, kPoolName);
}

void* AudioMemoryManager::AllocateMemory(int size, const char*, bool fromTop) {
    const int top = fromTop ? kTopFlag : 0;
    const bool poolExists = AudioMemoryPool != int(0xFFFFFFFFu);
    if (poolExists && size <= bLargestMalloc(AudioMemoryPool)) {
        // The parts share no bits, so adding combines them: 0x1000 + 0x40 gives 0x1040 beside the
        // pool number.
        return bMalloc(size, (AudioMemoryPool & BMALLOC_POOL_MASK) + kAlign64 + top);
    }
    // Lists the audio pool once, so the first overflow can be traced to its users.
    if (poolExists && mWarnedAlready == 0) bMemoryPrintAllocationsByAddress(AudioMemoryPool, 0, 0x7FFFFFFF);
    ++mWarnedAlready;
    // With no pool number added, the request goes to pool 0, the main pool.
    return bMalloc(size, kAlign64 + top);
}

void AudioMemoryManager::FreeMemory(void* block) {
    if (block) bFree(block);
}

void AudioMemoryManager::ResetForTests() {
    mPoolBuffer = nullptr;
    mPoolSize = 0;
    mWarnedAlready = 0;
    AudioMemoryPool = int(0xFFFFFFFFu);
}

void* AudioMemBase::operator new(size_t size, const char* label) {
    return gAudioMemoryManager.AllocateMemory(int(size), label, false);
}

void* AudioMemBase::operator new(size_t size, const char* label, bool fromTop) {
    return gAudioMemoryManager.AllocateMemory(int(size), label, fromTop);
}

void AudioMemBase::operator delete(void* block) {
    if (block) bFree(block);
}

void* ZqfDMixAllocator::Alloc(unsigned long size, const char* name, unsigned) {
    return gAudioMemoryManager.AllocateMemory(int(size), name, false);
}

void* ZqfDMixAllocator::Alloc(unsigned long size, const char* name, unsigned, unsigned, unsigned) {
    return gAudioMemoryManager.AllocateMemory(int(size), name, false);
}

void ZqfDMixAllocator::Free(void* block, unsigned long) {
    if (block) bFree(block);
}

void* WS_Allocator::Alloc(unsigned long size, const Uq::TagValuePair&) {
    return gAudioMemoryManager.AllocateMemory(int(size), "AUD: Wayscore alloc", true);
}

void WS_Allocator::Free(void* block, unsigned long) {
    if (block) bFree(block);
}

int WS_Allocator::AddRef() { return ++mRefCount; }

int WS_Allocator::Release() {
    // From the starting count of 1, one AddRef and two Releases return 2, 1 and 0.
    if (--mRefCount <= 0) return 0;
    return mRefCount;
}
