// The audio memory pool: one pool of the heap carved from MEM2 at start-up,
// which every long-lived audio object comes from, and the allocator objects
// that let the mixer and the music engine place their blocks there. A request
// the pool cannot hold falls back to the main pool, so audio degrades into the
// main heap rather than failing.
#pragma once
#include "foundation/memory/allocator.h"
#include "platform/os_types.h"

#include <cstddef>

// Only kind 0 creates anything.
enum eAUDMEMPOOLTYPE : int { eAUDMEMPOOL_AUDIO = 0 };

// The heap's pool number of the audio pool; 0xFFFFFFFF until it exists.
extern int AudioMemoryPool;

class AudioMemoryManager {
public:
    static constexpr int kPoolAlignment = 128; // the pool's own block
    static constexpr int kBlockAlignment = 64; // every block handed out
    static constexpr const char* kPoolName = "Audio Memory Pool";

    // Kind 0: the pool of `size` bytes from MEM2. Other kinds change nothing.
    void InitMemoryPool(eAUDMEMPOOLTYPE kind, int size);
    // A 64-byte aligned block from the audio pool, or from the main pool when
    // the audio pool's largest free block is smaller (or it does not exist).
    // `fromTop` asks for the pool's other end; the label is not used.
    void* AllocateMemory(int size, const char* label, bool fromTop);
    void* AllocateMemoryChar(int size, const char* label, bool fromTop) { return AllocateMemory(size, label, fromTop); }
    // Back to whichever pool it came from; null is ignored.
    void FreeMemory(void* block);

    void* GetPoolBuffer() const { return mPoolBuffer; }
    int GetPoolSize() const { return mPoolSize; }
    int GetFallbacks() const { return mWarnedAlready; } // requests served by the main pool

    // Tests only: forgets the pool (its memory went with the heap's reset).
    void ResetForTests();

private:
    void* mPoolBuffer = nullptr; // carved from MEM2; never freed
    int mPoolSize = 0;
    int mWarnedAlready = 0;      // only grows; the first fallback lists the pool
};

// Constructed before main; its destructor frees nothing.
extern AudioMemoryManager gAudioMemoryManager;

// The base of the audio classes whose instances live in the audio pool.
class AudioMemBase {
public:
    virtual ~AudioMemBase() = default;

    static void* operator new(size_t size, const char* label);
    static void* operator new(size_t size, const char* label, bool fromTop);
    static void operator delete(void* block);
    // Only reached when a constructor throws, which ours never do.
    static void operator delete(void* block, const char*) { operator delete(block); }
    static void operator delete(void* block, const char*, bool) { operator delete(block); }
};

// The dynamic mixer's allocator: every block from the bottom of the audio pool
// (the alignment arguments are not needed: blocks are 64-byte aligned anyway).
class ZqfDMixAllocator : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char* name, unsigned flags) override;
    void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned align, unsigned alignOffset) override;
    void Free(void* block, unsigned long size) override;
};
extern ZqfDMixAllocator g_DMixCoreAllocator;

// The interactive music engine's allocator: its blocks from the top of the
// audio pool, apart from everything else, with a reference count.
class WS_Allocator : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair& tags) override;
    void Free(void* block, unsigned long size) override;
    int AddRef() override;
    // The new count; 0 once it reaches 0 or below. The instance is static, so
    // the last release leaves it in place rather than deleting it.
    int Release() override;

    int GetRefCount() const { return mRefCount; }

private:
    int mRefCount = 1;
};
extern WS_Allocator gWS_MemoryAllocator;
