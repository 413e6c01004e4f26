// Wheels: the height tolerance of the ground search, the surface hold and its
// count-down, dynamic patches, reset and the wheel's point velocity.
#include "sim/sim/body_test_stubs.h"
#include "physics/chassis/wheel.h"

#include "sim/attrib/database.h"
#include "sim/iface/rigid_body.h"
#include "world/dynamic_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace WheelTests {

namespace {

using Attrib::Collection;

// Checks wheels with no collision world loaded, so what is tested is the arithmetic and the
// surface hold around the ground query. Body supplies an unrotated rigid body for the placement
// test. The WheelSurface tests build a small attribute database with known hold times, hand
// surfaces straight to UpdateSurface and tear the database down again, since each SetUp expects to
// find none.
class Body : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    Body() : UCOM::Object(1), SimTest::RigidBodyStub(this) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    const UMath::Vector3& GetLinearVelocity() const override { return mLinear; }
    const UMath::Vector3& GetAngularVelocity() const override { return mAngular; }
    // The identity carries no position, so the expected places below also prove that InitPosition
    // fills in the translation.
    void GetMatrix4(UMath::Matrix4& m) const override { m = UMath::Matrix4::kIdentity; }
    const UMath::Vector3& GetDimension() const override { return mDimension; }
    WCollider* GetWCollider() const override { return nullptr; }

    UMath::Vector3 mPosition{10.0f, 2.0f, 5.0f};
    UMath::Vector3 mLinear{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mAngular{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mDimension{0.9f, 0.6f, 2.2f}; // 1.2 m tall
};

// At rest dT is 0, so the search reaches just the tyre radius; the body's 1.2 m height caps it at
// 0.6, which is why a 0.9 radius also gives 0.6.
TEST(Wheel, ToleranceGrowsWithTheTicksTravelUpToHalfTheBody) {
    Body body;
    struct Case {
        float radius, expected;
    } atRest[] = {{0.3f, 0.3f}, {0.6f, 0.6f}, {0.9f, 0.6f}};
    for (const Case& c : atRest) {
        Wheel w;
        w.SetLocalArm(UMath::Vector3{-0.8f, -0.3f, 1.3f});
        EXPECT_FALSE(w.InitPosition(body, c.radius)) << "no collision world loaded";
        EXPECT_EQ(w.GetTolerance(), c.expected) << "radius " << c.radius;
        EXPECT_EQ(w.GetNormal().w, -1.0f);
        EXPECT_EQ(w.GetPosition().x, 9.2f);
        EXPECT_EQ(w.GetPosition().z, 6.3f);
    }

    const float dT = 1.0f / 60.0f;
    const UMath::Vector3 zero{0.0f, 0.0f, 0.0f};
    struct Moving {
        UMath::Vector3 velocity;
        float expected;
        const char* what;
    } moving[] = {
        {{0.0f, -6.0f, 0.0f}, 0.3f + 6.0f * dT, "falling: one tick's fall"},
        {{0.0f, 6.0f, 0.0f}, 0.3f, "rising adds nothing"},
        {{3.0f, 0.0f, 4.0f}, dT * 5.0f + 0.3f, "rolling: one tick's travel"},
        {{0.0f, -600.0f, 0.0f}, 1.0f, "capped at half the body height"},
    };
    for (const Moving& m : moving) {
        Wheel w;
        // keepFace is true, but a new wheel has no compression, so no face is reused. The height
        // of 2 sets the cap of 1 that the last case reaches.
        w.UpdatePosition(zero, m.velocity, UMath::Matrix4::kIdentity, zero, dT, 0.3f, true, nullptr, 2.0f);
        EXPECT_FLOAT_EQ(w.GetTolerance(), m.expected) << m.what;
    }
}

TEST(Wheel, PointVelocityFollowsTheBodysSpin) {
    Wheel w;
    w.SetLocalArm(UMath::Vector3{1.0f, 0.0f, 0.0f});
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // Spinning about y at 1 rad/s round a centre of gravity 0.5 m behind the
    // axle: the wheel 1 m to the side moves with the lever arm from it.
    w.UpdatePosition(UMath::Vector3{0.0f, 1.0f, 0.0f}, UMath::Vector3{0.0f, 0.0f, 10.0f}, m,
                     UMath::Vector3{0.0f, 0.0f, -0.5f}, 0.0f, 0.3f, false, nullptr, 1.0f);
    EXPECT_EQ(w.GetWorldArm().x, 1.0f);
    // The lever is (1, 0, 0) - (0, 0, -0.5) = (1, 0, 0.5). Spin (0, 1, 0) crossed with it gives
    // (0.5, 0, -1), and adding the body's 10 along z leaves (0.5, 0, 9).
    EXPECT_FLOAT_EQ(w.GetVelocity().x, 0.5f);
    EXPECT_FLOAT_EQ(w.GetVelocity().z, 9.0f);
}

// Surfaces with hold times: null (0), asphalt (0.5 s), kerb (0.25 s).
class WheelSurface : public ::testing::Test {
protected:
    void SetUp() override {
        Attrib::DatabaseLoadData data{};
        data.mNumClasses = 2;
        data.mTypeNames.SetRaw(0);
        // The database is a global: one left behind by another test would be overwritten by the
        // next line, so the fixture stops here instead.
        ASSERT_EQ(Attrib::Database::Get(), nullptr);
        Attrib::Database::sThis = new Attrib::Database(data);
        mClass = new Attrib::Class(SimSurface::kClassKey, 1, 0, 16, SimSurface::kLayoutSize, 0, nullptr, nullptr);
        Attrib::Database::Get()->AddClass(mClass);
        Make("null", 0.0f);
        Make("unknown", 0.0f);
        mAsphalt = Make("asphalt", 0.5f);
        mKerb = Make("kerb", 0.25f);
        SimSurface::InitSystem();
    }
    // References go before what they refer to: the null surface lets go first, then the
    // collections, then their class. The second garbage pass, with the self-destruct flag set, is
    // for the database itself, which must be gone before the next SetUp.
    void TearDown() override {
        SimSurface::kNull.Change(static_cast<const Collection*>(nullptr));
        for (Collection* c : mMade) c->Release();
        mClass->Release();
        Attrib::Database::CollectGarbage();
        Attrib::gDatabaseSelfDestruct = true;
        Attrib::Database::CollectGarbage();
        SimSurface::InitSystem();
    }
    Collection* Make(const char* name, float hold) {
        Collection* c = new Collection(mClass, nullptr, stringhash32(name), 0);
        // Writes the hold straight into the layout's bytes at its field offset; memcpy does so
        // without needing a typed pointer there.
        std::memcpy(static_cast<u8*>(c->GetLayout()) + SimSurface::kSurfaceHoldTimeOffset, &hold, 4);
        mMade.push_back(c);
        return c;
    }

    Attrib::Class* mClass = nullptr;
    std::vector<Collection*> mMade;
    Collection *mAsphalt = nullptr, *mKerb = nullptr;
};

TEST_F(WheelSurface, AHeldSurfaceIgnoresOthersUntilTheHoldRunsOut) {
    const float dT = 1.0f / 60.0f;
    const SimSurface asphalt(mAsphalt), kerb(mKerb);
    Wheel w;
    EXPECT_EQ(w.GetSurface().GetConstCollection(), SimSurface::mNullSpec);
    w.UpdateSurface(asphalt);
    ASSERT_EQ(w.GetSurface().GetConstCollection(), mAsphalt);
    EXPECT_EQ(w.GetSurfaceStick(), 0.5f);

    int ticks = 0;
    // The 0.5 s hold is 30 ticks of 1/60 s, but rounding may leave a sliver that needs one more.
    // The cap of 100 ends the loop should the surface never change.
    while (w.GetSurface().GetConstCollection() == mAsphalt && ticks < 100) {
        w.UpdateTime(dT);
        w.UpdateSurface(kerb);
        ++ticks;
    }
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 31);
    EXPECT_EQ(w.GetSurfaceStick(), 0.25f) << "the new surface's hold";

    // Ground alternating every tick keeps renewing the current surface.
    for (int i = 0; i < 120; ++i) {
        w.UpdateTime(dT);
        // Kerb comes on odd ticks, so at most two ticks, about 0.033 s, pass before its 0.25 s
        // hold is renewed; the 120 ticks span eight such holds.
        w.UpdateSurface(i % 2 ? kerb : asphalt);
        ASSERT_EQ(w.GetSurface().GetConstCollection(), mKerb) << "tick " << i;
    }
}

TEST_F(WheelSurface, UpdateTimeByTheRemainingHoldEndsIt) {
    Wheel w;
    w.UpdateSurface(SimSurface(mAsphalt));
    w.UpdateTime(0.2f);
    // Read back rather than written as 0.3, because the test needs the exact float to reach the
    // case where step and hold are equal.
    const float left = w.GetSurfaceStick();
    ASSERT_GT(left, 0.0f);
    w.UpdateTime(left);
    EXPECT_EQ(w.GetSurfaceStick(), 0.0f);
    w.UpdateTime(1.0f);
    EXPECT_EQ(w.GetSurfaceStick(), 0.0f) << "never negative";
}

TEST_F(WheelSurface, OnlyTheDynamicSurfaceFlagAsksForPatches) {
    for (u32 flags : {0u, 1u, 2u, 3u}) {
        Wheel w(flags);
        const unsigned before = DynamicSurface::GetQueryCount();
        w.UpdateSurface(SimSurface(mKerb));  // taken: hold was 0
        w.UpdateSurface(SimSurface(mAsphalt)); // ignored: kerb's hold runs
        EXPECT_EQ(DynamicSurface::GetQueryCount() - before, (flags & Wheel::kDynamicSurface) ? 1u : 0u)
            << "flags " << flags;
    }
}

TEST_F(WheelSurface, ResetForgetsContactButKeepsThePlacement) {
    Wheel w(2);
    w.SetLocalArm(UMath::Vector3{0.8f, -0.3f, 1.2f});
    const UMath::Vector3 zero{0.0f, 0.0f, 0.0f};
    // Gives Reset something to undo: the reach is 0.1 * 1 + 0.3 = 0.4 m, below the 0.5 cap, so the
    // tolerance differs from kTolerance.
    w.UpdatePosition(zero, UMath::Vector3{1.0f, 0.0f, 0.0f}, UMath::Matrix4::kIdentity, zero, 0.1f, 0.3f, false,
                     nullptr, 1.0f);
    w.UpdateSurface(SimSurface(mAsphalt)); // the null surface has no hold: the wheel moves on
    w.SetCompression(0.05f);
    w.SetAirTime(1.0f);
    w.SetForce(UMath::Vector3{1.0f, 2.0f, 3.0f});
    w.Reset();
    EXPECT_EQ(w.GetSurface().GetConstCollection(), SimSurface::mNullSpec);
    EXPECT_EQ(w.GetSurfaceStick(), 0.0f);
    EXPECT_EQ(w.GetCompression(), 0.0f);
    EXPECT_EQ(w.GetAirTime(), 0.0f);
    EXPECT_EQ(w.GetForce().y, 0.0f);
    EXPECT_EQ(w.GetVelocity().x, 0.0f);
    // Reset clears w to 0, not to the -1 that a search without a face leaves.
    EXPECT_EQ(w.GetNormal().w, 0.0f);
    EXPECT_EQ(w.GetTolerance(), Wheel::kTolerance);
    EXPECT_FALSE(w.OnValidFace());
    EXPECT_EQ(w.GetLocalArm().z, 1.2f);
    EXPECT_EQ(w.GetPosition().x, 0.8f);
    EXPECT_EQ(w.GetFlags(), 2u);
}

} // namespace

} // namespace WheelTests
