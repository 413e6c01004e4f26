// The race frame trace: pool allocations summed over the heap's pools, the
// small-block allocator's free slots and carved bytes, and for each animated
// prop its key and heading about the up axis. Prints from a stack buffer.
#include "main/race_frame_trace.h"

#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"
#include "main/flow/game_flow.h"
#include "platform/os_report.h"
#include "world/props/prop_anim.h"

#include <cmath>
#include <cstdio>

namespace RaceFrameTrace {
namespace {
bool sEnabled = false;
bool sFrontEndEnabled = false;

// "heap A allocations, B small blocks free, C carved" into line; its length.
int PrintHeap(char* line, size_t size) {
    long allocations = 0;
    for (int i = 0; i < BMALLOC_MAX_POOLS; ++i)
        if (MemoryPool* pool = bGetMemoryPool(i)) allocations += pool->GetNumAllocations();
    long smallFree = 0;
    for (int k = 0; k < FastMem::kNumClasses; ++k) smallFree += gFastMem.CountFree(k);
    return std::snprintf(line, size, "heap %ld allocations, %ld small blocks free, %u carved", allocations, smallFree,
                         gFastMem.GetCarved());
}
} // namespace

void SetEnabled(bool on) { sEnabled = on; }
void SetFrontEndEnabled(bool on) { sFrontEndEnabled = on; }

void Trace(long frame) {
    if (sFrontEndEnabled && TheGameFlowManager.IsInFrontend()) {
        char heap[160];
        PrintHeap(heap, sizeof heap);
        OSReport("fe frame %ld: %s\n", frame, heap);
        return;
    }
    if (!sEnabled || TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING) return;
    char line[1024];
    int n = std::snprintf(line, sizeof line, "race frame %ld: ", frame);
    n += PrintHeap(line + n, sizeof line - size_t(n));
    n += std::snprintf(line + n, sizeof line - size_t(n), "; props");
    for (int i = 0; i < Props::AnimHandle::Count() && n > 0 && n < int(sizeof line) - 32; ++i) {
        Props::AnimHandle* h = Props::AnimHandle::At(i);
        UMath::Matrix4 m;
        if (!h || !h->GetAnimator() || !h->GetAnimator()->GetPropPose(&m, nullptr, nullptr)) continue;
        const float heading = std::atan2(m.v0.z, m.v0.x) * 57.2957795f; // degrees about the simulation's up axis
        n += std::snprintf(line + n, sizeof line - size_t(n), " %08x %.1f", h->GetKey(), heading);
    }
    OSReport("%s\n", line);
}

} // namespace RaceFrameTrace
