// Engine lists and name hashes.
#include "fe/engine/core/fe_list.h"

#include "fe/engine/core/fe_memory.h"
#include "foundation/base/name_hash.h"


// Links nodes into doubly linked lists and hashes and matches the names they carry. Both kinds of
// list share Link and Unlink; the plain one adds a running count, while the key list either owns
// its nodes or follows a reference to the list that does. Removal hands a node back undeleted, so
// the caller must delete it, as Purge does.
FEMinNode* const FEMinNode::kPoison = reinterpret_cast<FEMinNode*>(uintptr_t(0xABADCAFEu));

void* FEMinNode::operator new(size_t size) { return FEngMallocAligned(int(size), int(alignof(FEMinNode))); }
void FEMinNode::operator delete(void* p) { FEngFree(p); }

namespace {
// The links shared by both kinds of list: after null is the head.
void Link(FEMinNode*& head, FEMinNode*& tail, FEMinNode* after, FEMinNode* node) {
    FEMinNode* next = after ? after->mNext : head;
    node->mPrev = after;
    node->mNext = next;
    if (after)
        after->mNext = node;
    else
        head = node;
    if (next)
        next->mPrev = node;
    else
        tail = node;
}

// The node must be on this very list: nothing checks it, and a node already removed has poisoned
// links that would be followed here.
void Unlink(FEMinNode*& head, FEMinNode*& tail, FEMinNode* node) {
    if (node->mPrev)
        node->mPrev->mNext = node->mNext;
    else
        head = node->mNext;
    if (node->mNext)
        node->mNext->mPrev = node->mPrev;
    else
        tail = node->mPrev;
    node->mNext = node->mPrev = FEMinNode::kPoison;
}
} // namespace

void FEMinList::AddNode(FEMinNode* after, FEMinNode* node) {
    if (!node) return;
    Link(mHead, mTail, after, node);
    ++mCount;
}

FEMinNode* FEMinList::RemNode(FEMinNode* node) {
    if (!node) return nullptr;
    Unlink(mHead, mTail, node);
    --mCount;
    return node;
}

FEMinNode* FEMinList::FindNode(u32 index) const {
    FEMinNode* node = mHead;
    for (; node && index > 0; --index) node = node->mNext;
    return node;
}

void FEMinList::Purge() {
    while (FEMinNode* node = RemHead()) delete node;
}

u32 FEHash(const char* text) {
    u32 h = 0xFFFFFFFFu;
    if (!text) return h;
    // The sum wraps at 32 bits: for "A" the start times 33 is 0xFFFFFFDF, and adding 65 gives 32.
    for (; *text; ++text) h = h * 33u + u32(s32(static_cast<signed char>(*text)));
    return h;
}

unsigned FEHashUpper(const char* name) { return name ? bStringHashUpper(name) : 0xFFFFFFFFu; }

int FEStricmp(const char* a, const char* b) {
    int ca;
    int cb;
    do {
        // Compared as unsigned, bytes above 0x7F sort after ASCII; "a" against "B" gives 65 - 66 =
        // -1.
        ca = static_cast<unsigned char>(FEUpperCase(*a++));
        cb = static_cast<unsigned char>(FEUpperCase(*b++));
    } while (ca == cb && ca != 0);
    return ca - cb;
}

u32 FESetName(char*& owned, const char* name) {
    char* copy = FEngStrDup(name);
    FEngFree(owned);
    owned = copy;
    return FEHashUpper(name);
}

FENode::FENode(const FENode& other) : FEMinNode(other) { SetName(other.mName); }

FENode& FENode::operator=(const FENode& other) {
    // Assigning a node to itself would free the name still being read. The links stay, so the node
    // keeps its place in its list.
    if (this != &other) SetName(other.mName);
    return *this;
}

FENode::~FENode() { FEngFree(mName); }

void FENode::SetName(const char* name) { mNameHash = FESetName(mName, name); }

FENode* FEList::FindNode(const char* name, FENode* start) const {
    FEMinNode* node = start ? start : mHead;
    if (!name) {
        for (; node; node = node->mNext)
            if (!static_cast<FENode*>(node)->mName) return static_cast<FENode*>(node);
        return nullptr;
    }
    u32 hash = FEHashUpper(name);
    for (; node; node = node->mNext) {
        FENode* named = static_cast<FENode*>(node);
        // Different names can share a hash, so the text decides. The start node is itself tested.
        if (named->mNameHash == hash && named->mName && FEStricmp(named->mName, name) == 0) return named;
    }
    return nullptr;
}

void FERefList::AddNode(FEMinNode* after, FEMinNode* node) {
    // A reference shares its storage with mHead, so linking here would overwrite it.
    if (!node || mIsReference) return;
    Link(mHead, mTail, after, node);
}

FEMinNode* FERefList::RemNode(FEMinNode* node) {
    if (!node || mIsReference) return nullptr;
    Unlink(mHead, mTail, node);
    return node;
}

void FERefList::Purge() {
    if (mIsReference) return;
    while (FEMinNode* node = RemHead()) delete node;
}

FEMinNode* FERefList::GetHead() const {
    const FERefList* list = this;
    // A chain of references ends at an owning list; a cycle cannot be built
    // (ReferenceList refuses one).
    while (list->mIsReference) list = list->mRef;
    return list->mHead;
}

FEMinNode* FERefList::GetTail() const {
    const FERefList* list = this;
    while (list->mIsReference) list = list->mRef;
    return list->mTail;
}

u32 FERefList::GetNumElements() const {
    u32 count = 0;
    // No count is kept, so this walks the nodes, those of the source when referring.
    for (FEMinNode* node = GetHead(); node; node = node->mNext) ++count;
    return count;
}

void FERefList::ReferenceList(FERefList* other) {
    if (!other) {
        if (mIsReference) {
            mIsReference = 0;
            // The union still holds the old reference, which must not be read as a node.
            mHead = nullptr;
            mTail = nullptr;
        } else {
            Purge();
        }
        return;
    }
    // Referring to itself, or to a list that leads back here, would make
    // GetHead loop for ever.
    for (const FERefList* list = other; list; list = list->GetRefSource())
        if (list == this) return;
    // Purging must come before the flag is set: Purge skips a referring list, and storing mRef
    // overwrites mHead, so the owned nodes would leak.
    if (!mIsReference) Purge();
    mIsReference = 1;
    mRef = other;
    mTail = nullptr;
}
