// Lookups over sequence records and the resolvers of their entries. The
// resolvers run once, when a block is registered, and are where untrusted
// counts, references and event-list offsets are met: each record is checked
// against its payload, each reference against the type it must name, and
// each stored event record against the block, so the sequencer afterwards
// reads the records without checks.
#include "sim/events/event_seq_data.h"

#include "sim/events/event.h"
#include "sim/events/event_data.h"
#include "sim/events/event_internal.h"
#include "sim/events/event_registry.h"
#include "sim/events/event_seq_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace EventSys::Data {

namespace SeqCheck {
namespace {

// Outcome and bounds of the current check. mFault means something only once mFailed is set, and
// mBegin to mEnd is half open: mEnd is the first byte past the block.
struct State {
    bool mOpen = false;
    bool mFailed = false;
    const u8* mBegin = nullptr;
    const u8* mEnd = nullptr;
    DataFault mFault;
};
// The single instance that the functions here share, so only one Scope may live at a time: a
// nested one would reset the outer one's bounds and failure, and close the check when it ends.
State sCheck;

// Pointers are compared and subtracted as integers, because ordering pointers that may belong to
// different objects has no dependable meaning in C++.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

// Starts from a fresh State, so a failure left by the previous scope cannot carry over and silence
// this one.
Scope::Scope(const void* begin, u32 size) {
    sCheck = State();
    sCheck.mOpen = true;
    sCheck.mBegin = static_cast<const u8*>(begin);
    sCheck.mEnd = sCheck.mBegin + size;
}
// Only closes the check. The failure and its fault stay in the shared state until the next Scope
// is constructed.
Scope::~Scope() { sCheck.mOpen = false; }
bool Scope::Failed() const { return sCheck.mFailed; }
bool IsOpen() { return sCheck.mOpen; }
const DataFault& Scope::Fault() const { return sCheck.mFault; }

// Records the first failure and ignores later ones, so the fault tells the original cause and not
// what followed from it. The result is false in every case, which lets checks end with "return
// Fail(...)". With no scope open nothing is recorded.
bool Fail(const void* at, const char* format, ...) {
    if (!sCheck.mOpen || sCheck.mFailed) return false;
    sCheck.mFailed = true;
    // A position outside the block has no offset in it and is reported as 0; the end address
    // itself counts as outside.
    const bool inside = Address(at) >= Address(sCheck.mBegin) && Address(at) < Address(sCheck.mEnd);
    va_list args;
    va_start(args, format);
    sCheck.mFault.SetV(inside ? Address(at) - Address(sCheck.mBegin) : 0, format, args);
    va_end(args);
    return false;
}

// True if `size` bytes from `at` lie in the open block. The size is compared with the bytes left,
// not added to the address, so a huge size cannot wrap round. In a 100-byte block, offset 96
// admits 4 bytes but not 5, and offset 100 admits only 0. With no scope open the answer is false.
bool InBlock(const void* at, u64 size) {
    if (!sCheck.mOpen || Address(at) < Address(sCheck.mBegin) || Address(at) > Address(sCheck.mEnd)) return false;
    return size <= Address(sCheck.mEnd) - Address(at);
}

// Resolvers call this twice: first with the size of the fixed head, which makes the head's count
// readable, then with the full size that this count implies. Reading the count before the first
// call could run past a short payload.
bool CheckPayload(const Pipe::Data* entry, u64 size, const char* what) {
    const void* payload = entry->GetPayload();
    if (payload == nullptr || entry->GetPayloadSize() < size)
        return Fail(entry, "%s %08X: %llu bytes needed, the payload has %u", what, entry->GetTag(),
                    static_cast<unsigned long long>(size), entry->GetPayloadSize());
    if (Address(payload) % 4 != 0) return Fail(payload, "%s %08X: payload is not 4-byte aligned", what, entry->GetTag());
    return true;
}

namespace {

// A half-open address range that a record occupies; mWritten marks the ones that resolving
// references stores into.
struct Region {
    uintptr_t mBegin;
    uintptr_t mEnd;
    bool mWritten;
};
using RegionList = EventSys::Internal::EventVector<Region>;

// Event lists are left out on purpose: the list itself is only read, and AddEventList decides for
// each of its event records whether it is written.
bool IsWrittenType(u32 type) {
    return type == kTypeEngine || type == kTypeSystem || type == kTypeState || type == kTypeAction ||
           type == kTypeStimulusFilter;
}

void Add(RegionList& regions, const void* at, u64 size, bool written) {
    // An empty region covers no bytes, yet its start could fall inside another region and be taken
    // for an overlap.
    if (size == 0) return;
    regions.push_back(Region{Address(at), Address(at) + uintptr_t(size), written});
}

// The regions of one stored event list: its head and entries, and each record
// that lies in the block (the rest is refused by the list's resolver).
void AddEventList(RegionList& regions, const Pipe::Data* entry) {
    const auto* list = static_cast<const EventList*>(entry->GetPayload());
    if (list == nullptr || entry->GetPayloadSize() < sizeof(EventList) || Address(list) % 4 != 0) {
        // Refused by the list's resolver; its bytes are only read until then.
        Add(regions, list, entry->GetPayloadSize(), false);
        return;
    }
    // The stored count is cut to the entries the payload has room for: a count of 1000 in a
    // payload with room for 3 gives 3. The subtraction cannot wrap, since the payload was found to
    // hold the list head above.
    const u64 count = std::min<u64>(list->mCount, (entry->GetPayloadSize() - sizeof(EventList)) / sizeof(EventListEntry));
    Add(regions, list, sizeof(EventList) + count * sizeof(EventListEntry), false);
    for (u32 i = 0; i < count; ++i) {
        const EventListEntry& e = list->GetEntries()[i];
        // The offset counts from the entry that holds it, not from the list or the block.
        const void* record = reinterpret_cast<const void*>(Address(&e) + e.mRecordOffset);
        if (!InBlock(record, 4)) continue;
        u32 key;
        std::memcpy(&key, record, sizeof key);
        const EventDefinition* definition = Registry::LookupEvent(Hash32(key));
        // With no known definition, or one whose record would pass the end of the block, only the
        // key is read, so just its 4 bytes are claimed.
        if (definition == nullptr || !InBlock(record, definition->mRecordSize)) {
            Add(regions, record, 4, false);
            continue;
        }
        // Two entries may share one record if its event has no references. With references the
        // record counts as written, and CheckRegions refuses the second claim on it.
        Add(regions, record, definition->mRecordSize, (definition->mFlags & kEventHasReferences) != 0);
    }
}

// Child groups and data entries occupy one array, claimed as a single region, before the walk
// descends into each child and then adds the payloads of this group's own entries.
void AddGroup(RegionList& regions, const Pipe::Group* group) {
    Add(regions, group->GetArray(), (u64(group->GetChildCount()) + group->GetDataCount()) * Pipe::kRecordSize, false);
    for (u32 i = 0; i < group->GetChildCount(); ++i) AddGroup(regions, group->GetChild(i));
    for (const Pipe::Data* d = group->DataBegin(); d != group->DataEnd(); ++d) {
        const u32 type = d->GetType();
        // The type matters only for indexed entries; the payload of any other entry is claimed as
        // read-only, whatever its type says.
        if (d->IsIndexed() && type == kTypeEventList)
            AddEventList(regions, d);
        else
            Add(regions, d->GetPayload(), d->GetPayloadSize(), d->IsIndexed() && IsWrittenType(type));
    }
}

} // namespace

// Collects every region, sorts by start and sweeps once. Read-only regions may overlap each other,
// but a written one may overlap nothing, since resolving one record would otherwise change bytes
// that belong to another.
bool CheckRegions(const Pipe::Group* root) {
    RegionList regions("EventSequencer::CheckRegions");
    Add(regions, root, sizeof(Pipe::Group), false);
    AddGroup(regions, root);
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.mBegin < b.mBegin; });
    // In start order, a region overlaps an earlier one exactly when it starts
    // before that one's end.
    uintptr_t end = 0;
    // Two ends are tracked because the two cases differ. Read-only 0 to 16 followed by written 12
    // to 20 fails as 12 < end; written 0 to 8 followed by read-only 4 to 12 fails as 4 <
    // writtenEnd. With equal starts either order is caught.
    uintptr_t writtenEnd = 0;
    for (const Region& r : regions) {
        if ((r.mWritten && r.mBegin < end) || r.mBegin < writtenEnd)
            return Fail(reinterpret_cast<const void*>(r.mBegin),
                        "a region that resolution writes overlaps another record of the block");
        // The maximum is needed because a long earlier region may reach past the end of a later,
        // shorter one.
        end = std::max(end, r.mEnd);
        if (r.mWritten) writtenEnd = std::max(writtenEnd, r.mEnd);
    }
    return true;
}

// Replaces the tag stored in the field with the raw payload reference of the entry it names,
// looked up through the group. The field is read and written with memcpy because fields of event
// records need not be aligned. False tells the caller to stop.
bool ResolveReference(void* field, const Pipe::Group* group, u32 target, const char* what) {
    u32 stored;
    std::memcpy(&stored, field, sizeof stored);
    if (stored == kTagReferenceNone) return true;
    if (ResolvingDelta() != 0) {
        // Already an address: moved, but its target cannot be told from it.
        TagReference::ResolveAt(field, group);
        return Fail(field, "%s: a reference moved by a delta cannot be checked", what);
    }
    // The group itself is no typed entry or text, so only a field that accepts any target may name
    // it.
    if (stored == kTagReferenceGroup) {
        if (target != kAnyTarget) return Fail(field, "%s names its group", what);
        TagReference::ResolveAt(field, group);
        return true;
    }
    const Pipe::Data* found = group->DataLocateTag(stored);
    // A tag that no entry carries is not a failure: the field becomes 0.
    u32 resolved = 0;
    if (found != nullptr && found != group->DataEnd()) {
        const void* payload = found->GetPayload();
        if (target == kTextTarget) {
            // The search for the terminator is bounded by the payload, so an empty payload or a
            // text that fills it without a zero byte is refused.
            if (payload == nullptr || std::memchr(payload, 0, found->GetPayloadSize()) == nullptr)
                return Fail(field, "%s names entry %08X, which holds no terminated text", what, stored);
        } else if (target != kAnyTarget) {
            if (!found->IsIndexed() || found->GetType() != target)
                return Fail(field, "%s names entry %08X of type %08X, not %08X", what, stored, found->GetType(), target);
            if (Address(payload) % 4 != 0) return Fail(field, "%s names entry %08X, whose payload is misaligned", what, stored);
        }
        resolved = found->mPayload.Raw();
    }
    std::memcpy(field, &resolved, sizeof resolved);
    return true;
}

} // namespace SeqCheck

namespace Detail {
// Index of the first key not less than `key`, or n if there is none; the keys must ascend. For
// keys 2, 5, 5, 9 and key 5, hi goes 4, 2, 1, then lo becomes 1, the first of the equal keys.
u32 LowerBound(const u32* keys, u32 n, u32 key) {
    u32 lo = 0;
    u32 hi = n;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (keys[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
} // namespace Detail

// Finds the first time at or after `time`; the times must ascend. With times 0, 0.5 and 1, asking
// for 0.6 gives index 2, 0.5 gives index 1, and 1.5 gives kNotFound, as does an action without
// times.
u32 EventSeqAction::GetTimeIndex(float time) const {
    const float* times = GetTimes();
    u32 lo = 0;
    u32 hi = mNumTimes;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (times[mid] < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < mNumTimes ? lo : kNotFound;
}

namespace {

using SeqCheck::ResolveReference;

// The payload's words from byte `at` on, as reference fields.
u8* Field(const Pipe::Data* entry, u64 at) { return static_cast<u8*>(entry->GetPayload()) + at; }

// Resolves `count` consecutive 4-byte references and stops at the first that fails. The caller
// must already have checked that the payload covers them all.
void ResolveRefs(const Pipe::Data* entry, const Pipe::Group* group, u64 at, u32 count, u32 target, const char* what) {
    for (u32 i = 0; i < count; ++i)
        if (!ResolveReference(Field(entry, at + 4 * u64(i)), group, target, what)) return;
}

} // namespace

void EventSeqEngineResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventSeqEngineHead), "engine")) return;
    const auto* engine = static_cast<const EventSeqEngine*>(entry->GetPayload());
    const u32 n = engine->mNumSystems;
    if (!SeqCheck::CheckPayload(entry, EventSeqEngineSize(n), "engine")) return;
    if (!ResolveReference(Field(entry, offsetof(EventSeqEngineHead, mName)), group, SeqCheck::kTextTarget, "engine name"))
        return;
    // The references follow n other words after the head: with 3 systems they start 12 bytes past
    // it.
    ResolveRefs(entry, group, sizeof(EventSeqEngineHead) + 4 * u64(n), n, kTypeSystem, "engine system");
}

// Same layout as the engine's: n words after the head, then n references, here to states.
void EventSeqSystemResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventSeqSystemHead), "system")) return;
    const u32 n = static_cast<const EventSeqSystem*>(entry->GetPayload())->mNumStates;
    if (!SeqCheck::CheckPayload(entry, EventSeqSystemSize(n), "system")) return;
    ResolveRefs(entry, group, sizeof(EventSeqSystemHead) + 4 * u64(n), n, kTypeState, "system state");
}

void EventSeqStateResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventSeqStateHead), "state")) return;
    const u32 n = static_cast<const EventSeqState*>(entry->GetPayload())->mNumResponses;
    if (!SeqCheck::CheckPayload(entry, EventSeqStateSize(n), "state")) return;
    if (!ResolveReference(Field(entry, offsetof(EventSeqStateHead, mFilter)), group, kTypeStimulusFilter,
                          "state filter") ||
        !ResolveReference(Field(entry, offsetof(EventSeqStateHead, mEntryAction)), group, kTypeAction,
                          "state entry action"))
        return;
    // The responses are whole structures, not bare references, so the loop steps by their size and
    // resolves only the mAction in each.
    const u64 responses = sizeof(EventSeqStateHead) + 4 * u64(n);
    for (u32 i = 0; i < n; ++i) {
        const u64 at = responses + i * sizeof(EventSeqResponse) + offsetof(EventSeqResponse, mAction);
        if (!ResolveReference(Field(entry, at), group, kTypeAction, "response action")) return;
    }
}

void EventSeqActionResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventSeqActionHead), "action")) return;
    const auto* action = static_cast<const EventSeqAction*>(entry->GetPayload());
    const u32 t = action->mNumTags;
    const u32 m = action->mNumTimes;
    if (!SeqCheck::CheckPayload(entry, EventSeqActionSize(t, m), "action")) return;
    // Both counts share one run of references behind t + m words: with 2 tags and 3 times, 5
    // references start 20 bytes past the head.
    ResolveRefs(entry, group, sizeof(EventSeqActionHead) + 4 * (u64(t) + m), t + m, kTypeEventList, "action event list");
}

namespace {

// The reference fields of one stored event record (mRecordSize bytes, in the block).
void ResolveRecordFields(const EventDefinition& definition, u8* record, const Pipe::Group* group) {
    // Must agree with AddEventList, which claims the records of such events as read-only and lets
    // them be shared.
    if ((definition.mFlags & kEventHasReferences) == 0) return;
    // Fields are packed behind the 4-byte key in definition order. Registry::Register has matched
    // their sizes to mRecordSize, so this walk stays within the record. A 1-byte field followed by
    // a reference puts that reference at byte 5.
    u64 at = 4;
    for (u32 f = 0; f < definition.mFieldCount; ++f) {
        const EventFieldDescription& field = definition.mFields[f];
        if ((field.mKind & kFieldKindReference) != 0 && field.mSize == 4) {
            const u32 target = field.mTypeKey == FieldType::kText ? SeqCheck::kTextTarget : SeqCheck::kAnyTarget;
            if (!ResolveReference(record + at, group, target, definition.mName)) return;
        }
        at += field.mSize;
    }
}

} // namespace

// Handles each entry in steps that depend on one another: the key must lie in the block before it
// is read, it must match the listed key, and only then does its definition give the record's full
// size to check.
void EventListResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventList), "event list")) return;
    const auto* list = static_cast<const EventList*>(entry->GetPayload());
    // Widened to 64 bits so that the size computed from a very large count does not wrap to a
    // small one.
    const u64 count = list->mCount;
    if (!SeqCheck::CheckPayload(entry, sizeof(EventList) + count * sizeof(EventListEntry), "event list")) return;
    for (u32 i = 0; i < count; ++i) {
        const EventListEntry& e = list->GetEntries()[i];
        // Formed as a number first: the offset is untrusted.
        u8* record = reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(&e) + e.mRecordOffset);
        if (!SeqCheck::InBlock(record, 4)) {
            SeqCheck::Fail(&e, "event list %08X: event %u record at offset %u lies outside the block", entry->GetTag(), i,
                           e.mRecordOffset);
            return;
        }
        u32 key;
        std::memcpy(&key, record, sizeof key);
        if (key != e.mEventKey) {
            SeqCheck::Fail(&e, "event list %08X: event %u is listed as %08X but its record is %08X", entry->GetTag(), i,
                           e.mEventKey, key);
            return;
        }
        const EventDefinition* definition = Registry::LookupEvent(Hash32(key));
        if (definition == nullptr) continue; // fires nothing and resolves nothing
        // mRecordSize may include padding to a whole word, and then the block must hold those
        // padding bytes too.
        if (!SeqCheck::InBlock(record, definition->mRecordSize)) {
            SeqCheck::Fail(&e, "event list %08X: %s record of %u bytes runs past the block", entry->GetTag(),
                           definition->mName, definition->mRecordSize);
            return;
        }
        ResolveRecordFields(*definition, record, group);
    }
}

namespace {

// These objects tie each entry type to the resolver that knows its payload layout; a type paired
// with the wrong function would have its payload read as another record.
const DataTagResolverRegistration sEngineResolver(kTypeEngine, &EventSeqEngineResolver);
const DataTagResolverRegistration sSystemResolver(kTypeSystem, &EventSeqSystemResolver);
const DataTagResolverRegistration sStateResolver(kTypeState, &EventSeqStateResolver);
const DataTagResolverRegistration sActionResolver(kTypeAction, &EventSeqActionResolver);
const DataTagResolverRegistration sEventListResolver(kTypeEventList, &EventListResolver);

} // namespace
} // namespace EventSys::Data
