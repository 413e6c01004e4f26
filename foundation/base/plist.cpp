// The shared node pool of the pointer lists.
#include "foundation/base/plist.h"
#include "foundation/memory/slot_pool.h"

SlotPool* bPNodeSlotPool = nullptr;
// Set by a close that found nodes in use; bPNode::Free reads it after each node it returns.
bool bPListWantToClose = false;

namespace {
constexpr int kDefaultNodeCount = 256;
}

void bPListInit(int count) {
    if (!bPNodeSlotPool) bPNodeSlotPool = bNewSlotPool(sizeof(bPNode), count, "bPNode SlotPool", 0);
    // Also cancels a close still waiting, so the pool then outlives its last node.
    bPListWantToClose = false;
}

void bPListClose() {
    if (!bPNodeSlotPool) return;
    if (bPNodeSlotPool->CountAllocatedSlots() != 0) {
        bPListWantToClose = true;
        return;
    }
    bDeleteSlotPool(bPNodeSlotPool);
    bPNodeSlotPool = nullptr;
    bPListWantToClose = false;
}

void* bPNode::Malloc() {
    if (!bPNodeSlotPool) bPListInit(kDefaultNodeCount);
    return bOMalloc(bPNodeSlotPool);
}

void bPNode::Free(void* node) {
    bFree(bPNodeSlotPool, node);
    // Must follow the bFree, since bPListClose deletes the pool only once the count has dropped to
    // 0.
    if (bPListWantToClose) bPListClose();
}
