// Test helpers of the event sequencer: starting the event system and the
// sequencer, low memory for blocks and chunks, and a marking event whose
// firings are logged with the context they were fired with.
#pragma once
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"
#include "sim/events/event_sequencer.h"
#include "sim/events/events_test_util.h"
#include "tools/common/byte_writer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace SeqTest {

// Event memory from the C heap (nothing the sequencer allocates must lie
// low), counting what is live so tests can see that engines give theirs back.
class CountingAllocator : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override {
        if (size == 0) return nullptr;
        ++mAllocs;
        ++mLive;
        mBytes += size;
        return std::malloc(size);
    }
    void Free(void* block, u32 size, const char*) override {
        if (block == nullptr) return;
        --mLive;
        mBytes -= size;
        std::free(block);
    }
    long mAllocs = 0; // ever
    long mLive = 0;
    long mBytes = 0;
};

inline CountingAllocator& Allocator() {
    static CountingAllocator sAllocator; // static data: outlives every start
    return sAllocator;
}

// Queues of 16 KB, then the sequencer with room for `capacity` engines.
inline void Start(int capacity = EventSequencer::kDefaultCapacity) {
    EventSys::InitParameters p;
    p.mAllocator = &Allocator();
    p.mBufferSizes[0] = 16384;
    p.mBufferSizes[1] = 16384;
    EventSys::Init(&p);
    EventSys::SetQueueDependancy(1, 0);
    EventSequencer::Init(capacity, false);
}

// 16-byte-aligned copies in static data (below 4 GB), kept until Reset.
class LowMemory {
public:
    static u8* Copy(const std::vector<u8>& bytes) {
        u8* at = Take(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    static u8* Take(size_t size) {
        size_t& used = Used();
        used = (used + 15) / 16 * 16;
        if (used + size > kSize) return nullptr;
        u8* at = Memory() + used;
        used += size;
        return at;
    }
    static void Reset() {
        Used() = 0;
        std::memset(Memory(), 0xCD, kSize);
    }

private:
    static constexpr size_t kSize = 1 << 20;
    static u8* Memory() {
        alignas(16) static u8 sMemory[kSize];
        return sMemory;
    }
    static size_t& Used() {
        static size_t sUsed;
        return sUsed;
    }
};

// One firing of the marking event.
struct Mark {
    u32 mValue;
    EventSys::DynamicData mContext;
};

inline std::vector<Mark>& Marks() {
    static std::vector<Mark> sMarks;
    return sMarks;
}
inline std::vector<u32> MarkValues() {
    std::vector<u32> v;
    for (const Mark& m : Marks()) v.push_back(m.mValue);
    return v;
}

inline constexpr const char* kMarkName = "ESeqTestMark";
inline EventSys::Event* FireMark(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    Marks().push_back(Mark{record->ReadField<u32>(0), context ? *context : EventSys::DynamicData{}});
    return nullptr; // acts when fired
}
inline const EventSys::EventFieldDescription kMarkFields[] = {{EventSys::FieldType::kU32, stringhash32("mValue"), 0, 4}};
inline const EventSys::EventDefinition kMarkDefinition = {stringhash32(kMarkName), kMarkName, EventSys::kEventFireable,
                                                           &FireMark, 1, kMarkFields, 8};
// Registers the marking event once per program.
inline void RegisterMark() {
    static bool sDone = (EventSys::Registry::Register(&kMarkDefinition), true);
    (void)sDone;
}

inline std::vector<u8> U32Bytes(std::initializer_list<u32> words) {
    kltools::ByteWriter w;
    for (u32 v : words) w.U32(v);
    return w.Take();
}

} // namespace SeqTest
