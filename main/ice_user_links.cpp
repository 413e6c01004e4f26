// The camera-track effect channels wired to what they drive: the running
// cinematic's event tags and frame freeze (with the crowd), the front end's
// overlay packages and loading screen, the particle effects and the tyre
// effects' switches and the screen lens flare's factors; and the scenes the
// camera tracks know, from the animation's directory; the lens flare's sun
// position override goes to the sun and sky; the front end's takes become
// camera-track groups at its start-up.
#include "anim/anim_driver_manager.h"
#include "anim/anim_scene.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/world_anims.h"
#include "anim/nis_activity.h"
#include "camera/ice_user/ice_user.h"
#include "camera/ice_user/ice_user_channels.h"
#include "cars/rendering/tire_effects.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "render/effects/emitter_system.h"
#include "render/effects/lens_flare.h"
#include "render/shading/sun_and_sky.h"
#include "script/api/presentation_events.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/nis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kOverlayPriority = 103;

CAnimScene* CinematicScene() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    return nis ? nis->GetAnimScene() : nullptr;
}

void FireEventTag(unsigned tag) {
    if (INIS* nis = UTL::Singleton<INIS>::Get()) {
        // The take's tag is already the name's key: it goes to the sequencer as it stands.
        if (EventSequencer::Engine* sequencer = static_cast<NISActivity*>(nis)->GetSequencer())
            sequencer->FireEventTag(EventSys::Hash32(tag), nullptr);
        return;
    }
    if (CAnimDriverManager::mEnableCameraCut) CAnimDriverManager::FireEventTag(tag);
}

void FreezeScene(bool frameLocked, int frame) {
    if (CAnimScene* scene = CinematicScene()) {
        scene->mFrameLocked = frameLocked;
        scene->mFrameCounter = frameLocked ? frame : 0;
    }
    if (frameLocked) TheCrowdManager.Pause();
    else TheCrowdManager.Unpause();
}

// The directory's display names run to 63 characters; the engine's buffer holds 19.
bool NameOfSceneHash(unsigned hash, char* name) {
    if (!TheAnimDirectory) return false;
    char full[AnimDirectoryFormat::kFileNameSize];
    TheAnimDirectory->GetNameOfSceneHash(hash, full);
    constexpr size_t kNameBytes = 20;
    const size_t n = std::min(std::strlen(full), kNameBytes - 1);
    std::memcpy(name, full, n);
    name[n] = '\0';
    return true;
}

int SceneContext(unsigned hash) {
    const AnimSceneLoadInfo* info = TheAnimDirectory ? TheAnimDirectory->GetSceneLoadInfoByHash(hash) : nullptr;
    return info ? int(s16(info->mCameraTrackContext)) : 0;
}

const bool sIceUserLinksInstalled = [] {
    ICE::User::EffectCalls& c = ICE::User::gEffectCalls;
    c.mFireEventTag = &FireEventTag;
    c.mPushOverlay = [](const char* package) { cFEng::Get().PushNoControlPackage(package, kOverlayPriority, 0); };
    c.mPopOverlay = [](const char* package) { cFEng::Get().PopNoControlPackage(package); };
    c.mIsOverlayPushed = [](const char* package) { return cFEng::Get().IsPackagePushed(package); };
    c.mFreezeScene = &FreezeScene;
    c.mHasFreezeScene = [] { return CinematicScene() != nullptr; };
    c.mKillEmitters = [] { gEmitterSystem.KillEverything(); };
    c.mSetLensFlare = [](float blend, float scale) {
        if (ScreenLensFlare) ScreenLensFlare->mAlphaScale = blend, ScreenLensFlare->mSizeScale = scale;
    };
    c.mOverrideSun = [](float heading, float longitude, float skyRotation) {
        SunAndSky::Get().OverrideSunPosition(heading, longitude, skyRotation);
    };
    c.mReleaseSun = [] { SunAndSky::Get().ReleaseSunPositionOverride(); };
    c.mLoadingScreenOff = [](int request) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(request); };

    // The smoke channel drives the tyre effects' own switches.
    ICE::User::gSmokeSwitchCalls.mRead = [](ICE::User::SmokeSwitches& out) {
        using namespace CarEffects;
        out = {Tweak_DoFXSmoke, Tweak_DoFXSlip, Tweak_DoFXSlide, Tweak_DoFXDrive, Tweak_MaxTimeSlippingToEmitSmoke};
    };
    ICE::User::gSmokeSwitchCalls.mWrite = [](const ICE::User::SmokeSwitches& in) {
        using namespace CarEffects;
        Tweak_DoFXSmoke = in.mSmoke, Tweak_DoFXSlip = in.mSlip, Tweak_DoFXSlide = in.mSlide, Tweak_DoFXDrive = in.mDrive;
        Tweak_MaxTimeSlippingToEmitSmoke = in.mMaxTimeSlippingToEmitSmoke;
    };
    ICE::User::gSmokeSwitchCalls.mClearNISSmokeOverride = [] { CarEffects::NISSmokeOverride = false; };

    gFEAddICEGroups = &ICE::User::AddFrontEndCameraGroups;

    ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    d.mSceneCount = [] { return TheAnimDirectory ? unsigned(TheAnimDirectory->mSceneCount) : 0u; };
    d.mSceneHash = [](unsigned i) { return TheAnimDirectory->mScenes[i].mNameHash; };
    d.mNameOfSceneHash = &NameOfSceneHash;
    d.mSceneContext = &SceneContext;
    return true;
}();

} // namespace
