// Render connections of props, the helicopter and car fragments: what each
// reports to the simulation, when world models are made and dropped, where
// props and fragments sit against their bodies, and when the helicopter draws.
#include "cars/rendering/render_connections.h"

#include "cars/data/car_slots.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/solid.h"
#include "render/assets/world_model.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/cars/car_info_writer.h"
#include "world/conn/world_conn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The world service runs throughout, as it does while a region is loaded: the
// bodies the connections follow are its records.
const bool sConnectionsWorldService = (WorldConn::InitServices(), true);

using RenderConn::Pkt_Smackable_Open;
using RenderConn::Pkt_Smackable_Service;

// The simulation side: counts the packets, keeps the last, and serves while asked to.
class FakeSim : public Sim::IServiceable {
public:
    // The report fields are read before the reply fields are written, so mVisible and mDistance
    // hold what the connection sent, while mChildMask or mRotor is what it gets back. A packet of
    // another type, such as a fragment's, is only counted.
    bool OnService(HSIMSERVICE, Sim::Packet* packet) override {
        ++mCalls;
        if (packet->Type() == Pkt_Smackable_Service::kType.GetValue()) {
            auto* p = static_cast<Pkt_Smackable_Service*>(packet);
            mVisible = p->mVisible, mDistance = p->mDistance;
            p->mChildMask = mMask;
        } else if (packet->Type() == RenderConn::Pkt_Heli_Service::kType.GetValue()) {
            auto* p = static_cast<RenderConn::Pkt_Heli_Service*>(packet);
            mVisible = p->mVisible, mDistance = p->mDistance;
            p->mRotor = 0.25f;
        }
        // Reply fields are filled in even while mServe is false, so the refusal shows in the
        // return value alone.
        return mServe;
    }
    int mCalls = 0;
    bool mServe = true, mVisible = true;
    float mDistance = -1.0f;
    u32 mMask = 0x5u;
};

// A body the world knows by its id, posed by its open packet.
class Body : public Sim::IServiceable {
public:
    // The handle is kept so that the destructor can close the service. A Body local to a test is
    // gone before the fixture's TearDown runs, so connections deleted there outlive the body they
    // followed.
    Body(u32 id, const UMath::Matrix4& pose) {
        WorldConn::Pkt_Body_Open open(pose, id);
        mHandle = Sim::OpenService(WorldConn::Pkt_Body_Open::kServiceKey, this, &open);
    }
    ~Body() { Sim::CloseService(mHandle); }
    bool OnService(HSIMSERVICE, Sim::Packet*) override { return false; }
    HSIMSERVICE mHandle;
};

// Unrotated pose with its translation in simulation axes. At(2, 0, 5) becomes (5, -2, 0) in render
// axes: render x is simulation z, y is minus x, z is y.
UMath::Matrix4 At(float x, float y, float z) {
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = UMath::Vector4{x, y, z, 1.0f};
    return m;
}

class PropConns : public ::testing::Test {
protected:
    void SetUp() override {
        InitWorldModels();
        eInitModels();
    }
    void TearDown() override {
        // The fixture owns whatever Construct returned through Open. A test that deleted one of
        // these itself would have it freed twice.
        for (SmackableRenderConn* c : mConns) delete c;
    }
    // The defaults describe the plainest prop: no bounds, no hierarchy, node 0 and neither scenery
    // index set. The service side is the member mSim, which outlives the connections.
    SmackableRenderConn* Open(u32 worldId, const CollisionGeometry::Bounds* bounds = nullptr,
                              const ModelHeirarchy* h = nullptr, u32 node = 0, s16 section = -1, s16 instance = -1) {
        Pkt_Smackable_Open open(stringhash32("CONE"), worldId, bounds, h, node, 0xF, section, instance);
        // Both open and data are locals that end with this call, so the connection can read them
        // only during Construct.
        const Sim::ConnectionData data{&mSim, &open, UCrc32("SmackableRender")};
        auto* c = static_cast<SmackableRenderConn*>(SmackableRenderConn::Construct(data));
        if (c) mConns.push_back(c);
        return c;
    }
    FakeSim mSim;
    std::vector<SmackableRenderConn*> mConns;
};

// No Body with id 4321 is open. The connection is still made, but the frame passes without a
// packet, which the call count of 0 proves.
TEST_F(PropConns, APropWithoutAKnownBodySendsNothingAndKeepsNoWorldModel) {
    SmackableRenderConn* c = Open(4321);
    ASSERT_NE(c, nullptr);
    SmackableRender_Service(1.0f / 60.0f);
    EXPECT_EQ(mSim.mCalls, 0);
    EXPECT_EQ(c->GetWorldModel(), nullptr);
}

TEST_F(PropConns, TheFirstFrameReportsNotVisibleAtDistanceZeroThenFollowsTheBody) {
    CollisionGeometry::Bounds bounds{};
    // In metres this is (0.1, 0.2, 0.3), in render axes (0.3, -0.1, 0.2). The pivot offset
    // expected below is the negative of that.
    bounds.mPosition = {100, 200, 300}; // mm, simulation axes
    Body body(31, At(2.0f, 0.0f, 5.0f));
    SmackableRenderConn* c = Open(31, &bounds);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->GetPivotOffset().x, -0.3f);
    EXPECT_FLOAT_EQ(c->GetPivotOffset().y, 0.1f);
    EXPECT_FLOAT_EQ(c->GetPivotOffset().z, -0.2f);
    SmackableRender_Service(1.0f / 60.0f);
    EXPECT_EQ(mSim.mCalls, 1);
    // FakeSim starts with mVisible true and mDistance -1, so these two checks pass only if the
    // packet really carried false and 0.
    EXPECT_FALSE(mSim.mVisible);
    EXPECT_EQ(mSim.mDistance, 0.0f);
    WorldModel* w = c->GetWorldModel();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mChildMask, 0x5u);
    EXPECT_EQ(w->mExcludeFlags, 0x7u); // bit 3 cleared
    // Render axes of the body's (2, 0, 5), plus the pivot offset.
    EXPECT_FLOAT_EQ(c->GetMatrix().v3.x, 5.0f - 0.3f);
    EXPECT_FLOAT_EQ(c->GetMatrix().v3.y, -2.0f + 0.1f);
    EXPECT_FLOAT_EQ(c->GetMatrix().v3.z, 0.0f - 0.2f);
    // Disabled: still not visible.
    w->SetEnabledFlag(false);
    // The two frame numbers are made equal while the model is disabled, and the test does not set
    // them again after enabling it. The enabled flag is thus what turns the report from not
    // visible to visible.
    w->mLastRenderFrame = w->mLastDrawnFrame = 5;
    SmackableRender_Service(1.0f / 60.0f);
    EXPECT_FALSE(mSim.mVisible);
    w->SetEnabledFlag(true);
    // The distance in the packet is the world model's own, so this value must come back unchanged
    // on the next service.
    w->mClosestCameraDistance = 12.0f;
    SmackableRender_Service(1.0f / 60.0f);
    EXPECT_TRUE(mSim.mVisible);
    EXPECT_EQ(mSim.mDistance, 12.0f);
    // Not served: the world model goes; served again: a new one.
    mSim.mServe = false;
    // A refusal drops the world model but leaves the connection alive, which is why a later served
    // frame can build another. The local w must not be used from here on.
    SmackableRender_Service(1.0f / 60.0f);
    EXPECT_EQ(c->GetWorldModel(), nullptr);
    mSim.mServe = true;
    SmackableRender_Service(1.0f / 60.0f);
    // Only non-null is checked, since a new model may be allocated at the old one's address.
    EXPECT_NE(c->GetWorldModel(), nullptr);
}

// Both props are given the same hierarchy. With node 0 it is dropped and the model's mHierarchy is
// null; with node 2 both the hierarchy and the index reach the world model. The indices 3 and -1
// do not count as a scenery instance, 3 and 7 do.
TEST_F(PropConns, NodeZeroBuildsFromTheNameHashAndOnlyBothSceneryIndicesTakeColours) {
    ModelHeirarchy::Node nodes[3] = {{nullptr, 0, 2, 1}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}};
    const ModelHeirarchy h{3, nodes};
    Body body(40, At(0, 0, 0));
    SmackableRenderConn* byName = Open(40, nullptr, &h, 0, 3, -1);
    SmackableRenderConn* byNode = Open(40, nullptr, &h, 2, 3, 7);
    SmackableRender_Service(1.0f / 60.0f);
    ASSERT_NE(byName->GetWorldModel(), nullptr);
    ASSERT_NE(byNode->GetWorldModel(), nullptr);
    EXPECT_EQ(byName->GetWorldModel()->mHierarchy, nullptr);
    EXPECT_EQ(byName->GetWorldModel()->mNodeIndex, 0u);
    EXPECT_EQ(byNode->GetWorldModel()->mHierarchy, &h);
    EXPECT_EQ(byNode->GetWorldModel()->mNodeIndex, 2u);
    EXPECT_FALSE(byName->TakesInstanceColours());
    EXPECT_TRUE(byNode->TakesInstanceColours());
}

TEST(FragmentConns, LicencePlateAndRoofScoopKeepOrientationNotPosition) {
    const struct {
        int mSlot;
        bool mIgnores;
    } cases[] = {{CARSLOTID_LICENSE_PLATE, true}, {CARSLOTID_ROOFSCOOP, true}, {CARSLOTID_HOOD, false},
                 {CARSLOTID_EXHAUST, false}, {CARSLOTID_SPOILER, false}}; // no installed kit part
    // The slot is streamed into the message because one loop runs all the cases and a bare failure
    // would not tell which one broke.
    for (const auto& c : cases) EXPECT_EQ(VehicleFragmentConn::IgnoresPosition(c.mSlot, nullptr), c.mIgnores) << c.mSlot;
}

// The key resolves to slot -1. The connection is made all the same and still asks the simulation
// once per frame, but even a served packet gives it no world model.
TEST(FragmentConns, AnUnknownSlotNeverDraws) {
    InitWorldModels();
    FakeSim sim;
    Body body(51, At(0, 0, 0));
    RenderConn::Pkt_VehicleFragment_Open open(nullptr, 51, UCrc32(0x13572468u), 0);
    const Sim::ConnectionData data{&sim, &open, UCrc32("Fragment")};
    auto* c = static_cast<VehicleFragmentConn*>(VehicleFragmentConn::Construct(data));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSlot(), -1);
    VehicleFragmentConn::FetchData(1.0f / 60.0f);
    EXPECT_EQ(sim.mCalls, 1);
    EXPECT_EQ(c->GetWorldModel(), nullptr);
    // There is no fixture here to free the connection, so it is deleted by hand while body and sim
    // still exist.
    delete c;
}

// The helicopter over a car type of its own.
class HeliConns : public AttribTest::Fixture {
protected:
    static constexpr u32 kHeliKey = 0xB5u;
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false;
        elInit();
        eInitModels();
        InitCarRenderPools();
        kltools::ChunkWriter w;
        // The bundle defines the keys 0xA0 and 0xB5. The 0x999 used by the invalid-type test
        // matches neither.
        kltools::WriteCarTypesChunk(w, {{"NONE", "n", 0xA0u, 0, 0, 0, 0, false}, {"COPHELI", "h", kHeliKey, 1, 0, 0, 0, false}});
        mTypes = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
    }
    void TearDown() override {
        // The helicopter goes before the car types it was built from. The view mode is a global,
        // so it is put back to 0 for the tests that follow.
        delete mHeli;
        mTypes.reset();
        CurrentViewMode = 0;
        AttribTest::Fixture::TearDown();
    }
    HeliRenderConn* Open(u32 key) {
        // World id 77 is repeated by the anchored cameras in the draw test, which is how they come
        // to ride on this helicopter.
        RenderConn::Pkt_Heli_Open open(key, 77, false);
        const Sim::ConnectionData data{&mSim, &open, UCrc32("Heli")};
        return static_cast<HeliRenderConn*>(HeliRenderConn::Construct(data));
    }
    FakeSim mSim;
    HeliRenderConn* mHeli = nullptr;
    std::unique_ptr<LoadedBundle> mTypes;
};

// A camera mover anchored to a world id, inside or outside.
class AnchoredMover : public ICameraMover {
public:
    AnchoredMover(int view, u32 anchor, bool outside) : ICameraMover(CM_NONE_TYPE, view, nullptr), mOutside(outside) {
        mAnchor.mWorldID = anchor;
    }
    // The interface asks for a non-const pointer from a const method, hence the cast.
    CameraAnchor* GetAnchor() const override { return const_cast<CameraAnchor*>(&mAnchor); }
    bool IsOutsidePOV() const override { return mOutside; }
    void Enable() override {}
    void Disable() override {}

private:
    CameraAnchor mAnchor;
    bool mOutside;
};

// Besides the null result, the connection count must stay at 0, so a refused type leaves nothing
// registered.
TEST_F(HeliConns, AnInvalidTypeMakesNothing) {
    EXPECT_EQ(Open(0x999u), nullptr);
    EXPECT_EQ(VehicleRenderConn::GetNumConnections(), 0);
}

TEST_F(HeliConns, ClosestDistanceResetsEachFrameAndSomeViewsNeverDraw) {
    mHeli = Open(kHeliKey);
    ASSERT_NE(mHeli, nullptr);
    mHeli->FinishLoadingForTests();
    mHeli->Fetch(1.0f / 60.0f);
    EXPECT_EQ(mHeli->GetState(), VehicleRenderConn::STATE_UPDATED);
    EXPECT_FLOAT_EQ(mHeli->GetRotor(), 0.25f);
    EXPECT_FALSE(mSim.mVisible); // never drawn yet
    // The connection's frame numbers start at 0, so 100 makes the next draw the first of a new
    // frame, and the closest distance starts over at kFarDistance.
    eFrameCounter = 100;
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1], 0, 0);
    EXPECT_EQ(mHeli->GetClosestDistance(), HeliRenderConn::kFarDistance);
    // Later checks are relative to this count: a skipped draw leaves it alone and a real one adds
    // 1.
    const int calls = mHeli->GetNumDrawCalls();
    EXPECT_EQ(calls, 1);
    // Reflections: only view 5, and not in split screen.
    CurrentViewMode = 1;
    mHeli->Draw(&View::sViews[EVIEW_PLAYER2_REFLECTION], 1, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls);
    CurrentViewMode = 3;
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1_REFLECTION], 1, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls);
    CurrentViewMode = 1;
    // The same view was refused just above in mode 3, so the view mode alone makes the difference.
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1_REFLECTION], 1, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls + 1);
    // An inside camera riding on it.
    AnchoredMover inside(EVIEW_PLAYER1, 77, false), outside(EVIEW_PLAYER1, 77, true);
    View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&inside);
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1], 0, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls + 1);
    // The view is a static and the mover a local, so it must be unattached before the test ends or
    // the view would keep a dangling pointer.
    View::sViews[EVIEW_PLAYER1].UnattachGameCameraMover(&inside);
    View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&outside);
    // Same anchor id as the inside camera, but this one is outside, so the helicopter is drawn
    // again.
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1], 0, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls + 2);
    View::sViews[EVIEW_PLAYER1].UnattachGameCameraMover(&outside);
    // Not served: hidden, nothing drawn.
    mSim.mServe = false;
    mHeli->Fetch(1.0f / 60.0f);
    eFrameCounter = 101;
    mHeli->Draw(&View::sViews[EVIEW_PLAYER1], 0, 0);
    EXPECT_EQ(mHeli->GetNumDrawCalls(), calls + 2);
    EXPECT_TRUE(mHeli->IsHidden());
}

} // namespace
