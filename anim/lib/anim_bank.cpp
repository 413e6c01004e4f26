// Anim banks: the bank data object, its check and evaluator factory, and the
// game's records of loaded anim bank chunks.
#include "anim/lib/anim_bank.h"

#include "anim/lib/anim_lib_internal.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/channels.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/elf_format.h"
#include "anim/lib/uqgl4_memory.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace UqGL4Anim {

using namespace ChannelFormat;
using DeltaFormat::BE32;
using DeltaFormat::Slot;

// Turns an anim bank chunk into a record on a global list through which animations are found by
// name hash. The loader function takes a slot from a pool and Initialize has the dynamic loader
// open the object; Constructor checks a bank and prepares its animations before they are used.
// Constructor returns nothing, so it leaves failures in this shared fault, which Initialize clears
// before each load and reads afterwards. Unloading cleans up the record, unlinks it and gives back
// its slot, and the pool goes with its last record.
DataFault AnimBank::gConstructFault;

namespace {

// More animations than a 32-bit table inside a bank could hold are refused before any arithmetic.
constexpr int kMaxAnims = 1 << 20;

// The bytes of the section of the loaded object that hold address p.
bool SectionOf(const UqGL4::DynamicLoader* loader, const void* p, const u8*& begin, const u8*& end) {
    // The whole AnimBank must fit inside one section, not just its first byte. The bounds found
    // here become the limits for the later checks.
    const UqGL4::HashPointer* ix = loader ? loader->Index() : nullptr;
    if (!ix) return false;
    for (unsigned i = 0; i < ix->mSectionCount; ++i) {
        const u8* data = ix->mSectionData[i];
        if (!data) continue;
        const u8* stop = data + ix->mSections[i].sh_size;
        if (Inside(static_cast<const u8*>(p), sizeof(AnimBank), data, stop)) {
            begin = data;
            end = stop;
            return true;
        }
    }
    return false;
}

} // namespace

// The count is stored big-endian. A negative one reads as 0, so the index tests in the getters
// then refuse every index.
int AnimBank::GetNumAnims() const {
    s32 n = s32(BE32(mBytes + kBankCount));
    return n < 0 ? 0 : n;
}

AnimMemoryMap* AnimBank::GetAnim(int index) const {
    if (index < 0 || index >= GetNumAnims()) return nullptr;
    const u8* maps = Slot(mBytes + kBankMaps);
    return reinterpret_cast<AnimMemoryMap*>(const_cast<u8*>(Slot(maps + 4 * unsigned(index))));
}

const char* AnimBank::GetAnimName(int index) const {
    if (index < 0 || index >= GetNumAnims()) return nullptr;
    const u8* names = Slot(mBytes + kBankNames);
    return reinterpret_cast<const char*>(Slot(names + 4 * unsigned(index)));
}

const void* AnimBank::GetAttributeDictionary() const { return Slot(mBytes + kBankAttributes); }

// Binary search, so the names must be in ascending strcmp order; in an unsorted table a name that
// is present can be missed. An empty bank starts with high = -1 and returns -1 at once.
int AnimBank::GetAnimIndex(const char* name) const {
    int low = 0, high = GetNumAnims() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = std::strcmp(name, GetAnimName(mid));
        if (c == 0) return mid;
        if (c < 0) high = mid - 1;
        else low = mid + 1;
    }
    return -1;
}

FnAnim* AnimBank::NewFnAnim(int index) const { return NewFnAnim(GetAnim(index)); }

// Returns null for a null map, a missing pool, a type not listed here or a pool with no block
// left, so callers must test the result.
FnAnim* AnimBank::NewFnAnim(AnimMemoryMap* map) {
    MemoryPoolManager* pool = MemoryPoolManager::gMemoryManager;
    if (!map || !pool) return nullptr;
    switch (map->GetType()) {
    case AnimTypeId::StatelessQ:
    case AnimTypeId::StatelessF3:
    case AnimTypeId::PoseAnim:
        // The object made for the map when the bank was prepared (its slot keeps the index).
        return pool->NewFnAnimAux(map);
    // Unlike the types above, a compound gets a fresh object in a new pool block and is then tied
    // to its map.
    case AnimTypeId::CompoundChannel: {
        void* block = pool->NewBlockByIdxAux(AnimTypeId::CompoundChannel);
        if (!block) return nullptr;
        auto* fn = new (block) FnCompoundChannel();
        fn->SetAnimMemoryMap(map);
        return fn;
    }
    default: return nullptr;
    }
}

// The order of the tests matters: the record is placed inside the section before its count is
// read, the count is limited before it sizes the tables, and the tables are checked before their
// entries are followed. Fault offsets count from begin, the section's start.
bool AnimBank::Check(const AnimBank* bank, const u8* begin, const u8* end, DataFault& fault) {
    auto off = [&](const void* p) {
        return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(begin));
    };
    const u8* b = bank->mBytes;
    if (!Inside(b, kBankSize, begin, end)) return fault.Set(off(b), "anim bank @0x%llx: record outside its section", off(b));
    s32 n = s32(BE32(b + kBankCount));
    if (n < 0 || n > kMaxAnims) return fault.Set(off(b), "anim bank @0x%llx: animation count %d", off(b), n);
    const u8* maps = Slot(b + kBankMaps);
    const u8* names = Slot(b + kBankNames);
    // The tables hold 4 bytes per animation, so the largest count needs 4 MB each. An empty bank
    // may have tables anywhere, as no entry is read.
    if (n > 0 && (!Inside(maps, 4u * u64(n), begin, end) || !Inside(names, 4u * u64(n), begin, end)))
        return fault.Set(off(b), "anim bank @0x%llx: map or name table outside its section", off(b));
    // A bank without an attribute dictionary is accepted.
    if (const u8* dict = Slot(b + kBankAttributes); dict && !Inside(dict, 4, begin, end))
        return fault.Set(off(b), "anim bank @0x%llx: attribute dictionary outside its section", off(b));
    for (int i = 0; i < n; ++i) {
        const u8* name = Slot(names + 4 * unsigned(i));
        // The search for the terminator stops at the section's end, so strcmp and hashing can
        // later run over the name without a length.
        if (!Inside(name, 1, begin, end) || !std::memchr(name, 0, size_t(end - name)))
            return fault.Set(off(names + 4 * i), "anim bank @0x%llx: name %d not ended inside its section", off(names + 4 * i), i);
        const u8* map = Slot(maps + 4 * unsigned(i));
        if (!map) return fault.Set(off(maps + 4 * i), "anim bank @0x%llx: animation %d has no map", off(maps + 4 * i), i);
        if (!CheckAnimMap(reinterpret_cast<const AnimMemoryMap*>(map), begin, end, kMaxPoseFloats, fault)) return false;
    }
    return true;
}

void AnimBank::Constructor(void* object, UqGL4::DynamicLoader* loader, const char*) {
    auto* bank = static_cast<AnimBank*>(object);
    const u8* begin = nullptr;
    const u8* end = nullptr;
    const UqGL4::HashPointer* ix = loader ? loader->Index() : nullptr;
    const u8* objectStart = ix ? reinterpret_cast<const u8*>(ix->mHeader) : nullptr;
    // Success here also proves that the loader and its index exist, which the offset sum below
    // relies on.
    if (!SectionOf(loader, object, begin, end)) {
        gConstructFault.SetFirst(0, "anim bank: record outside the object's sections");
        return;
    }
    DataFault fault;
    if (!Check(bank, begin, end, fault)) {
        // Offsets from the start of the object, the way the loader reports its own.
        u64 at = fault.mOffset + u64(begin - objectStart);
        // Moves the offset from section to object terms: a fault at 0x40 in a section that starts
        // 0x200 into the object is reported at 0x240.
        gConstructFault.SetFirst(at, "%s (section +0x%llx)", fault.mText, static_cast<unsigned long long>(fault.mOffset));
        return;
    }
    MemoryPoolManager* pool = MemoryPoolManager::gMemoryManager;
    // Runs from the last animation down to the first, and not at all for an empty bank. NewFnAnim
    // depends on this step for the stateless and pose types.
    for (int i = bank->GetNumAnims(); i-- > 0;) {
        if (!pool || !pool->InitAnimMemoryMapAux(bank->GetAnim(i))) {
            gConstructFault.SetFirst(0, "anim bank: no room in the anim pool to prepare animation %d", i);
            return;
        }
    }
}

void AnimBank::Destructor(void*) {}

} // namespace UqGL4Anim

using UqGL4Anim::AnimBank;
using UqGL4Anim::FnDefaultAnimBank;

namespace {

SlotPool* gAnimBankSlotPool = nullptr; // "Anim_CZqfAnimBank_SlotPool"
CAnimBank* gLoadedHead = nullptr;      // g_loadedAnimBankList, first loaded first
CAnimBank* gLoadedTail = nullptr;

// Adds at the tail, which keeps load order and so decides which bank wins a name lookup. For the
// first record the assignment goes to the head instead of a neighbour's link.
void Append(CAnimBank* b) {
    b->mPrev = gLoadedTail;
    b->mNext = nullptr;
    (gLoadedTail ? gLoadedTail->mNext : gLoadedHead) = b;
    gLoadedTail = b;
}

// A missing neighbour means b was at that end of the list, so the head or tail pointer is moved
// instead. The links of b are cleared, so a loop cannot step on from it.
void Unlink(CAnimBank* b) {
    (b->mPrev ? b->mPrev->mNext : gLoadedHead) = b->mNext;
    (b->mNext ? b->mNext->mPrev : gLoadedTail) = b->mPrev;
    b->mNext = b->mPrev = nullptr;
}

// Call this after the slot has been freed, or the count still includes it and the pool stays.
void CloseAnimBankSlotPoolIfEmpty() {
    if (gAnimBankSlotPool && gAnimBankSlotPool->CountAllocatedSlots() == 0) {
        bDeleteSlotPool(gAnimBankSlotPool);
        gAnimBankSlotPool = nullptr;
    }
}

} // namespace

CAnimBank* FirstLoadedAnimBank() { return gLoadedHead; }
bool AnimBankSlotPoolExists() { return gAnimBankSlotPool != nullptr; }

bool CAnimBank::Initialize(char* data, int size) {
    // Clears what an earlier bank may have left, which would otherwise fail this load too.
    AnimBank::gConstructFault = DataFault();
    mLoader = UqGL4::DynamicLoader::Create(data, unsigned(size), nullptr, "anim bank", mFault);
    // The loader can succeed while a bank inside the object was refused, so both results are
    // needed before going on.
    if (mLoader && AnimBank::gConstructFault.Failed()) {
        mFault = AnimBank::gConstructFault;
        OSReport("anim bank @0x%llx: %s\n", static_cast<unsigned long long>(mFault.mOffset), mFault.mText);
    } else if (!mLoader) {
        OSReport("%s\n", mFault.mText);
    }
    if (!mLoader || mFault.Failed()) {
        UqGL4::DynamicLoader::Destroy(mLoader);
        mLoader = nullptr;
        return false;
    }
    mSize = size;
    mInitialized = 1;
    void* memory = UqGL4Internal::UqGL4Malloc(sizeof(FnDefaultAnimBank), "FnDefaultAnimBank");
    if (!memory) {
        mFault.Set(0, "no memory for the bank interface");
        Cleanup();
        return false;
    }
    mInterface = new (memory) FnDefaultAnimBank();
    int index = 0;
    // Takes the first bank found from index 0. An object without one leaves mBank null and still
    // counts as loaded, so users of GetBank must test for null.
    mBank = static_cast<AnimBank*>(GetNextAnimBank(mLoader, index));
    mInterface->Init(mBank);
    return true;
}

// The interface goes before the loader because it was given mBank, which the loader supplied.
void CAnimBank::Cleanup() {
    mInitialized = 0;
    mBank = nullptr;
    mSize = 0;
    std::memset(mUnused, 0, sizeof(mUnused));
    if (mInterface) {
        // The interface was built by placement new in UqGL4Malloc memory, so it needs an explicit
        // destructor call and a free with the same size.
        mInterface->~FnDefaultAnimBank();
        UqGL4Internal::UqGL4Free(mInterface, sizeof(FnDefaultAnimBank));
        mInterface = nullptr;
    }
    UqGL4::DynamicLoader::Destroy(mLoader);
    mLoader = nullptr;
}

void* GetNextAnimBank(const UqGL4::DynamicLoader* loader, int& index) {
    void* address = nullptr;
    if (loader && loader->GetNextAddr(AnimBank::kTypeName, index, address)) return address;
    return nullptr;
}

// Returns 0 only for a chunk of another type. A 1 means the chunk was recognised, not that its
// bank was loaded: failures also return 1 and only leave a report.
int LoaderUqGLAnimations(bChunk* chunk) {
    if (chunk->GetID() != kChunkAnimBank) return 0;
    unsigned char* payload = chunk->GetData();
    uintptr_t at = reinterpret_cast<uintptr_t>(payload);
    // Skips to the next 16-byte boundary: a payload address ending in 8 gives a pad of 8, one
    // ending in 0 gives none.
    unsigned pad = unsigned(((at + 15) & ~uintptr_t(15)) - at);
    // Nothing is left after the padding. Without this test the unsigned subtraction below would
    // wrap to a huge size.
    if (chunk->GetSize() <= pad) return 1;
    // The pool is made with the first bank and closed again once no slot is in use.
    if (!gAnimBankSlotPool) {
        gAnimBankSlotPool = bNewSlotPool(sizeof(CZqfAnimBank), kAnimBankSlots, "Anim_CZqfAnimBank_SlotPool", 0);
        if (!gAnimBankSlotPool) {
            OSReport("anim bank: no memory for the bank records\n");
            return 1;
        }
    }
    void* slot = gAnimBankSlotPool->IsFull() ? nullptr : bOMalloc(gAnimBankSlotPool);
    if (!slot) {
        OSReport("anim bank: %d banks are loaded already; this one is not loaded\n", kAnimBankSlots);
        return 1;
    }
    auto* record = new (slot) CZqfAnimBank(chunk);
    if (!record->Initialize(reinterpret_cast<char*>(payload + pad), int(chunk->GetSize() - pad))) {
        // The record is not on the list yet, so destroying it and freeing its slot is enough.
        record->~CZqfAnimBank();
        bFree(gAnimBankSlotPool, slot);
        CloseAnimBankSlotPoolIfEmpty();
        return 1;
    }
    Append(record);
    return 1;
}

int UnloaderUqGLAnimations(bChunk* chunk) {
    if (chunk->GetID() != kChunkAnimBank) return 0;
    for (CAnimBank* b = gLoadedHead; b; b = b->mNext) {
        auto* z = static_cast<CZqfAnimBank*>(b);
        // Records are matched by chunk address, so the same chunk pointer must be passed as at
        // loading. A chunk whose load failed matches nothing and still returns 1.
        if (z->mChunk != chunk) continue;
        z->Cleanup();
        Unlink(z);
        z->~CZqfAnimBank();
        bFree(gAnimBankSlotPool, z);
        CloseAnimBankSlotPoolIfEmpty();
        // The slot of b has just been freed, so the loop must not go on to read its mNext.
        break;
    }
    return 1;
}

// Hashes the names one by one, bank after bank in load order, so the earliest loaded bank wins
// when two hold the same hash. Either output pointer may be null, and neither target is written
// when nothing matches.
bool GetAnimFromBankByNamehash(unsigned hash, AnimBank** bank, int* index) {
    for (CAnimBank* b = gLoadedHead; b; b = b->mNext) {
        AnimBank* ab = b->GetBank();
        if (!ab) continue;
        for (int i = 0, n = ab->GetNumAnims(); i < n; ++i) {
            if (bStringHash(ab->GetAnimName(i)) != hash) continue;
            if (bank) *bank = ab;
            if (index) *index = i;
            return true;
        }
    }
    return false;
}
