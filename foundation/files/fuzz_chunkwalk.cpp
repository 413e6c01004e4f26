// Fuzz target: any bytes as a chunk bundle: order detection, the header swap
// of a bundle found in the other order, and a full walk of what was accepted;
// then the same bytes as a tagged-group tree.
#include "foundation/files/chunk_walk.h"
#include "foundation/files/ugroup.h"

#include <cstring>
#include <vector>

namespace {
// Trees must lie below 4 GB: static storage of the non-PIE fuzzer does.
alignas(16) unsigned char sTree[1 << 16];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bundle(data, data + size);
    DataFault fault;
    bChunkOrder order = bChunkDetectOrder(bundle.data(), static_cast<uint32_t>(size), &fault);
    if (order == bChunkOrder::Swapped)
        EndianSwapChunkHeadersRecursive(reinterpret_cast<bChunk*>(bundle.data()), static_cast<int>(size), "fuzz");
    if (order == bChunkOrder::Swapped || order == bChunkOrder::Platform) {
        if (bChunkDetectOrder(bundle.data(), static_cast<uint32_t>(size), nullptr) != bChunkOrder::Platform)
            __builtin_trap();
        uint64_t total = 0;
        bChunk* begin = reinterpret_cast<bChunk*>(bundle.data());
        bChunkForEach(begin, reinterpret_cast<bChunk*>(bundle.data() + size), [&](bChunk* c, int depth) {
            if (depth > kChunkMaxNesting) __builtin_trap();
            total += c->GetSize();
        });
        (void)total;
    }
    if (size >= 16 && size <= sizeof sTree) {
        std::memcpy(sTree, data, size);
        unsigned treeSize = static_cast<unsigned>(size);
        const void* base = sTree;
        DataFault groupFault;
        UGroup::Deserialize(1, &treeSize, &base, 0, &groupFault);
    }
    return 0;
}
