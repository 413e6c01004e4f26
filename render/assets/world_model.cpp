// World models: creation from model hashes or a hierarchy node, the model a
// view draws (level of detail by pixel size), and the draw with its matrix and
// light context from the frame's scratch memory.
#include "render/assets/world_model.h"

#include "foundation/memory/slot_pool.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/screen_effects.h"
#include "render/engine/screen_quad.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/nis_look.h"
#include "render/shading/scene_lights.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/camera.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/space_node_calls.h"

#include <cmath>
#include <new>

// Every constructed world model is linked here by Construct and unlinked by its destructor. The
// list is what RenderWorldModels draws, FindWorldModel searches and VerifyWorldModels empties; it
// does not keep a model alive by itself.
alignas(16) bTList<WorldModel> WorldModelList;

namespace {

SlotPool* WorldModelSlotPool = nullptr;
constexpr int kVisibleViewMode = 3; // VIEWMODE_SPLIT
// Render's size test uses this fixed radius for every model, while the choice of detail uses the
// model's own mRadius.
constexpr float kCullRadius = 35.0f;
constexpr u32 kDrawFlags = 0x00080000, kDrawFlagsUnskinned = 0x00000200;

bool HasSolid(const eModel* m) { return m && m->GetSolid(); }

// A character's pose: its node's bone matrices (matrix 1 places its root), or
// null for anything else.
const bMatrix4* NodePose(SpaceNode* node, int& count) {
    count = 0;
    if (!node || !Sim::gSpaceNodeCalls.mGetPose) return nullptr;
    const bMatrix4* pose = Sim::gSpaceNodeCalls.mGetPose(node, count);
    // A pose of one matrix counts as none, so callers may read blend[1] whenever the pointer is
    // not null.
    if (!pose || count < 2) count = 0; // without a matrix 1 there is no root to place
    return count ? pose : nullptr;
}

// Moves a character's solid box to where its root bone stands for one draw, so
// the draw's visibility test sees it there, and puts it back on every way out.
// The box lives in the solid, shared by every handle of it: the draw is the
// only reader while it is moved.
class AABBAdjustor {
public:
    // Without a pose or a solid mOffset stays null, and the destructor then moves nothing. The
    // offset is a pointer into the blend matrices, so these must stay unchanged until the
    // destructor has run, or the box would go back by a different amount.
    AABBAdjustor(eModel* model, const bMatrix4* blend) {
        if (!blend || !model || !model->GetSolid()) return;
        mSolid = model->GetSolid();
        mOffset = &blend[1].v3;
        Adjust(1.0f);
    }
    ~AABBAdjustor() {
        if (mOffset) Adjust(-1.0f);
    }
    AABBAdjustor(const AABBAdjustor&) = delete;
    AABBAdjustor& operator=(const AABBAdjustor&) = delete;

private:
    void Adjust(float s) {
        const float o[3] = {mOffset->x, mOffset->y, mOffset->z};
        for (int c = 0; c < 3; ++c) mSolid->mBBoxMin[c] += s * o[c], mSolid->mBBoxMax[c] += s * o[c];
    }
    eSolid* mSolid = nullptr;
    const bVector4* mOffset = nullptr;
};

// Gameplay's markers (the next checkpoint's) come and go through these, as
// gameplay sits above the renderer.
WorldModel* CreateMarkerModel(u32 hash) {
    // Missing art gives null instead of a world model that has nothing to draw. A null also comes
    // back when no slot can be had for the object.
    if (!DoesArtExist(hash)) return nullptr;
    return new WorldModel(hash, nullptr, false, false);
}

// The comma expression fills in the call table during static initialisation; the bool exists only
// to give that a place to run.
const bool sWorldModelCallsInstalled =
    (Sim::gRenderCalls.mCreateWorldModel = &CreateMarkerModel,
     Sim::gRenderCalls.mPlaceWorldModel = [](WorldModel* w, const bMatrix4& m) { w->SetMatrix(&m); },
     Sim::gRenderCalls.mDeleteWorldModel = [](WorldModel* w) { delete w; }, true);

// A cinematic's ground quads (characters' shadows, the flood light's pool):
// the texture's own blending, as every world quad of the effects.
void RenderWorldQuad(void* view, TextureInfo* texture, const float (*corners)[3], u32 colour) {
    // Corners are expected in order around the quad, matching these texture coordinates. They are
    // already in world space, hence the identity matrix below.
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ePoly poly;
    for (int c = 0; c < 4; ++c) {
        for (int a = 0; a < 3; ++a) poly.mCorners[c][a] = corners[c][a];
        poly.mCorners[c][3] = 0.0f;
        poly.mUV[c][0] = kUV[c][0], poly.mUV[c][1] = kUV[c][1];
        poly.mColours[c] = colour;
    }
    bMatrix4 identity;
    bIdentity(&identity);
    eViewPlatInterface::Render(static_cast<View*>(view), &poly, texture, &identity, 0, 0.0f);
}

// Installed in the same way as the marker calls. Node models are created lit and not as cars, so
// they belong to the drawOthers half of RenderWorldModels.
const bool sCinematicCallsInstalled =
    (Sim::gRenderCalls.mCreateNodeWorldModel =
         [](SpaceNode* node, const u32* hashes, u32 extraRenderFlags) {
             WorldModel* w = new WorldModel(node, hashes, true, false);
             if (w) w->mExtraRenderFlags = extraRenderFlags;
             return w;
         },
     Sim::gRenderCalls.mSetWorldModelEnabled = [](WorldModel* w, bool on) { w->SetEnabledFlag(on); },
     Sim::gRenderCalls.mGetTexture = [](u32 hash) { return GetTextureInfo(hash, true, false); },
     Sim::gRenderCalls.mRenderWorldQuad = &RenderWorldQuad,
     Sim::gRenderCalls.mGetFloodLight = [](float& size, u32& colour) { size = gFloodLightSize, colour = gFloodLightColour; },
     Sim::gRenderCalls.mSetFacePixelationLocation =
         [](const float* p) {
             const bVector3 at(p[0], p[1], p[2]);
             FacePixelation::SetLocation(&at);
         },
     true);

} // namespace

// Repeated calls do nothing once the pool exists. operator new calls this too, so creating a world
// model needs no earlier set-up.
void InitWorldModels() {
    if (WorldModelSlotPool) return;
    WorldModelSlotPool = bNewSlotPool(int(sizeof(WorldModel)), 128, "WorldModelSlotPool", 0);
    if (WorldModelSlotPool) WorldModelSlotPool->SetFlag(SLOTPOOL_EXPANDABLE | SLOTPOOL_ZERO_FILL);
}

// Being noexcept, a null from here makes the new expression skip the constructor and yield null,
// so callers have to test the result. The size test refuses a derived class that is larger than a
// slot.
void* WorldModel::operator new(size_t size) noexcept {
    InitWorldModels();
    if (!WorldModelSlotPool || size > size_t(WorldModelSlotPool->GetSlotSize())) return nullptr;
    return bOMalloc(WorldModelSlotPool);
}

void WorldModel::operator delete(void* p) {
    if (p) bFree(WorldModelSlotPool, p);
}

bool DoesArtExist(u32 hash) {
    eModel probe(hash); // embedded: never from the model pool
    return probe.GetSolid() != nullptr;
}

// Null has two causes, art that is not loaded and an exhausted model pool; the constructors treat
// both as an empty slot.
eModel* CreateEModel(u32 hash) {
    if (!DoesArtExist(hash)) return nullptr;
    return new eModel(hash); // null when the model pool is empty
}

WorldModel::WorldModel(u32 modelHash, const bMatrix4* matrix, bool lit, bool car) {
    mCurrentModel = 0;
    mModels[0] = CreateEModel(modelHash);
    mNumModels = mModels[0] ? 1 : 0;
    mCar = car;
    Construct(nullptr, matrix, nullptr, 0, lit);
}

// No models of its own are created, so both GetModel forms fall through to the hierarchy node's
// model.
WorldModel::WorldModel(const ModelHeirarchy* hierarchy, u32 nodeIndex, bool lit, bool car) {
    mCurrentModel = 0;
    mCar = car;
    Construct(nullptr, nullptr, hierarchy, nodeIndex, lit);
}

// Slots keep their positions when a hash is zero or its art is missing. With hashes {0, A, 0, B}
// and both loaded, slots 1 and 3 are filled, mNumModels is 2 and slot 1 becomes current. If
// nothing loads, mCurrentModel stays -1 and GetModel does not index with it.
WorldModel::WorldModel(SpaceNode* node, const u32* hashes, bool lit, bool car) {
    mCurrentModel = -1;
    for (int i = 0; i < 4 && hashes; ++i) {
        if (!hashes[i] || !(mModels[i] = CreateEModel(hashes[i]))) continue;
        ++mNumModels;
        if (mCurrentModel < 0) mCurrentModel = i;
    }
    mCar = car;
    Construct(node, nullptr, nullptr, 0, lit);
}

void WorldModel::Construct(SpaceNode* node, const bMatrix4* matrix, const ModelHeirarchy* hierarchy, u32 nodeIndex, bool lit) {
    bIdentity(&mMatrix);
    // A node index outside the hierarchy drops the hierarchy altogether, which leaves the world
    // model without anything to draw.
    if (hierarchy && nodeIndex < hierarchy->mNumNodes) {
        mHierarchy = hierarchy, mNodeIndex = nodeIndex, mChildMask = kConstructionChildMask;
    } else {
        mHierarchy = nullptr, mNodeIndex = 0, mChildMask = 0;
    }
    mEnabled = mRenderInSplitScreen = mShadow = 1;
    // The node is kept only if it could be locked, so the destructor's unlock always answers a
    // lock made here.
    if (node && Sim::gSpaceNodeCalls.mLock) {
        mSpaceNode = node;
        Sim::gSpaceNodeCalls.mLock(node);
    }
    // A null matrix is not passed on, because SetMatrix would take it as a request to disable the
    // model.
    if (matrix) SetMatrix(matrix);
    // Measured once, after the matrix is in place; SetMatrix does not renew it, so a later change
    // of scale leaves the radius as it was.
    mRadius = ComputeRadius(GetModel(), GetMatrix());
    WorldModelList.AddTail(this);
    mLit = lit;
    for (int i = 0; i < 4; ++i)
        if (mModels[i]) mModels[i]->mWorldModelSlot = s16(i);
}

// Only the models in the four slots are deleted. A model reached through mHierarchy belongs to
// that hierarchy and is left alone.
WorldModel::~WorldModel() {
    for (eModel*& m : mModels) delete m, m = nullptr;
    if (mSpaceNode) Sim::gSpaceNodeCalls.mUnlock(mSpaceNode);
    mSpaceNode = nullptr;
    WorldModelList.Remove(this);
}

// Half the length of the box diagonal after the matrix's rotation and scale; translation plays no
// part. A 2 by 4 by 4 box under the identity sums to 4 + 16 + 16, plus 1 for the w, so the radius
// is about 3.04. Without a model or matrix a tiny positive radius is returned.
float WorldModel::ComputeRadius(const eModel* model, const bMatrix4* matrix) {
    if (!model || !matrix) return 0.001f;
    bVector4 lo, hi;
    model->GetBoundingBox(&lo, &hi);
    const float d[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const float(*m)[4] = matrix->Rows();
    float sum = lo.w * lo.w; // the corner's w (1, or 0 without a solid) stays in the product
    for (int j = 0; j < 3; ++j) {
        const float v = d[0] * m[0][j] + d[1] * m[1][j] + d[2] * m[2][j];
        sum += v * v;
    }
    return 0.5f * std::sqrt(sum);
}

eModel* WorldModel::GetModel() const {
    if (mNumModels && mCurrentModel >= 0 && mCurrentModel < 4) return mModels[mCurrentModel];
    if (mHierarchy) return mHierarchy->mNodes[mNodeIndex].mModel;
    return nullptr;
}

// Slot 2 serves as the low-detail model and may be empty, in which case Render draws nothing. A
// single model or a character skips the choice of detail.
eModel* WorldModel::GetModel(View* view) const {
    if (mNumModels == 0) return mHierarchy ? mHierarchy->mNodes[mNodeIndex].mModel : nullptr;
    if (mNumModels == 1 || IsCharacter()) return GetModel();
    const int id = view->mID;
    if ((id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D) || id == EVIEW_PLAYER1_REFLECTION ||
        id == EVIEW_PLAYER2_REFLECTION || id == EVIEW_PLAYER1_RVM)
        return mModels[2];
    bMatrix4* matrix = const_cast<WorldModel*>(this)->GetMatrix();
    const bVector3 at(matrix->v3.x, matrix->v3.y, matrix->v3.z);
    const int p = view->GetPixelSize(&at, mRadius + SceneryCullingExtraRadius);
    // With a minimum size of 8 and a far_clip_size_MAIN of 20, say, 25 pixels give the current
    // model, 12 and 5 both give slot 2, and 1 gives none.
    if (p >= view->mMinPixelSize) return p >= far_clip_size_MAIN ? GetModel() : mModels[2];
    return p > 1 ? mModels[2] : nullptr;
}

const char* WorldModel::GetName() const {
    const eModel* m = GetModel();
    return m ? m->GetName() : nullptr;
}

u32 WorldModel::GetNameHash() const {
    const eModel* m = GetModel();
    return m ? m->GetNameHash() : 0;
}

// Null hides the model but keeps its last matrix; any other matrix also enables it again. With a
// space node the matrix is set as the node's local one, so GetMatrix, which returns the node's
// world matrix, need not give back the same values.
void WorldModel::SetMatrix(const bMatrix4* m) {
    if (!m) {
        mEnabled = 0;
        return;
    }
    mEnabled = 1;
    if (mSpaceNode) Sim::gSpaceNodeCalls.mSetLocalMatrix(mSpaceNode, m);
    else mMatrix = *m;
}

// Asked of the node anew on each call, so the answer changes if the node gains or loses its pose.
bool WorldModel::IsCharacter() const {
    int bones = 0;
    return NodePose(mSpaceNode, bones) != nullptr;
}

bMatrix4* WorldModel::GetMatrix() {
    if (mSpaceNode) return const_cast<bMatrix4*>(Sim::gSpaceNodeCalls.mGetWorldMatrix(mSpaceNode));
    return &mMatrix;
}

bool WorldModel::RetrieveVertPcaIndicesFromInstance() {
    for (s16& i : mPcaIndices) i = -1;
    return false;
}

// A request for an empty or out-of-range slot is ignored, so the current slot never moves to one
// without a model.
void WorldModel::SetDefaultLod(u32 n) {
    if (n <= 3 && mModels[n]) mCurrentModel = s32(n);
}

void WorldModel::GetLocalBoundingBox(bVector3* min, bVector3* max) const {
    const eModel* m = GetModel();
    if (!m) {
        *min = *max = bVector3(0, 0, 0);
        return;
    }
    m->GetBoundingBox(min, max);
}

void WorldModel::AttachReplacementTextureTable(eReplacementTextures* table) {
    for (u32 i = 0; i < mNumModels && i < 4; ++i)
        if (mModels[i]) mModels[i]->AttachReplacementTextureTable(table);
    if (mModels[3]) mModels[3]->AttachReplacementTextureTable(table);
}

// Walks the whole list in order; when several models share the number, the first one linked is
// returned.
WorldModel* WorldModel::FindWorldModel(u32 guid) {
    for (WorldModel* w = WorldModelList.GetHead(); w != WorldModelList.EndOfList(); w = w->GetNext())
        if (w->mSceneryGuid == guid) return w;
    return nullptr;
}

// The tests run from cheap to costly and end in one submission. In the pass filter, mExcludeFlags
// of 0 becomes a mask of 0xC0 and rejects a pass with 0x40; setting 0x40 leaves 0x80, and that
// pass is let through. Bit 0x08 of mExcludeFlags is masked out and excludes nothing.
void WorldModel::Render(View* view, u32 flags) {
    if ((view->mID == EVIEW_SHADOWMAP1 || view->mID == EVIEW_SHADOWMAP2) && !mShadow) return;
    // The first view of a frame resets the distance and later ones can only lower it, so it ends
    // as the closest of views 1 to 3. This comes before the pass filter and the visibility tests,
    // so it is also kept up for models that are then not drawn.
    if (mLastRenderFrame != u32(eFrameCounter)) {
        mClosestCameraDistance = kNoCameraDistance;
        mLastRenderFrame = u32(eFrameCounter);
    }
    const bMatrix4* matrix = GetMatrix();
    if (ICameraMover* mover = view->GetGameCameraMover(); mover && mover->GetCamera() && view->mID >= 1 && view->mID <= 3) {
        const bVector3& c = mover->GetCamera()->GetPosition();
        const float dx = c.x - matrix->v3.x, dy = c.y - matrix->v3.y, dz = c.z - matrix->v3.z;
        mClosestCameraDistance = std::fmin(mClosestCameraDistance, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    // Bits 0x40 and 0x80 work the other way round: set, the model may appear in those passes.
    if ((((mExcludeFlags & 0xF7u) ^ 0xC0u) & flags) != 0) return;
    eModel* model = (flags & kFlagAlternate) ? mModels[3] : GetModel(view);
    if (!HasSolid(model)) return;
    if ((flags & kFlagShadow) && !mShadow) return;
    // A character is tested where its root bone (blend matrix 1) takes it.
    int bones = 0;
    const bMatrix4* blend = NodePose(mSpaceNode, bones);
    bMatrix4 placed;
    // Only the tests use this product. The draw gets the plain world matrix with the blend
    // matrices, which carry the root offset themselves.
    if (blend) bMulMatrix(&placed, matrix, &blend[1]);
    const bMatrix4* test = blend ? &placed : matrix;
    const bVector3 at(test->v3.x, test->v3.y, test->v3.z);
    if (view->GetPixelSize(&at, kCullRadius) < view->mMinPixelSize) return;
    bVector3 lo, hi;
    model->GetBoundingBox(&lo, &hi);
    // The solid's box is still unmoved here, since AABBAdjustor acts only inside RenderModel. The
    // root offset therefore enters this test once, through the matrix.
    if (view->GetVisibleState(&lo, &hi, test) == EVISIBLESTATE_NOT_VISIBLE) return;
    if (mHierarchy) RenderNode(mHierarchy, mNodeIndex, view, int(flags), matrix, blend, bones, 0);
    else RenderModel(model, view, int(flags), matrix, blend, bones);
    mLastDrawnFrame = u32(eFrameCounter);
}

// Draws a node and then its children, which lie next to each other from mFirstChild. All of them
// use the same world matrix; a node has no placement of its own here.
void WorldModel::RenderNode(const ModelHeirarchy* h, u32 node, View* view, int flags, const bMatrix4* world,
                            const bMatrix4* blend, int bones, int depth) {
    // Loaded hierarchies are data: a child link outside the array or a cycle ends the walk.
    if (node >= h->mNumNodes || depth > 255) return;
    const ModelHeirarchy::Node& n = h->mNodes[node];
    if (HasSolid(n.mModel)) RenderModel(n.mModel, view, flags, world, blend, bones);
    // The child mask applies only to the node this world model was made for, not to deeper levels.
    // With mFirstChild 5, three children and a mask of binary 101, nodes 5 and 7 are drawn and 6
    // is skipped.
    const bool own = h == mHierarchy && node == mNodeIndex && depth == 0;
    for (int i = 0; i < n.mNumChildren; ++i) {
        // Only 32 mask bits exist: the own node's children from 32 on are never drawn.
        if (own && (i >= 32 || (mChildMask & (1u << i)) == 0)) continue;
        const u32 child = u32(n.mFirstChild) + u32(i);
        // A child with flag bit 0 set is left out together with everything below it, as the walk
        // does not enter it.
        if (child >= h->mNumNodes || (h->mNodes[child].mFlags & 1)) continue;
        RenderNode(h, child, view, flags, world, blend, bones, depth + 1);
    }
}

void WorldModel::RenderModel(eModel* model, View* view, int flags, const bMatrix4* world, const bMatrix4* blend, int bones) {
    // A skinned draw leaves 0x200 out.
    const u32 drawFlags = mExtraRenderFlags | kDrawFlags | (blend ? 0u : kDrawFlagsUnskinned);
    // Lives until the function returns, so the box stays moved through the submission and is put
    // back on the early returns as well.
    const AABBAdjustor box(model, blend);
    // The matrix is copied so that the change for the alternate pass does not reach the model's or
    // node's own matrix. Frame memory is not freed here; when it runs out, the model is skipped
    // for this view.
    bMatrix4* out = static_cast<bMatrix4*>(eFrameMalloc(sizeof(bMatrix4)));
    if (!out) return;
    *out = *world;
    // Negates a single element. For a matrix that turns only about z this mirrors the model in z.
    if (flags & kFlagAlternate) out->Rows()[2][2] = -out->Rows()[2][2];
    eDynamicLightContext* ctx = nullptr;
    if (mLit) {
        ctx = static_cast<eDynamicLightContext*>(eFrameMalloc(sizeof(eDynamicLightContext)));
        if (!ctx) return;
        // A view without a camera is lit with the eye at the origin and a null camera matrix.
        bVector4 eye(0, 0, 0, 1);
        const bMatrix4* camera = nullptr;
        if (Camera* c = view->GetCamera()) {
            const bVector3& p = c->GetPosition();
            eye = bVector4(p.x, p.y, p.z, 1.0f);
            camera = &c->GetCameraMatrix();
        }
        if (blend) LightCharacter(ctx, out, blend, camera, eye, view);
        else elSetupLightContext(ctx, GetShaperLightsCars(), out, camera, &eye, view, 0);
    }
    // This has to come before the submission, and nothing here reverses it: the model keeps the
    // replaced material after the draw.
    if (mLightMaterialOverride) model->ReplaceLightMaterial(mReplacedMaterialHash, mLightMaterialOverride);
    eViewPlatInterface::Render(view, model, out, ctx, drawFlags, blend, nullptr, bones);
}

// A character is lit by the character rig where its root bone stands, and
// sees the eye from its own frame.
void WorldModel::LightCharacter(eLightContext* ctx, const bMatrix4* out, const bMatrix4* blend, const bMatrix4* camera,
                                const bVector4& eye, View* view) {
    bVector4 root;
    // The light position is the root bone's offset taken through the world matrix, while the
    // rotation stays that of the world matrix.
    bMulMatrix(&root, out, &blend[1].v3);
    bMatrix4 at = *out;
    at.v3 = root;
    elSetupLightContext(ctx, &ShaperLightsCharacter1, &at, camera, &eye, view, 0);
    ShaperLightsCharacter1.mReserved84 = 0;
    bMatrix4 rotation = *out, inverse;
    // Dropping the translation leaves only the rotation and scale to invert, as the difference
    // below already removes the position.
    rotation.v3 = bVector4(0, 0, 0, 1);
    bIdentity(&inverse);
    bInvertMatrix(&inverse, &rotation);
    const bVector3 d(eye.x - out->v3.x, eye.y - out->v3.y, eye.z - out->v3.z);
    bVector3 local;
    bMulMatrix(&local, &inverse, &d);
    // Overwrites the eye after elSetupLightContext has filled the context, so it must stay behind
    // that call. The eye is relative to the model's origin, not the root bone: a model at (10, 0,
    // 0) without rotation and an eye at (13, 4, 0) give (3, 4, 0).
    ctx->mEye = bVector4(local.x, local.y, local.z, 1.0f);
}

// The pool is forgotten, not freed, and the next creation makes a new one. No world model may be
// alive at this point, since operator delete would hand its slot to whichever pool is current.
void WorldModelsResetForTests() { WorldModelSlotPool = nullptr; }

// Deletes all remaining world models, whoever created them, so pointers kept elsewhere are dead
// afterwards. The loop ends because each destructor takes its model off the list.
void VerifyWorldModels() {
    while (!WorldModelList.IsEmpty()) delete WorldModelList.GetHead();
}

void RenderWorldModels(View* view, int flags, bool drawCars, bool drawOthers) {
    const bool split = ViewMode::GetCurrent() == kVisibleViewMode;
    for (WorldModel* w = WorldModelList.GetHead(); w != WorldModelList.EndOfList();) {
        // The successor is read before the model is drawn, so the walk does not depend on the
        // model's own link afterwards.
        WorldModel* next = w->GetNext();
        if (w->IsEnabled() && (!split || w->CanRenderInSplitScreen()) && (w->IsCar() ? drawCars : drawOthers))
            w->Render(view, u32(flags));
        w = next;
    }
    // Scene effects go with the non-car half, so drawing cars and the rest in two separate calls
    // still draws the effects once.
    if (drawOthers) Sim::Call(Sim::gAnimCalls.mRenderSceneEffects, static_cast<void*>(view), flags);
}

void RenderWorldModels(View* view, int flags) { RenderWorldModels(view, flags, true, true); }
