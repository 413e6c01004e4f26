// The camera-track effect channels' entries as the program installs them:
// each reaches what it drives (the sun, the front end's package stack, the
// tyre effects' switches and the cinematic smoke override, the cinematic,
// the scene directory).
#include "camera/ice_user/ice_user.h"
#include "camera/ice_user/ice_user_channels.h"
#include "cars/rendering/tire_effects.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "render/shading/sun_and_sky.h"

#include <gtest/gtest.h>

namespace {

TEST(IceUserLinks, TheEffectEntriesReachWhatTheyDrive) {
    const ICE::User::EffectCalls& c = ICE::User::gEffectCalls;
    const struct {
        bool installed;
        const char* what;
    } entries[] = {
        {c.mFireEventTag != nullptr, "event tags"},         {c.mPushOverlay != nullptr, "overlay push"},
        {c.mPopOverlay != nullptr, "overlay pop"},          {c.mIsOverlayPushed != nullptr, "overlay state"},
        {c.mFreezeScene != nullptr, "freeze"},              {c.mHasFreezeScene != nullptr, "freeze scene"},
        {c.mSetLensFlare != nullptr, "lens flare"},         {c.mOverrideSun != nullptr, "sun override"},
        {c.mReleaseSun != nullptr, "sun release"},          {c.mKillEmitters != nullptr, "emitters"},
        {c.mLoadingScreenOff != nullptr, "loading screen"},
    };
    for (const auto& e : entries) EXPECT_TRUE(e.installed) << e.what;
    EXPECT_EQ(gFEAddICEGroups, &ICE::User::AddFrontEndCameraGroups) << "the front end's start-up makes its take groups";

    // A take's lens-flare override moves the sun until it is released.
    ASSERT_NE(c.mOverrideSun, nullptr);
    c.mOverrideSun(90.0f, 60.0f, 30.0f);
    EXPECT_TRUE(SunAndSky::Get().IsSunPositionOverridden());
    c.mReleaseSun();
    EXPECT_FALSE(SunAndSky::Get().IsSunPositionOverridden());

    EXPECT_FALSE(c.mHasFreezeScene()) << "no cinematic, no scene to hold";

    // Overlays go onto the front end's package stack without control, and come off it.
    ICEUserChannelOverlays overlays;
    overlays.ShowOverlay(3);
    EXPECT_TRUE(cFEng::Get().IsPackagePushed("DUX.fng"));
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("DUX.fng"), 103);
    overlays.HideOverlay();
    overlays.ShowOverlay(4);
    EXPECT_FALSE(cFEng::Get().IsPackagePushed("DUX.fng"));
    EXPECT_TRUE(cFEng::Get().IsPackagePushed("WINGS.fng"));
    overlays.HideOverlay();
    EXPECT_FALSE(cFEng::Get().IsPackagePushed("WINGS.fng"));

    // The smoke channel's switches are the tyre effects' own; a release clears the cinematic's smoke override.
    const ICE::User::SmokeSwitchCalls& smoke = ICE::User::gSmokeSwitchCalls;
    ASSERT_TRUE(smoke.mRead && smoke.mWrite && smoke.mClearNISSmokeOverride);
    ICE::User::SmokeSwitches saved;
    smoke.mRead(saved);
    smoke.mWrite({false, true, false, true, 2.5f});
    EXPECT_FALSE(CarEffects::Tweak_DoFXSmoke);
    EXPECT_TRUE(CarEffects::Tweak_DoFXSlip);
    EXPECT_FALSE(CarEffects::Tweak_DoFXSlide);
    EXPECT_EQ(CarEffects::Tweak_MaxTimeSlippingToEmitSmoke, 2.5f);
    ICE::User::SmokeSwitches read;
    smoke.mRead(read);
    EXPECT_FALSE(read.mSmoke);
    EXPECT_EQ(read.mMaxTimeSlippingToEmitSmoke, 2.5f);
    smoke.mWrite(saved);
    CarEffects::NISSmokeOverride = true;
    ICEUserChannelEvents events;
    events.OnRelease();
    EXPECT_FALSE(CarEffects::NISSmokeOverride);

    // Without a scene directory no scene is known.
    const ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    ASSERT_TRUE(d.mSceneCount && d.mNameOfSceneHash && d.mSceneContext);
    EXPECT_EQ(d.mSceneCount(), 0u);
    EXPECT_EQ(d.mSceneContext(0x1234u), 0);
    char name[20];
    EXPECT_FALSE(d.mNameOfSceneHash(0x1234u, name));
}

} // namespace
