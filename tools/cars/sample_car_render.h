// What the sample car is drawn with beyond its part models: the car light
// materials of the global bundle (paints, wheel metals, glass, rubber,
// lights) and the named markers on the sample car's solids.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <string>
#include <vector>

namespace kltools {

// The sample paint group's materials: MAT0 (saturation 0), MAT1 (value 0) and
// the two gloss materials its swatch blends, plus the car's default paint.
inline constexpr const char kSamplePaintBase[] = "SAMPLECAR_PAINT_BASE";
inline constexpr const char kSamplePaintDark[] = "SAMPLECAR_PAINT_DARK";
inline constexpr const char kSamplePaintGlossA[] = "SAMPLECAR_PAINT_GLOSS_A";
inline constexpr const char kSamplePaintGlossB[] = "SAMPLECAR_PAINT_GLOSS_B";
inline constexpr const char kSamplePaintStock[] = "SAMPLECAR_PAINT_STOCK";
inline constexpr const char kSamplePaintGlossGreen[] = "SAMPLECAR_PAINT_GLOSS_GREEN"; // a second hue's
// The swatches' group attributes, blends and hues are in tools/attrib/sample_vaults.h
// (the part records list a kit per hue).

// The window glass's material, the model's and the sample lights' name for it.
inline constexpr const char kSampleGlassMaterial[] = "WINDSHIELD";

// One chunk per material, each with its own diffuse colour.
void WriteSampleCarLightMaterials(ChunkWriter& w);
// The markers of the sample car's model of a part ("WHEEL", "BUMPER_REAR",
// ... as the models name it); none for a part without markers.
std::vector<SolidMarkerDesc> SampleCarModelMarkers(const std::string& part);
// The window glass every car's window table switches between, by its bare
// name: whole glass ("WINDOW_FRONT"), the rear defroster ("REAR_DEFROSTER")
// and cracked glass ("WINDOW_DAMAGE0"), each an 8 x 8 RGBA8 texture of its colour.
inline constexpr uint32_t kSampleGlassColour = 0x4060A0u, kSampleDefrosterColour = 0x405070u,
                          kSampleCrackedGlassColour = 0xE0E0E0u;
std::vector<TextureDesc> SampleCarGlassTextures();

} // namespace kltools
