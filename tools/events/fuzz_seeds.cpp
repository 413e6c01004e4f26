// Writes seed blocks for the event-block fuzz target: a sorted group with
// indexed entries and references, and a small nested tree.
#include "tools/common/byte_writer.h"
#include "tools/events/event_block_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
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
    sorted.mEntries = {{strs, false, 0, {'a', 0, 'b', 0}},
                       {EventBlockIndexedTag("eA", 0), true, 0, words({strs, 0xFFFFFFFFu, 0})},
                       {EventBlockIndexedTag("eA", 3), true, 0, words({1, 2})},
                       {EventBlockIndexedTag("eE", 0), true, 0, words({strs})}};

    EventBlockGroup leaf;
    leaf.mEntries = {{strs, false, 0, {'x', 0}}};
    EventBlockGroup tree;
    tree.mChildren = {leaf, sorted};
    tree.mEntries = {{EventSys::Pipe::PipeTag("Sect"), false, 0, std::vector<uint8_t>(128, 1)}};

    const std::string dir = argv[1];
    bool ok = WriteFileBytes(dir + "/sorted.blk", WriteEventBlock(sorted)) &&
              WriteFileBytes(dir + "/tree.blk", WriteEventBlock(tree));
    return ok ? 0 : 1;
}
