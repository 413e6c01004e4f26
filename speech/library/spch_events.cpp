// Speech event databases and their Csis subscriptions, the 16-entry event
// queue shared by the 8 channels, the pick of the pending event a channel
// speaks, and the public entry points that choose and play.
#include "speech/library/spch_internal.h"
#include "sndlib/csis/csis.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

using namespace SpchFormat;

// Speech events enter through iSPCH_CsisCb or SPCH_AddEventV, which pack the event word and its
// parameters into an allocated block and pass it to iSPCH_AddEvent; that finds the event in the
// registered databases and fills a queue entry. SPCH_Play speaks a sentence already chosen for the
// channel or has SPCH_Choose pick the best pending entry, while SPCH_PlayLastEvent goes straight
// to the newest one. Queue entries own their blocks but only point into the databases.
// iSPCH_InitEventQueue has to run before the first event, because zeroed mLast values would name
// entry 0.
EventDatInfo gEventDats[kSpchEventDbs];
VoxEventQueue gVoxEvents;
// Tick of the latest queued event; with gLastSubTick it orders events added within one tick.
u32 gLastTick = 0;
u16 gLastSubTick = 0;
VoxInGame gVoxInGame[kSpchChannels];
int gFilterSetting[kSpchChannels] = {};
// Added to the clock in iSPCH_ChooseEventSearch only, so a positive value makes events expire that
// many ticks early when a channel chooses.
int gPreLoadTicks = 0;
// Nonzero while iSPCH_AddEvent runs; a nested add returns 0 and leaves its block with the caller.
int gAddEventStatus = 0;
int gSPCHPlayStatus = 0;

// ---- start-up resets --------------------------------------------------------------

void iSPCH_InitEventDat() {
    for (EventDatInfo& d : gEventDats) d = EventDatInfo{};
}

void iSPCH_InitInGame() {
    for (VoxInGame& g : gVoxInGame) {
        g.mSpec = EventSpec{};
        // 0xFFFF stands for no last event; FollowListOfLastPlayed tests for it.
        g.mSpec.mEventId = 0xFFFF;
        g.mCount = 0;
    }
}

void iSPCH_InitEventQueue() {
    for (int c = 0; c < kSpchChannels; ++c) {
        gVoxEvents.mCount[c] = 0;
        gVoxEvents.mLast[c] = -1;
    }
    // Each entry owns its data block, so the block is released before the entry is overwritten. A
    // fresh entry has channel 0xFF, which iSPCH_ClearEvent leaves out of the channel counts.
    for (VoxQueueEntry& e : gVoxEvents.mEntries) {
        iSPCH_MemFree(e.mData);
        e = VoxQueueEntry{};
    }
    gLastTick = 0;
    gLastSubTick = 0;
}

// ---- lookups by EventSpec ----------------------------------------------------------

int iSPCH_FindEventDatInfo(const EventSpec* eventKey, EventDatInfo** info) {
    // The pair mDatId and mSubId identifies a database. *info is written only on success, so
    // callers test the result first.
    for (EventDatInfo& d : gEventDats) {
        if (!d.mDatabase) continue;
        const VoxEventDbHdr& h = DbHdr(d.mDatabase);
        if (h.mDatId == eventKey->mDatId && h.mSubId == eventKey->mSubId) {
            *info = &d;
            return 1;
        }
    }
    return 0;
}

// Linear search of the event table by 16-bit id. The result points into the database itself; null
// covers both an unknown database and an unknown event.
const u8* iSPCH_FindEvent(const EventSpec* eventKey) {
    EventDatInfo* d;
    if (!iSPCH_FindEventDatInfo(eventKey, &d)) return nullptr;
    const u32 n = EventCount(d->mDatabase);
    for (u32 i = 0; i < n; ++i) {
        const u8* e = d->mDatabase + EventOffset(d->mDatabase, i);
        if (Be16(EventHdr(e).mId) == eventKey->mEventId) return e;
    }
    return nullptr;
}

int iSPCH_FindEventChannel(const EventSpec* eventKey, unsigned* channel) {
    EventDatInfo* d;
    if (!iSPCH_FindEventDatInfo(eventKey, &d)) return 0;
    *channel = d->mChannel;
    return 1;
}

int iSPCH_GetDatID(const EventSpec* eventKey, unsigned* datId) {
    EventDatInfo* d;
    if (!iSPCH_FindEventDatInfo(eventKey, &d)) return 0;
    *datId = DbHdr(d->mDatabase).mDatId;
    return 1;
}

int iSPCH_GetGlobalMatchParmsArray(const EventSpec* eventKey, u8** parms, unsigned* count) {
    EventDatInfo* d;
    if (!iSPCH_FindEventDatInfo(eventKey, &d)) return 0;
    *parms = d->mDatabase + GlobalParmsOffset(d->mDatabase);
    *count = DbHdr(d->mDatabase).mGlobalCount;
    return 1;
}

int iSPCH_GetFilterLength(const EventSpec* eventKey) {
    EventDatInfo* d;
    if (!iSPCH_FindEventDatInfo(eventKey, &d)) return 0;
    return int(Be16(DbHdr(d->mDatabase).mFilterLength));
}

// ---- databases ------------------------------------------------------------------------

void SPCH_ClearMatchParmSettings(unsigned long channel) {
    for (EventDatInfo& d : gEventDats) {
        if (!d.mDatabase || d.mChannel != channel) continue;
        u8* parms = d.mDatabase + GlobalParmsOffset(d.mDatabase);
        // 0xFF is the cleared value. These bytes lie in the database image, in the range
        // CheckEventDb marks as written.
        for (u32 i = 0; i < DbHdr(d.mDatabase).mGlobalCount; ++i) parms[i] = 0xFF;
    }
}

void SPCH_GetEventDatInfo(char* database, int* subId, int* datId) {
    const VoxEventDbHdr& h = DbHdr(reinterpret_cast<u8*>(database));
    *subId = h.mSubId;
    *datId = h.mDatId;
}

// The ids are narrowed without a check: an eventId of 0x10007 becomes 7.
EventSpec SPCH_MakeEventSpec(int subId, int datId, int eventId) {
    EventSpec s;
    s.mEventId = u16(eventId);
    s.mDatId = u8(datId);
    s.mSubId = u8(subId);
    return s;
}

// user is not an address but the event word that iSPCH_InitCsis stored in mData. The event is
// looked up anew on each call, so a call for an unregistered database has no effect.
void iSPCH_CsisCb(Csis::Parameter* parameters, void* user) {
    const EventSpec eventKey = EventSpec::FromWord(u32(reinterpret_cast<uintptr_t>(user)));
    const u8* event = iSPCH_FindEvent(&eventKey);
    if (!event) return;
    // A negative count is no parameter list: the call carries no event.
    const s8 count = EventHdr(event).mParmCount;
    if (count < 0 || (count > 0 && !parameters)) return;
    auto* data = static_cast<unsigned*>(iSPCH_MemAlloc(4 + 4 * unsigned(count)));
    if (!data) return;
    data[0] = eventKey.Word();
    if (count) std::memcpy(data + 1, parameters, 4 * size_t(count));
    // A queued block belongs to the queue; a refused one must be freed here.
    if (!iSPCH_AddEvent(data)) iSPCH_MemFree(data);
}

// Subscribes every event of a checked database to its Csis function. The
// client nodes (native list links) do not fit the records' 16 bytes: they are
// taken from the game's memory in one block that stays while the functions
// are subscribed, which is for the rest of the run.
void iSPCH_InitCsis(void* database) {
    if (!database) return;
    u8* db = static_cast<u8*>(database);
    VoxEventDbHdr& h = *reinterpret_cast<VoxEventDbHdr*>(db);
    const u32 csis = Be32(h.mCsisOffset);
    // An offset of 0 means the database has no subscriptions, and mSubscribed keeps a second call
    // from subscribing the same records twice.
    if (!csis || h.mSubscribed) return;
    const u32 events = EventCount(db);
    auto* clients = static_cast<Csis::FunctionClient*>(iSPCH_MemAlloc(events * sizeof(Csis::FunctionClient)));
    // Testing the end of the block covers every client in it. On failure mSubscribed stays 0, so a
    // later call can try again.
    if (events && (!clients || !Ptr32<Csis::FunctionClient>::Fits(clients + events))) {
        iSPCH_MemFree(clients);
        return;
    }
    // The names begin right after the last record, and each mName counts from here; DbWalk::Run
    // checks the same arithmetic.
    const char* names = reinterpret_cast<const char*>(db + csis + events * sizeof(VoxCsisRecord));
    for (u32 i = 0; i < events; ++i) {
        auto* rec = reinterpret_cast<VoxCsisRecord*>(db + csis + i * sizeof(VoxCsisRecord));
        const u8* event = db + EventOffset(db, i);
        EventSpec eventKey;
        eventKey.mEventId = u16(Be16(EventHdr(event).mId));
        eventKey.mDatId = h.mDatId;
        eventKey.mSubId = h.mSubId;
        // The record keeps its name offset: the host's interface id holds a native address.
        const Csis::InterfaceId id{names + Be32(rec->mName), s16(Be16(rec->mClassId)), s16(Be16(rec->mFunctionId))};
        auto* handle = new (rec->mHandle) Csis::FunctionHandle();
        handle->Set(&id);
        PutBe32(rec->mUser, eventKey.Word());
        Csis::FunctionClient* client = new (&clients[i]) Csis::FunctionClient();
        client->mCallback = iSPCH_CsisCb;
        client->mData = reinterpret_cast<void*>(uintptr_t(eventKey.Word()));
        Csis::Function::Subscribe(handle, client);
    }
    h.mSubscribed = 1;
}

// The image is checked whole, then registered by address without a copy, so the caller must keep
// it in place. The result is 1 only when a free slot was taken: ids that are already registered,
// or eight filled slots, give 0.
int SPCH_AddEventDB(char* database, unsigned size, unsigned channel) {
    if (channel >= kSpchChannels) return 0;
    u8* db = reinterpret_cast<u8*>(database);
    // The subscription records hold Csis handles in place: 4-byte words.
    if (!db || reinterpret_cast<uintptr_t>(db) % 4) return 0;
    // A failed allocation needs no test of its own, since CheckEventDb returns false on null
    // scratch.
    u8* scratch = static_cast<u8*>(iSPCH_MemAlloc(EventDbScratchBytes(size)));
    const bool whole = CheckEventDb(db, size, scratch, nullptr);
    iSPCH_MemFree(scratch);
    if (!whole) return 0;
    const VoxEventDbHdr& h = DbHdr(db);
    int result = 0;
    bool duplicate = false;
    for (const EventDatInfo& d : gEventDats)
        if (d.mDatabase && DbHdr(d.mDatabase).mDatId == h.mDatId && DbHdr(d.mDatabase).mSubId == h.mSubId)
            duplicate = true;
    if (!duplicate) {
        for (EventDatInfo& d : gEventDats) {
            if (d.mDatabase) continue;
            d = {db, size, channel};
            result = 1;
            break;
        }
    }
    SPCH_ClearMatchParmSettings(channel);
    iSPCH_InitCsis(db);
    return result;
}

// ---- the queue ----------------------------------------------------------------------------

void iSPCH_ClearEvent(int index) {
    if (index < 0 || index >= kSpchQueueEntries) return;
    VoxQueueEntry& e = gVoxEvents.mEntries[index];
    iSPCH_MemFree(e.mData);
    e.mData = nullptr;
    e.mInUse = 0;
    if (e.mChannel < kSpchChannels) {
        // mLast must not go on naming a freed entry, or SPCH_PlayLastEvent would pick it up; -1
        // means no last event.
        if (gVoxEvents.mLast[e.mChannel] == index) gVoxEvents.mLast[e.mChannel] = -1;
        if (gVoxEvents.mCount[e.mChannel] > 0) --gVoxEvents.mCount[e.mChannel];
    }
}

namespace {

u32 Priority(const u8* event) { return Be16(EventHdr(event).mPriority); }
u32 Timeout(const u8* event) { return Be16(EventHdr(event).mTimeout); }
// A timeout of 0 never expires, and the unsigned difference stays right when the tick counter
// wraps. With a timeout of 100, an event added at tick 1000 is still valid at 1100 and expired at
// 1101.
bool Expired(const VoxQueueEntry& e, u32 now) { return Timeout(e.mEvent) && now - e.mTick > Timeout(e.mEvent); }

// Finds room in three steps: a free entry, then the first expired one on any channel, then the
// first entry of the same channel whose priority is not above the new event's. -1 means there is
// no room for the new event.
int TakeEntry(const u8* event, unsigned channel) {
    for (int i = 0; i < kSpchQueueEntries; ++i)
        if (!gVoxEvents.mEntries[i].mInUse) return i;
    const u32 now = u32(SPCHEXT_gettick());
    for (int i = 0; i < kSpchQueueEntries; ++i) {
        if (Expired(gVoxEvents.mEntries[i], now)) {
            iSPCH_ClearEvent(i);
            return i;
        }
    }
    for (int i = 0; i < kSpchQueueEntries; ++i) {
        VoxQueueEntry& e = gVoxEvents.mEntries[i];
        if (e.mChannel != channel || Priority(e.mEvent) > Priority(event)) continue;
        // The old mData stays in the entry; iSPCH_AddEvent frees it when it fills the slot.
        e.mInUse = 0;
        if (gVoxEvents.mCount[channel] > 0) --gVoxEvents.mCount[channel];
        return i;
    }
    return -1;
}

} // namespace

// On 1 the queue has taken over data; on 0 the caller still owns it. With kEventPlayAtOnce the
// block may already be freed on return, so a caller must not touch it after a 1.
int iSPCH_AddEvent(unsigned* data) {
    if (gAddEventStatus) return 0;
    if (!data) return 0;
    gAddEventStatus = 1;
    const EventSpec eventKey = EventSpec::FromWord(data[0]);
    const u8* event = iSPCH_FindEvent(&eventKey);
    unsigned channel = 0;
    int result = 0;
    if (event && iSPCH_FindEventChannel(&eventKey, &channel) && iSPCH_Rand(100, -1) <= EventHdr(event).mProbability) {
        const int index = TakeEntry(event, channel);
        if (index >= 0) {
            const u32 now = u32(SPCHEXT_gettick());
            // Adds within one tick are numbered: the first three events at tick 500 get sub-ticks
            // 0, 1 and 2.
            gLastSubTick = now == gLastTick ? u16(gLastSubTick + 1) : 0;
            gLastTick = now;
            VoxQueueEntry& e = gVoxEvents.mEntries[index];
            if (e.mData != data) iSPCH_MemFree(e.mData);
            e = {now, gLastSubTick, 1, u8(channel), event, data};
            ++gVoxEvents.mCount[channel];
            gVoxEvents.mLast[channel] = index;
            // The count and mLast must be set by now, because SPCH_PlayLastEvent finds the entry
            // through mLast and then clears it. If a play is already running it returns 0 and the
            // event stays queued.
            if (EventHdr(event).mFlags & kEventPlayAtOnce) SPCH_PlayLastEvent(channel);
            result = 1;
        }
    }
    gAddEventStatus = 0;
    return result;
}

int SPCH_AddEventV(int eventKey, int count, ...) {
    const EventSpec s = EventSpec::FromWord(u32(eventKey));
    const u8* event = iSPCH_FindEvent(&s);
    if (!event || count < 0) return 0;
    // Every block holds exactly the event's parameters, so that each data
    // word the event names lies inside it: missing arguments read 0.
    const u32 words = iSPCH_EventParmCount(event);
    auto* data = static_cast<unsigned*>(iSPCH_MemAlloc(4 + 4 * words));
    if (!data) return 0;
    data[0] = s.Word();
    va_list args;
    va_start(args, count);
    // For an event with three parameters, count 2 leaves the third word 0, and with count 5 the
    // last two arguments are not read.
    for (u32 i = 0; i < words; ++i) data[1 + i] = i < u32(count) ? va_arg(args, unsigned) : 0;
    va_end(args);
    const int result = iSPCH_AddEvent(data);
    if (!result) iSPCH_MemFree(data);
    return result;
}

void SPCH_SetPreLoadTicks(int ticks) { gPreLoadTicks = ticks; }

// ---- choosing what a channel says -------------------------------------------------------------

namespace {

// The list is a count byte, a byte skipped here, then the 16-bit event ids.
bool InFollowList(const u8* follow, u32 eventId) {
    for (u32 i = 0; i < follow[0]; ++i)
        if (Be16(follow + 2 + 2 * i) == eventId) return true;
    return false;
}

// Newer first: a larger tick, then a larger sub-tick.
bool AddedBefore(const VoxQueueEntry& a, const VoxQueueEntry& b) {
    return a.mTick < b.mTick || (a.mTick == b.mTick && a.mSubTick < b.mSubTick);
}

// Null means no restriction: there is no last event, it is not found, or it has no follow list.
const u8* FollowListOfLastPlayed(unsigned channel) {
    const EventSpec& last = gVoxInGame[channel].mSpec;
    if (last.mEventId == 0xFFFF) return nullptr;
    const u8* event = iSPCH_FindEvent(&last);
    if (!event || !(EventHdr(event).mFlags & kEventFollowList)) return nullptr;
    return event + EventLayout(event).mFollow;
}

} // namespace

// Expired entries of the channel are cleared during the scan, even those the follow list would
// skip. Among the rest the highest priority wins, then the newest; -1 means none is left.
int iSPCH_ChooseEventSearch(const u8* follow, unsigned channel) {
    const u32 now = u32(SPCHEXT_gettick() + gPreLoadTicks);
    int best = -1;
    for (int i = 0; i < kSpchQueueEntries; ++i) {
        const VoxQueueEntry& e = gVoxEvents.mEntries[i];
        if (!e.mInUse || e.mChannel != channel) continue;
        if (Expired(e, now)) {
            iSPCH_ClearEvent(i);
            continue;
        }
        if (follow && !InFollowList(follow, Be16(EventHdr(e.mEvent).mId))) continue;
        if (best >= 0) {
            const VoxQueueEntry& b = gVoxEvents.mEntries[best];
            const u32 p = Priority(e.mEvent), bp = Priority(b.mEvent);
            const u32 age = now - e.mTick, bestAge = now - b.mTick;
            // Comparing ages instead of raw ticks keeps the order right over a counter wrap. At
            // equal priority, age 5 beats age 9, and equal ages leave it to the larger sub-tick.
            if (p < bp || (p == bp && (age > bestAge || (age == bestAge && e.mSubTick <= b.mSubTick)))) continue;
        }
        best = i;
    }
    return best;
}

int iSPCH_ChooseSingleSentence(int index) {
    if (index < 0 || index >= kSpchQueueEntries) return 0;
    unsigned* data = gVoxEvents.mEntries[index].mData;
    if (!data) return 0;
    int a = iSPCH_ChooseSentence(data);
    // Only a result of exactly 0 goes to the callback. A positive answer retries and allows a
    // further attempt, 0 retries one last time, and a negative answer gives up without a retry.
    if (a == 0 && gReparmCb) {
        for (int attempt = 0; a <= 0; ++attempt) {
            const int r = gReparmCb(attempt, data);
            if (r >= 0) a = iSPCH_ChooseSentence(data);
            if (r <= 0) break;
        }
    }
    return a > 0 ? a : 0;
}

int SPCH_Choose(unsigned channel) {
    if (channel >= kSpchChannels || gVoxEvents.mCount[channel] <= 0) return 0;
    int index = -1;
    // Each pass either settles on an entry or clears it, so a refused event does not come back.
    // The last event's follow list is tried first; if no pending event is in it, the whole channel
    // is searched.
    for (;;) {
        const u8* follow = FollowListOfLastPlayed(channel);
        index = follow ? iSPCH_ChooseEventSearch(follow, channel) : -1;
        if (index < 0) index = iSPCH_ChooseEventSearch(nullptr, channel);
        if (index < 0) return 0;
        VoxQueueEntry& e = gVoxEvents.mEntries[index];
        EventSpec eventKey = EventSpec::FromWord(e.mData[0]);
        // Without a rule callback the event is allowed; an answer other than 1 discards it.
        const int answer = gEventRuleCb ? int(gEventRuleCb(&eventKey)) : 1;
        if (answer == 1) {
            iSPCH_ClearSentenceChoiceChannel(channel);
            if (iSPCH_ChooseSingleSentence(index)) break;
        }
        iSPCH_ClearEvent(index);
    }
    const VoxQueueEntry chosen = gVoxEvents.mEntries[index];
    for (int i = 0; i < kSpchQueueEntries; ++i) {
        const VoxQueueEntry& e = gVoxEvents.mEntries[i];
        if (i == index || !e.mInUse || e.mChannel != channel) continue;
        // With the chosen entry at tick 500, sub-tick 1, an entry at 500/0 is dropped unless its
        // flag keeps it, and one at 500/2 stays.
        if (AddedBefore(e, chosen) && !(EventHdr(e.mEvent).mFlags & kEventStaysQueued)) iSPCH_ClearEvent(i);
    }
    iSPCH_ClearEvent(index);
    return 1;
}

int SPCH_Play(unsigned channel) {
    if (gSPCHPlayStatus || channel >= kSpchChannels) return 0;
    gSPCHPlayStatus = 1;
    int played = 0;
    if (iSPCH_OneChosen(channel) || SPCH_Choose(channel)) played = iSPCH_PlayChosen(channel);
    gSPCHPlayStatus = 0;
    return played;
}

int SPCH_PlayLastEvent(unsigned channel) {
    if (gSPCHPlayStatus || channel >= kSpchChannels) return 0;
    const int index = gVoxEvents.mLast[channel];
    if (index < 0 || index >= kSpchQueueEntries) return 0;
    gSPCHPlayStatus = 1;
    iSPCH_ClearSentenceChoiceChannel(channel);
    const int chosen = iSPCH_ChooseSingleSentence(index);
    // The entry goes whether or not a sentence was found, so a later SPCH_Play does not try it
    // again.
    iSPCH_ClearEvent(index);
    const int played = chosen ? iSPCH_PlayChosen(channel) : 0;
    gSPCHPlayStatus = 0;
    return played;
}
