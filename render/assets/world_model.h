// World models: drawable objects placed in the world outside the scenery's
// own drawing (loose props, parts flown off cars, markers). Each holds up to
// four model handles or one node of a model hierarchy, a matrix and flags;
// the display frame draws the list once per view.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class eModel;
class eView;
class SpaceNode;
class View;
struct eLightContext;
struct eLightMaterialRecord;
class eReplacementTextures;

// A model hierarchy as the world model reads it: nodes whose children are
// consecutive. Not owned by the world models that draw its nodes.
struct ModelHeirarchy {
    struct Node {
        eModel* mModel;  // may be null
        u8 mFlags;       // bit 0: never drawn
        u8 mNumChildren;
        u8 mFirstChild;
    };
    u8 mNumNodes;
    Node* mNodes;
};

// No class derives from it, so its operations are not virtual: the list node
// then starts the object and the list's sentinel can stand in for one.
class WorldModel : public bTNode<WorldModel> {
public:
    static constexpr u32 kConstructionChildMask = 0x00FFFFFF; // children 0-23 shown
    static constexpr u32 kFlagAlternate = 0x1000;            // draw slot 3
    static constexpr u32 kFlagShadow = 0x00200000;
    static constexpr float kNoCameraDistance = 999999.0f;

    WorldModel(u32 modelHash, const bMatrix4* matrix, bool lit, bool car);
    WorldModel(const ModelHeirarchy* hierarchy, u32 nodeIndex, bool lit, bool car);
    // Placed by a scene node (locked while held): slot i from hashes[i] when not 0, i = 0 to 3.
    WorldModel(SpaceNode* node, const u32* hashes, bool lit, bool car);
    ~WorldModel();
    WorldModel(const WorldModel&) = delete;
    WorldModel& operator=(const WorldModel&) = delete;

    // From WorldModelSlotPool; null when the pool cannot hand out a slot.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    bool InvisibleInside() const { return false; }
    bMatrix4* GetMatrix(); // the node's world matrix when a node places it
    bVector4* GetPosition() { return &GetMatrix()->v3; }
    bool IsEnabled() const { return mEnabled != 0; }
    bool IsCar() const { return mCar != 0; }
    bool IsCharacter() const; // a scene node places it and carries blend matrices (an animated character)
    void SetEnabledFlag(bool on) { mEnabled = on; }
    void SetExcludeFlags(u32 flags) { mExcludeFlags = flags; }
    bool CanRenderInSplitScreen() const { return mRenderInSplitScreen != 0; }
    void SetRenderInSplitScreenFlag(bool on) { mRenderInSplitScreen = on; }
    const char* GetName() const;
    eModel* GetModel() const;
    eModel* GetModel(View* view) const;
    void Render(View* view, u32 flags);
    u32 GetNameHash() const;

    // Null hides the world model and changes nothing else; a matrix shows it
    // again, as the node's local matrix when a node places it.
    void SetMatrix(const bMatrix4* m);
    SpaceNode* GetSpaceNode() const { return mSpaceNode; }
    // The vertex-colour frames of the scenery instance it came from: none is
    // reachable from here, so all four stay -1 and the answer is false.
    bool RetrieveVertPcaIndicesFromInstance();
    void SetDefaultLod(u32 n);
    void GetLocalBoundingBox(bVector3* min, bVector3* max) const;
    void AttachReplacementTextureTable(eReplacementTextures* table);
    void SetLightMaterialOverride(u32 replacedHash, eLightMaterialRecord* material) {
        mReplacedMaterialHash = replacedHash, mLightMaterialOverride = material;
    }
    static WorldModel* FindWorldModel(u32 guid);
    // 0.5 x sqrt(|d'|^2 + 1) for the box diagonal d' through the matrix's
    // rotation: the corners' w of 1 stays in the dot product. 0.001 without a model or matrix.
    static float ComputeRadius(const eModel* model, const bMatrix4* matrix);

    s32 mCurrentModel = -1; // slot of the detailed model; -1 when none was created
    eModel* mModels[4] = {}; // owned; 2 the low-detail model, 3 the alternate (flag 0x1000)
    const ModelHeirarchy* mHierarchy = nullptr;
    u32 mNodeIndex = 0;
    u32 mChildMask = 0;     // bit i: child i of the node is drawn
    u32 mLastDrawnFrame = 0;
    u32 mLastRenderFrame = 0;
    float mClosestCameraDistance = 0.0f;
    float mRadius = 0.0f;
    SpaceNode* mSpaceNode = nullptr; // locked while held
    bMatrix4 mMatrix;
    eLightMaterialRecord* mLightMaterialOverride = nullptr;
    u32 mReplacedMaterialHash = 0;
    u32 mExcludeFlags = 0;
    u32 mNumModels = 0;
    u32 mExtraRenderFlags = 0;
    u8 mEnabled = 1, mRenderInSplitScreen = 1, mLit = 0, mShadow = 1, mCar = 0;
    u32 mSceneryGuid = 0;
    s16 mPcaIndices[4] = {-1, -1, -1, -1};

private:
    void Construct(SpaceNode* node, const bMatrix4* matrix, const ModelHeirarchy* hierarchy, u32 nodeIndex, bool lit);
    // blend: the node's bone matrices (bones of them) for a character, else null.
    void RenderNode(const ModelHeirarchy* h, u32 node, View* view, int flags, const bMatrix4* world, const bMatrix4* blend,
                    int bones, int depth);
    void RenderModel(eModel* model, View* view, int flags, const bMatrix4* world, const bMatrix4* blend, int bones);
    void LightCharacter(eLightContext* ctx, const bMatrix4* out, const bMatrix4* blend, const bMatrix4* camera,
                        const bVector4& eye, View* view);
};

// 16-byte aligned like the world models (their matrix) that its sentinel stands in for.
alignas(16) extern bTList<WorldModel> WorldModelList;

bool DoesArtExist(u32 hash);
eModel* CreateEModel(u32 hash);
void InitWorldModels();
void VerifyWorldModels();
void RenderWorldModels(View* view, int flags, bool drawCars, bool drawOthers);
void RenderWorldModels(View* view, int flags); // both kinds
// Tests only: forgets the pool before the heap is reset.
void WorldModelsResetForTests();
