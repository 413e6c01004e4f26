// The stitch bank's chunks: a container of stitch records, each a header
// chunk and the chunk after it holding the stitch's sample references. Used
// in place (little-endian, as the host); shared by the loader and the
// sample disc's writer in tools/snd.
#pragma once
#include <cstddef>
#include <cstdint>

namespace StitchFormat {
inline constexpr uint32_t kBankChunk = 0x8003B500u;  // the container (bit 31 set)
inline constexpr uint32_t kHeaderChunk = 0x0003B502u; // one stitch header
inline constexpr uint32_t kSampleRefsChunk = 0x0003B503u; // what the writer calls the chunk after it (not read)
inline constexpr int kTypes = 3;         // STICH_TYPE 0 collision, 1 woosh, 2 unused
inline constexpr int kMaxSamples = 18;   // samples of one stitch
inline constexpr int kMaxSampleID = 1023;
} // namespace StitchFormat

// One sample of a stitch, 20 bytes.
struct SND_SampleRef {
    uint32_t mID;          // sample id in the stitch module (0..1023)
    int16_t mType;         // 0 collision module, 1 woosh module; also the type it is counted under
    uint16_t mVolume;      // 0..32767
    uint16_t mPitch;       // 0..8192, 4096 as recorded
    uint16_t mOffset;      // start offset, 0..4000
    uint16_t mAzimuth;     // added to the asked azimuth, modulo 65536
    int16_t mVolumeRange;  // randomisation (its magnitude)
    int16_t mPitchRange;   // randomisation (its magnitude)
    uint8_t mPriority;     // lower values are pruned first
    uint8_t mUnused;
};
static_assert(sizeof(SND_SampleRef) == 20 && offsetof(SND_SampleRef, mPriority) == 18);

// A stitch header, 20 bytes. The last word is where the console kept the
// address of the sample references; they are found from the header's chunk
// here (an address does not fit the word), and the word is not read.
struct SND_Stich {
    uint32_t mWord0;
    uint16_t mWord4, mWord6;
    int8_t mType;          // STICH_TYPE
    uint8_t mNumSamples;   // at most 18
    uint16_t mWord10, mWord12;
    uint8_t mUnused[2];
    uint32_t mSampleRefs;
};
static_assert(sizeof(SND_Stich) == 20 && offsetof(SND_Stich, mType) == 8 && offsetof(SND_Stich, mNumSamples) == 9);
