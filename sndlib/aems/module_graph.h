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
bool CheckModuleGraph(const void* graph, u32 size, const void* tmpl, u32 instanceSize, const void* data, u32 dataSize,
                      DataFault* fault);

// Whether a client may write the word at `offset` of instances of a checked
// graph: outside every record, or an input word of the record it lies in.
bool ModuleGraphWordWritable(const void* graph, const void* tmpl, u32 offset);

// Runs the nodes in order: each node's wires, then its block, whose result
// is stored at its output offset. The graph must have passed the check.
void RunModuleGraph(const void* graph, u8* instance);

} // namespace AemsDef
