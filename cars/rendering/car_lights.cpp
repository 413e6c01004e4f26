// A car's lights: which light textures show (lit, unlit, broken), the glows
// drawn at its light markers with their intensities and the cop lights'
// flicker, and the projected headlight patch of two-player views.
#include "cars/rendering/car_lights.h"

#include "cars/rendering/car_render_conn.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/light_flare.h"
#include "sim/iface/camera.h"
#include "sim/iface/nis.h"
#include "sim/iface/vehicle_fx.h"
#include "sim/sim/sim_system.h"

#include <cmath>

// Turns a car's lit, broken and glass-off bit masks into what is seen of its lights. Once per
// pass, RenderCarFlares walks the vehicle connections and hands each eligible car to
// RenderFlaresOnCar, which gets base intensities from GetLightIntensities, applies the cop flicker
// and draws the flares that stay above zero. In the reflection pass that method may first lay down
// the headlight patch through RenderTextureHeadlights. UpdateLightStateTextures reads the same
// masks separately and only picks texture hashes. The globals here are tuning values and force
// switches that these functions read on every call.
float copt = 1.5f, copm = 12.0f, copoffsetr = 0.0f, copoffsetb = 3.14159265358979f, copoffsetw = 4.0f, copWhitemul = 3.0f;
float cpr = 1.0f, cpb = 1.0f, cpw = 1.0f;
float hRad0x = 10.0f, hRad1x = 10.0f, hRad2x = 10.0f, hRad3x = 10.0f;
float hRad0y = 4.9f, hRad1y = 4.9f, hRad2y = 4.9f, hRad3y = 4.9f;
float hOffX = 13.0f, hOffY = 0.0f;
// If both switches of a pair are set, GetLightIntensities lets On win, while
// UpdateLightStateTextures applies Off last and lets Off win. The reverse pair affects intensities
// only.
int ForceHeadlightsOn = 0, ForceHeadlightsOff = 0, ForceBrakelightsOn = 0, ForceBrakelightsOff = 0, ForceReverselightsOn = 0,
    ForceReverselightsOff = 0;

namespace {

constexpr float kHalfPi = 1.57079632679490f;

constexpr VehicleFX::ID kLHead = 0x1, kRHead = 0x2, kLBrake = 0x8, kRBrake = 0x10, kCBrake = 0x20, kLReverse = 0x40,
                        kRReverse = 0x80, kCopRed = 0x1000, kCopBlue = 0x2000, kCopWhite = 0x4000;

// The markers whose intensity differs, by name hash.
struct Markers {
    u32 mHeadLeft, mHeadRight, mBrakeLeft, mBrakeLeftExtra, mBrakeRight, mBrakeRightExtra, mBrakeCentre, mReverseLeft,
        mReverseRight, mCopRed, mCopBlue, mCopWhite, mCopOrange;
    // Two more brake markers known by number; RenderFlaresOnCar treats them like the named left
    // and right ones.
    static constexpr u32 kBrakeLeftHash = 0x12B1291Bu, kBrakeRightHash = 0xB0C05E0Eu;
};
// Hashes the names once, on the first call. The initialisers are positional and all u32, so their
// order must follow the member order; a swap would compile and light the wrong markers.
const Markers& M() {
    static const Markers m = {bStringHash("HEADLIGHT_LEFT"),  bStringHash("HEADLIGHT_RIGHT"),  bStringHash("BRAKELIGHT_LEFT"),
                              bStringHash("BRAKELIGHT_LEFT_EXTRA"), bStringHash("BRAKELIGHT_RIGHT"),
                              bStringHash("BRAKELIGHT_RIGHT_EXTRA"), bStringHash("BRAKELIGHT_CENTRE"),
                              bStringHash("REVERSE_LEFT"),    bStringHash("REVERSE_RIGHT"),    bStringHash("COPLIGHTRED"),
                              bStringHash("COPLIGHTBLUE"),    bStringHash("COPLIGHTWHITE"),    bStringHash("COPLIGHTORANGE")};
    return m;
}

bool NisRunning() { return UTL::Singleton<INIS>::Exists(); }

// Keeps a colour channel within one byte, so that packing it cannot spill into the neighbouring
// channel.
float Clamp255(float v) { return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v; }

} // namespace

// The quarter turn makes this a cosine: 1 at t = 0 for i = 0, swinging between -1 and 1. Each step
// of i shifts the phase by copt * copm, 18 radians with the defaults, so neighbouring lights fall
// out of step.
float coplightflicker(float t, int i) { return std::sin((t + copt * float(i)) * copm + kHalfPi); }

// Colour 0 is red, 1 blue, 2 white. The squared sine gives fast pulses from 0 to 1; red and blue
// pass them only while a slower wave is above 0.2. With the default offsets, half a turn apart,
// red and blue are never on together: at t = 0 red gives 1 and blue 0. Only white uses i, and it
// can go negative.
float coplightflicker2(int colour, int i, float t) {
    const float s = std::sin(24.0f * t + kHalfPi);
    const float q = s * s;
    if (colour == 2) return q * coplightflicker(t, i);
    const float offset = colour == 0 ? copoffsetr : colour == 1 ? copoffsetb : 0.0f;
    return std::sin(8.0f * t + offset + kHalfPi) > 0.2f ? q : 0.0f;
}

u8 HeadlightPatchAlpha(float distance) {
    // Fades out over the last 20 m rather than jumping to full at 90 m.
    if (distance <= 90.0f) return 128;
    if (distance >= 110.0f) return 0;
    // Meets both limits without a step: 90 gives 128, 100 gives 64, 110 gives 0. The early return
    // above keeps a negative value from reaching the u8 conversion.
    return u8(128.0f * (1.0f - (distance - 90.0f) / 20.0f));
}

// Works out a 0 or 1 index per lamp and per glass, then writes the matching hashes into slots 1 to
// 10 of the replacement table. Entry 0 serves both an unlit and a broken lamp.
void CarRenderInfo::UpdateLightStateTextures() {
    const UsedCarTextureInfo& t = mUsedTextureInfo;
    const u32 on = mLitLights, broken = mBrokenLights, glassOff = mGlassOffLights;
    // Headlights: lit unless broken; the glass goes dark when its glass is off.
    int head[2], headGlass[2];
    const VehicleFX::ID headBits[2] = {kLHead, kRHead};
    for (int s = 0; s < 2; ++s) {
        // Headlights start as lit whatever mLitLights says; only the brake lights below consult
        // it.
        head[s] = 1, headGlass[s] = 1;
        if (broken & headBits[s]) head[s] = headGlass[s] = 0;
        else if (glassOff & headBits[s]) headGlass[s] = 0;
    }
    // Forcing changes the lamp index alone, so the glass keeps the state worked out above, even on
    // a broken light.
    if (ForceHeadlightsOn) head[0] = head[1] = 1;
    if (ForceHeadlightsOff) head[0] = head[1] = 0;
    // Brake lights: lit while on and whole.
    int brake[3], brakeGlass[2];
    const VehicleFX::ID brakeBits[3] = {kLBrake, kRBrake, kCBrake};
    for (int s = 0; s < 2; ++s) {
        brake[s] = brakeGlass[s] = 0;
        if (!(broken & brakeBits[s]) && (on & brakeBits[s])) {
            brake[s] = brakeGlass[s] = 1;
            if (glassOff & brakeBits[s]) brakeGlass[s] = 0;
        }
    }
    brake[2] = (on & kCBrake) && !(broken & kCBrake) ? 1 : 0;
    if (ForceBrakelightsOn) brake[0] = brake[1] = brake[2] = 1;
    if (ForceBrakelightsOff) brake[0] = brake[1] = brake[2] = 0;
    mLightTextures.SetNewNameHash(1, t.mHeadlightHashes[head[0]]);
    mLightTextures.SetNewNameHash(2, t.mHeadlightHashes[head[1]]);
    mLightTextures.SetNewNameHash(3, t.mHeadlightGlassHashes[headGlass[0]]);
    mLightTextures.SetNewNameHash(4, t.mHeadlightGlassHashes[headGlass[1]]);
    mLightTextures.SetNewNameHash(5, t.mBrakelightHashes[brake[0]]);
    mLightTextures.SetNewNameHash(6, t.mBrakelightHashes[brake[1]]);
    mLightTextures.SetNewNameHash(7, t.mBrakelightHashes[brake[2]]);
    mLightTextures.SetNewNameHash(8, t.mBrakelightGlassHashes[brakeGlass[0]]);
    mLightTextures.SetNewNameHash(9, t.mBrakelightGlassHashes[brakeGlass[1]]);
    mLightTextures.SetNewNameHash(10, t.mBrakelightHashes[brake[2]]);
}

// Force bits 1, 2 and 4 turn head, brake and reverse lights on; 8, 0x10 and 0x20 turn them off.
// The global switches are merged into the caller's flags. A forced group ignores the lit and
// broken masks, and cop lights cannot be forced.
CarLightIntensities CarRenderInfo::GetLightIntensities(int forceFlags) const {
    CarLightIntensities l;
    const bool nis = NisRunning();
    // Outside a NIS a whole headlight glows even without its lit bit; during one it needs the bit.
    l.mHead[0] = l.mHead[1] = nis ? 0.0f : 1.0f;
    for (float& b : l.mBrake) b = 0.7f; // the tail lights' glow
    if (ForceHeadlightsOn) forceFlags |= 1;
    if (ForceHeadlightsOff) forceFlags |= 8;
    if (ForceBrakelightsOn) forceFlags |= 2;
    if (ForceBrakelightsOff) forceFlags |= 0x10;
    if (ForceReverselightsOn) forceFlags |= 4;
    if (ForceReverselightsOff) forceFlags |= 0x20;
    const u32 on = mLitLights, broken = mBrokenLights;
    if (forceFlags & 1) {
        l.mHead[0] += 1.0f, l.mHead[1] += 1.0f;
    } else if (forceFlags & 8) {
        l.mHead[0] = l.mHead[1] = 0.0f;
    } else {
        const VehicleFX::ID bits[2] = {kLHead, kRHead};
        for (int s = 0; s < 2; ++s) {
            if (on & bits[s]) l.mHead[s] = 1.0f;
            if (broken & bits[s]) l.mHead[s] = 0.0f;
        }
    }
    if (forceFlags & 2) {
        l.mBrake[0] = l.mBrake[1] = 1.7f, l.mBrake[2] = 1.0f;
    } else if (forceFlags & 0x10) {
        l.mBrake[0] = l.mBrake[1] = l.mBrake[2] = 0.0f;
    } else {
        const VehicleFX::ID bits[3] = {kLBrake, kRBrake, kCBrake};
        for (int s = 0; s < 3; ++s) {
            // Far above 1 on purpose of the later cap: RenderFlaresOnCar limits it to 1, so
            // braking shows as 1 against the 0.7 tail glow.
            if (on & bits[s]) l.mBrake[s] = 16.7f;
            // Tested after the lit bit, so a broken light stays dark even while switched on.
            if (broken & bits[s]) l.mBrake[s] = 0.0f;
        }
    }
    if (forceFlags & 4) {
        l.mReverse[0] = l.mReverse[1] = 1.0f;
    } else if (forceFlags & 0x20) {
        l.mReverse[0] = l.mReverse[1] = 0.0f;
    } else {
        const VehicleFX::ID bits[2] = {kLReverse, kRReverse};
        for (int s = 0; s < 2; ++s) {
            l.mReverse[s] = (on & bits[s]) ? 1.0f + 16.0f : 0.0f;
            if (broken & bits[s]) l.mReverse[s] = 0.0f;
        }
    }
    l.mCop[0] = (on & kCopRed) && !(broken & kCopRed) ? cpr : 0.0f;
    l.mCop[1] = (on & kCopBlue) && !(broken & kCopBlue) ? cpb : 0.0f;
    l.mCop[2] = (on & kCopWhite) && !(broken & kCopWhite) ? cpw : 0.0f;
    // Follows the lit bit alone; it makes the headlights flash alternately in RenderFlaresOnCar.
    l.mWhiteOn = (on & kCopWhite) != 0;
    return l;
}

// Returns the sum of the flare renderer's results, or 0 when the car is skipped. The headlight
// patch and the cop count come before the size and visibility tests, so a car that fails those can
// still have contributed both.
int CarRenderInfo::RenderFlaresOnCar(View* view, const bVector3* pos, const bMatrix4* matrix, int forceFlags, int reflection,
                                     int filter, int twoPlayer) {
    if (view == nullptr || pos == nullptr || matrix == nullptr || view->GetCamera() == nullptr || mRideInfo == nullptr) return 0;
    const ICameraMover* mover = view->GetCameraMover();
    // Seen from inside the player's own car its lights are not in the picture.
    if (mRideInfo->GetUsage() == CARRENDERUSAGE_PLAYER && mover != nullptr && !mover->IsOutsidePOV()) return 0;
    const float t = Sim::GetTime() + mFlareTimeOffset;
    // Works on a copy, so the caller's matrix keeps its own translation while the flares use pos.
    bMatrix4 m = *matrix;
    m.v3 = bVector4(pos->x, pos->y, pos->z, 1.0f);
    if (View::sViews[EVIEW_PLAYER2].HasMover()) twoPlayer = 1;
    const bool nis = NisRunning();
    const bVector3 eye = view->GetCamera()->GetPosition();
    if (reflection && twoPlayer) {
        const float threshold = nis ? 100.0f : 10.0f;
        if (bDistBetween(&eye, pos) < 200.0f && pos->z < eye.z - threshold && !nis) return 0;
        // The patch needs both headlights lit; one alone draws none.
        if ((mLitLights & (kLHead | kRHead)) == (kLHead | kRHead)) RenderTextureHeadlights(view, &m, 0);
    }
    const u32 usageClass = mCarTypeInfo ? mCarTypeInfo->mUsageType : 0;
    if (usageClass == 1 && (mLitLights & kCopRed)) ++view->mNumCopsCherry;
    if (view->GetPixelSize(pos, mBoundingRadius) < view->mMinPixelSize) return 0;
    if (view->GetVisibleState(&mBoundingBoxMin, &mBoundingBoxMax, &m) == EVISIBLESTATE_NOT_VISIBLE) return 0;

    const CarLightIntensities l = GetLightIntensities(forceFlags);
    const float f = coplightflicker(t, 0);
    const Markers& k = M();
    int index = 0, drawn = 0;
    for (int n = 0; n < mNumLightFlares; ++n) {
        eLightFlare& flare = mLightFlares[n];
        // Writes to the stored flare, so the change outlasts this call and the filter bit 2 pass
        // then skips it.
        if (usageClass == 2 && flare.mType == 1) flare.mType = 2;
        if ((filter & 2) && flare.mType != 1) continue;
        // Bit 2 keeps type 1 only and bit 1 keeps types 5 to 12, so setting both lets nothing
        // through.
        if ((filter & 1) && (flare.mType < 5 || flare.mType > 12)) continue;
        const u32 h = flare.mNameHash;
        // A marker that matches nothing stays at 0 and is skipped. White passes through a second
        // sine: with the default multiplier 3, a flicker of 0.5 gives about 1.0 but a full 1 gives
        // about 0.14, so a strong pulse dips at its peak.
        float intensity = 0.0f;
        // With white lights on, the two sides share one flicker value in opposite senses: 0.25
        // gives 0.25 left and 0.75 right, while -0.5 leaves the left dark and caps the right at 1.
        if (h == k.mHeadLeft) intensity = l.mWhiteOn ? l.mHead[0] * f : l.mHead[0];
        else if (h == k.mHeadRight) intensity = l.mWhiteOn ? l.mHead[1] * (1.0f - f) : l.mHead[1];
        else if (h == k.mBrakeLeft || h == k.mBrakeLeftExtra || h == Markers::kBrakeLeftHash) intensity = l.mBrake[0];
        else if (h == k.mBrakeRight || h == k.mBrakeRightExtra || h == Markers::kBrakeRightHash) intensity = l.mBrake[1];
        else if (h == k.mBrakeCentre) intensity = l.mBrake[2];
        else if (h == k.mReverseLeft) intensity = l.mReverse[0];
        else if (h == k.mReverseRight) intensity = l.mReverse[1];
        else if (h == k.mCopRed || flare.mType == 10) intensity = l.mCop[0] * coplightflicker2(0, index, t);
        else if (h == k.mCopBlue || flare.mType == 11) intensity = l.mCop[1] * coplightflicker2(1, index, t);
        else if (h == k.mCopWhite) intensity = std::sin(copWhitemul * l.mCop[2] * coplightflicker2(2, index, t));
        else if (h == k.mCopOrange) intensity = 1.0f;
        // Counted before the dark test, so a light going out does not shift the flicker phase of
        // the white lights after it.
        ++index;
        if (intensity <= 0.0f) continue;
        if (intensity > 1.0f) intensity = 1.0f;
        int ok;
        if (reflection) {
            ok = eRenderLightFlare(view, &flare, &m, intensity, LIGHT_REFLEXION_RECOMPUTE, FLARE_REFLECT, 1.0f, mGroundHeight, 0, 1.0f);
        } else if (filter & 1) {
            ok = eRenderLightFlare(view, &flare, &m, intensity, LIGHT_REFLEXION_KEEP, FLARE_ENVMAP, 1.0f, 0.0f, 0, 1.4f);
        } else {
            ok = eRenderLightFlare(view, &flare, &m, intensity, LIGHT_REFLEXION_KEEP, FLARE_NORMAL, 1.0f, 0.0f, 0, 1.4f);
        }
        drawn += ok;
    }
    return drawn;
}

void CarRenderInfo::RenderTextureHeadlights(View* view, bMatrix4* matrix, unsigned) {
    if (view == nullptr || matrix == nullptr || view->GetCamera() == nullptr) return;
    const bVector3 eye = view->GetCamera()->GetPosition();
    const bVector3 at(matrix->v3.x, matrix->v3.y, matrix->v3.z);
    const float d = bDistBetween(&eye, &at);
    bVector3 v = bSub(eye, at);
    bNormalize(&v, &v);
    // The third column of the rotation, not a row. For a level car it is (0, 0, 1), so beyond 50
    // the patch is dropped once the eye is lower than the car by over a hundredth of the distance,
    // such as 0.6 at 60.
    const bVector3 axis(matrix->v0.z, matrix->v1.z, matrix->v2.z);
    if (d > 50.0f && bDot(&v, &axis) < -0.01f) return;
    // Matches the distance at which HeadlightPatchAlpha reaches 0; change the two together.
    if (d > 110.0f) return;
    static const u32 kPatch = bStringHash("2PLAYERHEADLIGHT1");
    TextureInfo* texture = GetTextureInfo(kPatch, false, false);
    if (texture == nullptr) return;
    const LightFlareParams* p = QueryLightFlareParams(0);
    // Red sits in the top byte and alpha in the lowest. The 1.2 gain can overflow a channel, hence
    // the clamp: 220 becomes 264, then 255.
    const u32 colour = u32(Clamp255(1.2f * p->mRed)) << 24 | u32(Clamp255(1.2f * p->mGreen)) << 16 |
                       u32(Clamp255(1.2f * p->mBlue)) << 8 | HeadlightPatchAlpha(d);
    ePoly poly;
    // With the default values the quad spans x from 3 to 23 and y from -4.9 to 4.9 in the matrix's
    // space, flat at z = 0. The corners run round the edge in order.
    const float corners[4][2] = {{-hRad0x + hOffX, -hRad0y + hOffY},
                                 {hRad1x + hOffX, -hRad1y + hOffY},
                                 {hRad2x + hOffX, hRad2y + hOffY},
                                 {-hRad3x + hOffX, hRad3y + hOffY}};
    for (int c = 0; c < 4; ++c) {
        poly.mCorners[c][0] = corners[c][0], poly.mCorners[c][1] = corners[c][1], poly.mCorners[c][2] = 0.0f;
        poly.mColours[c] = colour;
    }
    eViewPlatInterface::Render(view, &poly, texture, matrix, 0, 0.0f);
}

void RenderCarFlares(View* view, int reflection, int filter) {
    if (view == nullptr) return;
    const ICameraMover* mover = view->GetCameraMover();
    for (int i = 0; i < VehicleRenderConn::GetNumConnections(); ++i) {
        auto* c = static_cast<CarRenderConn*>(VehicleRenderConn::GetConnection(i));
        if (c == nullptr || c->IsHidden() || c->GetState() != VehicleRenderConn::STATE_UPDATED || c->GetRenderInfo() == nullptr)
            continue;
        // Leaves out the car the camera is anchored to when the mover does not want it drawn.
        // World ID 0 is never treated as a match.
        if (mover != nullptr && !mover->IsRenderCarPOV() && c->GetWorldID() != 0 && mover->GetAnchorID() == c->GetWorldID())
            continue;
        const bMatrix4& body = c->GetPose().mBody;
        const bVector3 pos(body.v3.x, body.v3.y, body.v3.z);
        CarRenderInfo* info = c->GetRenderInfo();
        // Passed as twoPlayer, so cars not used by a player take the patch branch in reflections
        // even with a single view.
        const int notPlayer = info->mRideInfo && info->mRideInfo->GetUsage() != CARRENDERUSAGE_PLAYER ? 1 : 0;
        info->RenderFlaresOnCar(view, &pos, &body, 0, reflection, filter, notPlayer);
    }
}
