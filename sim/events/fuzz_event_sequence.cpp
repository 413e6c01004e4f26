// Fuzz target: registration of an event-sequence block from arbitrary bytes
// (preparation, resolution and the record checks), then, for a block that is
// accepted, engines made from it driven with its own stimuli and tags over
// time, the events their actions fire run (so stored fields of any value
// reach the catalogue's actions), released, and the block unregistered.
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"
#include "sim/events/event_sequencer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Start() {
    const EventSys::InitParameters p = EventSys::DefaultParameters();
    EventSys::Init(&p);
}

// Every key a record of the block answers or carries: stimuli and tags.
void CollectKeys(const EventSys::Pipe::Group* root, std::vector<u32>& stimuli, std::vector<u32>& tags) {
    for (const EventSys::Pipe::Data* d = root->DataBegin(); d != root->DataEnd(); ++d) {
        if (!d->IsIndexed()) continue;
        if (d->GetType() == EventSys::Data::kTypeState) {
            const auto* s = static_cast<const EventSys::Data::EventSeqState*>(d->GetPayload());
            for (u32 i = 0; i < s->GetNumResponses() && stimuli.size() < 16; ++i) stimuli.push_back(s->GetStimulusKeys()[i]);
        } else if (d->GetType() == EventSys::Data::kTypeAction) {
            const auto* a = static_cast<const EventSys::Data::EventSeqAction*>(d->GetPayload());
            for (u32 i = 0; i < a->GetNumTags() && tags.size() < 16; ++i) tags.push_back(a->GetTagKeys()[i]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sStarted = (Start(), true);
    (void)sStarted;
    alignas(16) static u8 sBlock[1 << 16]; // static data lies below 4 GB
    if (size > sizeof sBlock) return 0;
    std::memcpy(sBlock, data, size);
    EventSequencer::Init(8, false); // forgets the names of the last input
    EventSys::ClearQueues(-1);
    if (EventSequencer::RegisterEngines(sBlock, u32(size)) == 0) return 0;

    const auto* root = reinterpret_cast<const EventSys::Pipe::Group*>(sBlock);
    std::vector<u32> stimuli, tags;
    CollectKeys(root, stimuli, tags);
    std::vector<EventSequencer::Engine*> engines;
    for (const EventSys::Pipe::Data* d = root->DataBegin(); d != root->DataEnd() && engines.size() < 8; ++d) {
        if (!d->IsIndexed() || d->GetType() != EventSys::Data::kTypeEngine) continue;
        const char* name = static_cast<const EventSys::Data::EventSeqEngine*>(d->GetPayload())->GetName();
        if (EventSequencer::Engine* e = EventSequencer::Create(nullptr, EventSys::Hash32(name), 0.0f, 1.0f))
            engines.push_back(e);
    }
    float time = 0.0f;
    for (int step = 0; step < 24; ++step) {
        time += 0.25f;
        for (EventSequencer::Engine* e : engines) {
            if (!stimuli.empty())
                e->ProcessStimulus(EventSys::Hash32(stimuli[step % stimuli.size()]), time, nullptr,
                                   EventSequencer::QueueMode(step % 5));
            if (!tags.empty()) e->FireEventTag(EventSys::Hash32(tags[step % tags.size()]), nullptr);
            if (step == 9) e->Pause(time, nullptr);
            if (step == 12) e->Resume(time, nullptr);
            if (step == 18) e->Complete(time, step % 2 == 0, nullptr);
        }
        EventSequencer::Update(time);
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::ClearQueues(-1);
    }
    if (!engines.empty()) engines[0]->Reset(time);
    EventSequencer::UnregisterEngines(sBlock);
    for (EventSequencer::Engine* e : engines) e->Release();
    return 0;
}
