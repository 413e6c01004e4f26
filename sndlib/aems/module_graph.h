// Module graphs: the check that a class's graph only reaches blocks this
// build has and only touches its instance, and the interpreter that runs
// one instance's graph for one variable-timer tick.
#pragma once
#include "foundation/base/data_fault.h"
#include "sndlib/aems/module_bank_format.h"

namespace AemsDef {

// Whether `size` bytes at `graph` make a graph over instances built from
// `tmpl` (instanceSize bytes): nodes, wires and records inside, every block
// known and its record one it can run over; tables that records point at lie
// inside [data, data + dataSize). Fault offsets count from `graph`.
// `keepOff` (may be null) names ranges of the data, as offsets from `data`,
// that change after the check (words loading writes): no table may lie there.
struct ModuleDataGuard {
    bool (*mForbidden)(const void* ctx, u64 at, u64 len);
    const void* mCtx;
};
bool CheckModuleGraph(const void* graph, u32 size, const void* tmpl, u32 instanceSize, const void* data, u32 dataSize,
                      DataFault* fault, const ModuleDataGuard* keepOff = nullptr);

// Whether a client may write the word at `offset` of instances of a checked
// graph: outside every record, or an input word of the record it lies in.
bool ModuleGraphWordWritable(const void* graph, const void* tmpl, u32 offset);

// Runs the nodes in order: each node's wires, then its block, whose result
// is stored at its output offset. The graph must have passed the check.
// True when a destroy block asked that the instance end.
bool RunModuleGraph(const void* graph, u8* instance);

// Lets go what the instance's blocks hold outside it (sounds, Csis instances).
void TeardownModuleGraph(const void* graph, u8* instance);

// Whether a binding of `kind` may write the handle at instance offset
// `offset`: the handle slot of a block of that kind in a checked graph.
bool ModuleGraphHandleSlot(const void* graph, u32 offset, u8 kind);

// The nodes of one block (function-received blocks subscribe per instance):
// the count, and the k-th one's state offset.
u32 ModuleGraphCount(const void* graph, u16 function);
u32 ModuleGraphStateOf(const void* graph, u16 function, u32 k);

} // namespace AemsDef
