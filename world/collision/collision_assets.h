// The registry of what the world collision queries look at: the streamed
// collision packs by number, the boxes made at run time, and the trigger
// boxes; ids hand out instances and objects; the scenery groups' exclusion
// bits are kept on the instances and barriers. Also the record helpers the
// queries share (matrices, positions, an article's parts).
#pragma once
#include "foundation/files/ugroup.h"
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "world/collision/collision_pack.h"
#include "world/collision/collision_pack_format.h"
#include "world/collision/world_trigger.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Attrib {
class Collection;
}
struct bChunk;

using WCollisionInstanceRecord = WCollisionPackFormat::Instance;
using WCollisionObjectRecord = WCollisionPackFormat::Object;
using WCollisionArticle = WCollisionPackFormat::Article;
using WCollisionStripSphere = WCollisionPackFormat::StripSphere;
using WCollisionStripVertex = WCollisionPackFormat::StripVertex;
using WCollisionBarrierRecord = WCollisionPackFormat::Barrier;

namespace WCollisionRecords {
// The 4x4 world-to-instance matrix (row 1 computed for a tilted instance).
void MakeMatrix(const WCollisionInstanceRecord& inst, UMath::Matrix4& m, bool withTranslation);
UMath::Vector3 CalcPosition(const WCollisionInstanceRecord& inst);
float CalcSphericalRadius(const WCollisionInstanceRecord& inst);
// World to instance space and back (the rotation rows are orthonormal).
UMath::Vector3 ToLocal(const UMath::Matrix4& m, const UMath::Vector3& p);
UMath::Vector3 ToWorld(const UMath::Matrix4& m, const UMath::Vector3& p);
UMath::Vector3 RotateToWorld(const UMath::Matrix4& m, const UMath::Vector3& v);

const WCollisionStripSphere* Spheres(const WCollisionArticle& a);
const WCollisionStripVertex* Strip(const WCollisionArticle& a, const WCollisionStripSphere& s);
const WCollisionBarrierRecord* Barriers(const WCollisionArticle& a);
// The resolved surface collection of a surface-table entry (null when none).
const Attrib::Collection* GetSurface(const WCollisionArticle& a, unsigned index);
// The object's stored matrix with (base position, 1) or (0, 0, 0, 1) as its translation row.
void MakeMatrix(const WCollisionObjectRecord& o, UMath::Matrix4& m, bool withPosition);
} // namespace WCollisionRecords

struct WCollisionPack {
    uint32_t mNumber = 0;
    uint32_t mInstanceCount = 0;
    WCollisionInstanceRecord* mInstances = nullptr;
    uint32_t mObjectCount = 0;
    WCollisionObjectRecord* mObjects = nullptr;
    bChunkCarpHeader* mHeader = nullptr;

    // Unchecked: the ids come from the grid built with the pack.
    const WCollisionInstanceRecord* Instance(unsigned short index) const { return mInstances + index; }
    const WCollisionObjectRecord* Object(unsigned short index) const { return mObjects + index; }
    void DeInit();
};

// The track's oriented boxes, which the world turns into static objects when
// it opens with a map. They belong to the track data, a layer above, which
// installs the reader (WCollisionAssets::gTrackObbs); without one there are none.
struct WTrackObbReader {
    int (*mCount)() = nullptr;
    // Box index's orientation and position and its half extents, render space; false when it names none.
    bool (*mGet)(int index, bMatrix4& matrix, bVector3& halfExtents) = nullptr;
};

// The track's trigger volumes that carry stored events: owned by the track
// data, a layer above, which installs the reader (WCollisionAssets::gTrackTriggers)
// and adds or removes them itself while the assets exist.
struct WTrackTriggerReader {
    int (*mCount)() = nullptr;
    WTrigger* (*mGet)(int index) = nullptr; // null when it names none
};

class WCollisionAssets {
public:
    using PackListener = void (*)(unsigned packNumber, bool loaded);
    static constexpr unsigned kMaxListeners = 4;
    static constexpr unsigned kExclusionPassSlots = 1024; // the world-wide pass visits these slots only

    static WCollisionAssets* sWCollisionAssets;

    static void Init(const UGroup* map, const UData* triggerData);
    static void Shutdown();
    static void SetMapData(const UGroup* map);
    static void SetIslandData(const UGroup* island, int islandNumber);
    // The chunk loaders' steps for the world map (0x3B800) and the grid islands
    // (0x3B802): the tree resolved and checked, the grid told. A refused chunk
    // is reported naming it and the offset; the map's root is returned (null when refused).
    static const UGroup* LoadWorldMap(bChunk* chunk);
    static void UnloadWorldMap(bChunk* chunk);
    static void LoadIsland(bChunk* chunk);
    static void UnloadIsland(bChunk* chunk);
    // Unless the same chunk is already registered, a refused pack is reported and not kept.
    void LoadCollisionPack(bChunk* chunk);
    void UnLoadCollisionPack(bChunk* chunk);

    const WCollisionInstanceRecord* Instance(unsigned id) const;
    const WCollisionObjectRecord* Object(unsigned id) const;
    const WCollisionPack* Pack(unsigned number) const { return number < WCollisionPackFormat::kMaxPacks ? mPacks[number] : nullptr; }

    WCollisionObjectRecord* CreateObject(const UMath::Vector3& halfExtents, const UMath::Matrix4& matrix, bool dynamic,
                                         const Attrib::Collection* surface);
    unsigned AddObject(WCollisionObjectRecord* object);
    void DestroyObject(WCollisionObjectRecord* object);

    // Volumes in the grid are elements by a 32-bit id the assets hand out (an
    // address may not fit), so a stale element finds nothing instead of freed memory.
    void AddTrigger(WTrigger* trigger);
    // Unfiles it from where it was filed and deletes it unless externally owned.
    void RemoveTrigger(WTrigger* trigger);
    static void AddWaitingTriggers();
    unsigned NextInstanceId() const { return mNextInstanceId; } // managed instances: none are made
    bool HasTrigger(const WTrigger* trigger) const { return mTriggerIds.count(trigger) != 0; }
    bool IsTriggerPlaced(const WTrigger* trigger) const;
    unsigned GetTriggerGridId(const WTrigger* trigger) const; // 0: not added
    WTrigger* FindTriggerByGridId(unsigned id) const {
        return id - 1u < mTriggers.size() ? mTriggers[id - 1u].mTrigger : nullptr;
    }
    // Files an added volume under its current sphere once the grid is populated (moves it when filed).
    void FileTrigger(WTrigger* trigger);
    void ClearTriggerStamps();
    unsigned GetTriggerCount() const { return unsigned(mTriggerIds.size()); }

    static void SetExclusionFlags(WCollisionPack* pack);
    void SetExclusionFlags();

    // The table has four listener slots; the game registers none, tests may.
    bool AddPackListener(PackListener listener);

    // Called with the root of a world map the chunk loader opened (the world keeps it).
    static void (*gOnWorldMap)(const UGroup* map);
    // Called when the world-wide exclusion pass changes what the colliders cache.
    static void (*gInvalidateColliders)();
    static WTrackObbReader gTrackObbs;
    static WTrackTriggerReader gTrackTriggers;

    ~WCollisionAssets();

private:
    WCollisionAssets();

    std::map<unsigned, const WCollisionInstanceRecord*> mInstanceMap;
    unsigned mNextInstanceId = WCollisionPackFormat::kFirstRunTimeId;
    std::map<unsigned, WCollisionObjectRecord*> mObjectMap;
    unsigned mNextObjectId = WCollisionPackFormat::kFirstRunTimeId;
    unsigned mListenerCount = 0;
    PackListener mListeners[kMaxListeners] = {};
    struct TriggerEntry {
        WTrigger* mTrigger = nullptr; // null: a free id
        UMath::Vector4 mFiled{0.0f, 0.0f, 0.0f, 0.0f}; // the sphere it is filed under
        bool mPlaced = false;
    };
    std::vector<TriggerEntry> mTriggers; // by id - 1
    std::vector<unsigned> mFreeTriggerIds;
    std::map<const WTrigger*, unsigned> mTriggerIds;
    WCollisionPack** mPacks; // kMaxPacks slots
};

// Scenery groups enabled for collision: a byte per group number.
extern uint8_t SceneryGroupEnabledTable[0x10000];
