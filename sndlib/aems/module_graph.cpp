// Checking and interpreting module graphs over instance data.
#include "sndlib/aems/module_graph.h"

#include "sndlib/aems/module_blocks.h"

#include <cstring>

namespace AemsDef {

namespace {
const AemsNode* Nodes(const void* g) {
    return reinterpret_cast<const AemsNode*>(static_cast<const u8*>(g) + sizeof(AemsGraphHeader));
}
// Wires start right behind the last node, so this address is only as good as the header's node
// count; CheckModuleGraph compares both counts with the graph's size before it follows the result.
const AemsWire* Wires(const void* g) {
    return reinterpret_cast<const AemsWire*>(Nodes(g) + static_cast<const AemsGraphHeader*>(g)->mNodeCount);
}
} // namespace

namespace {
// The data a block's records point at: inside the data and off the guarded ranges.
struct DataView {
    const u8* mBegin;
    u32 mSize;
    // May be null, in which case no range of the data is off limits.
    const ModuleDataGuard* mGuard;
    // Where a record's table pointer leads, when `need` bytes from it are usable.
    const u8* Pointed(const void* state, u32 at, u64 need) const {
        Ptr32<const u8> ptr;
        std::memcpy(&ptr, static_cast<const u8*>(state) + at, sizeof ptr);
        const u8* t = ptr.Get();
        // The offset is proved to be at most mSize before it is subtracted, so the remainder
        // cannot wrap. With mSize 100 and a pointer to offset 90, a need of 10 passes and 11
        // fails.
        if (!t || t < mBegin || u64(t - mBegin) > mSize || need > mSize - u64(t - mBegin)) return nullptr;
        if (mGuard && mGuard->mForbidden(mGuard->mCtx, u64(t - mBegin), need)) return nullptr;
        return t;
    }
};
// Works in two steps because the table's length stands in its own header: the header must be
// readable first, then header and entries together. A count of 10 with width 2 needs
// sizeof(AEMSTABLE) + 20 bytes. An empty input range (minimum above maximum) is refused too.
bool TableInside(const void* state, const DataView& d) {
    const u8* t = d.Pointed(state, offsetof(TABLESTATE, mTable), sizeof(AEMSTABLE));
    if (!t) return false;
    AEMSTABLE h;
    std::memcpy(&h, t, sizeof h);
    if (h.mWidth != 1 && h.mWidth != 2 && h.mWidth != 4) return false;
    return d.Pointed(state, offsetof(TABLESTATE, mTable), sizeof(AEMSTABLE) + u64(h.mCount) * h.mWidth) &&
           h.mMinInput <= h.mMaxInput;
}
bool WeightsInside(const void* state, const DataView& d) {
    RANDOMWEIGHTEDSTATE s;
    std::memcpy(&s, state, sizeof s);
    // The sign test comes first, since a negative count cast to u32 would become a huge length.
    // The weights pointer is the record's first word, and each weight takes one byte after the
    // kWeightsAt bytes.
    return s.mCount >= 0 && d.Pointed(state, 0, u64(kWeightsAt) + u32(s.mCount));
}
// The player's bank is the bank itself; its sample table has at least one entry.
bool SamplesInside(const void* state, const DataView& d) {
    PLAYERSTATE s;
    std::memcpy(&s, state, sizeof s);
    if (reinterpret_cast<const u8*>(s.mBank.Get()) != d.mBegin) return false;
    // The count word is proved readable before it is read; only then can the length of the whole
    // sample table be computed.
    const u8* t = d.Pointed(state, offsetof(PLAYERSTATE, mSamples), 4);
    if (!t) return false;
    s32 count;
    std::memcpy(&count, t, 4);
    return count > 0 && d.Pointed(state, offsetof(PLAYERSTATE, mSamples), 4 + u64(count) * sizeof(AEMSSAMPLE));
}
} // namespace

bool CheckModuleGraph(const void* graph, u32 size, const void* tmpl, u32 instanceSize, const void* data, u32 dataSize,
                      DataFault* fault, const ModuleDataGuard* keepOff) {
    const DataView view{static_cast<const u8*>(data), dataSize, keepOff};
    if (size < sizeof(AemsGraphHeader)) return SetDataFault(fault, 0, "module graph of %u bytes has no header", size);
    AemsGraphHeader h;
    std::memcpy(&h, graph, sizeof h);
    // Summed in 64 bits so that large counts cannot wrap to a small need and slip past the size
    // test.
    u64 need = sizeof(AemsGraphHeader) + u64(h.mNodeCount) * sizeof(AemsNode) + u64(h.mWireCount) * sizeof(AemsWire);
    if (need > size)
        return SetDataFault(fault, 0, "%u nodes and %u wires need %llu bytes, the graph has %u", h.mNodeCount,
                            h.mWireCount, static_cast<unsigned long long>(need), size);
    // The graph may claim less than the class's instance size but not more. Later range tests use
    // the graph's own figure, which this keeps within the template.
    if (h.mInstanceSize > instanceSize)
        return SetDataFault(fault, 4, "graph instance size %u exceeds the class's %u", h.mInstanceSize, instanceSize);
    const AemsNode* nodes = Nodes(graph);
    const AemsWire* wires = Wires(graph);
    const u8* t = static_cast<const u8*>(tmpl);
    // Records lie in run order without overlapping, and every output word
    // behind the last of them: no block writes into another's record.
    u32 recordsEnd = 0;
    for (u32 i = 0; i < h.mNodeCount; ++i) {
        const AemsNode& n = nodes[i];
        u64 at = sizeof(AemsGraphHeader) + u64(i) * sizeof(AemsNode) + 2;
        if (n.mStateOffset % 4 || u32(n.mStateOffset) + n.mStateSize > h.mInstanceSize)
            return SetDataFault(fault, at, "node %u state 0x%X+%u outside the %u-byte instance", i, n.mStateOffset,
                                n.mStateSize, h.mInstanceSize);
        // With a record of 12 bytes at 0x10, recordsEnd is 0x1C: a next record at 0x18 is refused,
        // one at 0x1C is accepted. Gaps between records are allowed.
        if (n.mStateOffset < recordsEnd)
            return SetDataFault(fault, at, "node %u state 0x%X overlaps the record before it", i, n.mStateOffset);
        recordsEnd = u32(n.mStateOffset) + n.mStateSize;
    }
    // A second pass, because outputs are compared with the end of the last record, which is known
    // only after every node has been seen.
    for (u32 i = 0; i < h.mNodeCount; ++i) {
        const AemsNode& n = nodes[i];
        u64 at = sizeof(AemsGraphHeader) + u64(i) * sizeof(AemsNode);
        // The range test must stay in front of the table lookup, and both in front of the other
        // uses of sndaemsfuncs below. A block without an update function counts as unknown.
        if (n.mFunction >= kFnCount || !sndaemsfuncs[n.mFunction].mUpdate)
            return SetDataFault(fault, at, "node %u uses block %u, which this build cannot run", i, n.mFunction);
        if (n.mOutputOffset % 4 || n.mOutputOffset < recordsEnd || u32(n.mOutputOffset) + 4 > h.mInstanceSize)
            return SetDataFault(fault, at + 6, "node %u output 0x%X outside the instance", i, n.mOutputOffset);
        if (u32(n.mFirstWire) + n.mWireCount > h.mWireCount)
            return SetDataFault(fault, at + 8, "node %u wires %u+%u past the %u wires", i, n.mFirstWire, n.mWireCount,
                                h.mWireCount);
        // Reads the template's record, whose range the first pass has proved. The pointer checks
        // below read fields of that record, so they come after this one.
        if (!sndaemsfuncs[n.mFunction].mCheck(t + n.mStateOffset, n.mStateSize))
            return SetDataFault(fault, at, "node %u: its %s record does not fit its %u bytes", i,
                                sndaemsfuncs[n.mFunction].mName, n.mStateSize);
        if (n.mFunction == kFnTable && !TableInside(t + n.mStateOffset, view))
            return SetDataFault(fault, at, "node %u: its table lies outside the bank or has a bad width", i);
        if (n.mFunction == kFnRandomWeighted && !WeightsInside(t + n.mStateOffset, view))
            return SetDataFault(fault, at, "node %u: its weights lie outside the bank", i);
        if (n.mFunction == kFnPlayer && !SamplesInside(t + n.mStateOffset, view))
            return SetDataFault(fault, at, "node %u: its bank or sample table is not the bank's", i);
        // Wires are checked through the node that owns them, as the target offset counts from that
        // node's record and only its block can tell which words are inputs. A wire that no node
        // claims is never looked at, nor does RunModuleGraph use it.
        for (u32 w = n.mFirstWire; w < u32(n.mFirstWire) + n.mWireCount; ++w) {
            u64 wat = sizeof(AemsGraphHeader) + u64(h.mNodeCount) * sizeof(AemsNode) + u64(w) * sizeof(AemsWire);
            // Any node may be the source, even the same or a later one; such a wire carries the
            // value left from the previous run.
            if (wires[w].mSourceNode >= h.mNodeCount)
                return SetDataFault(fault, wat, "wire %u from node %u of %u", w, wires[w].mSourceNode, h.mNodeCount);
            if (wires[w].mTargetOffset % 4 || u32(wires[w].mTargetOffset) + 4 > n.mStateSize ||
                !sndaemsfuncs[n.mFunction].mCanWire(t + n.mStateOffset, wires[w].mTargetOffset))
                return SetDataFault(fault, wat + 2, "wire %u into 0x%X, no input of node %u's record", w,
                                    wires[w].mTargetOffset, i);
        }
    }
    return true;
}

bool ModuleGraphWordWritable(const void* graph, const void* tmpl, u32 offset) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    const AemsNode* nodes = Nodes(graph);
    for (u32 i = 0; i < h->mNodeCount; ++i) {
        const AemsNode& n = nodes[i];
        // Skips records that share no byte with the word. For a record at 0x10 of 12 bytes,
        // offsets up to 0x0C and from 0x1C on are skipped.
        if (offset + 4 <= n.mStateOffset || offset >= u32(n.mStateOffset) + n.mStateSize) continue;
        // The first record touched decides. A word that straddles a record's edge is refused: for
        // the record at 0x10, offset 0x0E starts before it and 0x1A is not a multiple of 4 into
        // it.
        return offset >= n.mStateOffset && (offset - n.mStateOffset) % 4 == 0 &&
               sndaemsfuncs[n.mFunction].mCanWire(static_cast<const u8*>(tmpl) + n.mStateOffset, offset - n.mStateOffset);
    }
    return true;
}

// Does no bounds checks of its own and relies on CheckModuleGraph for every offset and function
// index.
bool RunModuleGraph(const void* graph, u8* instance) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    const AemsNode* nodes = Nodes(graph);
    const AemsWire* wires = Wires(graph);
    bool destroy = false;
    for (u32 i = 0; i < h->mNodeCount; ++i) {
        const AemsNode& n = nodes[i];
        // Inputs are copied just before the node's own update, so a node sees this tick's results
        // of the nodes before it. If two wires hit the same word, the later wire wins.
        for (u32 w = n.mFirstWire; w < u32(n.mFirstWire) + n.mWireCount; ++w)
            std::memcpy(instance + n.mStateOffset + wires[w].mTargetOffset,
                        instance + nodes[wires[w].mSourceNode].mOutputOffset, 4);
        s32 out = sndaemsfuncs[n.mFunction].mUpdate(instance + n.mStateOffset);
        std::memcpy(instance + n.mOutputOffset, &out, 4);
        // The flag is the first word of the destroy block's record, read after its update. A set
        // flag does not cut the run short: the remaining nodes still update, and one set flag
        // among several destroy blocks is enough.
        if (n.mFunction == kFnDestroy) {
            s32 flag;
            std::memcpy(&flag, instance + n.mStateOffset, 4);
            destroy = destroy || flag != 0;
        }
    }
    return destroy;
}

// Blocks without a teardown function are passed over. The function index is used unchecked, so the
// graph must have passed CheckModuleGraph.
void TeardownModuleGraph(const void* graph, u8* instance) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    const AemsNode* nodes = Nodes(graph);
    for (u32 i = 0; i < h->mNodeCount; ++i)
        if (BlockTeardownFn fn = sndaemsfuncs[nodes[i].mFunction].mTeardown) fn(instance + nodes[i].mStateOffset);
}

bool ModuleGraphHandleSlot(const void* graph, u32 offset, u8 kind) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    const AemsNode* nodes = Nodes(graph);
    for (u32 i = 0; i < h->mNodeCount; ++i) {
        const AemsNode& n = nodes[i];
        // The handle is a record's first word, so only an offset equal to the record's start can
        // match.
        if (n.mStateOffset != offset) continue;
        switch (kind) {
        case kBindGlobalVariable: return n.mFunction == kFnSetGlobalVariable;
        case kBindClass: return n.mFunction == kFnControlClass;
        // Every kind other than the two above is taken as a function binding, which both the
        // calling and the receiving block accept.
        default: return n.mFunction == kFnCallFunction || n.mFunction == kFnFunction;
        }
    }
    return false;
}

u32 ModuleGraphCount(const void* graph, u16 function) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    u32 count = 0;
    for (u32 i = 0; i < h->mNodeCount; ++i) count += Nodes(graph)[i].mFunction == function;
    return count;
}

u32 ModuleGraphStateOf(const void* graph, u16 function, u32 k) {
    const auto* h = static_cast<const AemsGraphHeader*>(graph);
    // k is only decremented on a matching node, since && stops at the first false test. With k = 1
    // and matches at nodes 0 and 3, node 0 lowers k to 0 and node 3 is returned.
    for (u32 i = 0; i < h->mNodeCount; ++i)
        if (Nodes(graph)[i].mFunction == function && k-- == 0) return Nodes(graph)[i].mStateOffset;
    // A record may also start at offset 0, so this result alone does not tell that the k-th node
    // is absent; keep k below ModuleGraphCount.
    return 0;
}

} // namespace AemsDef
