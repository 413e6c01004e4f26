// Writes anim bank objects as the animation library loads them: one section
// holding the maps of the channels (delta, keyed, compound, the codecs' maps,
// in-place object slots), sorted names and the "AnimationBank" record, with a
// word relocation for every pointer slot; over anim/lib/channel_format.h.
#pragma once
#include "tools/anim/delta_codec_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

// One delta stream value: base, scale, initial value.
struct DeltaValue {
    float mBase = 0, mScale = 1, mInitial = 0;
};

class AnimBankWriter {
public:
    // The stream's rows hold each value's unsigned delta q (N per row).
    uint32_t AddDeltaStream(const std::vector<DeltaValue>& values, unsigned bits, const std::vector<std::vector<uint16_t>>& rows);
    // Types 10 and 11.
    uint32_t AddDeltaChan(unsigned type, uint32_t stream, uint16_t frames, const std::vector<uint16_t>& outputs);
    // Types 12 and 13: keyFrames are the frames of keys 1 .. K - 1.
    uint32_t AddKeyChan(unsigned type, uint32_t stream, const std::vector<uint16_t>& keyFrames, const std::vector<uint16_t>& outputs);
    // Attribute entries (id, value word) in ascending id order.
    uint32_t AddAttributes(const std::vector<std::pair<uint16_t, uint32_t>>& entries);
    // Type 15; attributes 0 for none.
    uint32_t AddCompound(uint32_t attributes, uint16_t length, const std::vector<uint32_t>& children);
    // A codec map from delta_codec_writer, its pointer slots relocated.
    uint32_t AddCodecMap(const CodecMap& map);
    // A map of an in-place type (22, 23, 25) behind its slot bytes; body follows the head.
    uint32_t AddInPlaceMap(unsigned type, const std::vector<uint8_t>& body);
    // Any bytes, returning their offset (e.g. to build a faulty map).
    uint32_t AddRaw(const std::vector<uint8_t>& bytes);

    void AddAnim(const std::string& name, uint32_t map) { mAnims.emplace_back(name, map); }
    // The object: names sorted byte-wise, then the bank record under the symbol
    // "__AnimationBank:::symbol". bankOffset gets the record's offset in the section.
    std::vector<uint8_t> Write(const std::string& symbol, uint32_t* bankOffset = nullptr);

    // Bytes written so far and their pointer slots (slot offset, target offset).
    std::vector<uint8_t>& Bytes() { return mBytes; }
    void SetPointer(uint32_t slot, uint32_t target);

private:
    void Align(unsigned n);
    void Put8(uint32_t v) { mBytes.push_back(uint8_t(v)); }
    void Put16(uint32_t v);
    void Put32(uint32_t v);
    void PutFloat(float f);
    void PutPointer(uint32_t target); // 0: null, no relocation

    std::vector<uint8_t> mBytes = std::vector<uint8_t>(16, 0); // offset 0 never holds a record
    std::vector<std::pair<uint32_t, uint32_t>> mPointers;
    std::vector<std::pair<std::string, uint32_t>> mAnims;
};

// The sample disc's clip bank: "door_open" (a hinge rotation keyed over 40
// frames), "flag_wave" (a compound of a per-frame wave and a sway at 30 fps)
// and "idle_loop" (a breathing translation).
std::vector<uint8_t> SampleClipBank();
constexpr const char* kSampleClips[] = {"door_open", "flag_wave", "idle_loop"};

} // namespace kltools
