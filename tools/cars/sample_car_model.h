// The sample car's low-poly shape, built from a small description: a body
// with a sloping bonnet, a cabin with glass all round and a painted roof, a
// front bumper, a hood, a roof scoop, wheels (tread and hub), head and brake
// lights and a plate.
// Car space: x forward, y left, z up, metres. Every face is written in both
// windings so it shows whichever way faces are culled, and every strip is
// car-lit with the material its panel wears: the body's "CARSKIN" is what the
// ride's paint replaces, so the stock paint colours it.
#pragma once
#include "tools/render/solid_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SampleCarShape {
    float mHalfLength = 2.2f, mHalfWidth = 0.84f;
    float mSill = 0.42f, mBonnet = 0.74f, mBelt = 0.84f; // body bottom, bonnet front, waist at the rear
    // The cabin: its foot and roof spans along x, the roof height, the roof's inset from the sides.
    float mCabinFoot[2] = {-1.45f, 0.55f}, mRoofSpan[2] = {-1.05f, 0.0f};
    float mRoof = 1.32f, mRoofInset = 0.14f;
    float mBumperDepth = 0.03f; // how far the front bumper's splitter reaches out of the nose
    float mHoodInset = 0.1f, mHoodLift = 0.02f; // the hood panel's inset from the sides and height over the bonnet
    float mScoopHalfWidth = 0.3f, mScoopMouth = 0.08f; // the roof scoop's mouth at the roof's front edge: half width, height
    float mWheelRadius = 0.32f, mWheelWidth = 0.225f;
    int mWheelSegments = 10;
};
inline constexpr SampleCarShape kSampleCarShape{};

// The light material body panels name, which the ride's body paint replaces.
inline constexpr const char kSampleCarPaintMaterial[] = "CARSKIN";

// The car's models by part ("BODY", "WHEEL", "HEADLIGHT_LEFT", ...); false for
// a part the shape has nothing of (its solid is left as it was). `base` is the
// car's texture prefix: "<base>_SKIN1" on the body, "<base>_WHEEL" the tyres,
// "<base>_KIT00_HEADLIGHT_ON" and "<base>_KIT00_BRAKELIGHT_OFF" the lamps (the
// light bits switch them); the glass is the shared "WINDOW_FRONT", the hubs
// the shared car grey.
bool BuildSampleCarPart(SolidDesc& s, const std::string& part, const std::string& base,
                        const SampleCarShape& shape = kSampleCarShape);
// The wheel texture's 8 x 8 RGBA8 texels: a tyre ring two texels wide round a silver hub.
inline constexpr uint32_t kSampleTyreColour = 0x202020u, kSampleHubColour = 0xB8B8C0u;
std::vector<uint8_t> SampleCarWheelTexels();
// A plate: a 0.52 x 0.12 m quad in the x-y plane (it stands on its marker turned a quarter about y).
void BuildSampleCarPlate(SolidDesc& s, const std::string& texture);

} // namespace kltools
