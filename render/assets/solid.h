// Solids and model handles: solid lists loaded in place from bundles and
// solid stream packs, their texture and light-material tables linked by name
// hash and re-pointed as texture packs come and go, and eModel handles that
// follow the solid of their name as solids load, unload and move.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "render/assets/solid_format.h"

struct bChunk;
class TexturePack;
class eReplacementTextures;
class eStreamingPack;
struct eStreamingPackHeaderLoadingInfoPhase2;

// A loaded solid: the header record of its chunk, used in place.
struct eSolid : eSolidRecord {
    const char* GetName() const { return reinterpret_cast<const char*>(this) + sizeof(eSolidRecord); }
    eSolidTextureEntry* GetTextureTable() const;
    // The field the drawing code reads the texture table through (replacement tables swap it).
    Ptr32<eSolidTextureEntry>* GetTextureTableField() const;
    eSolidLightMaterialEntry* GetLightMaterialTable() const;
    bool IsLit() const { return (mFlags & (SolidData::kFlagLitA | SolidData::kFlagLitB)) != 0; }
    bool IsValid() const; // its platform data was accepted

    // The marker after previous (the first for null); null after the last or
    // for a pointer that is not one of this solid's markers.
    ePositionMarker* GetPostionMarker(const ePositionMarker* previous) const;
    ePositionMarker* GetPostionMarker(u32 nameHash) const;
    void ReplaceLightMaterial(u32 nameHash, eLightMaterialRecord* material); // null: nothing changes
    void GetBoundingBox(bVector3* min, bVector3* max) const;
    void GetBoundingBox(bVector4* min, bVector4* max) const; // w = 1.0
    const bVector4* GetPivotPosition() const { return reinterpret_cast<const bVector4*>(&mPivot[12]); }

    void FixTextureTable();
    void FixLightMaterialTable();

    // Morph targets (body sculpting). InitMorph finds the table's solids and
    // flags the solid when one is loaded; DeInitMorph (on unload) forgets the table.
    eMorphTarget* GetMorphTargets() const { return mMorphTargets.Get(); }
    void InitMorph();
    void DeInitMorph();
    void ValidateMorph() {}
    void ResetMorph() {}
    // Blends the base shape with the targets of weight above 0 into the
    // drawing arrays; nothing without a loaded base. Targets are looked up
    // again each time, so one unloaded since InitMorph is simply left out.
    // False when the drawing arrays do not wear the weights: no table, no
    // base, or a weighted target missing.
    bool PoseMorph();
    // Blends the position markers the same way (markers named "<name>_T<n>").
    void PosePositionMarkers();
    // Hands the smoothed normal of each of its smooth vertices to the
    // platform; the number handed on.
    int SmoothNormals(const eSmoothingKey* mergedKeys, int numKeys);
};
static_assert(sizeof(eSolid) == sizeof(eSolidRecord));

// A morph vertex as floats: position, texture coordinates, normal.
struct eMorphVertex {
    float mPosition[3];
    float mUV[2];
    float mNormal[3];
};

// The platform's side of morphing and smoothing: one morph mesh per solid
// whose vertices are the platform info's morphable vertices. Vertex numbers
// outside the mesh read zeros and write nothing.
struct eSolidPlatInterface {
    static constexpr int kMorphVertexDesc = 7; // positions, texture coordinates, normals
    static int GetMorphMeshNum(const eSolid*) { return 1; }
    static int GetMorphVertexNum(const eSolid* solid, int mesh);
    static int GetMorphVertexDesc(const eSolid*, int) { return kMorphVertexDesc; }
    static void ReadMorphVertex(const eSolid* solid, int mesh, int vertex, eMorphVertex* out);
    static void ReadMorphedVertex(const eSolid* solid, int mesh, int vertex, eMorphVertex* out);
    // Multiplies by the scales and truncates toward zero into the 14-byte form.
    static void WriteMorphVertex(eSolid* solid, int mesh, int vertex, const eMorphVertex& in);
    // The solid's drawing arrays take the base's morphed vertices through the
    // base's index table; false when their form cannot take them.
    static bool WriteMorphData(eSolid* solid, const eSolid* base);
    // Checks that the reference lies in the strip table; this platform stores
    // nothing (the drawn model stays as loaded). True when it was in range.
    static bool SetSmoothVertex(eSolid* solid, u32 reference, const bVector3& normal);
};

// Smooths the normals of the listed loaded solids (at most 256 taken; names
// not loaded are skipped); the number of vertices handed on.
int eSmoothNormals(const u32* nameHashes, int count);
// False for a null list or a negative count; true otherwise.
bool eSmoothNormals(eSolid* const* solids, int count);

// A model handle: a solid name hash and the solid of that name while one is loaded.
class eModel : public bTNode<eModel> {
public:
    static constexpr int kPoolSlots = 3700;
    eModel() { mNext = mPrev = this; }
    explicit eModel(u32 nameHash) : eModel() { Init(nameHash); }
    ~eModel() { UnInit(); }
    eModel(const eModel&) = delete;
    eModel& operator=(const eModel&) = delete;
    // From "Glimmor:ModelSlotPool"; null when it is full. Handles embedded in objects never use it.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    void Init(u32 nameHash);
    void UnInit();
    void ReconnectSolid();
    void ConnectSolid(eSolid* solid);

    void AttachReplacementTextureTable(eReplacementTextures* table) { mReplacementTextureTable = table; }
    void ApplyReplacementTextureTable(bool update);
    void RestoreReplacementTextureTable();

    u32 GetNameHash() const { return mNameHash; }
    eSolid* GetSolid() const { return mSolid; }
    eReplacementTextures* GetReplacementTextureTable() const { return mReplacementTextureTable; }
    const char* GetName() const { return mSolid ? mSolid->GetName() : nullptr; }
    bool GetBoundingBox(bVector3* min, bVector3* max) const;
    bool GetBoundingBox(bVector4* min, bVector4* max) const;
    const bVector4* GetPivotPosition() const { return mSolid ? mSolid->GetPivotPosition() : nullptr; }
    bool IsLit() const { return mSolid && mSolid->IsLit(); }
    void ReplaceLightMaterial(u32 nameHash, eLightMaterialRecord* material);
    ePositionMarker* GetPostionMarker(const ePositionMarker* previous) const;
    ePositionMarker* GetPostionMarker(u32 nameHash) const;

    s16 mWorldModelSlot = -1; // the handle's slot (0..3) in the world model that owns it

private:
    friend void NotifySolidLoader();
    friend void NotifySolidUnloader(eSolid* solid);
    void Unlink() {
        Remove();
        mNext = mPrev = this;
    }
    bool IsLinked() const { return mNext != this; }
    u32 mNameHash = 0; // 0: an empty handle
    eSolid* mSolid = nullptr;
    eReplacementTextures* mReplacementTextureTable = nullptr; // not owned
};

// Loaded solids per hash bucket (the low 13 bits of the name hash). A
// counter saturates at 255 and then stays: it only ever proves absence.
struct eSolidLoadedTable {
    static constexpr int kBuckets = 8192;
    int mNumLoaded;
    u8 mBuckets[kBuckets];
};
extern eSolidLoadedTable SolidLoadedTable;
extern bTList<eModel> UnattachedModelList;
extern bTList<eModel> MovedModelList;

void eInitSolids();
void eInitModels();
eSolid* eFindSolid(u32 nameHash);
eSolid* eFindSolid(u32 nameHash, eSolidListHeader* header); // that list's index only
eSolidIndexEntry* GetSolidIndexEntry(eSolidListHeader* header, u32 nameHash);
const char* eGetSolidName(u32 nameHash);
int eCountLoadedSolidLists();

// Checks a solid list chunk (0x80134000) before anything is used: every
// header, index and solid container, and each solid's tables and host
// platform container against their chunks. Offsets are from the list chunk's start.
bool CheckSolidListChunk(const bChunk* list, DataFault* fault);
// One solid container (a stream entry) of at most size bytes; with a list
// header, the solid must be in its index.
bool CheckSolidContainer(const bChunk* solid, u32 size, const eSolidListHeader* header, DataFault* fault);

int LoaderSolidList(bChunk* chunk);
int UnloaderSolidList(bChunk* chunk);

// The solid stream kind's callbacks (the stream-pack loader calls them).
bool SolidLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2* info);
void SolidLoadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack);
void SolidUnloadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack);
void SolidUnloadingStreamingPack(eStreamingPack* pack);

// Texture packs' data arriving, leaving or moving (texture null: all of the pack's).
void eSolidNotifyTextureLoading(TexturePack* pack, TextureInfo* texture, bool loading);
void eSolidNotifyTextureMoving(TexturePack* pack, TextureInfo* texture);
// A light material arrived (records standing in with the previous default look
// again) or left (records pointing at it look again): no record outlives its material.
void eSolidNotifyLightMaterial(eLightMaterialRecord* material, eLightMaterialRecord* previousDefault, bool loading);
// The list's fix-up information (its packs and its records still on the default texture).
void RebuildSolidTextureFixupInfo(eSolidListHeader* header);

// Tests only, with nothing loaded: forgets the handle pool before the heap is reset.
void eSolidsResetForTests();
