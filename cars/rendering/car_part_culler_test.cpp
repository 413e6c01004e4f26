// The car part planes against cameras placed just either side of them: the
// front end and allVisible show everything, a steered front tyre's first
// plane moves out for its own test only, and a camera on a plane is in front of it.
#include "cars/rendering/car_part_culler.h"

#include "cars/car_hooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A culler with every part at the origin, so a camera position is its offset from the part.
CarPartCuller AtOrigin() {
    CarPartCuller c;
    const bVector3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < NUM_CULLABLE_CAR_PARTS; ++i) c.InitPart(eCullableCarParts(i), &zero);
    return c;
}

// Inboard of the front left tyre by t along its first plane's normal and high
// above it, so the other two planes are well passed: hidden once t reaches
// the first plane's distance.
bVector3 InboardOfFrontLeft(float t) {
    const bVector3& n = CarPartCullingPlaneInfoTable[CULLABLE_CAR_PART_TIRE_FL].mNormals[0];
    return bVector3(n.x * t, n.y * t, 5.0f);
}

class GameFlow {
public:
    explicit GameFlow(int (*state)()) : mSaved(gCarHooks.mGameFlowState) { gCarHooks.mGameFlowState = state; }
    ~GameFlow() { gCarHooks.mGameFlowState = mSaved; }

private:
    int (*mSaved)();
};

TEST(CarPartCuller, NothingIsHiddenInTheFrontEndOrWithAllVisible) {
    CarPartCuller c = AtOrigin();
    // From high above every tyre and the underside are hidden in a race.
    const bVector3 above(0.0f, 0.0f, 50.0f);
    c.CullParts(&above, 0, false);
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_UNDERNEATH));
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_BRAKE_FR));
    const struct {
        bool mFrontEnd, mAllVisible;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& k : cases) {
        GameFlow flow(k.mFrontEnd ? +[] { return 3; } : +[] { return 6; });
        for (const bVector3& camera : {above, bVector3(0.0f, 0.0f, -50.0f), bVector3(0.0f, 0.0f, 0.0f)}) {
            c.CullParts(&camera, 0x3000, k.mAllVisible);
            for (int i = 0; i < NUM_CULLABLE_CAR_PARTS; ++i)
                EXPECT_TRUE(c.IsVisible(eCullableCarParts(i))) << i << " front end " << k.mFrontEnd;
        }
    }
}

TEST(CarPartCuller, ASteeredFrontTyreTestsItsFirstPlaneFartherOutAndLeavesTheTableAsItWas) {
    CarPartCuller c = AtOrigin();
    const float base = CarPartCullingPlaneInfoTable[CULLABLE_CAR_PART_TIRE_FL].mDistances[0];
    ASSERT_FLOAT_EQ(base, 0.1f);
    const struct {
        unsigned short mSteer;
        float mDistance;
    } cases[] = {{0, 0.1f}, {0x2000, 0.1f + 8192.0f / 12000.0f}, {0xE000, 0.1f + 8192.0f / 12000.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mSteer);
        const bVector3 short_ = InboardOfFrontLeft(k.mDistance - 1e-3f), beyond = InboardOfFrontLeft(k.mDistance + 1e-3f);
        c.CullParts(&short_, k.mSteer, false);
        EXPECT_TRUE(c.IsVisible(CULLABLE_CAR_PART_TIRE_FL));
        c.CullParts(&beyond, k.mSteer, false);
        EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_TIRE_FL));
        EXPECT_EQ(CarPartCullingPlaneInfoTable[CULLABLE_CAR_PART_TIRE_FL].mDistances[0], base);
        EXPECT_EQ(CarPartCullingPlaneInfoTable[CULLABLE_CAR_PART_TIRE_FR].mDistances[0], base);
    }
    // The rear tyres do not steer: the same camera hides a rear tyre's mirror image at the plain distance.
    const bVector3& n = CarPartCullingPlaneInfoTable[CULLABLE_CAR_PART_TIRE_RL].mNormals[0];
    const bVector3 rear(n.x * 0.2f, n.y * 0.2f, 5.0f);
    c.CullParts(&rear, 0x2000, false);
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_TIRE_RL));
}

TEST(CarPartCuller, ACameraOnAPlaneCountsAsInFrontOfIt) {
    CarPartCuller c = AtOrigin();
    // The front side area has the one plane x = 0 facing back; the front brakes
    // show from outside their wheel, hidden from on or inside either of its two planes.
    const struct {
        bVector3 mCamera;
        eCullableCarParts mPart;
        bool mVisible;
    } cases[] = {
        {{0.0f, 3.0f, 1.0f}, CULLABLE_CAR_PART_SIDE_FRONT, false},  // on the plane
        {{-0.001f, 3.0f, 1.0f}, CULLABLE_CAR_PART_SIDE_FRONT, false},
        {{0.001f, 3.0f, 1.0f}, CULLABLE_CAR_PART_SIDE_FRONT, true},
        {{0.0f, 0.0f, 1.0f}, CULLABLE_CAR_PART_BRAKE_FL, false},    // on the first plane, behind the second
        {{0.0f, 2.0f, 0.0f}, CULLABLE_CAR_PART_BRAKE_FL, true},     // out to the left of the left wheel
        {{0.0f, -2.0f, 0.0f}, CULLABLE_CAR_PART_BRAKE_FL, false},
        {{0.0f, 0.0f, -3.0f}, CULLABLE_CAR_PART_UNDERNEATH, true},  // from below
        {{0.0f, 0.0f, 0.2f}, CULLABLE_CAR_PART_UNDERNEATH, false},  // from above
    };
    for (const auto& k : cases) {
        c.CullParts(&k.mCamera, 0, false);
        EXPECT_EQ(c.IsVisible(k.mPart), k.mVisible)
            << k.mPart << " at " << k.mCamera.x << ", " << k.mCamera.y << ", " << k.mCamera.z;
    }
}

TEST(CarPartCuller, TheFrontBrakesAreTestedInTheSteeredWheelsFrame) {
    CarPartCuller c = AtOrigin();
    // Behind the left wheel and a little outboard: past the wedge's second
    // plane, so the brake is hidden with the wheel straight...
    const bVector3 camera(-3.0f, 0.3f, 0.0f);
    c.CullParts(&camera, 0, false);
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_BRAKE_FL));
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_BRAKE_RL));
    // ...and shown once the wheel turns left a quarter turn, its outer face
    // now looking back at the camera; the rear brake does not turn.
    c.CullParts(&camera, 0x4000, false);
    EXPECT_TRUE(c.IsVisible(CULLABLE_CAR_PART_BRAKE_FL));
    EXPECT_FALSE(c.IsVisible(CULLABLE_CAR_PART_BRAKE_RL));
}

TEST(CarPartCuller, TheFirstCarNormalisesTheSharedPlanes) {
    AtOrigin(); // building a culler normalises the table
    for (const CarPartCullingPlaneInfo& r : CarPartCullingPlaneInfoTable) {
        EXPECT_EQ(int(r.mPart), int(&r - CarPartCullingPlaneInfoTable));
        for (int k = 0; k < r.mNumPlanes; ++k) {
            const bVector3& n = r.mNormals[k];
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 0.01f) << r.mName << " " << k;
        }
    }
}

} // namespace
