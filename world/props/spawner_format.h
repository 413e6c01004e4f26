// The spawner pack of a streamed section (chunk 0x00034027): a 16-byte header
// and 64-byte spawner records, little-endian in the file and swapped in place
// once. One definition for the loader, its checks, the tools/ writer and the
// fuzz target.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"

#include <cstddef>

struct SceneryHierarchy;
struct bChunk;

namespace Props {

constexpr u32 kSpawnerPackChunk = 0x00034027;
constexpr int kSpawnerPackAlign = 16; // the pack starts at the first 16-byte boundary of the payload

class AnimHandle;
class Scenery;
class SpawnerPack;

// One prop's place and kind. The two pointer slots are written at run time
// only (zero in the file); what they point to comes from gFastMem or the
// executable's statics, below 4 GB.
class Spawner {
public:
    static constexpr u16 kAnimated = 0x0001;

    UMath::Vector4 mOrientation; // quaternion (x, y, z, w), simulation space; rewritten while animated
    UMath::Vector3 mPosition;    // simulation space; rewritten while animated
    u32 mNameKey;                // not read by the props code
    u32 mCollisionKey;           // the collision-geometry collection (the prop's bounds)
    u32 mType;                   // the prop's collection of class smackable
    u16 mOverrideIndex;          // the scenery override record drawing the prop as static scenery
    u16 mFlags;
    u32 mSpawnerID;              // the animation handle's key
    u32 mExclusionMask;          // excluded while this meets the exclusions
    Ptr32<Scenery> mModel;       // run time: the spawned model or null
    Ptr32<AnimHandle> mAnimHandle; // run time: the bound handle or null
    s16 mScenerySection;         // of the static instance
    s16 mSceneryInstance;

    void EndianSwap();
    bool CreateModel();
    void ReleaseModel();
    void HideInstance();
    void ShowInstance();
    bool IsInstanceVisible() const;
    bool IsSceneryGroupDisabled() const;
    bool IsPersistent() const;
    void BindAnim();
    void ReleaseAnim();
    bool Pose(UMath::Vector3& linearVelocity, UMath::Vector3& angularVelocity);
    u32 GetRenderMesh() const;
    const SceneryHierarchy* GetRenderHeirarchy() const;
    void OnMoved();
    Scenery* GetModel() const { return mModel.Get(); }
    AnimHandle* GetAnimHandle() const { return mAnimHandle.Get(); }
    u32 GetSpawnerID() const { return mSpawnerID; }
    s16 GetScenerySection() const { return mScenerySection; }
    s16 GetSceneryInstance() const { return mSceneryInstance; }
};
static_assert(sizeof(Spawner) == 64 && offsetof(Spawner, mPosition) == 16 && offsetof(Spawner, mNameKey) == 28 &&
              offsetof(Spawner, mCollisionKey) == 32 && offsetof(Spawner, mType) == 36 &&
              offsetof(Spawner, mOverrideIndex) == 40 && offsetof(Spawner, mFlags) == 42 &&
              offsetof(Spawner, mSpawnerID) == 44 && offsetof(Spawner, mExclusionMask) == 48 &&
              offsetof(Spawner, mModel) == 52 && offsetof(Spawner, mAnimHandle) == 56 &&
              offsetof(Spawner, mScenerySection) == 60 && offsetof(Spawner, mSceneryInstance) == 62);

// The pack as loaded: the header, then mNumSpawners records.
class SpawnerPack {
public:
    Ptr32<SpawnerPack> mNext; // list links, written at load (zero in the file)
    Ptr32<SpawnerPack> mPrev;
    s16 mSection;             // scenery section number: the key of the section memory
    s16 mNumSpawners;
    s16 mSwapped;             // 0 in the file; 1 once swapped, so it is never swapped twice
    s16 mPad;

    Spawner* GetSpawners() { return reinterpret_cast<Spawner*>(this + 1); }
    Spawner& GetSpawner(int i) { return GetSpawners()[i]; }
    int GetNumSpawners() const { return mNumSpawners; }
    int GetSection() const { return mSection; }

    void EndianSwap();
    void OnLoad();
    void OnUnload();
    void OnMoved();
    static int Loader(bChunk* chunk);
    static int Unloader(bChunk* chunk);
};
static_assert(sizeof(SpawnerPack) == 16 && offsetof(SpawnerPack, mSection) == 8 &&
              offsetof(SpawnerPack, mNumSpawners) == 10 && offsetof(SpawnerPack, mSwapped) == 12);

} // namespace Props
