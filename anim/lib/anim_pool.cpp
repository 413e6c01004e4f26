// The anim memory pool, the factory by type id and by memory map, and the
// library's start-up.
#include "anim/lib/anim_pool.h"

#include "anim/lib/anim_bank.h"
#include "anim/lib/blenders.h"
#include "anim/lib/channels.h"
#include "anim/lib/raw_channels.h"
#include "anim/lib/skeleton_pose.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/uqgl4_memory.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace UqGL4Anim {

using UqGL4Internal::UqGL4Free;
using UqGL4Internal::UqGL4Malloc;

// Serves function objects and plain blocks from one pool taken with UqGL4Malloc. Carve moves
// forward through the pool; freed blocks go onto lists, by type id or by size class, and are
// reused before new space is carved. The factory makes an object for a type or a memory map, while
// a map of an in-place type gets one object when its bank is prepared and shares it from then on.
// InitInternal must succeed before banks are loaded, since it creates the manager and pool and
// registers the bank type.
bool FnAnim::gReverseDeltaSumEnabled = true;

MemoryPoolManager* MemoryPoolManager::gMemoryManager = nullptr;
u8* MemoryPoolManager::gMemoryPool = nullptr;
unsigned MemoryPoolManager::gMemoryPoolSize = 0;
u8* MemoryPoolManager::gMemoryPoolFree = nullptr;
void* MemoryPoolManager::gFreeList[AnimTypeId::kCount];
void* MemoryPoolManager::gSizeFreeList[kSizeClasses];
FnAnimMemoryMap** MemoryPoolManager::gInPlace = nullptr;
unsigned MemoryPoolManager::gInPlaceCount = 0;
unsigned MemoryPoolManager::gInPlaceCapacity = 0;

namespace {

// Function objects hold pointers: their blocks are 8-aligned on this host.
constexpr unsigned kObjectAlignment = 8;

// Rounds up to a multiple of a, which need not be a power of two: 20 with 8 gives 27 / 8 * 8 = 24.
constexpr unsigned RoundUp(unsigned n, unsigned a) { return (n + a - 1) / a * a; }

// Filled by position, with the id argument ignored, so KL_ANIM_TYPES must list its types in id
// order without gaps.
constexpr unsigned kTypeSizes[AnimTypeId::kCount] = {
#define KL_ANIM_TYPE_SIZE(id, name, cls) RoundUp(sizeof(cls), kObjectAlignment),
    KL_ANIM_TYPES(KL_ANIM_TYPE_SIZE)
#undef KL_ANIM_TYPE_SIZE
};

// A free block stores the link to the next one in its own first bytes, so its old contents are
// lost once it is pushed. The link is copied bytewise because size-class blocks are carved at
// 4-byte alignment, less than a pointer may need.
void* NextOf(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}
void Push(void*& head, void* block) {
    std::memcpy(block, &head, sizeof head);
    head = block;
}
void* Pop(void*& head) {
    void* block = head;
    if (block) head = NextOf(block);
    return block;
}

// An inclusive range test, so the composite ids must stay contiguous in the enumeration.
bool IsComposite(unsigned type) { return type >= AnimTypeId::Cycle && type <= AnimTypeId::TurnBlender; }

} // namespace

unsigned MemoryPoolManager::BlockSizeOfType(unsigned type) { return type < AnimTypeId::kCount ? kTypeSizes[type] : 0; }

bool MemoryPoolManager::InitAux(unsigned size) {
    gMemoryPoolSize = size;
    gMemoryPool = static_cast<u8*>(UqGL4Malloc(size, "UqGL4Anim Memory Pool"));
    // In-place objects come out of the pool, so its size bounds how many are worth recording;
    // InitAnimMemoryMapAux still checks the count before adding one.
    gInPlaceCapacity = size / kTypeSizes[AnimTypeId::PoseAnim] + 1;
    gInPlace = static_cast<FnAnimMemoryMap**>(UqGL4Malloc(gInPlaceCapacity * sizeof(FnAnimMemoryMap*), "UqGL4Anim in-place objects"));
    if (!gMemoryPool || !gInPlace) {
        OSReport("UqGL4Anim: no memory for the %u-byte anim pool\n", size);
        // One of the two allocations may have succeeded; CleanupAux frees whichever is not null.
        CleanupAux();
        return false;
    }
    ResetPoolAux();
    return true;
}

void MemoryPoolManager::CleanupAux() {
    if (gMemoryPool) UqGL4Free(gMemoryPool, gMemoryPoolSize);
    if (gInPlace) UqGL4Free(gInPlace, gInPlaceCapacity * sizeof(FnAnimMemoryMap*));
    gMemoryPool = gMemoryPoolFree = nullptr;
    gInPlace = nullptr;
    gMemoryPoolSize = gInPlaceCapacity = gInPlaceCount = 0;
}

// Gives up everything handed out at once, without running destructors. The lists must be emptied
// together with the rewind, since their blocks lie in space that Carve will hand out again.
void MemoryPoolManager::ResetPoolAux() {
    gMemoryPoolFree = gMemoryPool;
    for (void*& head : gFreeList) head = nullptr;
    for (void*& head : gSizeFreeList) head = nullptr;
    gInPlaceCount = 0;
}

// Blocks waiting on the free lists still count as used, because the carve position never moves
// back when something is deleted.
unsigned MemoryPoolManager::GetMemoryPoolUsageAux() const { return static_cast<unsigned>(gMemoryPoolFree - gMemoryPool); }
unsigned MemoryPoolManager::GetFreePoolSizeAux() const { return gMemoryPoolSize - GetMemoryPoolUsageAux(); }

void* MemoryPoolManager::Carve(unsigned bytes, unsigned alignment) {
    if (!gMemoryPool) return nullptr;
    // Alignment is relative to the start of the pool. With 20 bytes used, a 40-byte request at
    // alignment 8 starts at 24 and leaves 64 used; the gap of 4 is not reused.
    uintptr_t at = RoundUp(static_cast<unsigned>(gMemoryPoolFree - gMemoryPool), alignment);
    if (at > gMemoryPoolSize || bytes > gMemoryPoolSize - at) return nullptr;
    gMemoryPoolFree = gMemoryPool + at + bytes;
    return gMemoryPool + at;
}

void* MemoryPoolManager::NewBlockAux(unsigned size) {
    if (size > kMaxBlockRequest) return nullptr;
    // A block has (class + 1) * 16 bytes, more than was asked for: 15 falls in class 0 with 16
    // bytes, 16 in class 1 with 32, and 40 in class 2 with 48.
    unsigned sizeClass = size / 16;
    if (void* block = Pop(gSizeFreeList[sizeClass])) return block;
    u8* header = static_cast<u8*>(Carve(kBlockHeader + (sizeClass + 1) * 16, 4));
    if (!header) return nullptr;
    u32 stored = sizeClass;
    std::memcpy(header, &stored, 4);
    return header + kBlockHeader;
}

// Finds the size class in the header in front of the block, so it takes pointers from NewBlockAux
// alone. Blocks made by type id have no header and go back through DeleteBlockByIdxAux.
void MemoryPoolManager::DeleteBlockAux(void* block) {
    if (!block) return;
    u32 sizeClass;
    std::memcpy(&sizeClass, static_cast<u8*>(block) - kBlockHeader, 4);
    Push(gSizeFreeList[sizeClass % kSizeClasses], block);
}

void* MemoryPoolManager::NewBlockByIdxAux(unsigned short typeId) {
    if (typeId >= AnimTypeId::kCount) return nullptr;
    if (void* block = Pop(gFreeList[typeId])) return block;
    return Carve(kTypeSizes[typeId], kObjectAlignment);
}

void MemoryPoolManager::DeleteBlockByIdxAux(unsigned short typeId, void* block) {
    if (block && typeId < AnimTypeId::kCount) Push(gFreeList[typeId], block);
}

FnAnim* MemoryPoolManager::NewFnAnimAux(AnimTypeId::Type type) {
    // In-place types are reached through their map only.
    if (type >= AnimTypeId::kCount || IsInPlaceType(type)) return nullptr;
    void* block = NewBlockByIdxAux(type);
    if (!block) return nullptr;
    switch (type) {
#define KL_ANIM_TYPE_NEW(id, name, cls) \
    case id: return new (block) cls();
        KL_ANIM_TYPES(KL_ANIM_TYPE_NEW)
#undef KL_ANIM_TYPE_NEW
    default: return nullptr;
    }
}

FnAnim* MemoryPoolManager::NewFnAnim(AnimTypeId::Type type) { return gMemoryManager ? gMemoryManager->NewFnAnimAux(type) : nullptr; }

FnAnim* MemoryPoolManager::InPlaceObject(AnimMemoryMap* map) const {
    // Found by its map, not through the slot in front of it: bank bytes are never
    // written, since a slot may overlap fields of another map that were checked.
    for (unsigned i = 0; i < gInPlaceCount; ++i) {
        FnAnimMemoryMap* fn = gInPlace[i];
        if (fn->GetAnimMemoryMap() == map && fn->GetType() == map->GetType()) return fn;
    }
    return nullptr;
}

FnAnim* MemoryPoolManager::NewFnAnimAux(AnimMemoryMap* map) {
    if (!map) return nullptr;
    unsigned type = map->GetType();
    if (IsInPlaceType(type)) return InPlaceObject(map);
    // Composites are wired by their client and take no map.
    if (type >= AnimTypeId::kCount || IsComposite(type)) return nullptr;
    FnAnim* fn = NewFnAnimAux(static_cast<AnimTypeId::Type>(type));
    if (!fn) return nullptr;
    // The cast relies on the types that get this far deriving from FnAnimMemoryMap; a new type
    // without a map must be turned away by the test above.
    static_cast<FnAnimMemoryMap*>(fn)->SetAnimMemoryMap(map);
    return fn;
}

void MemoryPoolManager::DeleteFnAnimAux(FnAnim* fn) {
    if (!fn) return;
    // The type is read while the object is still alive: it chooses the free list after the
    // destructor has run, and the push then overwrites the object's first bytes.
    AnimTypeId::Type type = fn->GetType();
    if (IsInPlaceType(type)) return; // lives as long as its bank
    fn->~FnAnim();
    DeleteBlockByIdxAux(type, fn);
}

bool MemoryPoolManager::InitAnimMemoryMapAux(AnimMemoryMap* map) {
    if (!map) return false;
    unsigned type = map->GetType();
    if (type == AnimTypeId::CompoundChannel) return FnCompoundChannel::InitAnimMemoryMap(map);
    if (!IsInPlaceType(type)) return true; // raw pose preparation comes with that channel
    // A map met again, by name or through a chain, keeps its first object. As an object is
    // recorded before its chain is followed, a chain leading back to an earlier map ends here.
    if (InPlaceObject(map)) return true;
    if (gInPlaceCount >= gInPlaceCapacity) return false;
    void* block = NewBlockByIdxAux(static_cast<unsigned short>(type));
    if (!block) return false;
    FnAnimMemoryMap* fn = nullptr;
    if (type == AnimTypeId::StatelessQ) fn = new (block) FnStatelessQ();
    else if (type == AnimTypeId::StatelessF3) fn = new (block) FnStatelessF3();
    else fn = new (block) FnPoseAnim();
    fn->SetAnimMemoryMap(map);
    gInPlace[gInPlaceCount++] = fn;
    // A stateless Q map's chained F3 map gets its own object (checked with the bank).
    if (type == AnimTypeId::StatelessQ) {
        // The chain is a 32-bit address in native byte order, so it must already be linked, and
        // the bank must lie below 4 GB. Zero ends the chain.
        u32 chain;
        std::memcpy(&chain, map->Bytes() + 16, 4);
        if (chain) return InitAnimMemoryMapAux(reinterpret_cast<AnimMemoryMap*>(static_cast<uintptr_t>(chain)));
    }
    return true;
}

bool MemoryPoolManager::Startup() {
    if (gMemoryManager) return true;
    void* memory = UqGL4Malloc(sizeof(MemoryPoolManager), nullptr);
    if (!memory) return false;
    gMemoryManager = new (memory) MemoryPoolManager();
    return true;
}

void MemoryPoolManager::Shutdown() {
    if (!gMemoryManager) return;
    gMemoryManager->CleanupAux();
    // The manager was built by placement new in hook memory, so it is destroyed by hand and
    // returned with the size Startup asked for.
    gMemoryManager->~MemoryPoolManager();
    UqGL4Free(gMemoryManager, sizeof(MemoryPoolManager));
    gMemoryManager = nullptr;
}

bool Initializer::InitInternal(unsigned poolSize, bool) {
    if (!MemoryPoolManager::Startup()) {
        OSReport("UqGL4Anim: no memory for the pool manager\n");
        return false;
    }
    // A failure here or in the registration below leaves the manager in place, so Shutdown is
    // still needed to release it.
    if (!MemoryPoolManager::gMemoryManager->InitAux(poolSize)) return false;
    if (!UqGL4::DynamicLoader::gConsPool.AddType(AnimBank::kTypeName, AnimBank::Constructor, AnimBank::Destructor)) {
        OSReport("UqGL4Anim: no memory to register the anim bank type\n");
        return false;
    }
    return true;
}

} // namespace UqGL4Anim
