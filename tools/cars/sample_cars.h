// The car-info chunks of the sample disc's global bundle: the sample car
// types, their slot lists and one part pack, matching the part lists the
// sample attribute pack holds for them.
#pragma once
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace kltools {

// Whether the sample disc carries the car's sculpt and damage data: the dent
// pieces in its part pack, the sculptable skirt, and the bumpers' and the
// skirt's morph shapes with their zone outlines in its geometry. The extra
// models make each race start a frame later than without them.
inline constexpr bool kSampleDiscCarriesSculptData = true;

// With dentPieces, the part pack also holds the sample car's six dent pieces
// (its geometry file always carries their models) and the sculptable left
// skirt. Without, the car loads fewer models: the pack that tests of other
// car work build in memory, where the dents would only cost pool room.
void WriteSampleCarInfoChunks(ChunkWriter& w, bool dentPieces = false);
// The bumpers' and the left skirt's sculpt morph targets, and the front and rear dent pieces'.
inline constexpr uint32_t kSampleBumperMorphTargets = 10;

// The striped preset's vinyl (white bands), a VECTORVINYL part of the sample car.
inline constexpr const char kSampleStripeVinylName[] = "VINYL_STRIPE_LIVERY";
// The front-end preset skins (one named after the striped preset ride,
// kSampleStripedPresetName, giving it the stripe vinyl) and preset cars (one
// record of the sample car), each payload 16-byte aligned.
void WriteSamplePresetChunks(ChunkWriter& w);
// The sample car's vinyl parts (slot VECTORVINYL) with what the garage reads
// of them: group number and text, colour areas, default colour, decal, and
// whether they are made for another car.
struct SampleVinylPart {
    const char* mName;
    int mGroup;
    uint32_t mGroupText;
    int mColourAreas;
    uint32_t mColourId; // 0: the vinyl's own colours
    bool mDecal;
    bool mForOtherCar;
};
std::vector<SampleVinylPart> SampleVinylParts();
// The vinyl attribute naming the maker a vinyl is for.
inline constexpr uint32_t kSampleVinylMakerKey = 0xEBB03E66u;

// The vinyl metadata of the sample vinyls and the skin region database of the
// sample car type (its regions and the sample liveries), each payload 16-byte aligned.
void WriteSampleVinylGlobalChunks(ChunkWriter& w);

} // namespace kltools
