// The renderer's side of the cinematic events: which rig a light lands in and
// how its switch reads, the pixelation's size kept while it is off, and a
// material that is not loaded standing for nothing.
#include "render/nis_look.h"

#include "render/engine/screen_effects.h"
#include "render/shading/scene_lights.h"
#include "sim/iface/nis_event_calls.h"

#include <gtest/gtest.h>

namespace nis_look_test {

TEST(NISLook, ShaperLightsLandInTheirRigAndSwitchOffUnlessOn) {
    const eShaperLightRig character1 = ShaperLightsCharacter1, cars = ShaperLightsCarsInGame1;
    const Sim::NISEventCalls& c = Sim::gNISEventCalls;
    ASSERT_NE(c.mSetShaperLight, nullptr);
    c.mSetShaperLight(1, 0, Sim::NISShaperLight{true, {10, 20, 0.5f, 0.25f, 0.125f, 0.75f}});
    EXPECT_EQ(ShaperLightsCharacter1.mLights[0].mType, 1) << "on: lit from the camera";
    EXPECT_EQ(ShaperLightsCharacter1.mLights[0].mAngleA, 10.0f);
    EXPECT_EQ(ShaperLightsCharacter1.mLights[0].mColour[2], 0.125f);
    EXPECT_EQ(ShaperLightsCharacter1.mLights[0].mIntensity, 0.75f);
    c.mSetShaperLight(3, 3, Sim::NISShaperLight{false, {}});
    EXPECT_EQ(ShaperLightsCarsInGame1.mLights[3].mType, -1) << "off: no light";
    ShaperLightsCharacter1 = character1;
    ShaperLightsCarsInGame1 = cars;
}

TEST(NISLook, PixelationOffKeepsItsSizeAndTheLightsKeepTheirPlaceWhenOff) {
    // What the events set is the renderer's own state: put back at the end
    // for the tests that draw after this one in the same process.
    const float width = FacePixelation::mWidth, height = FacePixelation::mHeight;
    const bool lightOn = gTWEAKER_NISLightEnabled;
    const float intensity = gTWEAKER_NISLightIntensity, lx = gTWEAKER_NISLightPosX, ly = gTWEAKER_NISLightPosY,
                lz = gTWEAKER_NISLightPosZ;
    const int detail = ForceAllSceneryDetailLevels;
    const Sim::NISEventCalls& c = Sim::gNISEventCalls;
    c.mSetPixelation(true, 40.0f, 30.0f);
    EXPECT_TRUE(FacePixelation::mPixelationOn);
    c.mSetPixelation(false, 1.0f, 1.0f);
    EXPECT_FALSE(FacePixelation::mPixelationOn);
    EXPECT_EQ(FacePixelation::mWidth, 40.0f);
    EXPECT_EQ(FacePixelation::mHeight, 30.0f);
    c.mSetNISLight(true, 2.0f, 1.0f, 2.0f, 3.0f);
    c.mSetNISLight(false, 9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(gTWEAKER_NISLightEnabled);
    EXPECT_EQ(gTWEAKER_NISLightIntensity, 2.0f);
    EXPECT_EQ(gTWEAKER_NISLightPosZ, 3.0f);
    c.mForceSceneryDetail(-1);
    EXPECT_EQ(ForceAllSceneryDetailLevels, -1);
    FacePixelation::mWidth = width, FacePixelation::mHeight = height;
    gTWEAKER_NISLightEnabled = lightOn;
    gTWEAKER_NISLightIntensity = intensity, gTWEAKER_NISLightPosX = lx, gTWEAKER_NISLightPosY = ly,
    gTWEAKER_NISLightPosZ = lz;
    ForceAllSceneryDetailLevels = detail;
}

TEST(NISLook, AMaterialThatIsNotLoadedIsNone) {
    EXPECT_EQ(Sim::gNISEventCalls.mLightMaterialValues(0x12345678u), nullptr);
}

} // namespace nis_look_test
