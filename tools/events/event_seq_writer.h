// Writes event-sequence blocks and their chunks: engines, systems, states,
// actions, event lists with stored event records, and stimulus filters with
// their variables and compiled expressions. Every Add returns the tag word
// of the new entry, which is what other records store to refer to it.
#pragma once
#include "sim/events/event_list_format.h"
#include "sim/events/event_seq_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/events/event_block_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

// One stored event: its key and its fields packed after it (tag references
// as the tag words of entries).
struct SeqEventRecord {
    uint32_t mKey = 0;
    std::vector<uint8_t> mFields;
};

// The bytes of a compiled expression (head, operand words, codes), unpadded.
std::vector<uint8_t> WriteExpression(const std::vector<uint8_t>& codes, const std::vector<uint32_t>& operands);

class EventSeqBuilder {
public:
    struct TagList {
        uint32_t mKey;  // tag key (Hash32 of "start", "end", ...)
        uint32_t mList; // event-list tag, 0 for none
    };
    struct TimedList {
        float mTime;    // seconds of action time
        uint32_t mList; // event-list tag, 0 for none
    };
    struct Variable {
        uint32_t mQueryKey = 0; // 0: the stimulus
        uint32_t mVariableKey = 0;
        uint32_t mFirstValue = 0;
        uint32_t mNumValues = 1;
        std::vector<uint8_t> mParameters; // the query's parameter block (begins with the query key)
    };
    struct Response {
        uint32_t mStimulus;
        uint32_t mNextState;
        uint32_t mAction; // action tag, 0 for none
    };
    struct Keyed {
        uint32_t mKey;
        uint32_t mTag; // the record's entry tag
    };

    // A text entry (indexed type "St"): the text and its zero.
    uint32_t AddText(const std::string& text);
    uint32_t AddEventList(const std::vector<SeqEventRecord>& events);
    // Tags are sorted by key and moments ascending (stably) as the format wants.
    uint32_t AddAction(float duration, std::vector<TagList> tags, std::vector<TimedList> times);
    // Variables are stored in implicit-tree order of their keys; parameter
    // blocks follow the expression (padded to 4 bytes) one after another.
    uint32_t AddFilter(std::vector<Variable> variables, const std::vector<uint8_t>& codes,
                       const std::vector<uint32_t>& operands);
    uint32_t AddState(std::vector<Response> responses, uint32_t entryAction = 0,
                      uint32_t entryFlags = EventSys::Data::kActionOwn, uint32_t filter = 0);
    uint32_t AddSystem(uint32_t initialState, uint32_t fallbackState, std::vector<Keyed> states);
    uint32_t AddEngine(const std::string& name, std::vector<Keyed> systems);
    // Any entry, for damaged blocks in tests.
    uint32_t AddRaw(const char (&type)[3], std::vector<uint8_t> payload);

    // The root group, entries sorted by tag word.
    EventBlockGroup Group() const;
    std::vector<uint8_t> Block(EventBlockLayout* layout = nullptr) const { return WriteEventBlock(Group(), layout); }

private:
    uint32_t Add(const char (&type)[3], std::vector<uint8_t> payload);
    std::vector<EventBlockEntry> mEntries;
    std::vector<std::pair<uint32_t, uint32_t>> mIndices; // entry type, next index of that type
};

// A block chunk (0x0003B811): header, padding to the first 16-byte boundary
// of its payload (the bundle is taken to start 16-byte aligned), the 16-byte
// block header {block size, 0, flags 0, 0}, then the block.
void WriteEventSequenceChunk(ChunkWriter& out, const std::vector<uint8_t>& block);
// A container chunk (0x8003B810) with one block chunk per block.
void WriteEventSequenceContainer(ChunkWriter& out, const std::vector<std::vector<uint8_t>>& blocks);

} // namespace kltools
