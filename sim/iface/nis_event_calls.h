// What a cinematic's events ask of the subsystems above the core: the car's
// render connection, the spline chassis' aerodynamics, the running scene, the
// renderer's look (light materials, light rigs, the cinematic lights, face
// pixelation, rain, scenery detail, effects, sun and sky) and the scenery
// groups. Each global an entry writes stays with its one owner, which
// installs the entry from a static; an entry left empty is skipped or gives
// the fallback its comment names.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

class CAnimScene;
class IVehicle;
struct bMatrix4;
namespace UMath {
struct Vector3;
}

namespace Sim {

// One light of a shaper light rig as the cinematic events write it.
struct NISShaperLight {
    bool mOn;
    float mValues[6];
};

struct NISEventCalls {
    // The car render connection of a world id: its loading state (0 empty,
    // 1 loading, 2 loaded, 3 updated), -1 when the car has none.
    int (*mCarRenderState)(u32 worldID) = nullptr;
    // Hides or shows a car slot on that connection, over what the car's draw asks.
    void (*mCarRenderHidePart)(u32 worldID, int slot, bool hide) = nullptr;
    // DoSetSmokeOverride on that connection; (-1, -1) ends the override.
    void (*mCarRenderSmokeOverride)(u32 worldID, float front, float rear) = nullptr;
    // GetCarSlotIDFromName; empty: -1.
    int (*mCarSlotFromName)(const char* name) = nullptr;
    // gNIS_AeroDynamics, the factor the spline chassis applies to its drag.
    void (*mSetAeroDynamics)(float factor) = nullptr;

    // The running scene: CAnimScene::EnableAICarControl, ResetCarAnimState,
    // the police-car doors, the stop-motion look (restarting its frame count)
    // and a character's world model by model name (false: none to change).
    void (*mEnableAICarControl)(CAnimScene* scene, IVehicle* vehicle) = nullptr;
    void (*mResetCarAnimState)(IVehicle* vehicle) = nullptr;
    void (*mStartCopDoorAnim)(int door, float start, float duration, float end) = nullptr;
    void (*mSetStopMotion)(CAnimScene* scene, bool on) = nullptr;
    bool (*mSetCharacterVisible)(CAnimScene* scene, const char* modelName, bool visible) = nullptr;
    // CAnimLocator::GetInitialAnimMatricies(first, second, true); false: none.
    bool (*mInitialAnimMatrices)(bMatrix4* first, bMatrix4* second) = nullptr;
    // NIS_NukeSmackablesWithinRange (simulation axes).
    void (*mNukeSmackables)(const UMath::Vector3& centre, float radius) = nullptr;

    // The eight values of a light material (elGetLightMaterial of the
    // bStringHash key) that begin with its grazing scale; the fifth is its
    // facing scale. Null when no such material is loaded.
    float* (*mLightMaterialValues)(u32 key) = nullptr;
    // The visual treatment's heat override and second look value; false when
    // the visual treatment does not exist.
    bool (*mSetVisualLook)(float heat, float second) = nullptr;
    // A light of ShaperLightsCharacter1 (rig 1), ShaperLightsCharacter2 (2) or
    // ShaperLightsCarsInGame1 (3), light 0..3.
    void (*mSetShaperLight)(int rig, int light, const NISShaperLight& values) = nullptr;
    // gTWEAKER_NISLightEnabled, and with it on the light's intensity and place.
    void (*mSetNISLight)(bool on, float intensity, float x, float y, float z) = nullptr;
    // gFloodLightSize and gFloodLightColour.
    void (*mSetFloodLight)(float size, u32 colour) = nullptr;
    // FacePixelation::mPixelationOn; the size is stored only when on.
    void (*mSetPixelation)(bool on, float width, float height) = nullptr;
    // PrecipitationEnable.
    void (*mSetPrecipitation)(int enable) = nullptr;
    // ForceAllSceneryDetailLevels: -1 none forced, else 0..3.
    void (*mForceSceneryDetail)(int level) = nullptr;
    // EmitterSystem::KillEverything then RefreshWorldEffects on gEmitterSystem.
    void (*mStopAllEffects)() = nullptr;
    // GHub::UpdateSunAndSky on the current hub, when there is one.
    void (*mUpdateSunAndSky)() = nullptr;
    // EnableBarrierSceneryGroup(name, false) and DisableSceneryGroup(bStringHash).
    void (*mEnableBarrierSceneryGroup)(const char* name, bool flag) = nullptr;
    void (*mDisableSceneryGroup)(u32 hash) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit NISEventCalls gNISEventCalls;

} // namespace Sim
