// Stitch banks (the container chunk of stitch records) from a description,
// and the sample disc's bank: collision stitches in three strength levels
// for each kind of contact, each level 6 dB above the last, and the woosh
// stitches of every drive-by group. Layout: audio/system/stitch_format.h.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

struct StitchSampleSpec {
    uint32_t mID = 0;
    int16_t mType = 0; // 0 collision module, 1 woosh module
    uint16_t mVolume = 32767, mPitch = 4096, mOffset = 0, mAzimuth = 0;
    int16_t mVolumeRange = 0, mPitchRange = 0;
    uint8_t mPriority = 5;
};
struct StitchSpec {
    int8_t mType = 0; // STICH_TYPE
    int mDeclaredSamples = -1; // the header's count; -1: the samples' (fixtures of bad banks set another)
    std::vector<StitchSampleSpec> mSamples;
};

// The whole container chunk (id and size included). Payloads stay 4-byte
// aligned when the chunk itself starts at a multiple of 4.
std::vector<uint8_t> WriteStitchBank(const std::vector<StitchSpec>& stitches);

// The sample disc's contact kinds, each with its three collision stitches
// (numbers 3k, 3k + 1, 3k + 2, softest first).
enum class SampleContact : int { kCarWall, kCarCar, kGround, kBottomOut, kProp, kCount };
inline constexpr int kSampleCollisionStitches = 3 * int(SampleContact::kCount);
inline constexpr int kSampleWooshStitches = 90; // every index the drive-by groups name
// Each level's sample volume: 6 dB apart.
inline constexpr uint16_t kSampleImpactLevelVolumes[3] = {8192, 16384, 32767};
std::vector<StitchSpec> SampleStitches();
std::vector<uint8_t> BuildSampleStitchBank();

} // namespace kltools
