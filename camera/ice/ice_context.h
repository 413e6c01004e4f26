// The camera-track playback contexts and camera groups: where loaded takes
// are found by kind of playback and by a 32-bit group key.
#pragma once
#include "camera/ice/ice_take_format.h"
#include "foundation/base/data_fault.h"
#include "foundation/memory/heap_object.h"

#include <cstdint>

// A list of take records linked through their own next and previous slots.
struct ICETakeList {
    ICETakeData* mHead = nullptr;
    ICETakeData* mTail = nullptr;
    int mCount = 0;

    void Append(ICETakeData* t);
    ICETakeData* Get(int i) const; // null past the end or for negative i
    int IndexOf(const ICETakeData* t) const;
    void Flush(); // unlinks all; records with the allocated flag are freed
};

// Heap-held so that the take records' 4-byte group slots can point at it.
class ICEGroup : public bHeapObject {
public:
    ICEGroup(uint32_t id, int context) : mId(id), mContext(context) {}

    ICETakeData* GetTake(int i) const { return mTakes.Get(i); }
    ICETakeData* GetAssembly(int i) const { return mAssemblies.Get(i); }
    int GetTakeNumber(const ICETakeData* t) const { return mTakes.IndexOf(t); }
    void FlushTakes() { mTakes.Flush(); }
    void FlushAssemblyTakes() { mAssemblies.Flush(); }

    ICEGroup* mNext = nullptr;
    ICEGroup* mPrev = nullptr;
    uint32_t mId;
    int mContext;
    ICETakeList mTakes;
    ICETakeList mAssemblies;
};

class ICEContext {
public:
    ICEContext(int id, const char* name, uint32_t chunkId, bool, bool) : mId(id), mName(name), mChunkId(chunkId) {}
    ICEContext(const ICEContext&) = delete;
    ICEContext& operator=(const ICEContext&) = delete;

    ICEGroup* GetCameraGroup(uint32_t id) const;
    ICEGroup* GetCameraGroupByIndex(int i) const;
    ICEGroup* AddCameraGroup(uint32_t id);
    void RemoveCameraGroup(uint32_t id);
    void RemoveAll();

    ICEContext* mNext = nullptr;
    int mId;
    const char* mName;
    uint32_t mChunkId; // what camera sets name
    int mNumGroups = 0;
    ICEGroup* mGroupHead = nullptr; // owned (removed by RemoveAll, not at exit), in creation order
    ICEGroup* mGroupTail = nullptr;
};

class ICEContextManager {
public:
    static constexpr int kShakeContext = 1000;
    static constexpr int kMaxContexts = 16;

    ICEContextManager();
    void RegisterContext(ICEContext* c);
    ICEContext* GetContextByID(int id) const;
    ICEContext* GetContextByChunkID(uint32_t chunkId) const;
    ICEGroup* GetCameraGroup(int context, uint32_t id) const;
    ICEGroup* AddCameraGroup(int context, uint32_t id);
    void RemoveCameraGroup(int context, uint32_t id);
    void RemoveAll(int context);

    int mNumContexts = 0;
    ICEContext* mHead = nullptr; // not owned: the contexts are static
    ICEContext* mTail = nullptr;
};

extern ICEContextManager TheICEContextManager;

namespace ICE {
void RegisterContext(ICEContext* c);
}

// A set chunk's payload of size bytes, used in place (4-byte aligned, below
// 4 GB). Every size, count and offset is checked before a group's takes are
// converted and linked; a bad set or group is skipped with a report naming the
// file and offset, the first fault kept in fault (may be null). False on any fault.
bool ICELoadCameraSets(ICEChunk* root, uint32_t size, const char* file, DataFault* fault);
// Removes the groups of a loaded payload; every context a set names is emptied.
void ICEUnloadCameraSets(ICEChunk* root, uint32_t size);
