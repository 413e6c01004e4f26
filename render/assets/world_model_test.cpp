// World models: the radius of their box, the model a view draws by pixel
// size, the draw's exclusion flags, hierarchies and their child mask, the
// camera distance owners read back, hiding through a null matrix, and
// characters drawn skinned by their node's bone matrices.
#include "render/assets/world_model.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_test_support.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_context.h"
#include "render/shading/render_maths.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/space_node_calls.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace world_model_test {

using kltools::SolidDesc;

class Bundle {
public:
    explicit Bundle(const std::vector<uint8_t>& bytes) : mSize(int(bytes.size())) {
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "WORLDMODELS.BUN");
    }
    ~Bundle() {
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "WORLDMODELS.BUN");
        bFree(mMemory);
    }

private:
    int mSize;
    uint8_t* mMemory;
};

// A cube of the given edge, centred on the origin, drawn with one strip.
SolidDesc Cube(const char* name, float edge) {
    SolidDesc s;
    s.mName = name;
    s.mTextures = {"WMTEX"};
    s.mLightMaterials = {"NOSUCHMATERIAL"};
    for (int k = 0; k < 3; ++k) s.mMin[k] = -edge / 2, s.mMax[k] = edge / 2;
    for (int i = 0; i < 4; ++i) {
        kltools::SolidVertexDesc v;
        v.mPosition[1] = float(i & 1) - 0.5f, v.mPosition[2] = float(i >> 1) - 0.5f;
        v.mNormal[0] = -1.0f;
        s.mVertices.push_back(v);
    }
    kltools::SolidStripDesc strip;
    strip.mIndices = {0, 1, 2, 3};
    s.mStrips.push_back(strip);
    return s;
}

const u32 kCube = bStringHash("WMCUBE"), kLod = bStringHash("WMLOD"), kFlat = bStringHash("WMFLAT");

class WorldModels : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        // Another test may have given the frame's scratch memory back.
        if (eGetCurrentFrameMallocBufferSize() == 0) eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        LookFrom(-5.0f);
        kltools::TexturePackDesc p;
        p.mName = "WMPACK";
        p.mFileName = "WM.BIN";
        p.mDataKey = bStringHash("WMPACK");
        kltools::TextureDesc t;
        t.mName = "WMTEX";
        t.mImage = std::vector<uint8_t>(128, 7);
        p.mTextures.push_back(t);
        mTextures = std::make_unique<Bundle>(kltools::TexturePackBundle(p));
        kltools::ChunkWriter w;
        w.Pad(8);
        SolidDesc flat = Cube("WMFLAT", 2.0f);
        flat.mMax[2] = 0.0f, flat.mMin[2] = 0.0f; // no height: the radius keeps the corner's w
        kltools::WriteSolidList(w, {{Cube("WMCUBE", 2.0f), Cube("WMLOD", 2.0f), flat}});
        mSolids = std::make_unique<Bundle>(w.Take());
        eFlushTextureBucketList();
        InitWorldModels();
    }
    void TearDown() override {
        VerifyWorldModels();
        eFlushTextureBucketList();
        GXFlush();
        mSolids.reset();
        mTextures.reset();
        mMover->Disable();
        V1().mMinPixelSize = 4;
    }
    View& V1() { return View::sViews[EVIEW_PLAYER1]; }
    // The camera on the x axis at x, looking along +x towards the origin.
    void LookFrom(float x) {
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(x, 0, 0), bVector3(x + 5, 0, 0), bVector3(0, 0, 1));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(&V1(), 0.0f, 0.0f, 0.0f);
    }
    // Draws submitted since the last flush.
    int Draws() const { return eMeshRenderSlotPool->CountAllocatedSlots(); }
    int DrawAndCount(WorldModel* w, u32 flags = 0) {
        eFlushTextureBucketList();
        GXFlush();
        eSwapFrameMallocBuffers();
        const int before = Draws();
        w->Render(&V1(), flags);
        return Draws() - before;
    }
    WorldModel* TwoSlots() {
        bMatrix4 m;
        bIdentity(&m);
        WorldModel* w = new WorldModel(kCube, &m, false, false);
        w->mModels[2] = CreateEModel(kLod);
        w->mModels[2]->mWorldModelSlot = 2;
        w->mNumModels = 2;
        return w;
    }
    std::unique_ptr<TestViewMover> mMover;
    std::unique_ptr<Bundle> mTextures, mSolids;
};

TEST_F(WorldModels, RadiusOfTheBoxThroughTheMatrix) {
    bMatrix4 identity, turned, stretched;
    bIdentity(&identity);
    bIdentity(&turned);
    turned.v0 = bVector4(0, 1, 0, 0), turned.v1 = bVector4(-1, 0, 0, 0);
    turned.v3 = bVector4(100, 50, 3, 1); // translation does not count
    bIdentity(&stretched);
    stretched.v0.x = 2.0f;
    eModel cube(kCube), flat(kFlat), missing(bStringHash("NOSUCHART"));
    const struct {
        const char* name;
        const eModel* model;
        const bMatrix4* matrix;
        float radius;
    } cases[] = {
        {"2 x 2 x 2", &cube, &identity, 0.5f * std::sqrt(13.0f)},
        {"turned", &cube, &turned, 0.5f * std::sqrt(13.0f)},
        {"stretched", &cube, &stretched, 0.5f * std::sqrt(16.0f + 4 + 4 + 1)},
        {"flat", &flat, &identity, 0.5f * std::sqrt(9.0f)},
        {"no solid", &missing, &identity, 0.0f},
        {"no model", nullptr, &identity, 0.001f},
        {"no matrix", &cube, nullptr, 0.001f},
    };
    for (const auto& c : cases) EXPECT_NEAR(WorldModel::ComputeRadius(c.model, c.matrix), c.radius, 1e-5f) << c.name;
    bMatrix4 m;
    bIdentity(&m);
    WorldModel* w = new WorldModel(kCube, &m, false, false);
    EXPECT_NEAR(w->mRadius, 1.80277564f, 1e-5f);
    EXPECT_EQ(w->GetModel()->mWorldModelSlot, 0);
    EXPECT_EQ(w->GetNameHash(), kCube);
}

TEST_F(WorldModels, ViewsDrawTheLowDetailSlotBySizeAndKind) {
    WorldModel* w = TwoSlots();
    eModel* detailed = w->mModels[0];
    eModel* low = w->mModels[2];
    // The pixel size the choice is made on, at a camera distance.
    auto size = [&](float distance) {
        LookFrom(-distance);
        const bVector3 at(0, 0, 0);
        return V1().GetPixelSize(&at, w->mRadius + SceneryCullingExtraRadius);
    };
    const struct {
        const char* name;
        int lo, hi; // pixel sizes this case covers
        eModel* expected;
    } cases[] = {
        {"large", 18, 100000, detailed}, {"medium", 4, 17, low}, {"small", 2, 3, low}, {"tiny", 0, 1, nullptr},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (float d = 1.0f; d < 200000.0f && !found; d *= 1.02f) {
            const int p = size(d);
            if (p < c.lo || p > c.hi) continue;
            found = true;
            EXPECT_EQ(w->GetModel(&V1()), c.expected) << c.name << " at " << p << " px";
        }
        EXPECT_TRUE(found) << c.name;
    }
    // Reflections, mirrors and environment-map faces take slot 2 whatever the size.
    LookFrom(-5.0f);
    for (int id : {int(EVIEW_PLAYER1_RVM), int(EVIEW_PLAYER1_REFLECTION), int(EVIEW_PLAYER2_REFLECTION), int(EVIEW_ENVMAP0F),
                   int(EVIEW_ENVMAP0D)})
        EXPECT_EQ(w->GetModel(&View::sViews[id]), low) << id;
    // One slot: always the detailed model.
    w->mNumModels = 1;
    EXPECT_EQ(w->GetModel(&View::sViews[EVIEW_PLAYER1_RVM]), detailed);
}

TEST_F(WorldModels, ExclusionFlagsBarOrAdmitPasses) {
    WorldModel* w = TwoSlots();
    const struct {
        u32 exclude, pass;
        int draws;
    } cases[] = {
        {0x00, 0x00, 1}, {0x01, 0x01, 0}, {0x01, 0x02, 1}, {0x20, 0x20, 0}, {0x08, 0x08, 1}, // 0x08 never excludes
        {0x00, 0x40, 0}, {0x40, 0x40, 1}, {0x80, 0x80, 1}, {0x00, 0x80, 0}, {0x100, 0x100, 1},
    };
    for (const auto& c : cases) {
        w->SetExcludeFlags(c.exclude);
        EXPECT_EQ(DrawAndCount(w, c.pass), c.draws) << std::hex << c.exclude << " in " << c.pass;
    }
    w->SetExcludeFlags(0);
    // The alternate flag draws slot 3, empty here; the shadow pass needs the shadow flag.
    EXPECT_EQ(DrawAndCount(w, WorldModel::kFlagAlternate), 0);
    w->mShadow = 0;
    EXPECT_EQ(DrawAndCount(w, WorldModel::kFlagShadow), 0);
    w->mShadow = 1;
    EXPECT_EQ(DrawAndCount(w, WorldModel::kFlagShadow), 1);
    EXPECT_EQ(w->mLastDrawnFrame, u32(eFrameCounter));
}

TEST_F(WorldModels, HierarchiesFollowTheChildMaskOfTheirOwnNode) {
    eModel cube(kCube), missing(bStringHash("NOSUCHART"));
    // Node 0 the root with 40 children (1..40); child 1 has two children of its own (41, 42).
    static ModelHeirarchy::Node nodes[43];
    for (ModelHeirarchy::Node& n : nodes) n = {&cube, 0, 0, 0};
    nodes[0].mNumChildren = 40, nodes[0].mFirstChild = 1;
    nodes[1].mNumChildren = 2, nodes[1].mFirstChild = 41;
    nodes[3].mFlags = 1; // never drawn
    ModelHeirarchy h{43, nodes};
    WorldModel* w = new WorldModel(&h, 0, false, false);
    EXPECT_EQ(w->mChildMask, WorldModel::kConstructionChildMask);
    bIdentity(w->GetMatrix());
    // Root, children 0-23 but the flagged one, and both grandchildren.
    EXPECT_EQ(DrawAndCount(w), 1 + 24 - 1 + 2);
    w->mChildMask = 0xFFFFFFFFu; // 24-31 shown too; 32-39 never
    EXPECT_EQ(DrawAndCount(w), 1 + 32 - 1 + 2);
    w->mChildMask = 0;
    EXPECT_EQ(DrawAndCount(w), 1);
    // A root without a solid draws nothing, children included.
    nodes[0].mModel = &missing;
    w->mChildMask = 0xFFFFFFFFu;
    EXPECT_EQ(DrawAndCount(w), 0);
    nodes[0].mModel = nullptr;
    EXPECT_EQ(DrawAndCount(w), 0);
    // A node index beyond the hierarchy leaves the world model without one.
    WorldModel* outside = new WorldModel(&h, 43, false, false);
    EXPECT_EQ(outside->mHierarchy, nullptr);
    EXPECT_EQ(outside->mChildMask, 0u);
    EXPECT_EQ(outside->GetModel(), nullptr);
}

// A cinematic's character: slots from its four names, its extra render flags;
// the scenes' effects drawn after the view's other world models, not with the cars alone.
TEST_F(WorldModels, CinematicCharactersAndTheirEffectsAfterTheWorldModels) {
    ASSERT_NE(Sim::gRenderCalls.mCreateNodeWorldModel, nullptr);
    const u32 names[4] = {0, kCube, bStringHash("NOSUCHMODEL"), kLod};
    WorldModel* w = Sim::gRenderCalls.mCreateNodeWorldModel(nullptr, names, 0x40);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mNumModels, 2u) << "a name without a model fills no slot";
    EXPECT_EQ(w->mCurrentModel, 1) << "the first slot made";
    EXPECT_NE(w->mModels[3], nullptr);
    EXPECT_EQ(w->mExtraRenderFlags, 0x40u);
    EXPECT_TRUE(w->mLit);
    Sim::gRenderCalls.mSetWorldModelEnabled(w, false);
    EXPECT_FALSE(w->IsEnabled());
    EXPECT_NE(Sim::gRenderCalls.mGetTexture(bStringHash("WMTEX")), nullptr);

    static std::vector<int> sEffects;
    sEffects.clear();
    const auto saved = Sim::gAnimCalls.mRenderSceneEffects;
    Sim::gAnimCalls.mRenderSceneEffects = [](void* view, int flags) {
        EXPECT_EQ(view, static_cast<void*>(&View::sViews[EVIEW_PLAYER1]));
        sEffects.push_back(flags);
    };
    RenderWorldModels(&V1(), 0);
    RenderWorldModels(&V1(), 0x20, true, false);
    RenderWorldModels(&V1(), 0x20, false, true);
    Sim::gAnimCalls.mRenderSceneEffects = saved;
    EXPECT_EQ(sEffects, (std::vector<int>{0, 0x20}));
    Sim::gRenderCalls.mDeleteWorldModel(w);
}

// A character's node (a stand-in here) carries bone matrices: the model is
// drawn skinned by them, tested for view where bone 1 takes it, and lit by
// the character rig with the eye in its own frame.
TEST_F(WorldModels, ACharacterDrawsSkinnedByItsNodesBonesWhereItsRootStands) {
    static bMatrix4 sWorld, sPose[2];
    static int sBones;
    const Sim::SpaceNodeCalls saved = Sim::gSpaceNodeCalls;
    Sim::gSpaceNodeCalls.mGetWorldMatrix = [](void*) -> const bMatrix4* { return &sWorld; };
    Sim::gSpaceNodeCalls.mGetPose = [](void*, int& n) -> const bMatrix4* { return (n = sBones) ? sPose : nullptr; };
    Sim::gSpaceNodeCalls.mLock = Sim::gSpaceNodeCalls.mUnlock = [](void*) {};
    const u32 names[4] = {kCube, 0, 0, 0};
    WorldModel* w = Sim::gRenderCalls.mCreateNodeWorldModel(reinterpret_cast<SpaceNode*>(&sWorld), names, 0);
    ASSERT_NE(w, nullptr);
    eSolid* solid = w->GetModel()->GetSolid();
    const struct {
        const char* name;
        int bones;
        float nodeX, rootX; // the node's place and bone 1's in it, along the camera's line of sight (camera at -5)
        bool drawn, skinned;
    } cases[] = {
        {"no pose", 0, 0, 0, true, false},
        {"one bone places no root", 1, 0, 0, true, false},
        {"a pose", 2, 0, 0, true, true},
        {"the root behind the camera", 2, 0, -20, false, false},
        {"the node behind, the root in view", 2, -20, 20, true, true},
    };
    for (const auto& c : cases) {
        bIdentity(&sWorld), bIdentity(&sPose[0]), bIdentity(&sPose[1]);
        sWorld.v3.x = c.nodeX, sPose[1].v3.x = c.rootX;
        sBones = c.bones;
        EXPECT_EQ(w->IsCharacter(), c.bones >= 2) << c.name;
        const float lo = solid->mBBoxMin[0], hi = solid->mBBoxMax[0];
        ASSERT_EQ(DrawAndCount(w), c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(solid->mBBoxMin[0], lo) << c.name << ": the box is put back";
        EXPECT_EQ(solid->mBBoxMax[0], hi) << c.name;
        if (!c.drawn) continue;
        const eDataRender* r = nullptr;
        for (const eTextureBucketList& list : g_TextureBucketList)
            for (const eTextureBucket* b = list.mHead; b; b = b->mNext)
                if (b->mHead) r = b->mHead;
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->mBlendMatrices, c.skinned ? sPose : nullptr) << c.name;
        EXPECT_EQ(r->mNumBlendMatrices, c.skinned ? 2 : 0) << c.name;
        EXPECT_EQ(r->mFlags & 0x00080200u, c.skinned ? 0x00080000u : 0x00080200u) << c.name << ": a skinned draw leaves 0x200 out";
        ASSERT_NE(r->mLightContext, nullptr) << c.name;
        // The eye (the camera at x = -5) from the character's frame, not scaled to length 4 as a car's.
        if (c.skinned && c.nodeX == 0.0f) {
            EXPECT_NEAR(r->mLightContext->mEye.x, -5.0f, 1e-4f) << c.name;
        }
    }
    Sim::gRenderCalls.mDeleteWorldModel(w);
    Sim::gSpaceNodeCalls = saved;
}

TEST_F(WorldModels, CameraDistanceAndMatrixHandling) {
    WorldModel* w = TwoSlots();
    LookFrom(-5.0f);
    ++eFrameCounter;
    w->Render(&V1(), 0);
    EXPECT_NEAR(w->mClosestCameraDistance, 5.0f, 1e-4f);
    // Offered only to a view without a camera mover: the distance resets to "none".
    ++eFrameCounter;
    w->Render(&View::sViews[EVIEW_PLAYER1_REFLECTION], 0);
    EXPECT_EQ(w->mClosestCameraDistance, WorldModel::kNoCameraDistance);
    // A frame in which it is not offered leaves the value.
    ++eFrameCounter;
    EXPECT_EQ(w->mClosestCameraDistance, WorldModel::kNoCameraDistance);

    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(1, 2, 3, 1);
    w->SetMatrix(nullptr);
    EXPECT_FALSE(w->IsEnabled());
    EXPECT_EQ(w->GetPosition()->x, 0.0f); // nothing else changes
    w->SetMatrix(&m);
    EXPECT_TRUE(w->IsEnabled());
    EXPECT_EQ(w->GetPosition()->z, 3.0f);
    // Disabled models and non-cars with drawOthers off are skipped by the list.
    w->SetMatrix(nullptr);
    eFlushTextureBucketList();
    const int before = Draws();
    RenderWorldModels(&V1(), 0);
    EXPECT_EQ(Draws(), before);
    w->SetMatrix(&m);
    RenderWorldModels(&V1(), 0, true, false);
    EXPECT_EQ(Draws(), before);
    RenderWorldModels(&V1(), 0);
    EXPECT_EQ(Draws(), before + 1);
    w->mSceneryGuid = 77;
    EXPECT_EQ(WorldModel::FindWorldModel(77), w);
    EXPECT_EQ(WorldModel::FindWorldModel(78), nullptr);
    w->SetDefaultLod(2);
    EXPECT_EQ(w->mCurrentModel, 2);
    w->SetDefaultLod(3); // empty slot: unchanged
    EXPECT_EQ(w->mCurrentModel, 2);
}

TEST_F(WorldModels, LitModelsDrawWithALightContextAndMissingArtIsKept) {
    bMatrix4 m;
    bIdentity(&m);
    WorldModel* lit = new WorldModel(kCube, &m, true, true);
    EXPECT_TRUE(lit->IsCar());
    EXPECT_EQ(DrawAndCount(lit), 1);
    WorldModel* none = new WorldModel(bStringHash("NOSUCHART"), &m, true, false);
    EXPECT_EQ(none->mNumModels, 0u);
    EXPECT_EQ(none->GetModel(), nullptr);
    EXPECT_EQ(DrawAndCount(none), 0);
    EXPECT_FALSE(DoesArtExist(bStringHash("NOSUCHART")));
    EXPECT_TRUE(DoesArtExist(kCube));
    VerifyWorldModels();
    EXPECT_TRUE(WorldModelList.IsEmpty());
}

} // namespace world_model_test
