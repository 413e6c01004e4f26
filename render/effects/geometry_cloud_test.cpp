// Model particles: each particle of a geometry cloud queues the cloud's model
// placed by its spin axis, size and position and tinted by its colour, both
// taken from frame memory; the model table keeps a slot's first model; a
// frame out of memory stops the cloud's drawing and counts the failure.
#include "render/effects/particle_cloud.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "render/assets/solid.h"
#include "render/effects/effects_test_support.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_test_support.h"
#include "render/engine/submission.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_context.h"
#include "render/shading/render_maths.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <memory>

namespace geometry_cloud_test {

using namespace EffectsTest;

// A small texture pack and a four-vertex model are built in memory, loaded as chunk bundles and
// named by one emitter data entry, from which the tests fill a cloud. Rendering that cloud puts
// entries in the global texture bucket list, and Queued gathers them so that their matrices and
// tints can be checked. The bucket list, the player 1 view and the frame memory are shared with
// the rest of the process, so the fixture flushes the list on both sides of a test. The texture is
// loaded before the model that names it and released after it.
constexpr u32 kPuffData = 0xA100;

// A bundle in arena memory, loaded in place while it lives.
class Bundle {
public:
    explicit Bundle(const std::vector<uint8_t>& bytes) : mSize(int(bytes.size())) {
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "PUFF.BUN");
    }
    ~Bundle() {
        // The chunks were loaded in place, so they are unloaded while the block still exists and
        // only then is it freed.
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "PUFF.BUN");
        bFree(mMemory);
    }

private:
    int mSize;
    uint8_t* mMemory;
};

std::unique_ptr<Bundle> PuffTexture() {
    kltools::TexturePackDesc p;
    p.mName = "PUFFPACK";
    p.mFileName = "PUFF.BIN";
    p.mDataKey = bStringHash("PUFFPACK");
    kltools::TextureDesc t;
    t.mName = "PUFFTEX";
    t.mImage = std::vector<uint8_t>(128, 7);
    p.mTextures.push_back(t);
    return std::make_unique<Bundle>(kltools::TexturePackBundle(p));
}

// The model finds its texture by the name PUFFTEX, which must match the one PuffTexture writes;
// its own name is what SetUp hashes into the emitter data.
std::unique_ptr<Bundle> PuffModel() {
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::SolidDesc s;
    s.mName = "PUFFMODEL";
    s.mTextures = {"PUFFTEX"};
    s.mMin[0] = s.mMin[1] = s.mMin[2] = -1;
    s.mMax[0] = s.mMax[1] = s.mMax[2] = 1;
    for (int i = 0; i < 4; ++i) {
        kltools::SolidVertexDesc v;
        // Bit 0 of i picks y and bit 1 picks z, giving a unit square across the view direction: i
        // = 1 is (0.5, -0.5) and i = 2 is (-0.5, 0.5). The strip 0, 1, 2, 3 then covers it with
        // two triangles.
        v.mPosition[1] = float(i & 1) - 0.5f, v.mPosition[2] = float(i >> 1) - 0.5f;
        s.mVertices.push_back(v);
    }
    kltools::SolidStripDesc strip;
    strip.mIndices = {0, 1, 2, 3};
    strip.mFlags = 0x0004; // smoke-lit, as particle models are
    s.mStrips.push_back(strip);
    kltools::WriteSolidList(w, {{s}});
    return std::make_unique<Bundle>(w.Take());
}

class GeometryClouds : public EffectsFixture {
protected:
    void SetUp() override {
        RenderTest::Get();
        // The buffers are not released in TearDown, so only the first fixture to find none
        // allocates them.
        if (eGetCurrentFrameMallocBufferSize() == 0) eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        EffectsFixture::SetUp();
        View::sViews[EVIEW_PLAYER1].mCamera = nullptr;
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(-5, 0, 0), bVector3(0, 0, 0), bVector3(0, 0, 1));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(&View::sViews[EVIEW_PLAYER1], 0.0f, 0.0f, 0.0f);
        // Queued reads the global list, so anything left from earlier work would spoil the counts.
        eFlushTextureBucketList();
        mTexture = PuffTexture();
        mBundle = PuffModel();
        EmitterDataAttribWrapper w = Emitter(0, 1.0f);
        w.mModelHash = bStringHash("PUFFMODEL");
        w.mModelSlot = 3;
        // Each colour key gets the same value, so the tint does not depend on the particle's age.
        // The four bytes differ, so swapped channels would show.
        for (u32& c : w.mData.mColour) c = 0x80402010u;
        mData = gEmitterSystem.DefineEmitterData(kPuffData, w);
    }
    // The queue is emptied while the model and texture its entries may refer to are still loaded.
    // Changing the order of the steps after it would free the solid under the model table, or the
    // texture under the solid.
    void TearDown() override {
        eFlushTextureBucketList();
        mMover->Disable();
        EffectsFixture::TearDown(); // the model table lets go of the solid first
        mBundle.reset();
        mTexture.reset();
    }
    static EmitterParticle Particle(float x, u32 axis, u16 rotation) {
        EmitterParticle p{};
        p.mPosition[0] = x;
        p.mLife = 512; // halfway through a second's life
        p.mRotation = rotation;
        p.mForceFieldState = -1;
        // The axis fills the top four bits, size the next eight and brightness the eight after
        // that: axis 2 gives 0x2FF7F000.
        p.mPacked = axis << 28 | 255u << 20 | 127u << 12; // size factor 4, brightness about 2
        return p;
    }
    // The pointers are borrowed from the buckets, so read them before the list is flushed. Entries
    // come out in bucket order, which for particles sharing one model and texture is the order the
    // tests rely on.
    std::vector<eDataRender*> Queued() const {
        std::vector<eDataRender*> out;
        for (const eTextureBucketList& l : g_TextureBucketList)
            for (eTextureBucket* b = l.mHead; b; b = b->mNext)
                for (eDataRender* r = b->mHead; r; r = r->mNext) out.push_back(r);
        return out;
    }

    std::unique_ptr<TestViewMover> mMover;
    std::unique_ptr<Bundle> mTexture, mBundle;
    EmitterDataAttribWrapper* mData = nullptr;
};

TEST_F(GeometryClouds, EachParticleQueuesTheModelTurnedAboutItsAxisScaledAndTinted) {
    ZorbParticleCloud* cloud = gEmitterSystem.RequestUnusedGeometryCloud(mData);
    ASSERT_NE(cloud, nullptr);
    cloud->AddParticle(Particle(0.25f, 2, 0x4000), mData);
    cloud->AddParticle(Particle(-0.25f, 5, 0x2000), mData);
    EXPECT_EQ(gEmitterSystem.RequestUnusedGeometryCloud(mData), cloud); // shared while it has room
    ASSERT_EQ(cloud->RenderGeometry(&View::sViews[EVIEW_PLAYER1]), 2);
    const std::vector<eDataRender*> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    // A life of 512 is the halfway point, hence SizeAt(0.5); the factor 4 is what the packed size
    // of 255 stands for.
    const float size = mData->SizeAt(0.5f) * 4.0f;
    const u32 axes[2] = {2, 5};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const bMatrix4& m = *queued[i]->mMatrix;
        EXPECT_FLOAT_EQ(m.v3.x, i == 0 ? 0.25f : -0.25f);
        EXPECT_FLOAT_EQ(m.v3.w, 1.0f);
        // The spin axis is left where it is, only scaled.
        bVector3 turned;
        // A turn about an axis leaves that axis unchanged, so whatever the particle's rotation,
        // the result must be the axis times the size. The position in v3 plays no part.
        bRotateVector(&turned, &m, &ROTATIONAL_AXIS[axes[i]]);
        EXPECT_NEAR(turned.x, size * ROTATIONAL_AXIS[axes[i]].x, 1e-4f);
        EXPECT_NEAR(turned.y, size * ROTATIONAL_AXIS[axes[i]].y, 1e-4f);
        EXPECT_NEAR(turned.z, size * ROTATIONAL_AXIS[axes[i]].z, 1e-4f);
        // Another direction keeps its length times the size: a turn, not a shear.
        bVector3 x;
        const bVector3 unitX(1, 0, 0);
        bRotateVector(&x, &m, &unitX);
        EXPECT_NEAR(bLength(&x), size, 1e-4f);
        // The light context slot carries the particle's tint instead of a real light context;
        // mType is checked before the colour is relied on.
        const auto* tint = reinterpret_cast<const eParticleTint*>(queued[i]->mLightContext);
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(tint->mType, 2u);
        EXPECT_NE(queued[i]->mLightContext->mDisabled, 0u); // the lighting modes leave it alone
        // Brightness 127 gives b = 1.992. Red is then 1.992 x 128 / 255, just under 1, so the cap
        // at 1 is barely missed; green comes to about 0.5 and alpha to about 0.125.
        const float b = 127.0f * 4.0f / 255.0f;
        EXPECT_NEAR(tint->mColour.x, bMin(b * float(0x80) / 255.0f, 1.0f), 1e-4f);
        EXPECT_NEAR(tint->mColour.y, b * float(0x40) / 255.0f, 1e-4f);
        EXPECT_NEAR(tint->mColour.w, b * float(0x10) / 255.0f, 1e-4f);
    }
    // Drawn in the pass its data names only.
    eFlushTextureBucketList();
    // The list was flushed first, so an empty result means that the smoke pass itself queued
    // nothing.
    gEmitterSystem.RenderGeometryEffect(&View::sViews[EVIEW_PLAYER1], EMITTER_PASS_SMOKE);
    EXPECT_TRUE(Queued().empty());
    gEmitterSystem.RenderGeometryEffect(&View::sViews[EVIEW_PLAYER1], EMITTER_PASS_NORMAL);
    EXPECT_EQ(Queued().size(), 2u);
}

TEST_F(GeometryClouds, TheModelTableKeepsASlotsFirstModel) {
    eModel* m = gEmitterSystem.GetGeometry(3, bStringHash("PUFFMODEL"));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->GetSolid(), nullptr);
    // The slot decides: once it holds a model, a different hash gets that same model back.
    EXPECT_EQ(gEmitterSystem.GetGeometry(3, bStringHash("OTHER")), m);
    EXPECT_EQ(m->GetNameHash(), bStringHash("PUFFMODEL"));
    // kNumModels is the first slot number out of range, and it yields null even with a valid hash.
    EXPECT_EQ(gEmitterSystem.GetGeometry(EmitterSystem::kNumModels, bStringHash("PUFFMODEL")), nullptr);
}

TEST_F(GeometryClouds, AFrameOutOfMemoryStopsTheCloudAndCountsIt) {
    ZorbParticleCloud* cloud = gEmitterSystem.RequestUnusedGeometryCloud(mData);
    ASSERT_NE(cloud, nullptr);
    for (int i = 0; i < 3; ++i) cloud->AddParticle(Particle(0.1f * float(i), 0, 0), mData);
    // Use the frame's memory up.
    while (eFrameMalloc(4096)) {
    }
    // When a 4096-byte request fails, a smaller remainder may still hold a matrix; the 16-byte
    // requests use that up too.
    while (eFrameMalloc(16)) {
    }
    // Read after the loops, so that their own failed requests are not charged to the cloud.
    const unsigned failedBefore = eGetFrameMallocStats().mFailAmount;
    EXPECT_EQ(cloud->RenderGeometry(&View::sViews[EVIEW_PLAYER1]), 0);
    EXPECT_TRUE(eGetFrameMallocStats().mFailed);
    // Three particles wait but just one matrix is added to the failed amount: drawing stopped at
    // the first failure and did not try the others.
    EXPECT_EQ(eGetFrameMallocStats().mFailAmount, failedBefore + sizeof(bMatrix4));
    EXPECT_TRUE(Queued().empty());
    eSwapFrameMallocBuffers();
    // The particles stayed in the cloud through the failed frame, so with fresh memory all three
    // draw without being added again.
    EXPECT_EQ(cloud->RenderGeometry(&View::sViews[EVIEW_PLAYER1]), 3);
}

} // namespace geometry_cloud_test
