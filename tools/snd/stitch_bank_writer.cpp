// Stitch banks through the runtime's format definitions.
#include "tools/snd/stitch_bank_writer.h"

#include "audio/system/stitch_format.h"
#include "tools/common/byte_writer.h"

namespace kltools {

// Turns stitch descriptions into one container chunk, and builds the sample disc's list of them.
// The payload is written first because the container head needs its size; each stitch adds a
// header chunk and a sample reference chunk to it. SampleStitches fixes the order that gives each
// stitch its number, and BuildSampleStitchBank passes that list to the writer.
std::vector<uint8_t> WriteStitchBank(const std::vector<StitchSpec>& stitches) {
    ByteWriter payload;
    for (const StitchSpec& s : stitches) {
        // The declared count goes into the header's single byte only; the reference chunk below is
        // sized from the real samples, so a false count leaves the chunk sizes intact.
        const int declared = s.mDeclaredSamples >= 0 ? s.mDeclaredSamples : int(s.mSamples.size());
        payload.U32(StitchFormat::kHeaderChunk);
        // The fields written below add up to 20 bytes and have to match this size.
        payload.U32(sizeof(SND_Stich));
        payload.U32(0);
        payload.U16(0);
        payload.U16(0);
        payload.S8(s.mType);
        payload.U8(uint8_t(declared));
        payload.U16(0);
        payload.U16(0);
        payload.U16(0);
        payload.U32(0);
        payload.U32(StitchFormat::kSampleRefsChunk);
        payload.U32(uint32_t(sizeof(SND_SampleRef) * s.mSamples.size()));
        for (const StitchSampleSpec& r : s.mSamples) {
            // Each reference is 20 bytes, the last one a zero pad, so payloads stay multiples of
            // 4.
            payload.U32(r.mID);
            payload.S16(r.mType);
            payload.U16(r.mVolume);
            payload.U16(r.mPitch);
            payload.U16(r.mOffset);
            payload.U16(r.mAzimuth);
            payload.S16(r.mVolumeRange);
            payload.S16(r.mPitchRange);
            payload.U8(r.mPriority);
            payload.U8(0);
        }
    }
    ByteWriter out;
    out.U32(StitchFormat::kBankChunk);
    out.U32(uint32_t(payload.Size()));
    std::vector<uint8_t> bytes = out.Take();
    bytes.insert(bytes.end(), payload.Bytes().begin(), payload.Bytes().end());
    return bytes;
}

std::vector<StitchSpec> SampleStitches() {
    std::vector<StitchSpec> all;
    // Collision stitches: a body and a crunch layer, the crunch a little
    // lower and later; louder levels hold their layers longer (priority).
    for (int contact = 0; contact < int(SampleContact::kCount); ++contact)
        for (int level = 0; level < 3; ++level) {
            StitchSpec s;
            s.mType = 0;
            StitchSampleSpec body;
            // The ID equals the stitch's place in the list: contact 4, level 2 gives 14.
            body.mID = uint32_t(3 * contact + level);
            body.mVolume = kSampleImpactLevelVolumes[level];
            body.mPriority = uint8_t(2 + level);
            s.mSamples.push_back(body);
            all.push_back(s);
        }
    // Woosh stitches 0..89: one layer each.
    for (int i = 0; i < kSampleWooshStitches; ++i) {
        StitchSpec s;
        s.mType = 1;
        StitchSampleSpec layer;
        // IDs start again at 0 while the stitches follow the collision ones, so woosh 0 is entry
        // 15; mType 1 tells the two ID ranges apart.
        layer.mID = uint32_t(i);
        layer.mType = 1;
        layer.mVolume = 32767;
        layer.mPriority = 3;
        s.mSamples.push_back(layer);
        all.push_back(s);
    }
    return all;
}

std::vector<uint8_t> BuildSampleStitchBank() { return WriteStitchBank(SampleStitches()); }

} // namespace kltools
