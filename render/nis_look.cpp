// The cinematic look's globals and the cinematic event entries that write them.
#include "render/nis_look.h"

#include "render/effects/emitter_system.h"
#include "render/effects/visual_treatment.h"
#include "render/engine/screen_effects.h"
#include "render/shading/light_material.h"
#include "render/shading/light_material_format.h"
#include "render/shading/scene_lights.h"
#include "sim/iface/nis_event_calls.h"

bool gTWEAKER_NISLightEnabled = false;
float gTWEAKER_NISLightIntensity = 1.0f, gTWEAKER_NISLightPosX = 0.0f, gTWEAKER_NISLightPosY = 0.0f,
      gTWEAKER_NISLightPosZ = 0.0f;
float gFloodLightSize = 4.6f;       // metres: the pool is 4.6 long and 6.44 wide
u32 gFloodLightColour = 0x50506090; // a dim blue-white
int ForceAllSceneryDetailLevels = -1;
int PrecipitationEnable = 1;

namespace {

eShaperLightRig& CinematicRig(int rig) {
    return rig == 2 ? ShaperLightsCharacter2 : rig == 3 ? ShaperLightsCarsInGame1 : ShaperLightsCharacter1;
}

// A light the cinematic switches off draws nothing; one it switches on lights
// from the camera, as a character's key light does.
constexpr s32 kLightNone = -1, kLightCameraRelative = 1;

const bool sNisLookInstalled = [] {
    Sim::NISEventCalls& c = Sim::gNISEventCalls;
    c.mLightMaterialValues = [](u32 key) -> float* {
        // Not the default material in its place: a missing one leaves every material as it was.
        eLightMaterialRecord* m = elGetLightMaterial(key, 0);
        return m != nullptr ? &m->P(kCinematicScalesParameter) : nullptr;
    };
    c.mSetVisualLook = [](float heat, float second) {
        IVisualTreatment* vt = IVisualTreatment::Get();
        if (vt == nullptr) return false;
        vt->mCinematicLook[0] = heat;
        vt->mCinematicLook[1] = second;
        return true;
    };
    c.mSetShaperLight = [](int rig, int light, const Sim::NISShaperLight& v) {
        if (light < 0 || light > 3) return;
        eShaperLight& l = CinematicRig(rig).mLights[light];
        l.mType = v.mOn ? kLightCameraRelative : kLightNone;
        l.mAngleA = v.mValues[0];
        l.mAngleB = v.mValues[1];
        for (int i = 0; i < 3; ++i) l.mColour[i] = v.mValues[2 + i];
        l.mIntensity = v.mValues[5];
    };
    c.mSetNISLight = [](bool on, float intensity, float x, float y, float z) {
        gTWEAKER_NISLightEnabled = on;
        if (!on) return;
        gTWEAKER_NISLightIntensity = intensity;
        gTWEAKER_NISLightPosX = x, gTWEAKER_NISLightPosY = y, gTWEAKER_NISLightPosZ = z;
    };
    c.mSetFloodLight = [](float size, u32 colour) { gFloodLightSize = size, gFloodLightColour = colour; };
    c.mSetPixelation = [](bool on, float width, float height) {
        FacePixelation::mPixelationOn = on;
        if (on) FacePixelation::mWidth = width, FacePixelation::mHeight = height;
    };
    c.mSetPrecipitation = [](int enable) { PrecipitationEnable = enable; };
    c.mForceSceneryDetail = [](int level) { ForceAllSceneryDetailLevels = level; };
    c.mStopAllEffects = [] {
        gEmitterSystem.KillEverything();
        gEmitterSystem.RefreshWorldEffects();
    };
    return true;
}();

} // namespace
