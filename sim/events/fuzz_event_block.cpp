// Fuzz target: preparation of an event data block from arbitrary bytes, then
// the searches, the walk and reference resolution on any block it accepts.
#include "sim/events/event_data.h"
#include "sim/events/pipe.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Counter : public EventSys::Pipe::Group::Processor {
public:
    bool ProcessData(const EventSys::Pipe::Group*, const EventSys::Pipe::Data* entry) override {
        mBytes += entry->GetPayloadSize();
        return true;
    }
    u64 mBytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sBlock[1 << 16]; // static data lies below 4 GB
    if (size > sizeof sBlock) return 0;
    std::memcpy(sBlock, data, size);
    DataFault fault;
    EventSys::Pipe::Group* root = EventSys::Pipe::Group::Deserialize(sBlock, u32(size), true, 0, &fault);
    if (root == nullptr) return 0;

    Counter counter;
    root->ProcessBreadthFirst(counter);
    for (const EventSys::Pipe::Data* d = root->DataBegin(); d != root->DataEnd(); ++d) {
        root->DataLocateTag(d->GetTag());
        root->DataCountType(d->GetType());
        if (root->IsSorted()) root->DataLocateFirst(d->GetType(), d->IsIndexed() ? 0 : 0xFFFFFFFFu, 0xFFFF);
    }
    EventSys::Data::ResolveTagReferences(root, 0);
    return 0;
}
