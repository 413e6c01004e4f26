// Lays a music map out as header, records (nodes, events, route records, track
// info), then the index sections, all big-endian and word aligned.
#include "tools/snd/wsd_map_writer.h"

#include "sndlib/music/path_format.h"
#include "tools/common/byte_writer.h"

#include <cctype>

namespace kltools {

// Serialises a WsdMap in one pass. The header goes out with zeros for its section offsets, then
// the records, whose positions are noted as they are written, then the index sections built from
// those notes, each offset being patched in as its section starts. Positions in the indexes count
// 4-byte words, while section offsets count bytes. The action builders pack the words that events
// carry, and WsdNodeOffset follows the finished indexes back to a node.
WsdAction WsdActionOf(uint32_t tracks, int type, int kind1, int kind2, uint32_t params) {
    WsdAction a;
    a.mWord[0] = tracks;
    a.mWord[1] = uint32_t(type & 0x7F) << 17 | uint32_t(kind1 & 3) << 14 | uint32_t(kind2 & 3) << 12;
    a.mWord[2] = params;
    return a;
}

WsdAction WsdCondition(uint32_t tracks, int block, int compare, int kind1, int16_t op1, int kind2, int16_t op2) {
    // The uint16_t casts stop a negative operand from spreading into the other half: op1 3 and op2
    // -1 give 0x0003FFFF.
    WsdAction a = WsdActionOf(tracks, 1, kind1, kind2, uint32_t(uint16_t(op1)) << 16 | uint16_t(op2));
    a.mWord[1] |= uint32_t(block & 7) << 9 | uint32_t(compare & 7) << 6;
    return a;
}

std::vector<uint8_t> WriteWsdMap(const WsdMap& map) {
    ByteWriter w(Endian::Big);
    w.FourCC("WSDx");
    w.U8(map.mMajor);
    w.U8(map.mMinor);
    w.U32(0);
    w.U16(map.mIdentity);
    w.U8(map.mProject);
    w.U8(uint8_t(map.mTrackCount));
    w.U8(0);
    w.U8(uint8_t(map.mEvents.size()));
    w.U8(0);
    w.U8(uint8_t(map.mNamed.size()));
    w.U16(uint16_t(map.mNodes.size()));
    // Placeholders, filled in by the section lambda below.
    for (int s = 0; s < PathMap::kSectionCount; ++s) w.U32(0);

    std::vector<uint32_t> nodeAt, eventAt, trackAt, routeIndex;
    for (const WsdNode& n : map.mNodes) {
        nodeAt.push_back(uint32_t(w.Size() / 4));
        // Masking keeps negative values inside their fields: a repeat of -1 is stored as 31, a
        // kind of -1 as 0xFFFF in the top half.
        w.U32(uint32_t(uint16_t(int16_t(n.mKind))) << 16 | uint32_t(n.mTrack & 31) << 11 | uint32_t(n.mGroup & 63) << 5 |
              uint32_t(n.mRepeat & 31));
        // The branch count has 5 bits, so a node can declare at most 31 branches.
        w.U32(uint32_t(n.mBars & 0xFF) | uint32_t(n.mBeatsPerBar & 15) << 8 | uint32_t(n.mRandomMode & 7) << 12 |
              uint32_t(n.mBranches.size() & 31) << 15 | uint32_t(n.mRouteSet & 0xFFF) << 20);
        w.U32(uint32_t(n.mPartner & 0xFFFF) << 16 | uint32_t(n.mGrouping & 15) << 4 | uint32_t(n.mSyncMode & 3) << 2 |
              uint32_t(n.mHasChannelSet) << 1);
        // The event ID sits above the low 8 bits, which leaves it 24 bits.
        w.U32(n.mEventId << 8 | uint32_t(n.mChannelSet & 15) << 4);
        for (const WsdBranch& b : n.mBranches) {
            w.S8(int8_t(b.mMin));
            w.S8(int8_t(b.mMax));
            w.S16(int16_t(b.mTarget));
        }
    }
    for (const WsdEvent& e : map.mEvents) {
        eventAt.push_back(uint32_t(w.Size() / 4));
        w.U32(0);
        w.U32(e.mTimeout);
        w.U32(0);
        w.U32(e.mId << 8 | uint32_t(e.mActions.size() & 0xFF));
        // Priority is kept as 4-bit two's complement: -7 becomes 9.
        w.U32(uint32_t(e.mPriority & 15) << 16 | uint32_t(e.mDisabled) << 13);
        for (const WsdAction& a : e.mActions)
            for (uint32_t word : a.mWord) w.U32(word);
    }
    // One entry more than there are sets: set k runs from entry k - 1 to entry k, so an empty set
    // has two equal entries.
    routeIndex.push_back(uint32_t(w.Size() / 4));
    for (const auto& set : map.mRouteSets) {
        for (auto [from, to] : set) w.U32(uint32_t(from) << 16 | uint32_t(to & 0xFFFF));
        routeIndex.push_back(uint32_t(w.Size() / 4));
    }
    for (int t = 0; t < map.mTrackCount; ++t) {
        trackAt.push_back(uint32_t(w.Size() / 4));
        std::vector<WsdSubBank> subs = map.mSubBankRecords;
        // Without explicit records, mSubBanks default ones are made for the track, with priorities
        // 0, 1, 2 and so on.
        if (subs.empty())
            for (int s = 0; s < map.mSubBanks; ++s) subs.push_back({0, uint32_t(s), 1, 1});
        w.U32(0);
        w.U16(uint16_t(subs.size()));
        w.S16(int16_t(map.mUnloadPolicy));
        w.U32(0);
        w.U32(map.mBudgetKb);
        w.U32(0);
        for (const WsdSubBank& s : subs) {
            w.U32(s.mWord);
            w.U32(s.mPriority);
            w.U32(s.mSizeKb1);
            w.U32(s.mSizeKb2);
        }
    }
    // Records the current end of the output as the section's start, so it has to run right before
    // that section's data is written.
    auto section = [&](int s) { w.Patch32(PathMap::kOffSections + 4 * uint32_t(s), uint32_t(w.Size())); };
    section(PathMap::kNodeIndex);
    // A 16-bit word index reaches byte 262,140 at most, so nodes and events have to start no later
    // than that.
    for (uint32_t at : nodeAt) w.U16(uint16_t(at));
    // An odd number of 16-bit entries would leave the next section off a word boundary.
    w.Align(4);
    section(PathMap::kEventIndex);
    for (uint32_t at : eventAt) w.U16(uint16_t(at));
    w.Align(4);
    section(PathMap::kNamedValues);
    for (const WsdNamedValue& v : map.mNamed) {
        std::string name;
        for (char c : v.mName) name += char(std::tolower(static_cast<unsigned char>(c)));
        // Cuts longer names and pads shorter ones with zeros to the fixed field size.
        name.resize(PathMap::kNamedNameSize, '\0');
        w.Raw(name.data(), PathMap::kNamedNameSize);
        w.S32(v.mValue);
    }
    section(PathMap::kRouteIndex);
    for (uint32_t at : routeIndex) w.U32(at);
    section(PathMap::kTrackInfoIndex);
    for (uint32_t at : trackAt) w.U32(at);
    // These three sections are empty: they get the same offset as the segment table.
    section(PathMap::kUnread1);
    section(PathMap::kUnread2);
    section(PathMap::kUnread3);
    section(PathMap::kSegmentTable);
    for (const WsdSegment& s : map.mSegments) {
        w.U32(s.mOffset);
        w.U32(s.mLength);
    }
    return w.Take();
}

uint32_t WsdNodeOffset(const std::vector<uint8_t>& bytes, int node) {
    uint32_t index = PathMap::Be32(bytes.data() + PathMap::kOffSections + 4 * PathMap::kNodeIndex);
    // No range check: the node has to be one the map was written with. An index entry of 14 means
    // byte 56.
    return 4 * uint32_t(PathMap::Be16(bytes.data() + index + 2 * uint32_t(node)));
}

} // namespace kltools
