// The mix-map file (.mxb): big-endian 32-bit words used in place, a header,
// a table of map states and per-state sections of mix elements. Its fields are
// defined here once; the mixer's build, its validation and the tools' writer
// all read and write the image through these accessors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace MixMapFormat {

// ---- Words of the image -------------------------------------------------------
// The image keeps the console's byte order: every read and write swaps here.
inline uint32_t Word(const void* image, size_t byteOffset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(image) + byteOffset, 4);
    return __builtin_bswap32(v);
}
inline int32_t SWord(const void* image, size_t byteOffset) { return int32_t(Word(image, byteOffset)); }
inline void SetWord(void* image, size_t byteOffset, uint32_t value) {
    const uint32_t v = __builtin_bswap32(value);
    std::memcpy(static_cast<unsigned char*>(image) + byteOffset, &v, 4);
}

// ---- Header --------------------------------------------------------------------
constexpr size_t kHeaderMapNumber = 0x00;
constexpr size_t kHeaderStateCount = 0x04; // N, signed, at most kMaxStates
constexpr size_t kHeaderStateTable = 0x08; // file offset of N signed words, -1 = no record
constexpr size_t kHeaderSize = 0x0C;
constexpr int kMaxStates = 8;

// ---- State record (offsets from the record's start; negative = absent) -----------
enum Section : int { kMixCtl = 0, k3DCtl = 1, kSubCh = 2, kMasterCh = 3, kRouting = 4, kEvtCtl = 5, kSectionCount = 6 };
constexpr size_t kStateSectionOffset[kSectionCount] = {0x04, 0x08, 0x0C, 0x10, 0x14, 0x18};
constexpr size_t kStateRecordSize = 0x1C;
constexpr const char* kSectionNames[kSectionCount] = {"mix-control", "3D-control", "sub-channel",
                                                      "master-channel", "routing", "event-control"};

// Section head: count, (master only) distinct output blocks, 8 unread bytes.
constexpr size_t kSectionCount_ = 0x00;
constexpr size_t kSectionBlocks = 0x04;
constexpr size_t kSectionHeadSize = 0x10;
constexpr int kMaxRecords = 255; // the element index is eight bits
constexpr int kMaxInputs = 255;  // the channel input count is eight bits

// ---- Object ids ------------------------------------------------------------------
enum IdClass : uint32_t { kClassMixCtl = 0, kClassChannel = 1, kClassSfxObj = 2, kClassSfxCtl = 3, kClass3DCtl = 4, kClassEvtCtl = 5 };
constexpr uint32_t kIdentityMask = 0xE0FFFFF0u; // a game object's identity: no slot, no kind bits
constexpr uint32_t kInstanceMask = 0x0000F800u;
constexpr int kMaxInstances = 32; // the five-bit instance field
inline uint32_t IdClassOf(uint32_t id) { return id >> 29; }
inline bool IdIsSubChannel(uint32_t id) { return (id >> 28) & 1; }
inline uint32_t IdKind(uint32_t id) { return (id >> 24) & 15; }
inline int IdState(uint32_t id) { return int((id >> 16) & 0xFF); }
inline int IdInstance(uint32_t id) { return int((id >> 11) & 31); }
inline int IdObject(uint32_t id) { return int((id >> 4) & 0x7F); }
inline int IdSlot(uint32_t id) { return int(id & 15); }
inline int IdElement(uint32_t id) { return int(id & 0xFF); }
inline uint32_t WithInstance(uint32_t id, int instance) { return (id & ~kInstanceMask) | (uint32_t(instance) << 11); }
inline uint32_t WithClass(uint32_t id, uint32_t cls) { return (id & 0x1FFFFFFFu) | (cls << 29); }
constexpr uint32_t MakeId(uint32_t cls, int state, int element) { return (cls << 29) | (uint32_t(state) << 16) | uint32_t(element); }
constexpr uint32_t MakeObjectId(uint32_t cls, int state, int object, int slot) {
    return (cls << 29) | (uint32_t(state) << 16) | (uint32_t(object) << 4) | uint32_t(slot);
}

// ---- Mix-control record: key, range word, S scale ids ------------------------------
constexpr size_t kMixCtlKey = 0x00;
constexpr size_t kMixCtlRange = 0x04; // bits 0-15 R signed, 16-19 S, 24-31 expanded count (set at load)
constexpr size_t kMixCtlScales = 0x08;
inline int RangeR(uint32_t w) { return int16_t(w & 0xFFFF); }
inline int RangeScaleCount(uint32_t w) { return int((w >> 16) & 15); }
inline uint32_t WithExpandedCount(uint32_t w, int n) { return (w & 0x00FFFFFFu) | (uint32_t(n & 0xFF) << 24); }
inline size_t MixCtlSize(uint32_t rangeWord) { return 8 + 4 * size_t(RangeScaleCount(rangeWord)); }

// ---- 3D-control record: id (V in bits 24-27), V camera variants of 24 bytes ----------
constexpr size_t k3DVariantSize = 24;
constexpr size_t k3DVariants = 0x04;
inline int VariantCount(uint32_t id) { return int((id >> 24) & 15); }
inline size_t Ctl3DSize(uint32_t id) { return 4 + k3DVariantSize * size_t(VariantCount(id)); }
// Variant words: 0 camera state / selectors, 4 curve kinds and sound speed, 8..0x14 ranges.
inline int VariantCamera(uint32_t w0) { return int((w0 >> 24) & 15); }
inline int VariantDistanceSel(uint32_t w0) { return int((w0 >> 12) & 15); }
inline int VariantAzimuthSel(uint32_t w0) { return int((w0 >> 8) & 15); }
constexpr int kDirectionKindShift[4] = {28, 16, 24, 20}; // azimuth 0, 1/4, 1/2, 3/4 of a turn
inline int VariantKind(uint32_t w4, int direction) { return int((w4 >> kDirectionKindShift[direction]) & 15); }
inline int VariantSoundSpeed(uint32_t w4) { return int(w4 & 0xFFFF); }
inline int RangeNear(uint32_t w) { return int(w & 0x7FFF); }
inline int RangeFar(uint32_t w) { return int((w >> 16) & 0x7FFF); }

// ---- Channels: word 0 (bit 28 sub, bits 16-23 n, bits 8-15 state) ------------------
inline int ChannelInputs(uint32_t w0) { return int((w0 >> 16) & 0xFF); }
inline int ChannelState(uint32_t w0) { return int((w0 >> 8) & 0xFF); }
inline size_t SubChSize(uint32_t w0) { return 8 + 4 * size_t(ChannelInputs(w0)); }
inline int SubUpper(uint32_t w4) { return int((w4 >> 16) & 0x7FFF); }
inline int SubLower(uint32_t w4) { return int(w4 & 0xFFFF) - 65536; }
constexpr size_t kSubInputs = 0x08;
inline size_t MasterChSize(uint32_t w0) { return 12 + 4 * size_t(ChannelInputs(w0)); }
inline int MasterBase(uint32_t w4) { return int16_t(w4 >> 16); }
constexpr size_t kMasterOutput = 0x08;
constexpr size_t kMasterInputs = 0x0C;

// ---- Routing lists: header (bits 0-7 r, 0-4 applied, 24-27 kind), r words ----------
inline int RoutingWords(uint32_t h) { return int(h & 0xFF); }
inline int RoutingApplied(uint32_t h) { return int(h & 31); }
inline int RoutingKind(uint32_t h) { return int((h >> 24) & 15); }
inline bool RouteAzimuth(uint32_t w) { return (w >> 31) & 1; }
inline int RouteSlot(uint32_t w) { return int((w >> 26) & 31); }
inline int Route3DInput(uint32_t w) { return int((w >> 21) & 31); }
inline int RouteOffset(uint32_t w) { return int16_t(w & 0xFFFF); }
constexpr uint32_t MakeRoute(int slot, int offset, int input3D = 0, bool azimuth = false) {
    return (azimuth ? 0x80000000u : 0u) | (uint32_t(slot & 31) << 26) | (uint32_t(input3D & 31) << 21) | (uint32_t(offset) & 0xFFFF);
}

// ---- Event-control record: id with kind and flags, range, trigger, three times ------
constexpr size_t kEvtRange = 0x04;
constexpr size_t kEvtTrigger = 0x08;
constexpr size_t kEvtAttack = 0x0C;
constexpr size_t kEvtDecay = 0x10;   // ASR: sustain time; ADSR: decay time, curve, sustain time
constexpr size_t kEvtRelease = 0x14; // ADSR: bits 16-31 sustain level
constexpr size_t kEvtScales = 0x18;
enum EnvelopeKind : int { kEnvAR = 0, kEnvASR = 1, kEnvNone = 2, kEnvADSR = 3, kEnvLFO = 4 };
constexpr uint32_t kEvtHold = 1u << 8;
constexpr uint32_t kEvtGainMode = 1u << 9;
constexpr uint32_t kEvtRetrigger = 1u << 10;
inline size_t EvtCtlSize(uint32_t rangeWord) { return 24 + 4 * size_t(RangeScaleCount(rangeWord)); }
inline int TimeField(uint32_t w) { return int(w & 0xFFF); }
inline int TimeKind(uint32_t w) { return int((w >> 12) & 15); }

// ---- Validation ------------------------------------------------------------------
// The mixer builds a map only after this accepted it: every offset, count and
// record inside the image and every id in its range. On refusal `error` holds
// "<file> @0xOFF: fault". Defined in mixmap_validate.cpp.
bool Validate(const void* image, size_t size, const char* file, char* error, size_t errorSize);

} // namespace MixMapFormat
