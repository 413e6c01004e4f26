// The script runtime: the one script VM and the fixed pool that serves every
// byte of it. There is no collector: the pool grows between resets, and a
// reset restores it from the snapshot taken right after binding, at a moment
// when no message delivery is in progress.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

struct lua_State;

class LuaRuntimeBase {
public:
    static constexpr u32 kUnitBytes = 8;         // blocks are handed out in 8-byte units
    static constexpr u32 kSmallLists = 16;       // list n holds free blocks of n units, 1 to 15
    static constexpr u32 kDefaultPoolSize = 0x19000;  // 102,400 bytes: the console's VM objects
    static constexpr u32 kDefaultResetMargin = 0x3000; // a reset is wanted once less than this would remain
    static constexpr int kGcThresholdKb = 0x100000;

    // The running runtime; null when there is none. The VM's hooks forward to it.
    static LuaRuntimeBase* mObj;

    // Sizes in bytes. The game passes twice the console's numbers: this
    // host's VM objects are about twice their console size.
    explicit LuaRuntimeBase(u32 poolSize, u32 resetMargin = kDefaultResetMargin);
    virtual void InitializeInternalData();
    // Closes the state, frees the pool, the snapshot and every emergency block.
    virtual ~LuaRuntimeBase();
    LuaRuntimeBase(const LuaRuntimeBase&) = delete;
    LuaRuntimeBase& operator=(const LuaRuntimeBase&) = delete;

    // Where the buffers come from; each returns a block of at least size bytes.
    virtual void* AllocateMemoryPool(u32 size) = 0; // 8-byte aligned
    virtual void* AllocateEmergencyMemory(u32 size);
    virtual void* AllocateSnapshotCompressionBuffer(u32 size); // may give null: the snapshot stays uncompressed
    virtual void* AllocateSnapshotBuffer(u32 size);

    // Makes `runtime` the running one: mObj, InitializeInternalData, CreateState.
    static void Start(LuaRuntimeBase* runtime);
    void CreateState();

    // The VM's block operation: a new block of newSize bytes holding the first
    // min(oldSize, newSize) bytes of `block`, which is released; null for newSize 0.
    void* Resize(void* block, u32 oldSize, u32 newSize);
    // Never null: a full pool hands out emergency blocks from the main heap.
    void* Alloc(u32 size);
    void Free(void* block, u32 size);

    void TakeResetSnapshot();
    void FreeResetSnapshot();
    // Restores the pool as bound; does nothing while a delivery is in progress.
    void ResetHeap();
    // Resets now outside deliveries, else when the outermost one ends.
    void ResetHeapWhenSafe();
    void FreeEmergencyAllocations();

    // Every script run a message causes lies between these two.
    void BeginDelivery() { ++mDeliveryDepth; }
    void EndDelivery();

    // Script table streams (the activities' saved variables). SerializeTable
    // writes the table on the stack top into `out` (null: only measures) and
    // returns the byte count, terminator included; the stack is kept. Keys
    // and values of other types, a userdata over 255 bytes and a table
    // already being written (a table holding itself) are skipped.
    static u32 SerializeTable(lua_State* L, u8* out, bool allowPointers);
    // Reads a stream of at most `length` bytes (saved data: every read is
    // bounded, nesting too). On success the new table is on the stack top and
    // the consumed count is returned; on failure the stack is as it was and 0.
    static u32 DeserializeTable(lua_State* L, const u8* in, u32 length, bool allowPointers);
    // Letters and "_" packed five bits a character; 0 when the text holds anything else.
    static u32 PackIdentifier(const char* text, u8* out);
    // Reads at most `length` packed bytes into `text` (room for `room`
    // characters and the 0); the bytes consumed, 0 when the code never ends
    // inside the input or the text outgrows its room.
    static u32 UnpackIdentifier(const u8* in, u32 length, char* text, u32 room);
    static void CopyUnalignedWord32(void* destination, const void* source);

    // The globals' "__index": resolves E..., M... and binder names on demand.
    static int HandleGlobalIndex(lua_State* L);
    // The panic function: dumps the stack; the VM then exits with status 1.
    static int LuaPanic(lua_State* L);

    lua_State* GetState() const { return mState; }
    u32 GetPoolSize() const { return mPoolSize; }
    u32 GetUsed() const { return mUsed; }
    u8* GetPoolStart() const { return mPoolStart; }
    u32 GetSnapshotUsed() const { return mSnapshotUsed; }
    u32 GetSnapshotBytes() const { return mSnapshotBytes; }
    bool HasSnapshot() const { return mSnapshot != nullptr; }
    bool IsSnapshotCompressed() const { return mSnapshotCompressed; }
    bool IsResetWanted() const { return mResetWanted; }
    int GetDeliveryDepth() const { return mDeliveryDepth; }
    // The first free block of an n-unit list (1 to 15), or null.
    void* GetSmallFreeList(u32 units) const { return units < kSmallLists ? mSmallFreeLists[units] : nullptr; }
    u32 CountLargeFreeEntries() const { return mLargeFree.CountEntries(); }
    u32 CountEmergencyBlocks() const { return mEmergency.mCount; }
    u32 GetEmergencyBytes() const { return mEmergency.mBytes; }
    bool InPool(const void* p) const;

    // Sets mUsed directly (tests: a pool filled to an exact level).
    void SetUsedForTests(u32 used) { mUsed = used; }

private:
    // Exact unit counts (16 and up) to lists of free blocks of that size. The
    // entries live in the free blocks themselves (each is 128 bytes or more):
    // the head block of a list holds the next block of its list, the next head
    // of its bucket and its unit count. Nothing is allocated to keep the map.
    class LargeFreeBlockMap {
    public:
        static constexpr u32 kBuckets = 256;
        void* Pop(u32 units);
        void Push(void* block, u32 units);
        void Clear();
        u32 CountEntries() const;

    private:
        struct Head {
            void* mNextInList;
            Head* mNextHead;
            u32 mUnits;
        };
        Head** Find(u32 units);
        Head* mBuckets[kBuckets] = {};
    };

    // Blocks taken from the main heap while the pool was full, in allocation
    // order; each carries this header in front of the VM's bytes.
    struct EmergencyBlock {
        EmergencyBlock* mNext;
        u32 mSize;
        u32 mPad;
    };
    static_assert(sizeof(EmergencyBlock) % 16 == 0, "VM blocks keep the heap's 16-byte alignment");
    struct EmergencyAllocList {
        EmergencyBlock* mFirst = nullptr;
        EmergencyBlock* mLast = nullptr;
        u32 mCount = 0;
        u32 mBytes = 0;
    };

    void* AllocEmergency(u32 size);
    bool FreeEmergency(void* block);

    lua_State* mState = nullptr;
    u32 mPoolSize;
    u32 mUsed = 0;           // bump offset, a multiple of 8
    u8* mPoolStart = nullptr; // owned (AllocateMemoryPool), freed with bFree
    void* mSmallFreeLists[kSmallLists] = {}; // entry 0 stays null
    LargeFreeBlockMap mLargeFree;
    EmergencyAllocList mEmergency;
    u8* mSnapshot = nullptr; // owned (AllocateSnapshotBuffer); null without a snapshot
    u32 mSnapshotUsed = 0;
    u32 mSnapshotBytes = 0;  // length of the snapshot data
    bool mSnapshotCompressed = false;
    bool mResetWanted = false;
    s32 mDeliveryDepth = 0;
    u32 mResetMargin;
};

// Takes its buffers from the pooled heap: pool and snapshot from the main
// pool, emergency blocks and the compression buffer from its other end.
class LuaRuntime : public LuaRuntimeBase {
public:
    using LuaRuntimeBase::LuaRuntimeBase;
    static void Init(u32 poolSize, u32 resetMargin = kDefaultResetMargin);
    // Destroys the running runtime, if any, and clears mObj.
    static void Shutdown();

    // The object itself comes from the main pool too.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void* AllocateMemoryPool(u32 size) override;
    void* AllocateEmergencyMemory(u32 size) override;
    void* AllocateSnapshotCompressionBuffer(u32 size) override;
    void* AllocateSnapshotBuffer(u32 size) override;
};

// Debugging aids: text goes to the console; nothing depends on it.
void DumpStack(lua_State* L);
const char* GetLuaTypeName(int type);
// Prints the table on the stack top, nested tables indented; the stack is kept.
void DebugPrintTable(lua_State* L, const char* label);
