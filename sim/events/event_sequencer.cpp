// The sequencer's global state, its clock and update pass, the instance map
// of live engines, and the engine operations (which mostly visit every
// system in order).
#include "sim/events/event_sequencer.h"

#include "foundation/memory/fast_mem.h"
#include "sim/events/sequencer_internal.h"
#include "sim/sim/sim_calls.h"

#include <algorithm>
#include <new>

namespace EventSequencer {

namespace Internal {

// Keeps the sequencer's one set of globals and drives the live engines from it. Init makes the
// instance map and the engine data map, and until then Create and Find return null. Create looks
// up the engine data by name, builds the engine with its systems and enters their initial states;
// from then on the update pass advances the systems in the active list, in list order. Systems
// join and leave that list while the pass runs, so index and count are read afresh at each step.
// An engine stays in the instance map until Release destroys it, even after its data is unloaded.
Globals gSequencer;
u32 gStateChainDepth;

// Does not look for duplicates; StartAction calls it only for a system that is not in the list.
bool AppendActiveSystem(System* system) {
    if (gSequencer.mNumActiveSystems >= kMaxActiveSystems) return false;
    gSequencer.mActiveSystemList[gSequencer.mNumActiveSystems++] = system;
    return true;
}

} // namespace Internal

namespace {

using Internal::gSequencer;
constexpr const char* kInstanceMapName = "EventSequencer::InstanceMap";
constexpr const char* kDataMapName = "EventSequencer::DataMap";
constexpr const char* kEngineName = "EventSequencer::Engine";
constexpr const char* kSequencerSystemName = "EventSequencer::System";

// The maps of the last start and the allocator that made them, given back
// to it when the sequencer starts again.
EventSys::IAllocator* sMapsAllocator;

// The allocator is a global, so it is switched for the destructor and the free, which both have to
// reach the allocator that made the map, and then switched back. On a first start the map is null
// and sMapsAllocator is not used.
template <class Map>
void GiveBack(Map*& map) {
    if (map == nullptr) return;
    EventSys::IAllocator* current = EventSys::Internal::Allocator;
    EventSys::Internal::Allocator = sMapsAllocator;
    map->~Map();
    EventSys::Internal::Free(map, sizeof(Map), "EventSequencer");
    EventSys::Internal::Allocator = current;
    map = nullptr;
}

template <class Map>
Map* MakeMap(const char* name) {
    void* at = EventSys::Internal::Alloc(sizeof(Map), "EventSequencer");
    return at ? new (at) Map(name) : nullptr;
}

// The binary search needs ascending handles, which Create provides by counting up and appending.
Internal::InstanceNode* FindNode(unsigned handle) {
    Internal::InstanceMap* map = gSequencer.mInstanceMap;
    if (map == nullptr) return nullptr;
    auto* at = std::lower_bound(map->begin(), map->end(), handle,
                                [](const Internal::InstanceNode& n, unsigned h) { return n.mHandle < h; });
    return (at != map->end() && at->mHandle == handle) ? at : nullptr;
}

// Started by the event system; set and advanced by the simulation (its clock
// at start, every tick's step).
[[maybe_unused]] const bool sStart = (EventSys::SetSequencerStart(&Init), true);
[[maybe_unused]] const bool sClocked =
    (Sim::gPartCalls.mResetSequencer = &Reset, Sim::gPartCalls.mUpdateSequencer = &UpdateDelta, true);

} // namespace

// The old maps go back before sMapsAllocator is overwritten, as GiveBack reads it. Engine data
// registered earlier is dropped with its map, so blocks have to be registered again. A capacity of
// 0 or less makes Create refuse every engine.
void Init(int capacity, bool keepStrings) {
    GiveBack(gSequencer.mInstanceMap);
    GiveBack(gSequencer.mEngineData);
    sMapsAllocator = EventSys::Internal::Allocator;
    gSequencer.mCapacity = capacity > 0 ? u32(capacity) : 0;
    gSequencer.mInstanceMap = MakeMap<Internal::InstanceMap>(kInstanceMapName);
    if (gSequencer.mInstanceMap != nullptr) gSequencer.mInstanceMap->reserve(gSequencer.mCapacity);
    // Create counts up before use, so the first handle is 1; event data uses 0 for no engine.
    gSequencer.mLastHandle = 0;
    gSequencer.mLastUpdateTime = 0.0f;
    gSequencer.mNumActiveSystems = 0;
    gSequencer.mEngineData = MakeMap<Internal::DataMap>(kDataMapName);
    gSequencer.mKeepStrings = keepStrings;
}

// Sets the clock without updating a system; the next UpdateDelta counts on from here.
void Reset(float time) { gSequencer.mLastUpdateTime = time; }

// A time that does not move forward is ignored. With A, B, C in the list, B leaving at index 1
// moves C into slot 1, so the index stays and C is not skipped.
void Update(float time) {
    if (!(time > gSequencer.mLastUpdateTime)) return;
    for (u32 i = 0; i < gSequencer.mNumActiveSystems;) {
        if (!gSequencer.mActiveSystemList[i]->Update(i, time)) ++i;
    }
    // Set after the pass, so GetClock still gives the previous time to events fired during it.
    gSequencer.mLastUpdateTime = time;
}

void UpdateDelta(float step) {
    if (step <= 0.0f) return;
    Update(gSequencer.mLastUpdateTime + step);
}

bool EraseActiveSystem(unsigned index) {
    if (index >= gSequencer.mNumActiveSystems) return false;
    System** list = gSequencer.mActiveSystemList;
    // Closes the gap and keeps the order, which the update pass relies on. Copying to the left
    // within one array is valid for std::copy.
    std::copy(list + index + 1, list + gSequencer.mNumActiveSystems, list + index);
    --gSequencer.mNumActiveSystems;
    return true;
}

float GetClock() { return gSequencer.mLastUpdateTime; }
u32 GetNumActiveSystems() { return gSequencer.mNumActiveSystems; }
System* GetActiveSystem(u32 index) {
    return index < gSequencer.mNumActiveSystems ? gSequencer.mActiveSystemList[index] : nullptr;
}
u32 GetNumEngines() { return gSequencer.mInstanceMap ? gSequencer.mInstanceMap->size() : 0; }

// Handles count up within one start, so the handle of a released engine gives null and not a newer
// engine.
Engine* Find(unsigned handle) {
    Internal::InstanceNode* node = FindNode(handle);
    return node ? node->mEngine : nullptr;
}

Engine* Create(IContext* context, Hash32 engineName, float time, float rate) {
    Internal::InstanceMap* map = gSequencer.mInstanceMap;
    // Init reserved room for mCapacity nodes, so this limit also keeps the map within its reserve.
    if (map == nullptr || map->size() >= gSequencer.mCapacity) return nullptr;
    const EventSys::Pipe::Data* entry = FindEngineData(engineName);
    if (entry == nullptr) return nullptr;
    const auto* data = static_cast<const EventSys::Data::EventSeqEngine*>(entry->GetPayload());

    // Both memory blocks are obtained before anything is constructed, so a failure only has to
    // give back raw memory.
    void* at = Engine::operator new(sizeof(Engine));
    if (at == nullptr) return nullptr;
    const u32 n = data->GetNumSystems();
    System* systems = nullptr;
    if (n != 0) {
        systems = static_cast<System*>(EventSys::Internal::Alloc(u64(n) * sizeof(System), kSequencerSystemName));
        if (systems == nullptr) {
            Engine::operator delete(at, sizeof(Engine));
            return nullptr;
        }
    }
    // The global form is needed because the class's own operator new hides placement new.
    Engine* engine = ::new (at) Engine(data, context, ++gSequencer.mLastHandle);
    // In the map before the first state is entered, so events fired from there can already find
    // the engine by its handle.
    map->push_back(Internal::InstanceNode{engine->mHandle, engine});
    engine->mSystems = systems;
    for (u32 i = 0; i < n; ++i) new (&systems[i]) System(engine, data->GetSystem(i));
    // Must be set before SetState: the event data calls System::ID, which reaches the first system
    // through GetSystemByIndex, and that gives null while the count is 0.
    engine->mNumSystems = n;
    for (u32 i = 0; i < n; ++i) systems[i].InternalReset(rate);
    // A separate loop, so every system is built and reset before the first entry event can reach
    // one of them.
    for (u32 i = 0; i < n; ++i) systems[i].SetState(time, Hash32(systems[i].GetInitialState()));
    engine->ProcessStimulus(gCreateStimulus, time, nullptr, QUEUE_ALLOW);
    return engine;
}

void* DynamicContext::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "DynamicContext"); }
void DynamicContext::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "DynamicContext"); }

void* Engine::operator new(std::size_t size) { return EventSys::Internal::Alloc(size, kEngineName); }
void Engine::operator delete(void* p, std::size_t size) { EventSys::Internal::Free(p, size, kEngineName); }

Engine::Engine(const EventSys::Data::EventSeqEngine* data, IContext* context, u32 handle)
    : mData(data), mContext(context), mSystems(nullptr), mNumSystems(0), mHandle(handle), mVerbose(false) {}

// Destroying a system takes it out of the active list but fires no events; Unload is the call that
// does. The array is freed before mNumSystems is cleared, because its size is computed from the
// count.
Engine::~Engine() {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].~System();
    if (mSystems != nullptr) EventSys::Internal::Free(mSystems, u64(mNumSystems) * sizeof(System), kSequencerSystemName);
    mSystems = nullptr;
    mNumSystems = 0;
    if (Internal::InstanceNode* node = FindNode(mHandle)) gSequencer.mInstanceMap->erase(node);
}

void Engine::Release() { delete this; }

const char* Engine::Name() const { return mData ? mData->GetName() : nullptr; }

void Engine::Unload() {
    if (!IsLoaded()) return;
    // The systems go first: their unload events read the system key through mData. The engine
    // itself stays in the map and still has to be released.
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Unload();
    mData = nullptr;
}

u32 Engine::GetSystemID(unsigned i) const {
    if (mData == nullptr || i >= mData->GetNumSystems()) return 0;
    return mData->GetSystemKeys()[i];
}

System* Engine::GetSystemByIndex(unsigned i) const { return i < mNumSystems ? &mSystems[i] : nullptr; }

System* Engine::FindSystem(Hash32 key) const {
    if (mData == nullptr) return nullptr;
    // An index outside the array, as for an unknown key, gives null.
    u32 i = mData->FindSystemIndex(key.GetValue());
    return i < mNumSystems ? &mSystems[i] : nullptr;
}

bool Engine::AnySystemInAction() const {
    for (u32 i = 0; i < mNumSystems; ++i)
        if (mSystems[i].IsInAction()) return true;
    return false;
}

bool Engine::ProcessStimulus(Hash32 system, Hash32 stimulus, float time, IContext* context, QueueMode mode) {
    if (!IsLoaded()) return false;
    System* s = FindSystem(system);
    return s != nullptr && s->ProcessStimulus(stimulus, time, context, mode);
}

// Offers the stimulus to every system, even after one has taken it; true means at least one did.
bool Engine::ProcessStimulus(Hash32 stimulus, float time, IContext* context, QueueMode mode) {
    if (!IsLoaded()) return false;
    bool any = false;
    for (u32 i = 0; i < mNumSystems; ++i)
        if (mSystems[i].ProcessStimulus(stimulus, time, context, mode)) any = true;
    return any;
}

bool Engine::Trigger(float time, IContext* context, QueueMode mode) {
    return ProcessStimulus(gTriggerStimulus, time, context, mode);
}

// Fires at the time of the last finished update, as no time is passed in.
bool Engine::FireEventTag(Hash32 tag, IContext* context) {
    if (!IsLoaded()) return false;
    bool any = false;
    for (u32 i = 0; i < mNumSystems; ++i)
        if (mSystems[i].FireEventTag(tag, context)) any = true;
    return any;
}

void Engine::Flush() {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Flush();
}

// Goes in system order, so an event fired by one system's stop can still start an action in a
// system already passed.
void Engine::Stop(float time, bool flush, IContext* context) {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Stop(time, flush, context);
}

void Engine::Complete(float time, bool flush, IContext* context) {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Complete(time, flush, context);
}

void Engine::Pause(float time, IContext* context) {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Pause(time, context);
}

// Systems that are not paused ignore this, so their action time does not shift.
void Engine::Resume(float time, IContext* context) {
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Resume(time, context);
}

void Engine::Reset(float time) {
    if (!IsLoaded()) return;
    // The current rate is handed back in, so a reset keeps the speed of each system.
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].Reset(time, mSystems[i].GetActionRate(), nullptr);
    for (u32 i = 0; i < mNumSystems; ++i) mSystems[i].ProcessStimulus(gCreateStimulus, time, nullptr, QUEUE_ALLOW);
}

} // namespace EventSequencer
