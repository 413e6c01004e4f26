// The section event queue and its handlers, the trigger packs that raise
// events from a point, and the weather region lists. Main thread only.
#include "world/scenery/section_events.h"
#include "world/scenery/scenery_internal.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "world/track/visible_sections.h"

#include <cstring>

namespace {

// There is one record per function, however often it registers. mRefCount counts the
// registrations, and mMask stays the one given with the first of them.
struct emEventHandler {
    TrackListNode mNode;
    emEventHandlerFunction mFn; // null once removed during a dispatch, until the dispatch ends
    u32 mMask;
    s32 mRefCount;
};

SlotPool* sEventPool = nullptr;
SlotPool* sHandlerPool = nullptr;
TrackList<emEvent> MasterEventQueue;
// Takes the events that handlers add while emProcessAllEvents runs. Were they added to the queue
// being emptied, a handler raising its own event id again would keep that loop going for ever.
TrackList<emEvent> NewDuringDispatch;
TrackList<emEvent> KeptDuringDispatch; // static: list sentinels must lie below 4 GB
// The list emAddEvent appends to. It points at NewDuringDispatch only while a dispatch runs.
TrackList<emEvent>* CurrentEventQueue = &MasterEventQueue;
TrackList<emEventHandler> EventHandlerList;
emEvent* CurrentlyHandlingEvent = nullptr;
// Turns away a nested emProcessAllEvents and makes emRemoveHandler leave its record linked until
// the walk is over.
bool sDispatching = false;

TrackList<EventTriggerPack> EventTriggerPackList;
TrackList<EventTriggerPack> EmptyEventTriggerPackList;
// The shared result of emTriggerEventsInSection, overwritten by later calls, so a caller must read
// it before asking again. The extra entry holds the closing null when all 40 places are used.
emEvent* TriggerEventArray[kMaxTriggerEvents + 1];
constexpr int kTriggerSlot = 5; // the user-info record's sixth slot

TrackList<GenericRegion> RegionLists[kNumRegionTypes];
int RegionCount[kNumRegionTypes];

// The fault's offset counts from the start of the chunk, so the chunk's own offset in the bundle
// is added to give a position in the file.
void RefuseSectionEvents(bChunk* chunk, const DataFault& f, const char* what) {
    OSReport("%s @0x%X: %s refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk) + unsigned(f.mOffset), what,
             f.mText);
}

// Frees the records whose function was nulled. It must not run while emProcessAllEvents walks the
// handlers, since that walk still reads the link of the record it stands on.
void SweepRemovedHandlers() {
    for (emEventHandler* h = EventHandlerList.First(); h;) {
        // Read before the record can be freed, because its link is gone afterwards.
        emEventHandler* next = EventHandlerList.Next(h);
        if (!h->mFn) {
            EventHandlerList.Remove(h);
            bFree(sHandlerPool, h);
        }
        h = next;
    }
}

// The pack's parts, found and checked before anything is written.
struct PackParts {
    EventTriggerPack* mHeader = nullptr;
    vAABBTree* mTree = nullptr;
    EventTrigger* mTriggers = nullptr;
    int mNumTriggers = 0;
};
// Returns false with the fault filled in for a malformed pack. A pack of another version gives
// true with only the header set, so callers must test mVersion before using the rest. Nothing in
// the chunk is changed, which lets the loader and the unloader both call it.
bool FindPackParts(bChunk* chunk, PackParts* out, DataFault* fault) {
    u8* const base = reinterpret_cast<u8*>(chunk);
    bChunk* const end = chunk->GetNext();
    for (bChunk* c = chunk->GetFirstChunk(); c < end; c = c->GetNext()) {
        const u64 at = u64(reinterpret_cast<u8*>(c) - base);
        if (reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(c) < 8) return fault->Set(at, "child header runs past the pack");
        // The size is held against the room behind the 8-byte child header: with 100 bytes left
        // from the child's start, its payload may be 92 bytes at most.
        if (c->GetSize() > u32(reinterpret_cast<u8*>(end) - c->GetData())) return fault->Set(at, "child runs past the pack");
        const u32 id = c->GetID();
        if (id != EventChunks::kHeader && id != EventChunks::kTree && id != EventChunks::kTriggers) continue;
        if (id != EventChunks::kHeader && !out->mHeader) continue; // before the header: ignored
        const scenery_internal::ChildPayload p = scenery_internal::Payload(c, true);
        if (!p.mFits) return fault->Set(at, "child 0x%X too short for its alignment", id);
        if (id == EventChunks::kHeader) {
            if (p.mBytes < sizeof(EventTriggerPack)) return fault->Set(at, "header of %u bytes", p.mBytes);
            out->mHeader = reinterpret_cast<EventTriggerPack*>(p.mData);
            if (out->mHeader->mVersion != 2) return true; // another version: the pack is ignored
            // Compared unsigned, so that 0xFFFFFFFF fails here and does not become section -1 in
            // the loader's cast to int.
            if (out->mHeader->mSectionNumber >= u32(VisibleSectionManager::kMaxSectionNumber))
                return fault->Set(at + 8 + 12, "section number %u", out->mHeader->mSectionNumber);
        } else if (id == EventChunks::kTree) {
            if (p.mBytes < 16) return fault->Set(at, "tree of %u bytes", p.mBytes);
            vAABBTree* tree = reinterpret_cast<vAABBTree*>(p.mData);
            // The count is tested for less than one first, since a negative one would turn into a
            // huge number in the cast. The nodes follow the tree's 16-byte head without a gap.
            if (tree->mNumNodes < 1 || 16u + u32(tree->mNumNodes) * sizeof(vAABB) > p.mBytes)
                return fault->Set(at, "tree of %d nodes in %u bytes", tree->mNumNodes, p.mBytes);
            out->mTree = tree;
        } else {
            out->mTriggers = reinterpret_cast<EventTrigger*>(p.mData);
            // Rounded down to whole 32-byte records: a payload of 100 bytes gives 3 triggers.
            out->mNumTriggers = int(p.mBytes / sizeof(EventTrigger));
        }
    }
    if (!out->mHeader) return fault->Set(8, "no header");
    if (out->mHeader->mVersion != 2) return true;
    // The header's count is the bound for later index checks, so it may be lower than what the
    // chunk holds but not higher.
    if (out->mHeader->mNumTriggers > u32(out->mNumTriggers))
        return fault->Set(8, "%u triggers, the chunk holds %d", out->mHeader->mNumTriggers, out->mNumTriggers);
    if (out->mTree) {
        const vAABB* nodes = reinterpret_cast<const vAABB*>(reinterpret_cast<u8*>(out->mTree) + 16);
        // Only leaves are checked, because emTriggerEventsInSection takes trigger indices from
        // leaves alone. With 3 triggers a leaf may list 0 to 2.
        for (int n = 0; n < out->mTree->mNumNodes; ++n) {
            if (!nodes[n].IsLeaf()) continue;
            for (int i = 0; i < nodes[n].GetNumItems(); ++i)
                if (nodes[n].mIndices[i] < 0 || u32(nodes[n].mIndices[i]) >= out->mHeader->mNumTriggers)
                    return fault->Set(8, "tree leaf %d lists trigger %d of %u", n, nodes[n].mIndices[i], out->mHeader->mNumTriggers);
        }
    }
    return true;
}

} // namespace

// Creates each pool on the first call and leaves it alone on later ones. emAddHandler and
// emAddEvent call it themselves, so no set-up has to come before them.
void emEventManagerInit() {
    if (!sEventPool) sEventPool = bNewSlotPool(int(sizeof(emEvent)), kNumEventSlots, "EventSlotPool", 0);
    if (!sHandlerPool) sHandlerPool = bNewSlotPool(int(sizeof(emEventHandler)), kNumEventHandlerSlots, "EventHandlerSlotPool", 0);
}

// Returns false for a null function, an empty mask or a full pool. A function already listed only
// has its count raised, which needs no slot and so works with a full pool too.
bool emAddHandler(emEventHandlerFunction fn, u32 mask) {
    if (!fn || mask == 0) return false;
    for (emEventHandler* h = EventHandlerList.First(); h; h = EventHandlerList.Next(h))
        if (h->mFn == fn) {
            ++h->mRefCount;
            return true;
        }
    emEventManagerInit();
    if (sHandlerPool->IsFull()) return false;
    emEventHandler* h = static_cast<emEventHandler*>(bOMalloc(sHandlerPool));
    if (!h) return false;
    h->mFn = fn;
    h->mMask = mask;
    h->mRefCount = 1;
    EventHandlerList.AddTail(h);
    return true;
}

// Undoes one registration: after two emAddHandler calls for a function, the first removal leaves
// it active and the second takes it out. An unknown function changes nothing.
void emRemoveHandler(emEventHandlerFunction fn) {
    if (!fn) return;
    for (emEventHandler* h = EventHandlerList.First(); h; h = EventHandlerList.Next(h)) {
        if (h->mFn != fn) continue;
        if (--h->mRefCount > 0) return;
        // During a dispatch the record stays linked, so the walk over the list
        // can go on past it (a handler may remove itself or another).
        h->mFn = nullptr;
        if (!sDispatching) SweepRemovedHandlers();
        return;
    }
}

// The event is queued before the caller has filled it in. That works because dispatch comes later,
// so mKeep and mTrigger can still be set through the returned pointer.
emEvent* emAddEvent(EVENT_ID id) {
    emEventManagerInit();
    if (sEventPool->IsFull()) return nullptr;
    emEvent* e = static_cast<emEvent*>(bOMalloc(sEventPool));
    if (!e) return nullptr;
    // A reused slot holds an old event's data. Zeroing it gives a null mTrigger and an mKeep of 0,
    // so the event is freed after one dispatch unless the caller asks otherwise.
    std::memset(e, 0, sizeof *e);
    e->mID = id;
    CurrentEventQueue->AddTail(e);
    return e;
}

// Hands each queued event, oldest first, to the handlers whose mask shares a bit with its id, in
// order of registration. An event that no handler wants is consumed all the same.
void emProcessAllEvents() {
    if (sDispatching) return;
    sDispatching = true;
    CurrentEventQueue = &NewDuringDispatch;
    TrackList<emEvent>& kept = KeptDuringDispatch;
    while (emEvent* e = MasterEventQueue.First()) {
        CurrentlyHandlingEvent = e;
        for (emEventHandler* h = EventHandlerList.First(); h; h = EventHandlerList.Next(h))
            if (h->mFn && (h->mMask & e->mID)) h->mFn(e);
        // Unlinked only after all handlers have run, and before AddTail or bFree reuses its links
        // or its memory.
        MasterEventQueue.Remove(e);
        // Kept events wait on a list of their own. Put straight back into MasterEventQueue, they
        // would be met again by this same loop, which would then never end.
        if (e->mKeep) kept.AddTail(e);
        else bFree(sEventPool, e);
    }
    CurrentlyHandlingEvent = nullptr;
    // Kept events return ahead of the new ones: if 0x2 is kept and 0x100 was raised meanwhile, the
    // next dispatch handles 0x2, then 0x100.
    while (emEvent* e = kept.First()) {
        kept.Remove(e);
        MasterEventQueue.AddTail(e);
    }
    while (emEvent* e = NewDuringDispatch.First()) {
        NewDuringDispatch.Remove(e);
        MasterEventQueue.AddTail(e);
    }
    CurrentEventQueue = &MasterEventQueue;
    sDispatching = false;
    SweepRemovedHandlers();
}

emEvent* emGetCurrentlyHandlingEvent() { return CurrentlyHandlingEvent; }
// Counts MasterEventQueue only. Called from a handler, it misses the events raised or kept so far
// in that dispatch.
int emCountQueuedEvents() {
    int n = 0;
    for (emEvent* e = MasterEventQueue.First(); e; e = MasterEventQueue.Next(e)) ++n;
    return n;
}

EventTriggerPack* emGetTriggerPack(int section) {
    VisibleSectionUserInfo* user = TheVisibleSectionManager.GetUserInfo(section);
    return user ? static_cast<EventTriggerPack*>(user->mSlots[kTriggerSlot]) : nullptr;
}

// Looks up the one tree leaf around the point and tests only the spheres that leaf lists. At most
// 40 events are raised per call, and null is returned when there are none.
emEvent** emTriggerEventsInSection(const bVector3* point, int section) {
    VisibleSectionUserInfo* user = TheVisibleSectionManager.GetUserInfo(section);
    EventTriggerPack* pack = user ? static_cast<EventTriggerPack*>(user->mSlots[kTriggerSlot]) : nullptr;
    if (!pack || !pack->mTree || !pack->mTriggers) return nullptr;
    vAABB* leaf = pack->mTree->QueryLeaf(point->x, point->y, point->z);
    if (!leaf || !leaf->IsLeaf()) return nullptr;
    int n = 0;
    for (int i = 0; i < leaf->GetNumItems() && n < kMaxTriggerEvents; ++i) {
        const int index = leaf->mIndices[i];
        if (index < 0 || u32(index) >= pack->mNumTriggers) continue;
        EventTrigger* t = &pack->mTriggers.Get()[index];
        const float dx = point->x - t->mX, dy = point->y - t->mY, dz = point->z - t->mZ;
        // Squared distances avoid a root, and the comparison is strict: 5 units from the centre of
        // a sphere of radius 5 gives 25 < 25, so no event.
        if (!(dx * dx + dy * dy + dz * dz < t->mRadius * t->mRadius)) continue;
        emEvent* e = emAddEvent(t->mEventID);
        if (!e) break; // the pool is exhausted: later triggers would fail too
        e->mTrigger = t;
        TriggerEventArray[n++] = e;
    }
    TriggerEventArray[n] = nullptr;
    return n ? TriggerEventArray : nullptr;
}

// Returns 0 only for a chunk of another id. A refused or ignored pack still gives 1, since the
// chunk was this loader's to deal with.
int LoaderEventManager(bChunk* chunk) {
    if (chunk->GetID() != EventChunks::kPack) return 0;
    PackParts parts;
    DataFault fault;
    if (!FindPackParts(chunk, &parts, &fault)) {
        RefuseSectionEvents(chunk, fault, "trigger pack");
        return 1;
    }
    EventTriggerPack* pack = parts.mHeader;
    if (pack->mVersion != 2) return 1;
    VisibleSectionUserInfo* user = TheVisibleSectionManager.AllocateUserInfo(int(pack->mSectionNumber));
    if (!user) {
        fault.Set(8, "no section record free for section %u", pack->mSectionNumber);
        RefuseSectionEvents(chunk, fault, "trigger pack");
        return 1;
    }
    // The section record now points into the chunk's own memory, so UnloaderEventManager has to
    // clear the slot before that memory goes.
    user->mSlots[kTriggerSlot] = pack;
    pack->mTree = parts.mTree;
    pack->mTriggers = parts.mTriggers;
    // The node pointer is set at each load, as the nodes' address depends on where the chunk was
    // placed.
    if (parts.mTree) parts.mTree->mNodes = reinterpret_cast<vAABB*>(reinterpret_cast<u8*>(parts.mTree) + 16);
    pack->mSwapped = 1; // little-endian like this host: nothing to swap
    if (pack->mNumTriggers && pack->mTree && pack->mTriggers) EventTriggerPackList.AddTail(pack);
    else EmptyEventTriggerPackList.AddTail(pack);
    return 1;
}

int UnloaderEventManager(bChunk* chunk) {
    if (chunk->GetID() != EventChunks::kPack) return 0;
    PackParts parts;
    DataFault fault;
    // The checks give the same answer as at load time, because the loader wrote only links,
    // pointers and mSwapped, none of which they read.
    if (!FindPackParts(chunk, &parts, &fault) || parts.mHeader->mVersion != 2) return 1;
    EventTriggerPack* pack = parts.mHeader;
    VisibleSectionUserInfo* user = TheVisibleSectionManager.GetUserInfo(int(pack->mSectionNumber));
    if (!user || user->mSlots[kTriggerSlot] != pack) return 1; // refused at its load
    // Unlinks the pack from whichever of the two pack lists the loader chose.
    pack->mNode.Remove();
    user->mSlots[kTriggerSlot] = nullptr;
    TheVisibleSectionManager.UnallocateUserInfo(int(pack->mSectionNumber));
    return 1;
}

// Weather regions.
void AddRegion(GenericRegion* r) {
    int type = r->mType;
    // Type 0 with a zero mValue104 is listed as type 5, while mType itself stays 0. The list a
    // region is on can therefore differ from its mType.
    if (type == 0 && r->mValue104 == 0.0f) type = 5;
    if (type < 0 || type >= kNumRegionTypes) return;
    RegionLists[type].AddTail(r);
    ++RegionCount[type];
}
// Searches every list for the pointer instead of working the type out again. A region that
// AddRegion turned down is found nowhere and lowers no count.
void RemoveRegion(GenericRegion* r) {
    for (int t = 0; t < kNumRegionTypes; ++t)
        for (GenericRegion* g = RegionLists[t].First(); g; g = RegionLists[t].Next(g))
            if (g == r) {
                RegionLists[t].Remove(r);
                --RegionCount[t];
                return;
            }
}
int GetRegionCount(int type) { return type >= 0 && type < kNumRegionTypes ? RegionCount[type] : 0; }
GenericRegion* GetFirstRegion(int type) { return type >= 0 && type < kNumRegionTypes ? RegionLists[type].First() : nullptr; }

namespace {
struct WeatherParts {
    GenericRegion* mRegions = nullptr;
    int mCount = 0;
};
// Checks the 16-byte head, whose third word is the version and fourth the number of regions, then
// finds the records right behind it.
bool FindWeather(bChunk* chunk, WeatherParts* out, DataFault* fault) {
    const scenery_internal::ChildPayload p = scenery_internal::Payload(chunk, true);
    if (!p.mFits || p.mBytes < 16) return fault->Set(4, "payload of %u bytes", chunk->GetSize());
    const u32* head = reinterpret_cast<const u32*>(p.mData);
    if (head[2] != 2) return fault->Set(u64(p.mData - reinterpret_cast<u8*>(chunk)) + 8, "version %u", head[2]);
    // Dividing the room avoids a product that could overflow: 508 bytes leave 492 behind the head,
    // enough for exactly 3 records of 164.
    if (head[3] > (p.mBytes - 16) / sizeof(GenericRegion))
        return fault->Set(u64(p.mData - reinterpret_cast<u8*>(chunk)) + 12, "%u regions in %u bytes", head[3], p.mBytes);
    out->mRegions = reinterpret_cast<GenericRegion*>(p.mData + 16);
    out->mCount = int(head[3]);
    return true;
}
} // namespace

int LoaderWeatherMan(bChunk* chunk) {
    if (chunk->GetID() != EventChunks::kWeatherRegions) return 0;
    WeatherParts parts;
    DataFault fault;
    if (!FindWeather(chunk, &parts, &fault)) {
        RefuseSectionEvents(chunk, fault, "weather regions");
        return 1;
    }
    for (int i = 0; i < parts.mCount; ++i) AddRegion(&parts.mRegions[i]);
    return 1;
}
// The regions are taken off their lists and the counts lowered with them, so
// that a reloaded track does not count its regions twice.
int UnloaderWeatherMan(bChunk* chunk) {
    if (chunk->GetID() != EventChunks::kWeatherRegions) return 0;
    WeatherParts parts;
    DataFault fault;
    if (!FindWeather(chunk, &parts, &fault)) return 1;
    for (int i = 0; i < parts.mCount; ++i) RemoveRegion(&parts.mRegions[i]);
    return 1;
}

namespace {
bChunkFallback sEventFallback(kFallbackEventManager, &LoaderEventManager, &UnloaderEventManager);
bChunkFallback sWeatherFallback(kFallbackWeatherMan, &LoaderWeatherMan, &UnloaderWeatherMan);
} // namespace

// Queued events and handlers go back to their pools, which stay allocated for the next test.
void ResetSectionEventsForTests() {
    while (emEvent* e = MasterEventQueue.First()) {
        MasterEventQueue.Remove(e);
        bFree(sEventPool, e);
    }
    while (emEventHandler* h = EventHandlerList.First()) {
        EventHandlerList.Remove(h);
        bFree(sHandlerPool, h);
    }
    // Packs and regions lie in chunk memory and not in a pool, so their lists are only emptied and
    // nothing is freed.
    EventTriggerPackList.InitList();
    EmptyEventTriggerPackList.InitList();
    for (int t = 0; t < kNumRegionTypes; ++t) {
        RegionLists[t].InitList();
        RegionCount[t] = 0;
    }
}
