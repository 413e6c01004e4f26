// The interactive music map file ("WSDx" 5.3): header offsets, section record
// sizes and the bit fields of node, event and action words. Map data is
// big-endian and used in place; the loader, the map writer and the fuzz target
// all read their layout from here.
#pragma once
#include "platform/os_types.h"

#include <cstring>

namespace PathMap {

constexpr char kMagic[5] = "WSDx";
constexpr u8 kMajorVersion = 5;
constexpr u8 kMinorVersion = 3;

// Header field offsets.
constexpr u32 kOffMagic = 0x00;
constexpr u32 kOffMajor = 0x04;
constexpr u32 kOffMinor = 0x05;
constexpr u32 kOffIdentity = 0x0A;
constexpr u32 kOffProject = 0x0C;
constexpr u32 kOffTrackCount = 0x0D;
constexpr u32 kOffEventCount = 0x0F;
constexpr u32 kOffNamedCount = 0x11;
constexpr u32 kOffNodeCount = 0x12;
// The nine section offsets, in header order; three of them the engine never reads.
constexpr u32 kOffSections = 0x14;
constexpr int kSectionCount = 9;
enum Section { kNodeIndex = 0, kUnread1, kEventIndex, kUnread2, kNamedValues, kRouteIndex, kTrackInfoIndex, kUnread3, kSegmentTable };
constexpr u32 kHeaderSize = kOffSections + 4 * kSectionCount; // 0x38

constexpr u32 kNodeSize = 16;        // plus 4 per branch
constexpr u32 kBranchSize = 4;
constexpr u32 kNamedValueSize = 20;  // 16-byte name, s32 value
constexpr u32 kNamedNameSize = 16;
constexpr u32 kSegmentSize = 8;      // u32 sample offset, u32 length in samples
constexpr u32 kEventHeaderSize = 20; // plus kActionSize per action
constexpr u32 kActionSize = 12;
constexpr u32 kTrackInfoFixed = 0x14; // plus 16 per sub-bank
constexpr u32 kSubBankSize = 16;
constexpr int kMaxTracks = 24;
constexpr int kMaxProjects = 4;

// Node kinds (word 0 bits 16-31; above 0 a playable segment number).
constexpr int kNodeMarker = 0;
constexpr int kNodeLoop = -1;
constexpr int kNodeRandom = -2;
constexpr int kNodeEvent = -3;

// Event record words.
constexpr u32 kEvQueueTime = 0;
constexpr u32 kEvTimeout = 4;
constexpr u32 kEvServiceTime = 8;
constexpr u32 kEvIdCount = 12;
constexpr u32 kEvState = 16;

inline u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
inline u16 Be16(const u8* p) { return u16(p[0] << 8 | p[1]); }
inline void SetBe32(u8* p, u32 v) {
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}

// Node fields.
inline int NodeKind(const u8* n) { return s16(Be16(n)); }
inline int NodeTrack(const u8* n) { return (Be32(n) >> 11) & 31; }
inline int NodeGroup(const u8* n) { return (Be32(n) >> 5) & 63; }
inline int NodeRepeat(const u8* n) { return int(Be32(n) << 27) >> 27; }
inline int NodeBars(const u8* n) { return Be32(n + 4) & 0xFF; }
inline int NodeBeatsPerBar(const u8* n) { return (Be32(n + 4) >> 8) & 15; }
inline int NodeRandomMode(const u8* n) { return (Be32(n + 4) >> 12) & 7; }
inline int NodeBranchCount(const u8* n) { return (Be32(n + 4) >> 15) & 31; }
inline int NodeRouteSet(const u8* n) { return Be32(n + 4) >> 20; }
inline int NodePartner(const u8* n) { return Be16(n + 8); }
inline int NodeGrouping(const u8* n) { return (Be32(n + 8) >> 4) & 15; }
inline bool NodeHasChannelSet(const u8* n) { return (Be32(n + 8) >> 1) & 1; }
inline u32 NodeEventId(const u8* n) { return Be32(n + 12) >> 8; }
inline int NodeChannelSet(const u8* n) { return (Be32(n + 12) >> 4) & 15; }
inline const u8* NodeBranch(const u8* n, int i) { return n + kNodeSize + kBranchSize * u32(i); }

// Event state word.
inline int EventNextAction(u32 state) { return state >> 24; }
inline int EventPriority(u32 state) { return int(state << 12) >> 28; }
inline bool EventDisabled(u32 state) { return (state >> 13) & 1; }
inline int EventNotify(u32 state) { return int(state << 18) >> 29; } // bits 11-13, signed

// Action word 1.
inline int ActionType(u32 w1) { return (w1 >> 17) & 0x7F; }
constexpr u32 kActionDone = 1u << 16;
inline int ActionKind1(u32 w1) { return (w1 >> 14) & 3; }
inline int ActionKind2(u32 w1) { return (w1 >> 12) & 3; }
inline int ActionBlock(u32 w1) { return (w1 >> 9) & 7; }
inline int ActionCompare(u32 w1) { return (w1 >> 6) & 7; }
inline int ActionLevel(u32 w1) { return (w1 >> 3) & 7; }

} // namespace PathMap
