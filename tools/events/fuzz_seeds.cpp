// Writes seed blocks for the event-block fuzz target (a sorted group with
// indexed entries and references, and a small nested tree) and, given a
// second folder, for the event-sequence fuzz target (a door engine with a
// timed transition, a queue of stimuli, a looping action and a filter; and a
// prop engine whose actions fire the car, spawn and world-object events).
#include "foundation/base/name_hash.h"
#include "tools/common/byte_writer.h"
#include "tools/events/event_block_writer.h"
#include "tools/events/event_record_writer.h"
#include "tools/events/event_seq_writer.h"

#include <cstdio>
#include <string>

namespace {

std::vector<uint8_t> SequenceSeed() {
    using namespace kltools;
    auto key = [](const char* name) { return stringhash32(name); };
    EventSeqBuilder b;
    // The build runs from the bottom up, because each record stores the tags of those it refers
    // to: list, actions, filter, states, system, engine. The four field bytes hold the value 1,
    // low byte first.
    const uint32_t list = b.AddEventList({{key("ESomeEvent"), {1, 0, 0, 0}}});
    // The last moment falls on the action's duration of 2 seconds and has list tag 0, a moment
    // without events.
    const uint32_t opening =
        b.AddAction(2.0f, {{key("start"), list}, {key("end"), list}}, {{0.0f, list}, {1.0f, list}, {2.0f, 0}});
    const uint32_t resting = b.AddAction(1.0f, {{key("pause"), list}}, {{0.0f, list}, {0.5f, list}});
    // Variable 7 is the stimulus. Variable 8 names a query, and its parameter block is that query
    // key with the low byte first. In tree order 8 becomes the root and 7 its left child. Among
    // the operands, 8 and 7 are these variable keys and 0x40A00000 is the bit pattern of 5.0f.
    const uint32_t filter = b.AddFilter({{0, 7, 0, 1, {}}, {0xBF50744Eu, 8, 1, 1, {0x4E, 0x74, 0x50, 0xBF}}},
                                        {2, 1, 16, 1, 2, 18}, {8, 0x40A00000u, key("late"), 7}); // time > 5 ? late : stimulus
    const uint32_t closed = b.AddState({{key("open"), key("opened"), opening}, {key("late"), key("opened"), 0}}, 0,
                                       EventSys::Data::kActionOwn, filter);
    const uint32_t opened = b.AddState({{key("close"), key("closed"), opening}}, resting,
                                       EventSys::Data::kActionOwn | EventSys::Data::kActionLoops);
    const uint32_t system =
        b.AddSystem(key("closed"), key("closed"), {{key("closed"), closed}, {key("opened"), opened}});
    // Both keys refer to the same system entry, so the seed has two names sharing one record.
    b.AddEngine("Door", {{key("main"), system}, {key("other"), system}});
    return b.Block();
}

// Stored records of the catalogue's events, so the fuzzer changes their fields.
std::vector<uint8_t> CatalogueSeed() {
    using namespace kltools;
    auto key = [](const char* name) { return stringhash32(name); };
    std::vector<SeqEventRecord> events;
    auto add = [&](const char* event, std::initializer_list<EventFieldValue> values) {
        SeqEventRecord r;
        std::string error;
        // An event that cannot be written is reported and left out, and the seed is built from the
        // rest. The exit code does not show it.
        if (WriteEventRecord(event, values, &r, &error)) events.push_back(r);
        else std::fprintf(stderr, "%s\n", error.c_str());
    };
    // The literal's type picks the EventFieldValue constructor: 60.0f stores float bits, 1 an
    // integer, and a string its name hash. Writing 60 for 60.0f would still compile but store
    // other bytes.
    add("EAccelerate", {0.0f, 0.0f, 60.0f, 0, 1});
    add("EPuddle", {"puddle", 5u, 10u, 4.0f});
    add("EPlayObjectEffect", {"spark", 0u, 3.0f, 0u, 0u, 0u});
    add("ESpawnExplosion", {0u, 10.0f, 6.0f, 0.5f, 1u, 1u, 0u, 0u, 0u});
    add("ESpawnWorldExplosion", {1.0f, 2.0f, 3.0f, 10.0f, 6.0f, 0.5f, 1u, 1u, 1u, 0u, 0u});
    add("ESpawnFragment", {"door", 0u, 0u, 0u, 0u, 1.0f, 1u, 1u, 0u, 0u, 1u, 1u});
    add("EForceCarStop", {1});
    add("EDamageLights", {"LIGHT_LHEAD"});
    // An empty value list succeeds only for an event without fields.
    add("EKillObject", {});
    EventSeqBuilder b;
    const uint32_t list = b.AddEventList(events);
    // One list serves the start tag and two moments, the second exactly at the duration of 3
    // seconds.
    const uint32_t hit = b.AddAction(3.0f, {{key("start"), list}}, {{0.0f, list}, {3.0f, list}});
    const uint32_t idle = b.AddState({{key("hit"), key("idle"), hit}}, 0, EventSys::Data::kActionOwn);
    const uint32_t system = b.AddSystem(key("idle"), key("idle"), {{key("idle"), idle}});
    b.AddEngine("Prop", {{key("main"), system}});
    return b.Block();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s SEED_DIR [SEQUENCE_SEED_DIR]\n", argv[0]);
        return 2;
    }
    using namespace kltools;
    auto words = [](std::initializer_list<uint32_t> ws) {
        ByteWriter w;
        for (uint32_t v : ws) w.U32(v);
        return w.Take();
    };
    const uint32_t strs = EventSys::Pipe::PipeTag("Strs");

    EventBlockGroup sorted;
    sorted.mSorted = true;
    // WriteEventBlock sets the sorted bit but does not sort, so these entries have to be listed in
    // tag order by hand. The "eA" indices 0 and 3 leave a gap on purpose of the data, not of a
    // counter, as no EventSeqBuilder is involved.
    sorted.mEntries = {{strs, false, 0, {'a', 0, 'b', 0}},
                       {EventBlockIndexedTag("eA", 0), true, 0, words({strs, 0xFFFFFFFFu, 0})},
                       {EventBlockIndexedTag("eA", 3), true, 0, words({1, 2})},
                       {EventBlockIndexedTag("eE", 0), true, 0, words({strs})}};

    EventBlockGroup leaf;
    leaf.mEntries = {{strs, false, 0, {'x', 0}}};
    EventBlockGroup tree;
    // The children are copied, so both groups must be complete by now. The root's array at 16
    // holds leaf at 16, sorted at 32 and the "Sect" entry at 48. The array of leaf follows at 64,
    // that of sorted at 80, and the payloads start at 144.
    tree.mChildren = {leaf, sorted};
    tree.mEntries = {{EventSys::Pipe::PipeTag("Sect"), false, 0, std::vector<uint8_t>(128, 1)}};

    const std::string dir = argv[1];
    // The first failed write skips those after it, including the sequence seeds, and the program
    // returns 1. Wrong usage returns 2.
    bool ok = WriteFileBytes(dir + "/sorted.blk", WriteEventBlock(sorted)) &&
              WriteFileBytes(dir + "/tree.blk", WriteEventBlock(tree));
    if (argc == 3)
        ok = ok && WriteFileBytes(std::string(argv[2]) + "/door.blk", SequenceSeed()) &&
             WriteFileBytes(std::string(argv[2]) + "/prop.blk", CatalogueSeed());
    return ok ? 0 : 1;
}
