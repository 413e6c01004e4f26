// The playback contexts, their groups and the take lists.
#include "camera/ice/ice_context.h"

#include "foundation/memory/heap.h"

namespace {

// The 15 registered contexts, then "Shake"; defined before the manager so
// that they exist when its constructor links them.
ICEContext sContexts[ICEContextManager::kMaxContexts] = {
    {0, "NISProto", 0x80000003u, false, false},     {1, "NISCrash", 0x80000004u, false, false},
    {2, "NISHubBack", 0x80000005u, false, false},   {3, "NISHubStory", 0x80000006u, false, false},
    {4, "NISKingStory", 0x80000007u, false, false}, {5, "NISKingStart", 0x80000008u, false, false},
    {6, "NISFinish", 0x80000009u, false, false},    {7, "NISKingEnd", 0x8000000Au, false, false},
    {8, "NISGenIntro", 0x8000000Bu, false, false},  {9, "FMV", 0x8000000Cu, false, false},
    {10, "MKR", 0x8000000Du, false, false},         {11, "Replay", 0x8000000Eu, false, false},
    {12, "Recorded", 0x8000000Fu, false, false},    {13, "Generic", 0x80000010u, false, false},
    {14, "FE", 0x80000011u, false, false},          {ICEContextManager::kShakeContext, "Shake", 0x80000002u, false, false},
};

} // namespace

ICEContextManager TheICEContextManager;

void ICE::RegisterContext(ICEContext* c) { TheICEContextManager.RegisterContext(c); }

// Overwrites both links without unlinking first, so the record must not be in a list yet;
// appending the tail a second time would link it to itself. The record's group slot is left to the
// caller.
void ICETakeList::Append(ICETakeData* t) {
    t->mNext = nullptr;
    t->mPrev = mTail;
    if (mTail) mTail->mNext = t;
    else mHead = t;
    mTail = t;
    ++mCount;
}

// Walks from the head, so the cost grows with i.
ICETakeData* ICETakeList::Get(int i) const {
    if (i < 0) return nullptr;
    ICETakeData* t = mHead;
    for (; t && i > 0; --i) t = t->mNext;
    return t;
}

// Compares addresses, not contents. A null or foreign record gives -1.
int ICETakeList::IndexOf(const ICETakeData* t) const {
    int i = 0;
    for (ICETakeData* p = mHead; p; p = p->mNext, ++i)
        if (p == t) return i;
    return -1;
}

// Records without the allocated flag stay in their loaded payload, so their links and group slot
// are cleared to leave no pointer to a group that is about to be deleted.
void ICETakeList::Flush() {
    ICETakeData* t = mHead;
    while (t) {
        // The next link must be read before the record is cleared and perhaps freed.
        ICETakeData* next = t->mNext;
        t->mNext = nullptr;
        t->mPrev = nullptr;
        t->mGroup = nullptr;
        if (t->mAllocated) bFree(t);
        t = next;
    }
    mHead = mTail = nullptr;
    mCount = 0;
}

ICEGroup* ICEContext::GetCameraGroup(uint32_t id) const {
    for (ICEGroup* g = mGroupHead; g; g = g->mNext)
        if (g->mId == id) return g;
    return nullptr;
}

ICEGroup* ICEContext::GetCameraGroupByIndex(int i) const {
    if (i < 0) return nullptr;
    ICEGroup* g = mGroupHead;
    for (; g && i > 0; --i) g = g->mNext;
    return g;
}

// An existing group is returned as it is, which keeps ids unique within a context; removal by id
// relies on that.
ICEGroup* ICEContext::AddCameraGroup(uint32_t id) {
    if (ICEGroup* g = GetCameraGroup(id)) return g;
    ICEGroup* g = new ICEGroup(id, mId);
    g->mPrev = mGroupTail;
    if (mGroupTail) mGroupTail->mNext = g;
    else mGroupHead = g;
    mGroupTail = g;
    ++mNumGroups;
    return g;
}

// The takes are flushed before the group is deleted, because their group slots point at it and the
// group has no destructor that would free them. An unknown id does nothing.
void ICEContext::RemoveCameraGroup(uint32_t id) {
    ICEGroup* g = GetCameraGroup(id);
    if (!g) return;
    g->FlushTakes();
    g->FlushAssemblyTakes();
    (g->mPrev ? g->mPrev->mNext : mGroupHead) = g->mNext;
    (g->mNext ? g->mNext->mPrev : mGroupTail) = g->mPrev;
    delete g;
    --mNumGroups;
}

void ICEContext::RemoveAll() {
    while (mGroupHead) RemoveCameraGroup(mGroupHead->mId);
    // Each pass above removes the head, as ids are unique, so the count is already zero here.
    mNumGroups = 0;
}

ICEContextManager::ICEContextManager() {
    for (ICEContext& c : sContexts) RegisterContext(&c);
}

// A context may be registered only once: clearing its next link while it is in the list would cut
// off those behind it.
void ICEContextManager::RegisterContext(ICEContext* c) {
    if (!c) return;
    c->mNext = nullptr;
    if (mTail) mTail->mNext = c;
    else mHead = c;
    mTail = c;
    ++mNumContexts;
}

ICEContext* ICEContextManager::GetContextByID(int id) const {
    for (ICEContext* c = mHead; c; c = c->mNext)
        if (c->mId == id) return c;
    return nullptr;
}

ICEContext* ICEContextManager::GetContextByChunkID(uint32_t chunkId) const {
    for (ICEContext* c = mHead; c; c = c->mNext)
        if (c->mChunkId == chunkId) return c;
    return nullptr;
}

// An unknown context and an unknown group both give null, so the caller cannot tell them apart.
ICEGroup* ICEContextManager::GetCameraGroup(int context, uint32_t id) const {
    ICEContext* c = GetContextByID(context);
    return c ? c->GetCameraGroup(id) : nullptr;
}

ICEGroup* ICEContextManager::AddCameraGroup(int context, uint32_t id) {
    ICEContext* c = GetContextByID(context);
    return c ? c->AddCameraGroup(id) : nullptr;
}

// Checks each context instead of stopping at the first match; with no match it does nothing.
void ICEContextManager::RemoveCameraGroup(int context, uint32_t id) {
    for (ICEContext* c = mHead; c; c = c->mNext)
        if (c->mId == context) c->RemoveCameraGroup(id);
}

void ICEContextManager::RemoveAll(int context) {
    for (ICEContext* c = mHead; c; c = c->mNext)
        if (c->mId == context) c->RemoveAll();
}
