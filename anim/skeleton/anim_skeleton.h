// Skeletons arriving in their own chunks (relocatable objects found by name),
// the pose buffers a controller keeps for one skeleton, and where the current
// cinematic is staged on the world.
#pragma once
#include "anim/lib/skeleton_pose.h"
#include "foundation/base/data_fault.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

struct bChunk;
namespace UqGL4 {
class DynamicLoader;
}

constexpr unsigned kChunkSkeleton = 0x00E34009;
constexpr int kSkeletonSlots = 8;

class CAnimSkeleton {
public:
    CAnimSkeleton() = default;
    ~CAnimSkeleton() = default; // does not run Cleanup
    CAnimSkeleton(const CAnimSkeleton&) = delete;
    CAnimSkeleton& operator=(const CAnimSkeleton&) = delete;

    // Links the object; 0 always (a refused object leaves the record loaded
    // false and invalid, reported with the file and offset).
    int Initialize(char* data, int size);
    void DynamicLoadResolve();
    void Cleanup();

    bool IsValid() const { return mValid; }
    const char* GetName() const { return mName; }
    unsigned GetNameHash() const { return mNameHash; }
    const UqGL4Anim::Skeleton* GetSkeleton() const { return mSkeleton; }

    CAnimSkeleton* mNext = nullptr; // g_loadedSkeletonList, load order
    CAnimSkeleton* mPrev = nullptr;
    bool mValid = false;
    bChunk* mChunk = nullptr;
    const char* mName = nullptr; // the symbol's name, inside the chunk
    unsigned mNameHash = 0;
    bool mLoaded = false;
    UqGL4::DynamicLoader* mLoader = nullptr; // library memory
    int mSize = 0;
    UqGL4Anim::Skeleton* mSkeleton = nullptr;
};

// The chunk-loader pair: false for another id.
bool LoaderUqGLSkeletons(bChunk* chunk);
bool UnloaderUqGLSkeletons(bChunk* chunk);
// The first listed valid skeleton whose name hashes to nameHash; null if none.
CAnimSkeleton* GetSkeletonFromList(unsigned nameHash);
CAnimSkeleton* FirstLoadedSkeleton();
bool SkeletonSlotPoolExists();

// One controller's pose buffers for one skeleton (library memory).
class CAnimPart {
public:
    CAnimPart() = default;
    ~CAnimPart() { Purge(); }
    CAnimPart(const CAnimPart&) = delete;
    CAnimPart& operator=(const CAnimPart&) = delete;

    // False (holding nothing) when the skeleton is missing or a buffer cannot be had.
    bool Init(CAnimSkeleton* skeleton);
    void Purge();

    CAnimSkeleton* mSkeleton = nullptr;
    float* mSQT = nullptr;             // 12 floats per bone, the still pose after Init
    int mSQTCount = 0;                 // 12 x bones
    UqGL4::Transform* mMatrices = nullptr; // one per bone
    int mBoneCount = 0;
};

// Where the current cinematic is staged: a render-space origin and a heading
// (65,536 units a turn).
struct CAnimLocator {
    static void SetAnimOriginPosition(const bVector3& position, unsigned short angle);
    // The stored origin when useOrigin, else (0, 0, 0) and 0; either pointer may be null. Always true.
    static bool GetAnimOriginPosition(bVector3* position, unsigned short* angle, bool useOrigin);
    static bool GetInitialAnimMatricies(bMatrix4* rotation, bMatrix4* translation, bool placeOnGround);
};

// The world's ground height under a simulation-space point (y up) and its
// normal; installed from above (the world), false when empty or nothing is found.
using AnimWorldHeightFn = bool (*)(const float point[3], float& height, float normal[3]);
extern AnimWorldHeightFn gAnimWorldHeight;
bool ANIM_GetWorldHeight(const float point[3], float& height, float normal[3]);

// The anim settings flag the library's callers consult.
struct CAnimSettings {
    static bool mDebugPrintEnabled; // off by default
    static bool IsDebugPrintEnabled() { return mDebugPrintEnabled; }
};

// The dynamic-loader bridge the anim banks use (name not used).
UqGL4::DynamicLoader* AnimBridgeNewDynamicLoader(char* name, char* data, int size);
void AnimBridgeDeleteDynamicLoader(UqGL4::DynamicLoader* loader);
