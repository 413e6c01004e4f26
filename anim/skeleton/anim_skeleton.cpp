// Skeleton chunks and their records, the pose buffers of a skeleton part, the
// scene locator and the small bridges between the game and the library.
#include "anim/skeleton/anim_skeleton.h"

#include "anim/lib/dynamic_loader.h"
#include "anim/lib/elf_format.h"
#include "anim/lib/uqgl4_memory.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstring>
#include <new>

using UqGL4Internal::UqGL4Free;
using UqGL4Internal::UqGL4Malloc;

// Turns skeleton chunks into pooled records on a linked list, gives skeleton parts their pose
// buffers, and places a scene in the world. Loading a chunk creates a record, opens its object
// through the dynamic loader and accepts the skeleton only after checking it; unloading takes the
// same steps back. A part then sizes its buffers from an accepted skeleton. The scene origin and
// heading are shared by all callers, so they must be set before the initial matrices are asked
// for.
AnimWorldHeightFn gAnimWorldHeight = nullptr;
bool CAnimSettings::mDebugPrintEnabled = false;

namespace {

constexpr char kSkeletonType[] = "Skeleton";

SlotPool* sSkeletonSlotPool = nullptr; // "Anim_CAnimSkeleton_SlotPool": exists while a skeleton is loaded
CAnimSkeleton* sHead = nullptr;          // g_loadedSkeletonList
CAnimSkeleton* sTail = nullptr;

bVector3 sOrigin(0, 0, 0);
unsigned short sAngle = 0;

// With an empty list the record becomes the head as well as the tail. Its mNext is not written
// here and must already be null.
void Append(CAnimSkeleton* s) {
    s->mPrev = sTail;
    (sTail ? sTail->mNext : sHead) = s;
    sTail = s;
}
void Unlink(CAnimSkeleton* s) {
    (s->mPrev ? s->mPrev->mNext : sHead) = s->mNext;
    (s->mNext ? s->mNext->mPrev : sTail) = s->mPrev;
    // Cleared last, because both lines above still read the links.
    s->mNext = s->mPrev = nullptr;
}

// The bytes from p to the end of the loaded section holding it; 0 outside every section.
unsigned BytesInSection(const UqGL4::DynamicLoader* loader, const void* p) {
    const UqGL4::HashPointer* ix = loader ? loader->Index() : nullptr;
    if (!ix) return 0;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (unsigned i = 0; i < ix->mSectionCount; ++i) {
        const u8* data = ix->mSectionData[i];
        if (!data) continue;
        uintptr_t begin = reinterpret_cast<uintptr_t>(data), end = begin + ix->mSections[i].sh_size;
        // The end is exclusive. In a section of 0x200 bytes at 0x1000, address 0x1180 has 0x80
        // bytes left, while 0x1200 is outside it.
        if (a >= begin && a < end) return unsigned(end - a);
    }
    return 0;
}

void FreeRecord(CAnimSkeleton* s) {
    s->~CAnimSkeleton();
    bFree(sSkeletonSlotPool, s);
    // The last record takes the pool with it, and the next skeleton chunk builds a new one. The
    // record must be off the list before this call.
    if (sSkeletonSlotPool->CountAllocatedSlots() == 0) {
        bDeleteSlotPool(sSkeletonSlotPool);
        sSkeletonSlotPool = nullptr;
    }
}

} // namespace

// Returns 0 on success and failure alike, so the outcome has to be read from the record. mLoaded
// means that the object was opened, mValid that a skeleton in it was accepted.
int CAnimSkeleton::Initialize(char* data, int size) {
    if (!data) return 0;
    DataFault fault;
    mLoader = UqGL4::DynamicLoader::Create(data, unsigned(size), nullptr, "skeleton", fault);
    if (!mLoader) {
        OSReport("%s\n", fault.mText);
        return 0;
    }
    mSize = size;
    mLoaded = true;
    DynamicLoadResolve();
    return 0;
}

// Takes the first symbol of the skeleton type. On each early return mSkeleton stays null, and
// CAnimPart::Init refuses such a record.
void CAnimSkeleton::DynamicLoadResolve() {
    mSkeleton = nullptr;
    if (!mLoader) return;
    int index = 0;
    UqGL4::DynamicLoader::Symbol symbol;
    if (!mLoader->GetNextSymbol(kSkeletonType, index, symbol)) return;
    // The object is data: its skeleton is checked inside its own section before any pose reads it.
    DataFault fault;
    unsigned room = BytesInSection(mLoader, symbol.mAddress);
    const auto* skeleton = static_cast<const UqGL4Anim::Skeleton*>(symbol.mAddress);
    // Alignment is tested before the address is handed to Check as a Skeleton.
    if (symbol.mAddress && reinterpret_cast<uintptr_t>(symbol.mAddress) % alignof(UqGL4Anim::Skeleton) != 0) {
        OSReport("skeleton %s: its symbol is not %zu-byte aligned\n", symbol.mName ? symbol.mName : "?",
                 alignof(UqGL4Anim::Skeleton));
        return;
    }
    if (!symbol.mAddress || !UqGL4Anim::Skeleton::Check(skeleton, room, fault)) {
        OSReport("skeleton %s @0x%llx: %s\n", symbol.mName ? symbol.mName : "?",
                 static_cast<unsigned long long>(fault.mOffset), room ? fault.mText : "outside its object");
        return;
    }
    mName = symbol.mName;
    mNameHash = bStringHash(mName);
    mSkeleton = static_cast<UqGL4Anim::Skeleton*>(symbol.mAddress);
    mValid = mSkeleton != nullptr;
}

// mSkeleton points into a section held by the loader, so it is cleared before the loader is
// destroyed.
void CAnimSkeleton::Cleanup() {
    mValid = false;
    mName = nullptr;
    mNameHash = 0;
    mLoaded = false;
    mSkeleton = nullptr;
    UqGL4::DynamicLoader::Destroy(mLoader);
    mLoader = nullptr;
}

// True means that the chunk was of this kind, not that its skeleton can be used: an empty chunk
// and a full pool also return true.
bool LoaderUqGLSkeletons(bChunk* chunk) {
    if (chunk->GetID() != kChunkSkeleton) return false;
    unsigned char* payload = chunk->GetData();
    uintptr_t at = reinterpret_cast<uintptr_t>(payload);
    // Bytes to skip to reach the next 16-byte boundary. A payload at 0x1008 gives 8, one at 0x1010
    // gives 0.
    unsigned pad = unsigned(((at + 15) & ~uintptr_t(15)) - at);
    // Must come before the subtraction below, which would wrap for a chunk shorter than its
    // padding.
    if (chunk->GetSize() <= pad) {
        OSReport("skeleton chunk @%p: %u bytes hold no object\n", static_cast<void*>(chunk), chunk->GetSize());
        return true;
    }
    if (!sSkeletonSlotPool) sSkeletonSlotPool = bNewSlotPool(sizeof(CAnimSkeleton), kSkeletonSlots, "Anim_CAnimSkeleton_SlotPool", 0);
    void* slot = sSkeletonSlotPool->IsFull() ? nullptr : bMalloc(sSkeletonSlotPool);
    if (!slot) {
        OSReport("Anim_CAnimSkeleton_SlotPool: %d skeletons are loaded already; this one is not loaded\n", kSkeletonSlots);
        return true;
    }
    auto* record = new (slot) CAnimSkeleton();
    record->Initialize(reinterpret_cast<char*>(payload + pad), int(chunk->GetSize() - pad));
    record->mChunk = chunk;
    // The record is listed even when its object was refused, so the unloader can find it by its
    // chunk and give the slot back.
    Append(record);
    return true;
}

bool UnloaderUqGLSkeletons(bChunk* chunk) {
    if (chunk->GetID() != kChunkSkeleton) return false;
    for (CAnimSkeleton* s = sHead; s;) {
        // Read first, because Unlink clears the link and FreeRecord then releases the record.
        CAnimSkeleton* next = s->mNext;
        if (s->mChunk == chunk) {
            Unlink(s);
            s->Cleanup();
            FreeRecord(s);
        }
        s = next;
    }
    return true;
}

// Records without an accepted skeleton have no name and are skipped. If two names give the same
// hash, the one loaded first is returned.
CAnimSkeleton* GetSkeletonFromList(unsigned nameHash) {
    for (CAnimSkeleton* s = sHead; s; s = s->mNext)
        if (s->mName && bStringHash(s->mName) == nameHash) return s;
    return nullptr;
}
CAnimSkeleton* FirstLoadedSkeleton() { return sHead; }
bool SkeletonSlotPoolExists() { return sSkeletonSlotPool != nullptr; }

// Drops the old buffers first, so a part can be set up again for another skeleton. After a failure
// the part is empty.
bool CAnimPart::Init(CAnimSkeleton* skeleton) {
    Purge();
    if (!skeleton || !skeleton->GetSkeleton()) return false;
    const UqGL4Anim::Skeleton* s = skeleton->GetSkeleton();
    int bones = s->Count();
    unsigned sqtBytes = unsigned(bones) * UqGL4Anim::kSQTFloatsPerBone * sizeof(float);
    unsigned matrixBytes = unsigned(bones) * sizeof(UqGL4::Transform);
    mSQT = static_cast<float*>(UqGL4Malloc(sqtBytes ? sqtBytes : 4, "CAnimPart pose"));
    mMatrices = static_cast<UqGL4::Transform*>(UqGL4Malloc(matrixBytes ? matrixBytes : 4, "CAnimPart matrices"));
    // The counts are set before the null test because Purge works out the sizes to free from them.
    mSQTCount = bones * UqGL4Anim::kSQTFloatsPerBone;
    mBoneCount = bones;
    if (!mSQT || !mMatrices) {
        Purge();
        return false;
    }
    // A plain pointer to the pooled record. Unloading the chunk frees the record without looking
    // at parts, so the part must stop using it before then.
    mSkeleton = skeleton;
    // Any float that the still pose does not write is then 0. The matrices are not filled here.
    std::memset(mSQT, 0, sqtBytes);
    s->GetStillPose(mSQT, nullptr);
    return true;
}

// Needs the counts as they were at allocation, so they are zeroed only after both buffers are
// freed. Purging an empty part does nothing.
void CAnimPart::Purge() {
    if (mSQT) UqGL4Free(mSQT, unsigned(mSQTCount) * sizeof(float));
    if (mMatrices) UqGL4Free(mMatrices, unsigned(mBoneCount) * sizeof(UqGL4::Transform));
    mSQT = nullptr;
    mMatrices = nullptr;
    mSkeleton = nullptr;
    mSQTCount = 0;
    mBoneCount = 0;
}

void CAnimLocator::SetAnimOriginPosition(const bVector3& position, unsigned short angle) {
    sOrigin = position;
    sAngle = angle;
}

// Either output may be null and is then skipped. Without useOrigin both read as zero, whatever was
// set.
bool CAnimLocator::GetAnimOriginPosition(bVector3* position, unsigned short* angle, bool useOrigin) {
    if (position) *position = useOrigin ? sOrigin : bVector3(0, 0, 0);
    if (angle) *angle = useOrigin ? sAngle : 0;
    return true;
}

bool CAnimLocator::GetInitialAnimMatricies(bMatrix4* rotation, bMatrix4* translation, bool placeOnGround) {
    bIdentity(rotation);
    bIdentity(translation);
    bVector3 origin;
    unsigned short heading = 0;
    GetAnimOriginPosition(&origin, &heading, placeOnGround);
    if (!placeOnGround) return true;

    bVector3 sim;
    CoordSys::RenderToSim(sim, origin);
    // The probe is in simulation axes, where y is up, and starts 2 units above the origin. The
    // height found goes into z, the up axis of render space. If no ground is found, the origin
    // keeps the height it was given.
    const float point[3] = {sim.x, sim.y + 2.0f, sim.z};
    float height = 0.0f, normal[3];
    if (ANIM_GetWorldHeight(point, height, normal)) origin.z = height;

    translation->v3 = bVector4(origin.x, origin.y, origin.z, 1.0f);
    // The scene's own axes face a quarter turn from the heading's zero (16-bit wrap).
    unsigned short turn = static_cast<unsigned short>(heading - 0x4000);
    float s, c;
    // A heading of 0x4000 gives turn 0 and leaves the rotation an identity. A heading of 0 wraps
    // to 0xC000, a quarter turn backwards, with s = -1 and c = 0.
    bSinCos(&s, &c, turn);
    rotation->v0 = bVector4(c, s, 0, 0);
    rotation->v1 = bVector4(-s, c, 0, 0);
    return true;
}

// With no height function installed this returns false and leaves height and normal untouched.
bool ANIM_GetWorldHeight(const float point[3], float& height, float normal[3]) {
    return gAnimWorldHeight && gAnimWorldHeight(point, height, normal);
}

// The first argument is ignored. On failure the reason is reported and null returned; otherwise
// the caller releases the loader with AnimBridgeDeleteDynamicLoader.
UqGL4::DynamicLoader* AnimBridgeNewDynamicLoader(char*, char* data, int size) {
    DataFault fault;
    UqGL4::DynamicLoader* loader = UqGL4::DynamicLoader::Create(data, unsigned(size), nullptr, "anim object", fault);
    if (!loader) OSReport("%s\n", fault.mText);
    return loader;
}

void AnimBridgeDeleteDynamicLoader(UqGL4::DynamicLoader* loader) { UqGL4::DynamicLoader::Destroy(loader); }
