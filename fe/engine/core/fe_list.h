// The engine's collections and names: intrusive doubly linked lists that own
// their nodes (removed nodes get poisoned links, so a stale use shows), named
// nodes looked up by the upper-case name hash, and key lists that may refer
// to another list's nodes instead of owning copies.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

// Every node on the engine heap: destroying a list deletes its nodes through
// the virtual destructor, and the deleting destructor frees with FEngFree.
class FEMinNode {
public:
    FEMinNode() = default;
    // A copy is a new node: it is on no list.
    FEMinNode(const FEMinNode&) {}
    FEMinNode& operator=(const FEMinNode&) { return *this; }
    virtual ~FEMinNode() = default;

    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void* p);
    static void operator delete(void*, void*) {}

    FEMinNode* GetNext() const { return mNext; }
    FEMinNode* GetPrev() const { return mPrev; }

    // The links of a node on no list.
    static FEMinNode* const kPoison;

    FEMinNode* mNext = kPoison;
    FEMinNode* mPrev = kPoison;
};

class FEMinList {
public:
    FEMinList() = default;
    FEMinList(const FEMinList&) = delete;
    FEMinList& operator=(const FEMinList&) = delete;
    virtual ~FEMinList() { Purge(); }

    // After after, or at the head when after is null; null node: nothing.
    void AddNode(FEMinNode* after, FEMinNode* node);
    void AddTail(FEMinNode* node) { AddNode(mTail, node); }
    // Unlinks and poisons node and returns it; null: nothing.
    FEMinNode* RemNode(FEMinNode* node);
    FEMinNode* RemHead() { return RemNode(mHead); }
    // The index-th node from the head, or null.
    FEMinNode* FindNode(u32 index) const;
    // Removes and deletes every node.
    void Purge();

    u32 GetNumElements() const { return mCount; }
    FEMinNode* GetHead() const { return mHead; }
    FEMinNode* GetTail() const { return mTail; }

    u32 mCount = 0;
    FEMinNode* mHead = nullptr;
    FEMinNode* mTail = nullptr;
};

// h = h * 33 + byte from 0xFFFFFFFF, bytes added as signed values (so that
// both hashes differ only on lower-case letters); null gives 0xFFFFFFFF.
u32 FEHash(const char* text);
// As FEHash over the upper-cased bytes. The key of packages, objects, scripts,
// messages, localised strings and texture names.
unsigned FEHashUpper(const char* name);
inline char FEUpperCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
// Compares upper-cased bytes until a difference or the end of a: the
// difference of the last bytes compared, 0 when equal.
int FEStricmp(const char* a, const char* b);
// Replaces an owned name (engine heap) by a copy of name; returns its FEHashUpper.
u32 FESetName(char*& owned, const char* name);

// A node with an owned name (engine heap) and its FEHashUpper hash.
class FENode : public FEMinNode {
public:
    FENode() = default;
    FENode(const FENode& other);
    FENode& operator=(const FENode& other);
    ~FENode() override;

    // A copy of name and its hash; null: no name, hash 0xFFFFFFFF.
    void SetName(const char* name);
    const char* GetName() const { return mName; }
    u32 GetNameHash() const { return mNameHash; }

    char* mName = nullptr;
    u32 mNameHash = 0xFFFFFFFFu;
};

// A list of FENode.
class FEList : public FEMinList {
public:
    // From start (null: the head), the first node named name, case ignored;
    // for a null name the first node without a name.
    FENode* FindNode(const char* name, FENode* start = nullptr) const;
    using FEMinList::FindNode;
};

// A key list that owns its nodes or refers to another key list, whose nodes
// it then reads and never frees. A referring list ignores additions and
// removals: it owns nothing to change.
class FERefList {
public:
    FERefList() = default;
    FERefList(const FERefList&) = delete;
    FERefList& operator=(const FERefList&) = delete;
    virtual ~FERefList() { Purge(); }

    void AddNode(FEMinNode* after, FEMinNode* node);
    void AddTail(FEMinNode* node) { AddNode(GetTail(), node); }
    FEMinNode* RemNode(FEMinNode* node);
    FEMinNode* RemHead() { return RemNode(GetHead()); }
    // Deletes the nodes of an owning list; a referring list keeps its reference.
    void Purge();
    u32 GetNumElements() const;
    // The head of the list that owns the nodes, following references.
    FEMinNode* GetHead() const;
    FEMinNode* GetTail() const;
    // The referenced list, or null for an owning list.
    FERefList* GetRefSource() const { return mIsReference ? mRef : nullptr; }
    bool IsReference() const { return mIsReference != 0; }
    // other: refer to it (purging owned nodes first); null: become an empty owning list.
    void ReferenceList(FERefList* other);

    u8 mIsReference = 0;
    union {
        FEMinNode* mHead = nullptr; // owning
        FERefList* mRef;            // referring
    };
    FEMinNode* mTail = nullptr;
};
