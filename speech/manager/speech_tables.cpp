// The speech manager's tables and the scheduled event's life in its pool.
#include "speech/manager/speech_manager.h"

#include "sim/attrib/database.h"
#include "speech/manager/speech_format.h"

#include <algorithm>

namespace Speech {

namespace {

// Keeps v ordered by less. upper_bound places an equal item behind its equals, and the item is
// then appended and rotated into place: adding 5 to 3, 7, 9 gives i = 1, then 3, 7, 9, 5, then 3,
// 5, 7, 9.
template <class V, class Less>
void InsertSorted(V& v, const typename std::remove_reference_t<decltype(*v.begin())>& item, Less less) {
    if (v.size() >= unsigned(kNumEventIds)) return; // one pair per event id never fills it
    auto* at = std::upper_bound(v.begin(), v.end(), item, less);
    // Taken as an index before push_back, so the rotation doesn't rely on an iterator from before
    // the append.
    const auto i = at - v.begin();
    v.push_back(item);
    std::rotate(v.begin() + i, v.end() - 1, v.end());
}

} // namespace

void SpeechHashIDMap::Add(unsigned long key, SPCHType_1_EventID id) {
    InsertSorted(*this, SpeechEventPair{u32(key), id},
                 [](const SpeechEventPair& a, const SpeechEventPair& b) { return a.mID < b.mID; });
}

SPCHType_1_EventID SpeechHashIDMap::GetID(unsigned long key) const {
    // The pairs are ordered by id, not by key, so this has to be a linear scan. Add cuts the key
    // to 32 bits too, so both sides compare alike where unsigned long is wider.
    for (const SpeechEventPair& p : *this)
        if (p.mKey == u32(key)) return p.mID;
    return kNoEvent;
}

unsigned long SpeechHashIDMap::GetHash(SPCHType_1_EventID id) const {
    const SpeechEventPair* at = std::lower_bound(begin(), end(), id,
                                                 [](const SpeechEventPair& p, int v) { return p.mID < v; });
    // lower_bound gives the first pair not below id, which may be a different one: with ids 3 and
    // 5, asking for 4 lands on 5, and the equality test turns that into 0. Among duplicates the
    // key added first is returned.
    return at != end() && at->mID == id ? at->mKey : 0;
}

void History::Touch(unsigned short speaker, int now) {
    mTime = now;
    ++mCount;
    // Speaker 3 sets bit value 8. An id of 5 or more leaves no bit, though its time and count are
    // still recorded.
    if (speaker < kNumSpeakers) mSpeakers = u16(mSpeakers | (1u << speaker));
}

void EventHistory::Add(SPCHType_1_EventID id) {
    InsertSorted(*this, HistoryPair{id, {}}, [](const HistoryPair& a, const HistoryPair& b) { return a.mID < b.mID; });
}

void EventHistory::Init() {
    // Without a database or speech class nothing is added, but Reset still runs. Key 0 ends the
    // walk over the collections.
    if (Attrib::Database* db = Attrib::Database::Get())
        if (const Attrib::Class* cls = db->GetClass(Attrib::Gen::kSpeechClass))
            for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
                const Attrib::Gen::speech view(cls->GetCollection(k), 0);
                Add(view.EventID());
            }
    Reset();
}

void EventHistory::Reset() {
    // Clears the histories only; the pairs and their order stay, so the binary search in Find
    // keeps working.
    for (HistoryPair& p : *this) p.mHistory = {};
}

History* EventHistory::Find(SPCHType_1_EventID id) {
    return const_cast<History*>(static_cast<const EventHistory*>(this)->Find(id));
}

const History* EventHistory::Find(SPCHType_1_EventID id) const {
    const HistoryPair* at = std::lower_bound(begin(), end(), id, [](const HistoryPair& p, int v) { return p.mID < v; });
    return at != end() && at->mID == id ? &at->mHistory : nullptr;
}

int EventHistory::GetCount(SPCHType_1_EventID id) const {
    const History* h = Find(id);
    // -1 separates an id with no pair from one that has a pair but was never played, which gives
    // 0.
    return h ? int(h->mCount) : -1;
}

int EventHistory::GetTime(SPCHType_1_EventID id) const {
    const History* h = Find(id);
    return h ? h->mTime : 0;
}

void EventHistory::Touch(SPCHType_1_EventID id, unsigned short speaker) {
    if (History* h = Find(id)) h->Touch(speaker, Manager::Now());
}

// ---- scheduled events ----

void* ScheduledSpeechEvent::operator new(std::size_t) noexcept {
    SlotPool* pool = Manager::mEventPool;
    // As this operator is noexcept, a null return makes the new expression yield null without
    // running the constructor, so callers must test the result.
    return pool != nullptr && !pool->IsFull() ? pool->Malloc() : nullptr;
}

void ScheduledSpeechEvent::operator delete(void* p) {
    if (p != nullptr && Manager::mEventPool != nullptr) Manager::mEventPool->Free(p);
}

// mCreationTime copies mScheduleTime, which works because mScheduleTime is declared before it in
// the class; keep that order. The frame sequence separates events created at the same time.
ScheduledSpeechEvent::ScheduledSpeechEvent(const Csis::InterfaceId* id, Csis::FunctionHandle* handle)
    : mInterfaceId(id), mHandle(handle), mScheduleTime(Manager::Now()), mCreationTime(mScheduleTime),
      mFrameSequence(Manager::m_frameindex++) {}

ScheduledSpeechEvent::~ScheduledSpeechEvent() {
    if (Manager::mCurrentEvent == this) Manager::mCurrentEvent = nullptr;
    for (SpeechSampleData*& s : mSamples) {
        if (s != nullptr) {
            if (s->mInUse) s->mInUse = 0;
            // The last event to let a shared record go drops it; while any
            // other waiting event holds it, it stays.
            if (s->mRefs > 0 && --s->mRefs == 0 && !s->mResident) Manager::DropSample(s);
        }
        s = nullptr;
    }
    mReady = 0;
    mSamplesAdded = 0;
    auto& requests = Manager::mSampleRequests;
    // erase moves the next request into position i, so i advances only when the request is kept;
    // otherwise the one after a match would be skipped.
    for (int i = 0; i < requests.size();)
        if (requests[i].mEvent == this) requests.erase(i);
        else ++i;
}

bool ScheduledSpeechEvent::AddSample(SpeechSampleData* sample, unsigned char slot) {
    // A sentence longer than the seven slots is refused, not written past them.
    const unsigned at = slot == 0xFF ? mSamplesAdded : slot;
    if (sample == nullptr || at >= unsigned(kMaxSamples)) return false;
    sample->mInUse = 1;
    if (SpeechSampleData* old = mSamples[at]; old != nullptr && old != sample && old->mRefs > 0) --old->mRefs;
    // Putting the same sample into its own slot again takes no second reference, so the
    // destructor's single release per slot still balances.
    if (mSamples[at] != sample) ++sample->mRefs;
    mSamples[at] = sample;
    if (slot == 0xFF) ++mSamplesAdded;
    return true;
}

bool ScheduledSpeechEvent::sort_nested_priority(const ScheduledSpeechEvent* a, const ScheduledSpeechEvent* b) {
    // Higher priority sorts first, then the earlier schedule time, then the lower frame sequence:
    // priority 5 at time 900 precedes priority 3 at time 100.
    if (a->mPriority != b->mPriority) return a->mPriority > b->mPriority;
    if (a->mScheduleTime != b->mScheduleTime) return a->mScheduleTime < b->mScheduleTime;
    return a->mFrameSequence < b->mFrameSequence;
}

// ---- event lists ----

void EventList::push_back(ScheduledSpeechEvent* e) {
    // A full list ignores the event without telling the caller.
    if (mCount < kCapacity) mItems[mCount++] = e;
}

void EventList::push_front(ScheduledSpeechEvent* e) {
    if (mCount >= kCapacity) return;
    // The ranges overlap, so the copy runs from the last item down; a forward copy would overwrite
    // items not yet moved.
    std::copy_backward(mItems, mItems + mCount, mItems + mCount + 1);
    mItems[0] = e;
    ++mCount;
}

ScheduledSpeechEvent* EventList::pop_front() {
    if (mCount == 0) return nullptr;
    ScheduledSpeechEvent* e = mItems[0];
    erase(0);
    return e;
}

void EventList::erase(int i) {
    // Only the pointer leaves the list; the event itself is not deleted.
    if (i < 0 || i >= mCount) return;
    std::copy(mItems + i + 1, mItems + mCount, mItems + i);
    --mCount;
}

bool EventList::remove(ScheduledSpeechEvent* e) {
    for (int i = 0; i < mCount; ++i)
        if (mItems[i] == e) {
            erase(i);
            return true;
        }
    return false;
}

bool EventList::contains(const ScheduledSpeechEvent* e) const {
    return std::find(mItems, mItems + mCount, e) != mItems + mCount;
}

} // namespace Speech
