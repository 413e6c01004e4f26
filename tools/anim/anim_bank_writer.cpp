// Anim bank object writer.
#include "tools/anim/anim_bank_writer.h"

#include "anim/lib/channel_format.h"
#include "anim/lib/fn_anim.h"
#include "tools/anim/elf_object_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

using namespace UqGL4Anim::ChannelFormat;

// Pads with zero bytes until the length is a multiple of n, adding none when it already is; n must
// not be zero.
void AnimBankWriter::Align(unsigned n) {
    while (mBytes.size() % n) mBytes.push_back(0);
}
// The high byte goes first, so 0x1234 is written as 12 34. Put32 and PutFloat build on this and
// keep the same order.
void AnimBankWriter::Put16(uint32_t v) {
    Put8(v >> 8);
    Put8(v);
}
void AnimBankWriter::Put32(uint32_t v) {
    Put16(v >> 16);
    Put16(v);
}
void AnimBankWriter::PutFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(bits);
}
// Overwrites four bytes that must already be in mBytes and records the slot, for which Write emits
// one relocation per record, so call it once per slot.
void AnimBankWriter::SetPointer(uint32_t slot, uint32_t target) {
    // The addend little-endian, as the loader adds the symbol's address to it.
    for (int k = 0; k < 4; ++k) mBytes[slot + k] = uint8_t(target >> (8 * k));
    mPointers.emplace_back(slot, target);
}
// A null target stays a plain zero word, since a relocation would turn it into the address of the
// section's start.
void AnimBankWriter::PutPointer(uint32_t target) {
    uint32_t slot = uint32_t(mBytes.size());
    Put32(0);
    if (target) SetPointer(slot, target);
}

// Writes a 4-byte head, 12 bytes per value, then the packed rows. A row holds changes from the
// frame or key before it, so the initial values stand for the first one and K keys need K - 1
// rows.
uint32_t AnimBankWriter::AddDeltaStream(const std::vector<DeltaValue>& values, unsigned bits,
                                        const std::vector<std::vector<uint16_t>>& rows) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    Put16(uint32_t(values.size()));
    Put8(bits);
    Put8(0);
    for (const DeltaValue& v : values) {
        PutFloat(v.mBase);
        PutFloat(v.mScale);
        PutFloat(v.mInitial);
    }
    unsigned n = unsigned(values.size());
    for (const auto& row : rows) {
        if (bits == 4) {
            for (unsigned k = 0; k < RowBytes(n, 4); ++k) {
                // Two values share a byte, the even-numbered one in the low nibble: 3 then 10
                // gives 0xA3. Values missing from a short row are written as 0.
                unsigned lo = 2 * k < row.size() ? row[2 * k] & 15u : 0;
                unsigned hi = 2 * k + 1 < row.size() ? row[2 * k + 1] & 15u : 0;
                Put8(lo | hi << 4);
            }
        } else {
            // Each row must hold at least n values here, as row[v] is read directly.
            for (unsigned v = 0; v < n; ++v) bits == 16 ? Put16(row[v]) : Put8(row[v]);
        }
    }
    return at;
}

uint32_t AnimBankWriter::AddDeltaChan(unsigned type, uint32_t stream, uint16_t frames, const std::vector<uint16_t>& outputs) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    Put16(type);
    Put16(0x1234);
    PutPointer(stream);
    Put16(frames);
    for (uint16_t o : outputs) Put16(o);
    return at;
}

uint32_t AnimBankWriter::AddKeyChan(unsigned type, uint32_t stream, const std::vector<uint16_t>& keyFrames,
                                    const std::vector<uint16_t>& outputs) {
    Align(4);
    // The table goes ahead of the record so that its offset is known when the pointer is written;
    // without key frames the pointer is null.
    uint32_t table = keyFrames.empty() ? 0 : uint32_t(mBytes.size());
    for (uint16_t f : keyFrames) Put16(f);
    // An odd number of 2-byte key frames would otherwise leave the record off its 4-byte boundary.
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    Put16(type);
    Put16(0x1234);
    PutPointer(stream);
    PutPointer(table);
    // Key 0 has no table entry, so the count is one higher: {20, 40} means 3 keys.
    Put16(uint32_t(keyFrames.size() + 1));
    for (uint16_t o : outputs) Put16(o);
    return at;
}

uint32_t AnimBankWriter::AddAttributes(const std::vector<std::pair<uint16_t, uint32_t>>& entries) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    Put32(uint32_t(entries.size()));
    for (const auto& [id, value] : entries) {
        Put16(id);
        Put16(0);
        Put32(value);
    }
    return at;
}

// Attributes and children are passed as offsets, so they must be added before the compound that
// points to them.
uint32_t AnimBankWriter::AddCompound(uint32_t attributes, uint16_t length, const std::vector<uint32_t>& children) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    Put16(UqGL4Anim::AnimTypeId::CompoundChannel);
    Put16(0x1234);
    PutPointer(attributes);
    Put16(uint32_t(children.size()));
    Put16(length);
    for (uint32_t c : children) PutPointer(c);
    return at;
}

uint32_t AnimBankWriter::AddCodecMap(const CodecMap& map) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    mBytes.insert(mBytes.end(), map.mBytes.begin(), map.mBytes.end());
    // The map counts its slots and targets from its own start, so both move by at: slot 4 with
    // target 20 in a map placed at 64 becomes 68 and 84. This follows the copy because SetPointer
    // overwrites the copied bytes.
    for (const auto& [slot, target] : map.mPointers) SetPointer(at + slot, at + target);
    return at;
}

uint32_t AnimBankWriter::AddInPlaceMap(unsigned type, const std::vector<uint8_t>& body) {
    Align(4);
    mBytes.resize(mBytes.size() + UqGL4Anim::InPlaceSlotSize(type), 0);
    // Taken after the zeroed slot bytes, so the caller gets the map's offset and the slot ends
    // right before it.
    uint32_t at = uint32_t(mBytes.size());
    Put16(type);
    Put16(0x1234);
    mBytes.insert(mBytes.end(), body.begin(), body.end());
    return at;
}

uint32_t AnimBankWriter::AddRaw(const std::vector<uint8_t>& bytes) {
    Align(4);
    uint32_t at = uint32_t(mBytes.size());
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return at;
}

// Appends the names, tables and record to mBytes, so call it once, after the last AddAnim.
std::vector<uint8_t> AnimBankWriter::Write(const std::string& symbol, uint32_t* bankOffset) {
    auto anims = mAnims;
    std::sort(anims.begin(), anims.end(), [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    std::vector<uint32_t> names;
    for (const auto& a : anims) {
        names.push_back(uint32_t(mBytes.size()));
        mBytes.insert(mBytes.end(), a.first.begin(), a.first.end());
        mBytes.push_back(0);
    }
    Align(4);
    uint32_t mapTable = uint32_t(mBytes.size());
    // Both tables follow the sorted order, so entry i of each belongs to the same anim.
    for (const auto& a : anims) PutPointer(a.second);
    uint32_t nameTable = uint32_t(mBytes.size());
    for (uint32_t n : names) PutPointer(n);
    uint32_t bank = uint32_t(mBytes.size());
    Put32(0);
    Put32(uint32_t(anims.size()));
    PutPointer(0);
    Put32(0);
    // With no anims both table offsets would equal the record's own offset, so null is written
    // instead.
    PutPointer(anims.empty() ? 0 : mapTable);
    PutPointer(anims.empty() ? 0 : nameTable);
    if (bankOffset) *bankOffset = bank;

    ElfObjectWriter w;
    int section = w.AddSection(".anim", mBytes);
    int base = w.AddSymbol("__anim_base", section, 0, 0);
    w.AddSymbol("__AnimationBank:::" + symbol, section, bank, kBankSize);
    // The base symbol has value 0 in the section, so the section offset stored in each slot is
    // already the right addend.
    for (const auto& p : mPointers) w.AddReloc(section, p.first, base, UqGL4::kRelocWord32);
    return w.Write();
}

std::vector<uint8_t> SampleClipBank() {
    using UqGL4Anim::AnimTypeId;
    AnimBankWriter w;
    // Door: about y, closed, then 45 and 90 degrees (x y z w to within 1e-5).
    uint32_t door = w.AddDeltaStream({{0, 0, 0}, {0, 1e-5f, 0}, {0, 0, 0}, {-0.25f, 1e-5f, 1.0f}}, 16,
                                     {{0, 38268, 0, 17388}, {0, 32442, 0, 3323}});
    // Each row adds base + scale * q: y goes 0, 0.38268, 0.7071, and w goes 1, 0.92388 (1 - 0.25 +
    // 0.17388), 0.70711. The negative base lets an unsigned q lower w.
    w.AddAnim("door_open", w.AddKeyChan(AnimTypeId::KeyQuatChan, door, {20, 40}, {UqGL4Anim::kSQTRotation}));
    // Flag: each of three bones' heights steps up and down over 8 frames.
    std::vector<std::vector<uint16_t>> rows;
    // Seven rows make 8 frames with the initial values. The first height gains 0.1 in each of four
    // rows while the second loses 0.1, and the third stays put, as -0.02 + 0.02 * 1 is 0.
    for (unsigned r = 0; r < 7; ++r) rows.push_back({uint16_t(r < 4 ? 2 : 0), uint16_t(r < 4 ? 0 : 2), 1});
    uint32_t wave = w.AddDeltaStream({{0, 0.05f, 0}, {-0.1f, 0.05f, 0}, {-0.02f, 0.02f, 0}}, 8, rows);
    uint32_t waveChan = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, wave, 8, {12 + 9, 24 + 9, 36 + 9});
    // Put32 writes the high byte first, so the shift places 30 in the value's first byte.
    uint32_t attrs = w.AddAttributes({{1, 30u << 24}});
    w.AddAnim("flag_wave", w.AddCompound(attrs, 8, {waveChan}));
    // Idle: the root rises and falls over 16 frames.
    std::vector<std::vector<uint16_t>> breath;
    // A q of 3 adds 0.005 (-0.01 + 3 * 0.005) and a q of 0 takes off 0.01, so the height peaks at
    // 0.04 after eight rows.
    for (unsigned r = 0; r < 15; ++r) breath.push_back({uint16_t(r < 8 ? 3 : 0)});
    uint32_t idle = w.AddDeltaStream({{-0.01f, 0.005f, 0}}, 16, breath);
    w.AddAnim("idle_loop", w.AddDeltaChan(AnimTypeId::DeltaLerpChan, idle, 16, {UqGL4Anim::kSQTTranslation + 1}));
    return w.Write("sample_clips");
}

} // namespace kltools
