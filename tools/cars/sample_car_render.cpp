// The sample car's light materials and the markers on its solids.
#include "tools/cars/sample_car_render.h"

#include "cars/rendering/car_render_attrib.h"
#include "tools/render/light_material_writer.h"

#include <cstring>

namespace kltools {

namespace {

// The glass's sheen: a broad, cool highlight from the low end up. Its dark
// diffuse colour keeps it black against the black garage, and in the garage
// only the specular ramp lights it without changing a race's glass (a race
// lights glass in hardware and reads no specular); the ramp's floor at a
// power this low gives even glass turned from the key light a faint grey.
constexpr float kGlassSheenPower = 0.25f, kGlassSheenLow = 1.0f, kGlassSheenHigh = 1.5f;
constexpr float kGlassSheenTint[3] = {0.7f, 0.8f, 1.0f};

// How much of the surroundings a surface mirrors, at a grazing view (the
// ramp's low end) and face on (its high end), as the ends' scales: half of
// each is the share of the room's colour added, the ramp straight between
// them. The reflection is added to the lit colour, so a paint keeps its hue
// with the room's lights or the sky laid over it, strongest at its edges as
// a clear coat's is. Every paint mirrors alike, so that a custom paint's
// blend of them mirrors so too; chrome mirrors nearly all, glass little face on.
struct Mirror {
    float mGrazing, mFaceOn;
};
constexpr Mirror kPaintMirror{0.4f, 0.12f}, kChromeMirror{1.6f, 1.2f}, kSilverMirror{1.0f, 0.6f},
    kGunmetalMirror{0.6f, 0.3f}, kGlassMirror{0.7f, 0.2f}, kNoMirror{0.0f, 0.0f};

} // namespace

void WriteSampleCarLightMaterials(ChunkWriter& w) {
    const struct {
        const char* mName;
        float mRgb[3];
        float mSpecular; // scale of the specular high end
        Mirror mMirror;
    } materials[] = {
        {kSamplePaintBase, {0.5f, 0.5f, 0.5f}, 0.2f, kPaintMirror},
        {kSamplePaintDark, {0.05f, 0.05f, 0.05f}, 0.1f, kPaintMirror},
        {kSamplePaintGlossA, {0.8f, 0.1f, 0.1f}, 0.8f, kPaintMirror},
        {kSamplePaintGlossB, {0.4f, 0.0f, 0.6f}, 0.8f, kPaintMirror},
        {kSamplePaintStock, {0.1f, 0.3f, 0.7f}, 0.5f, kPaintMirror},
        {"METPAINTSILVER", {0.7f, 0.7f, 0.72f}, 0.6f, kPaintMirror},
        {kSamplePaintGlossGreen, {0.1f, 0.65f, 0.2f}, 0.8f, kPaintMirror},
        {"MAGCHROME", {0.9f, 0.9f, 0.9f}, 1.0f, kChromeMirror},
        {"MAGSILVER", {0.75f, 0.75f, 0.75f}, 0.7f, kSilverMirror},
        {"MAGGUNMETAL", {0.3f, 0.3f, 0.32f}, 0.6f, kGunmetalMirror},
        {kSampleGlassMaterial, {0.1f, 0.14f, 0.3f}, 1.0f, kGlassMirror},
        {"RUBBER", {0.05f, 0.05f, 0.05f}, 0.05f, kNoMirror},
        {"CARLIGHTS", {1.0f, 1.0f, 0.95f}, 1.0f, kNoMirror},
    };
    for (const auto& m : materials) {
        LightMaterialDesc d;
        d.mName = m.mName;
        d.Set(0x54, 1.0f).Set(0x58, 1.0f).Set(0x64, 1.0f).Set(0x74, 1.0f);
        for (uint32_t c = 0; c < 3; ++c) d.Set(0x68 + 4 * c, m.mRgb[c]).Set(0x78 + 4 * c, m.mRgb[c]);
        d.Set(0x84, 1.0f).Set(0x88, 1.0f).Set(0x8C, 8.0f).Set(0xA8, m.mSpecular);
        // The layer alphas weigh a skin's colour laid over the paint: at full,
        // a vinyl shows in its own colour rather than darkened to black.
        d.Set(0x110, 1.0f).Set(0x114, 1.0f);
        for (uint32_t c = 0; c < 3; ++c) d.Set(0xAC + 4 * c, 1.0f);
        // The environment ramp: the view angle straight through (power and
        // limit 1), mirroring the environment in its own colours.
        d.Set(0xE4, 1.0f).Set(0xE8, 1.0f).Set(0xF0, m.mMirror.mGrazing).Set(0x100, m.mMirror.mFaceOn);
        for (uint32_t c = 0; c < 3; ++c) d.Set(0xF4 + 4 * c, 1.0f).Set(0x104 + 4 * c, 1.0f);
        if (std::strcmp(m.mName, kSampleGlassMaterial) == 0) {
            d.Set(0x8C, kGlassSheenPower).Set(0x98, kGlassSheenLow).Set(0xA8, kGlassSheenHigh);
            for (uint32_t c = 0; c < 3; ++c) d.Set(0x9C + 4 * c, kGlassSheenTint[c]).Set(0xAC + 4 * c, kGlassSheenTint[c]);
        }
        WriteLightMaterial(w, d);
    }
}

std::vector<TextureDesc> SampleCarGlassTextures() {
    const struct {
        const char* mName;
        uint32_t mRgb;
    } glass[] = {{"WINDOW_FRONT", kSampleGlassColour},
                 {"REAR_DEFROSTER", kSampleDefrosterColour},
                 {"WINDOW_DAMAGE0", kSampleCrackedGlassColour}};
    std::vector<TextureDesc> out;
    for (const auto& g : glass) {
        std::vector<uint8_t> texels;
        for (int i = 0; i < 64; ++i) texels.insert(texels.end(), {uint8_t(g.mRgb >> 16), uint8_t(g.mRgb >> 8), uint8_t(g.mRgb), 255});
        out.push_back(EncodedTexture(g.mName, 4, 8, 8, texels));
    }
    return out;
}

std::vector<SolidMarkerDesc> SampleCarModelMarkers(const std::string& part) {
    // Car space, render axes: x forward, y to the left, z up (metres).
    if (part == "WHEEL") return {{"BRAKE_FRONT", 0, 0.0f, {0.0f, 0.06f, 0.12f}}};
    if (part == "WHEEL_REAR") return {{"BRAKE_REAR", 0, 0.0f, {0.0f, 0.05f, -0.1f}}};
    // The glass bursts leave from the middle of each pane: the rear window
    // between the cabin's foot and the roof, each side's front and rear
    // window at the cabin's waist-to-roof midway, just outside the glass;
    // upright, so that a burst's spread throws its shards up and out.
    using namespace CarRenderAttrib;
    if (part == "BODY")
        return {{"ENGINE_FX", 0, 0.0f, {1.6f, 0.0f, 0.6f}},
                {"WINDOW_REAR_FX", 0, 0.0f, {-1.3f, 0.0f, 1.1f}, {0.0f, 0.0f, 1.0f}, kRearWindowMarker},
                {"WINDOW_LEFT_FRONT_FX", 0, 0.0f, {0.15f, 0.8f, 1.05f}, {0.0f, 0.0f, 1.0f}, kLeftWindowMarkers[0]},
                {"WINDOW_LEFT_REAR_FX", 0, 0.0f, {-0.75f, 0.8f, 1.05f}, {0.0f, 0.0f, 1.0f}, kLeftWindowMarkers[1]},
                {"WINDOW_RIGHT_FRONT_FX", 0, 0.0f, {0.15f, -0.8f, 1.05f}, {0.0f, 0.0f, 1.0f}, kRightWindowMarkers[0]},
                {"WINDOW_RIGHT_REAR_FX", 0, 0.0f, {-0.75f, -0.8f, 1.05f}, {0.0f, 0.0f, 1.0f}, kRightWindowMarkers[1]}};
    if (part == "BUMPER_FRONT") return {{"FRONT_LICENSE_PLATE", 0, 0.0f, {2.25f, 0.0f, 0.35f}}};
    if (part == "BUMPER_REAR")
        return {{"LICENSE_PLATE_REAR", 0, 0.0f, {-2.25f, 0.0f, 0.45f}},
                {"EXHAUST_RIGHT", 0, 0.0f, {-2.2f, -0.45f, 0.2f}},
                {"EXHAUST_LEFT", 0, 0.0f, {-2.2f, 0.45f, 0.2f}},
                {"EXHAUST_FX", 0, 0.0f, {-2.3f, -0.45f, 0.2f}},
                {"EXHAUST_FX", 0, 0.0f, {-2.3f, 0.45f, 0.2f}},
                {"REVERSE_LEFT", 0, 0.0f, {-2.2f, 0.4f, 0.55f}, {-1.0f, 0.0f, 0.0f}},
                {"REVERSE_RIGHT", 0, 0.0f, {-2.2f, -0.4f, 0.55f}, {-1.0f, 0.0f, 0.0f}}};
    // The lights shine along their markers' z axes: the headlights forward, the rest back.
    // A headlight's glass bursts from the lamp's face.
    if (part == "HEADLIGHT_LEFT")
        return {{"HEADLIGHT_LEFT", 0, 0.0f, {2.05f, 0.6f, 0.6f}, {1.0f, 0.0f, 0.0f}},
                {"HEADLIGHT_LEFT_FX", 0, 0.0f, {2.1f, 0.6f, 0.6f}, {0.0f, 0.0f, 1.0f}, kHeadlightGlassMarkers[0]}};
    if (part == "HEADLIGHT_RIGHT")
        return {{"HEADLIGHT_RIGHT", 0, 0.0f, {2.05f, -0.6f, 0.6f}, {1.0f, 0.0f, 0.0f}},
                {"HEADLIGHT_RIGHT_FX", 0, 0.0f, {2.1f, -0.6f, 0.6f}, {0.0f, 0.0f, 1.0f}, kHeadlightGlassMarkers[1]}};
    if (part == "BRAKELIGHT_LEFT") return {{"BRAKELIGHT_LEFT", 0, 0.0f, {-2.15f, 0.62f, 0.75f}, {-1.0f, 0.0f, 0.0f}}};
    if (part == "BRAKELIGHT_RIGHT") return {{"BRAKELIGHT_RIGHT", 0, 0.0f, {-2.15f, -0.62f, 0.75f}, {-1.0f, 0.0f, 0.0f}}};
    return {};
}

} // namespace kltools
