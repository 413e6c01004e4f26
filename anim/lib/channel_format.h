// The memory maps of the delta, keyed and compound channels, the quantised delta
// stream they share, attribute blocks and the anim bank record, as they lie in a
// loaded bank: fields big-endian as stored, pointer slots relocated words.
// Offsets from the start of each record. Shared by the channels, their map
// check and the tools/ writers.
#pragma once
#include "platform/os_types.h"

namespace UqGL4Anim::ChannelFormat {

// DeltaCompressedData: N, bits per delta, N records (base, scale, initial), rows.
constexpr unsigned kDataCount = 0;
constexpr unsigned kDataBits = 2;
constexpr unsigned kDataRecords = 4;
constexpr unsigned kDataRecordSize = 12;
constexpr unsigned kRecordBase = 0;
constexpr unsigned kRecordScale = 4;
constexpr unsigned kRecordInitial = 8;
constexpr unsigned RowBytes(unsigned n, unsigned bits) {
    return bits == 4 ? (n + 1) / 2 : bits == 8 ? n : bits == 16 ? 2 * n : 0;
}
constexpr unsigned RowsOffset(unsigned n) { return kDataRecords + n * kDataRecordSize; }
static_assert(RowBytes(3, 4) == 2);

// Delta channels (10, 11): type, checksum, data, F, output indices.
constexpr unsigned kDeltaData = 4; // pointer
constexpr unsigned kDeltaFrames = 8;
constexpr unsigned kDeltaOutputs = 10;

// Keyed channels (12, 13): type, checksum, data, key frame table, K, output indices.
constexpr unsigned kKeyData = 4;  // pointer
constexpr unsigned kKeyTable = 8; // pointer to K - 1 u16 frames of keys 1 .. K - 1
constexpr unsigned kKeyCount = 12;
constexpr unsigned kKeyOutputs = 14;

// Compound channel (15): type, checksum, attribute block, count, length, sub-maps.
constexpr unsigned kCompoundAttributes = 4; // pointer
constexpr unsigned kCompoundCount = 8;
constexpr unsigned kCompoundLength = 10;
constexpr unsigned kCompoundChildren = 12; // count pointers

// AttributeBlock: count, then entries of id (u16), 2 unused, value word.
constexpr unsigned kAttrCount = 0;
constexpr unsigned kAttrEntries = 4;
constexpr unsigned kAttrEntrySize = 8;

// AnimBank record.
constexpr unsigned kBankCount = 4;
constexpr unsigned kBankAttributes = 8; // pointer
constexpr unsigned kBankMaps = 16;      // pointer to count map pointers
constexpr unsigned kBankNames = 20;     // pointer to count name pointers
constexpr unsigned kBankSize = 24;

// Items per value: a quaternion channel's output item is four values.
// Compound channels nest no deeper than this (a bank is checked, then prepared, by recursion).
constexpr int kMaxCompoundDepth = 8;

constexpr unsigned GroupSize(unsigned type) { return type == 11 || type == 13 ? 4 : 1; }

} // namespace UqGL4Anim::ChannelFormat
