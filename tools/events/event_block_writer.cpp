// Lays out an event data block in two passes: record positions first, then
// the records through the shared field lists.
#include "tools/events/event_block_writer.h"

#include "tools/common/byte_writer.h"

namespace kltools {
namespace {

using EventSys::Pipe::DataRecord;
using EventSys::Pipe::GroupRecord;
using EventSys::Pipe::kRecordSize;

// Handed to Fields, which calls it on a record's members, so the shared field list decides the
// order of the words written.
struct FieldWriter {
    ByteWriter& mOut;
    void operator()(uint32_t& v) { mOut.U32(v); }
    // A pointer member goes out as its raw stored word, which put's callers have already set to a
    // relative location.
    template <class T>
    void operator()(Ptr32<T>& p) {
        mOut.U32(p.Raw());
    }
};

struct Planned {
    const EventBlockGroup* mGroup;
    // Both offsets count from the start of the block. They become relative only when the records
    // are written.
    uint32_t mRecord; // offset of the group's own record
    uint32_t mArray;  // offset of its array
};

class Planner {
public:
    std::vector<Planned> mGroups;
    uint32_t mEnd = kRecordSize; // the root record

    void Plan(const EventBlockGroup& g, uint32_t record) {
        // An index rather than a reference, because the recursive calls grow mGroups and may move
        // its elements.
        size_t index = mGroups.size();
        mGroups.push_back({&g, record, mEnd});
        // The whole array is claimed before any child is planned, so the children's own arrays
        // land behind it. A root with two children and one entry has its array at 16 and moves
        // mEnd to 64; the children's records sit at 16 and 32, and the first child's array starts
        // at 64.
        mEnd += uint32_t((g.mChildren.size() + g.mEntries.size()) * kRecordSize);
        for (size_t i = 0; i < g.mChildren.size(); ++i)
            Plan(g.mChildren[i], mGroups[index].mArray + uint32_t(i * kRecordSize));
    }
};

} // namespace

std::vector<uint8_t> WriteEventBlock(const EventBlockGroup& root, EventBlockLayout* layout) {
    Planner planner;
    planner.Plan(root, 0);

    // Payloads after every array, each on a 16-byte boundary.
    std::vector<std::vector<uint32_t>> payloadAt(planner.mGroups.size());
    uint32_t end = planner.mEnd;
    for (size_t gi = 0; gi < planner.mGroups.size(); ++gi) {
        for (const EventBlockEntry& e : planner.mGroups[gi].mGroup->mEntries) {
            payloadAt[gi].push_back(end);
            // Rounds up to 16: a payload of 5 bytes takes 16, one of 16 takes 16. An empty one
            // takes none and shares its offset with the next payload.
            end += uint32_t((e.mPayload.size() + 15) / 16 * 16);
        }
    }

    // The block has its final size here and starts as zeros, so the gaps behind short payloads
    // need no writing.
    std::vector<uint8_t> block(end, 0);
    auto put = [&](uint32_t at, auto record) {
        ByteWriter out;
        FieldWriter writer{out};
        Fields(writer, record);
        std::copy(out.Bytes().begin(), out.Bytes().end(), block.begin() + at);
    };
    for (size_t gi = 0; gi < planner.mGroups.size(); ++gi) {
        const Planned& p = planner.mGroups[gi];
        const EventBlockGroup& g = *p.mGroup;
        GroupRecord record{};
        record.mTag = g.mTag;
        record.mInfo = EventSys::Pipe::kGroupRelative | uint32_t(g.mChildren.size());
        if (g.mSorted) record.mInfo |= EventSys::Pipe::kGroupSorted;
        record.mDataCount = uint32_t(g.mEntries.size());
        // Counted in records from the group's own record, not in bytes: the root stores (16 - 0) /
        // 16 = 1. The division is exact because records and arrays both sit on multiples of the
        // record size.
        record.mArray.SetRaw((p.mArray - p.mRecord) / kRecordSize);
        put(p.mRecord, record);
        if (layout) layout->mGroupOffsets.push_back(p.mRecord);

        for (size_t ei = 0; ei < g.mEntries.size(); ++ei) {
            const EventBlockEntry& e = g.mEntries[ei];
            // Entries come after the child records in the same array, hence the child count in the
            // index.
            uint32_t at = p.mArray + uint32_t((g.mChildren.size() + ei) * kRecordSize);
            DataRecord entry{};
            entry.mTag = e.mTag;
            entry.mInfo = EventSys::Pipe::kDataRelative | uint32_t(e.mPayload.size());
            if (e.mIndexed) entry.mInfo |= EventSys::Pipe::kDataIndexed;
            entry.mFormat = e.mFormat;
            // Unlike the group's array location, this one is in bytes, from the entry's own
            // record: an entry at 16 with its payload at 32 stores 16.
            entry.mPayload.SetRaw(payloadAt[gi][ei] - at);
            put(at, entry);
            std::copy(e.mPayload.begin(), e.mPayload.end(), block.begin() + payloadAt[gi][ei]);
            if (layout) {
                layout->mEntryOffsets.push_back(at);
                layout->mPayloadOffsets.push_back(payloadAt[gi][ei]);
            }
        }
    }
    return block;
}

} // namespace kltools
