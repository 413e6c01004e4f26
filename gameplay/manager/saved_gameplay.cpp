// The saved gameplay record: the manager's durable state written into one
// buffer behind its MD5 digest, and read back only once the whole record has
// been checked, so a refused record changes nothing.
#include "gameplay/manager/saved_gameplay.h"

#include "foundation/base/data_fault.h"
#include "foundation/codec/md5.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/manager/saved_gameplay_format.h"
#include "gameplay/objects/activities.h"
#include "platform/os_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Lays a record out as a header, then aligned sections for state blocks, timers, milestone data,
// flags, messages and markers, then an optional career part, with the digest written last.
// SerializeGameplayData and CheckRecord walk the sections in the same order, so a change to one
// needs the same change in the other. DeserializeGameplayData has CheckRecord fill Sections before
// it resets anything, then hands those offsets and counts to the Load methods. The career part
// goes through the calls held here, and a null call leaves it out.
constinit GSavedCareerCalls gSavedCareerCalls;

using CareerBytes::AlignUp16;
using CareerBytes::GetU32;
using CareerBytes::PutU32;

namespace {

// The text of the last refusal, emptied when a record passes. The 16 extra bytes hold the offset
// prefix: at most 3 + 8 + 2 characters and the terminator.
char sFault[DataFault::kTextSize + 16] = "";

// The digest of bytes 16 .. size - 1 (size at least the header's 128).
void Digest(const u8* record, unsigned size, u8 (&out)[SavedGameplay::kDigestSize]) {
    MD5 md5;
    for (unsigned at = SavedGameplay::kDigestSize; at < size;) {
        // Update takes its length as an int, so the bytes go in pieces of at most 1 << 30, which
        // always fit.
        const unsigned n = std::min(size - at, 1u << 30);
        md5.Update(record + at, int(n));
        at += n;
    }
    std::memcpy(out, md5.GetRaw(), SavedGameplay::kDigestSize);
}

bool GameplayCollectionExists(u32 key) {
    // Key 0 stands for no marker and is refused without a lookup.
    return key != 0 && Attrib::Gen::gameplay(Attrib::Key(key), 0).IsValid();
}

// Where each section of a checked record lies, and its count.
struct Sections {
    // Offsets count from the start of the record. Nothing here is initialised, so the fields may
    // be read only after CheckRecord has returned true.
    unsigned mNumBlocks, mNumTimers, mNumTracking, mNumMilestones, mNumTraps, mNumFlagBits, mNumMessages;
    unsigned mBlocksAt, mTimersAt, mTrackingAt, mMilestonesAt, mTrapsAt, mFlagsAt, mMessagesAt;
    unsigned mZoneAt, mMenuGateAt, mCareerAt;
};

// Every check of a record made before anything is changed; false with the
// fault. The section walk is the writer's, over the save's bounds-checked reader.
bool CheckRecord(const u8* record, unsigned size, Sections& s, DataFault& fault) {
    // Must come first: the digest and the header fields below are read without further bounds
    // tests.
    if (size < SavedGameplay::kHeaderSize) return fault.Set(0, "record of %u bytes is shorter than its %u-byte header", size, SavedGameplay::kHeaderSize);
    u8 digest[SavedGameplay::kDigestSize];
    // The digest runs to the end of the buffer, unused tail included, so a record passes only with
    // the size it was saved with.
    Digest(record, size, digest);
    if (std::memcmp(digest, record, SavedGameplay::kDigestSize) != 0) return fault.Set(0, "digest does not match the contents");
    if (GetU32(record + SavedGameplay::kMagicAt) != SavedGameplay::kMagic)
        return fault.Set(SavedGameplay::kMagicAt, "magic %08X is not %08X", GetU32(record + SavedGameplay::kMagicAt), SavedGameplay::kMagic);
    if (GetU32(record + SavedGameplay::kVersionAt) < SavedGameplay::kOldestVersion)
        return fault.Set(SavedGameplay::kVersionAt, "version %u is older than %u", GetU32(record + SavedGameplay::kVersionAt), SavedGameplay::kOldestVersion);

    s.mNumBlocks = GetU32(record + SavedGameplay::kNumBlocksAt);
    s.mNumTimers = GetU32(record + SavedGameplay::kNumTimersAt);
    s.mNumTracking = GetU32(record + SavedGameplay::kNumTrackingAt);
    s.mNumMilestones = GetU32(record + SavedGameplay::kNumMilestonesAt);
    s.mNumTraps = GetU32(record + SavedGameplay::kNumTrapsAt);
    s.mNumFlagBits = GetU32(record + SavedGameplay::kNumFlagBitsAt);
    s.mNumMessages = GetU32(record + SavedGameplay::kNumMessagesAt);
    // These counts are held to what the manager keeps, which also bounds the copies into its timer
    // and flag arrays on loading. Blocks and messages have no entry here; the walk below holds
    // them to the bytes present.
    const struct {
        unsigned mAt, mCount, mLimit;
        const char* mWhat;
    } limits[] = {
        {SavedGameplay::kNumTimersAt, s.mNumTimers, GManagerBase::kNumTimers, "timer"},
        {SavedGameplay::kNumTrackingAt, s.mNumTracking, GManager::kMaxTrackedStatistics, "milestone tracking"},
        {SavedGameplay::kNumMilestonesAt, s.mNumMilestones, GManager::kMaxMilestones, "milestone"},
        {SavedGameplay::kNumTrapsAt, s.mNumTraps, GManager::kMaxMilestones, "speed trap"},
        {SavedGameplay::kNumFlagBitsAt, s.mNumFlagBits, GManager::kNumFlagBits, "flag bit"},
    };
    for (const auto& l : limits)
        if (l.mCount > l.mLimit) return fault.Set(l.mAt, "%u %s records exceed the %u kept", l.mCount, l.mWhat, l.mLimit);

    // The reader's own fault text is not reported: these faults name the section.
    CareerBytes::Reader c(record, size);
    c.Skip(SavedGameplay::kHeaderSize, "header");
    // Aligns, notes where the section starts and steps over it. The product is taken in 64 bits,
    // so a huge count can't wrap to a small length and pass.
    auto section = [&](unsigned& at, unsigned count, unsigned recordSize, const char* what) {
        c.Align16();
        at = c.Offset();
        if (!c.Skip(u64(count) * recordSize, what))
            return fault.Set(at, "%u %s records of %u bytes exceed the %u bytes left", count, what, recordSize, c.Left());
        return true;
    };
    c.Align16();
    s.mBlocksAt = c.Offset();
    // Blocks vary in length, so each header has to be read to find the next one. The 8 header
    // bytes are already consumed and come off the occupied size: 5 data bytes occupy 16, leaving 8
    // to skip.
    for (unsigned i = 0; i < s.mNumBlocks; ++i) {
        const unsigned at = c.Offset();
        const u8* header = c.Bytes(sizeof(GManagerBase::ObjectStateBlockHeader), "state block header");
        if (header == nullptr || !c.Skip(GManagerBase::OccupiedSize(GetU32(header + 4)) - 8, "state block"))
            return fault.Set(at, "state block %u of %u runs past the end", i, s.mNumBlocks);
    }
    // The chain stops at the first section that doesn't fit, so the fault names that one. Flag
    // bits round up to whole bytes: 9 bits take 2.
    if (!section(s.mTimersAt, s.mNumTimers, SavedGameplay::kTimerSize, "timer") ||
        !section(s.mTrackingAt, s.mNumTracking, SavedGameplay::kTrackingSize, "milestone tracking") ||
        !section(s.mMilestonesAt, s.mNumMilestones, SavedGameplay::kMilestoneSize, "milestone") ||
        !section(s.mTrapsAt, s.mNumTraps, SavedGameplay::kTrapSize, "speed trap") ||
        !section(s.mFlagsAt, (s.mNumFlagBits + 7) / 8, 1, "flag byte"))
        return false;
    c.Align16(); // the empty section
    if (!section(s.mMessagesAt, s.mNumMessages, SavedGameplay::kMessageSize, "text message") ||
        !section(s.mZoneAt, 1, SavedGameplay::kMarkerSlotSize, "zone marker") ||
        !section(s.mMenuGateAt, 1, SavedGameplay::kMarkerSlotSize, "menu-gate marker"))
        return false;
    // Not aligned first, because the writer too starts the career part right where the last marker
    // slot ends.
    s.mCareerAt = c.Offset();
    return true;
}

} // namespace

// Points at the shared buffer, so the text holds only until the next DeserializeGameplayData.
const char* GManager::GetSavedGameplayFault() { return sFault; }

// ---- Sections --------------------------------------------------------------------------

unsigned GManager::SaveMilestoneInfo(u8* out) const {
    // The caller must have placed room for mNumTracked records. Each starts a fixed kTrackingSize
    // after the last, and the same TrackingFields serves writing and reading, so both sides keep
    // one field order.
    for (unsigned i = 0; i < mNumTracked; ++i, out += SavedGameplay::kTrackingSize) {
        SavedGameplay::PutFields put{out};
        SavedGameplay::TrackingFields(put, mTracked[i]);
    }
    return mNumTracked;
}

void GManager::LoadMilestoneInfo(const u8* in, unsigned count) {
    for (unsigned i = 0; i < count; ++i, in += SavedGameplay::kTrackingSize) {
        MilestoneTypeInfo stored;
        SavedGameplay::GetFields get{in};
        SavedGameplay::TrackingFields(get, stored);
        // Stored records are matched by key, not by position. One whose key is no longer tracked
        // is dropped, and a tracked type missing from the record keeps its present values.
        for (unsigned t = 0; t < mNumTracked; ++t)
            if (mTracked[t].mKey == stored.mKey) {
                // Only the two progress values are taken over; the rest of the entry stays as it
                // is.
                mTracked[t].mCurrent = stored.mCurrent;
                mTracked[t].mBest = stored.mBest;
            }
    }
}

unsigned GManager::SaveMilestones(u8* out) const {
    for (unsigned i = 0; i < mNumMilestones; ++i, out += SavedGameplay::kMilestoneSize) {
        SavedGameplay::PutFields put{out};
        SavedGameplay::MilestoneFields(put, mMilestones[i]);
    }
    return mNumMilestones;
}

void GManager::LoadMilestones(const u8* in, unsigned count) {
    for (unsigned i = 0; i < count; ++i, in += SavedGameplay::kMilestoneSize) {
        GMilestone stored;
        SavedGameplay::GetFields get{in};
        SavedGameplay::MilestoneFields(get, stored);
        // Unlike the tracking entries, a matching milestone is replaced whole. Unknown keys add
        // nothing, so mNumMilestones never changes here.
        for (unsigned m = 0; m < mNumMilestones; ++m)
            if (mMilestones[m].mCollectionKey == stored.mCollectionKey) mMilestones[m] = stored;
    }
}

unsigned GManager::SaveRiredTraps(u8* out) const {
    for (unsigned i = 0; i < mNumRiredTraps; ++i, out += SavedGameplay::kTrapSize) {
        SavedGameplay::PutFields put{out};
        SavedGameplay::TrapFields(put, mRiredTraps[i]);
    }
    return mNumRiredTraps;
}

void GManager::LoadRiredTraps(const u8* in, unsigned count) {
    for (unsigned i = 0; i < count; ++i, in += SavedGameplay::kTrapSize) {
        GRiredTrap stored;
        SavedGameplay::GetFields get{in};
        SavedGameplay::TrapFields(get, stored);
        // Matched by collection key and replaced whole, as with milestones.
        for (unsigned t = 0; t < mNumRiredTraps; ++t)
            if (mRiredTraps[t].mCollectionKey == stored.mCollectionKey) mRiredTraps[t] = stored;
    }
}

unsigned GManager::SaveSMSInfo(u8* out) const {
    for (int id : mPendingSMS) {
        PutU32(out, u32(id));
        out += SavedGameplay::kMessageSize;
    }
    return unsigned(mPendingSMS.size());
}

void GManager::LoadSMSInfo(const u8* in, unsigned count) {
    // The pending list is replaced, not merged, and keeps the saved order.
    mPendingSMS.clear();
    for (unsigned i = 0; i < count; ++i) mPendingSMS.push_back(int(GetU32(in + i * SavedGameplay::kMessageSize)));
}

// ---- The record ------------------------------------------------------------------------

bool GManager::SerializeGameplayData(void* buffer, unsigned size) {
    if (buffer == nullptr || size < SavedGameplay::kHeaderSize) return false;
    u8* const record = static_cast<u8*>(buffer);
    // Alignment gaps, the rest of the marker slots and the unused tail are never written below but
    // are digested, so they must not hold leftovers.
    std::memset(record, 0, size);
    // Runs before the state blocks are copied out, so whatever an activity puts into the store
    // here still reaches the record.
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) it.GetInstance()->SerializeVars(false);

    PutU32(record + SavedGameplay::kMagicAt, SavedGameplay::kMagic);
    PutU32(record + SavedGameplay::kVersionAt, SavedGameplay::kVersion);
    unsigned at = SavedGameplay::kHeaderSize;
    // The next section's place, when its bytes fit.
    auto place = [&](u64 bytes) -> u8* {
        // The sum is 64-bit, and the position moves only when the section fits. From 150, a 4-byte
        // section starts at 160 and leaves 164; a size of 0 only aligns.
        const u64 start = AlignUp16(at);
        if (start + bytes > size) return nullptr;
        at = unsigned(start + bytes);
        return record + start;
    };

    u8* cursor = place(0);
    unsigned count = 0;
    // The blocks' total size isn't known beforehand, so this call checks the space itself and
    // moves the cursor. The position is taken from the cursor afterwards.
    if (cursor == nullptr || !SavePersistentStateBlocks(cursor, record, size, count)) return false;
    PutU32(record + SavedGameplay::kNumBlocksAt, count);
    at = unsigned(cursor - record);

    u8* out = place(u64(kNumTimers) * SavedGameplay::kTimerSize);
    if (out == nullptr) return false;
    SavedTimerInfo timers[kNumTimers];
    SaveTimerInfo(timers);
    for (const SavedTimerInfo& t : timers) {
        SavedGameplay::PutFields put{out};
        SavedGameplay::TimerFields(put, t);
        // Continues where the fields ended, while the reader steps by kTimerSize, so TimerFields
        // must write exactly that many bytes.
        out = put.mAt;
    }
    PutU32(record + SavedGameplay::kNumTimersAt, kNumTimers);

    if ((out = place(u64(mNumTracked) * SavedGameplay::kTrackingSize)) == nullptr) return false;
    // The call writes the section and returns its count, which goes into the header.
    PutU32(record + SavedGameplay::kNumTrackingAt, SaveMilestoneInfo(out));
    if ((out = place(u64(mNumMilestones) * SavedGameplay::kMilestoneSize)) == nullptr) return false;
    PutU32(record + SavedGameplay::kNumMilestonesAt, SaveMilestones(out));
    if ((out = place(u64(mNumRiredTraps) * SavedGameplay::kTrapSize)) == nullptr) return false;
    PutU32(record + SavedGameplay::kNumTrapsAt, SaveRiredTraps(out));
    if ((out = place(sizeof mFlagBits)) == nullptr) return false;
    // The flags are copied as raw bytes, without a byte order step.
    std::memcpy(out, mFlagBits, sizeof mFlagBits);
    PutU32(record + SavedGameplay::kNumFlagBitsAt, kNumFlagBits);
    if (place(0) == nullptr) return false; // the empty section
    if ((out = place(u64(mPendingSMS.size()) * SavedGameplay::kMessageSize)) == nullptr) return false;
    PutU32(record + SavedGameplay::kNumMessagesAt, SaveSMSInfo(out));
    if ((out = place(SavedGameplay::kMarkerSlotSize)) == nullptr) return false;
    PutU32(out, mZoneMarker);
    if ((out = place(SavedGameplay::kMarkerSlotSize)) == nullptr) return false;
    PutU32(out, mMenuGateMarker);

    // With no call set, the record ends after the markers and the rest stays zero.
    if (gSavedCareerCalls.mSerializeCareerData) {
        u8* career = record + at;
        unsigned written = 0;
        if (!gSavedCareerCalls.mSerializeCareerData(career, record, size, written)) return false;
    }

    u8 digest[SavedGameplay::kDigestSize];
    // Comes last because it covers the header fields and every section. An earlier false return
    // leaves a partial record without a digest.
    Digest(record, size, digest);
    std::memcpy(record, digest, SavedGameplay::kDigestSize);
    return true;
}

bool GManager::DeserializeGameplayData(const void* buffer, unsigned size) {
    const u8* const record = static_cast<const u8*>(buffer);
    Sections s;
    DataFault fault;
    // A null record becomes a fault like the others, so it shares the report below, and the short
    // circuit keeps CheckRecord from reading it.
    if (record == nullptr) fault.Set(0, "no record");
    if (fault.Failed() || !CheckRecord(record, size, s, fault)) {
        std::snprintf(sFault, sizeof sFault, "@0x%X: %s", unsigned(fault.mOffset), fault.mText);
        OSReport("gameplay: saved gameplay data refused %s\n", sFault);
        return false;
    }
    sFault[0] = '\0';

    // The first change to the manager, made only after every check has passed. It must precede the
    // loads, which fill in values over the reset state.
    ResetAllGameplayData();
    const u8* blocks = record + s.mBlocksAt;
    LoadPersistentStateBlocks(blocks, record + size, s.mNumBlocks); // the walk was checked

    SavedTimerInfo timers[kNumTimers];
    // Goes over all the timers, not just the stored ones, because LoadTimerInfo takes the full
    // array. With 6 stored, timers 6 and 7 get their own reset values back.
    for (unsigned i = 0; i < kNumTimers; ++i) {
        GetTimer(i).Serialize(timers[i]); // a record without all eight leaves the rest reset
        if (i >= s.mNumTimers) continue;
        SavedGameplay::GetFields get{record + s.mTimersAt + i * SavedGameplay::kTimerSize};
        SavedGameplay::TimerFields(get, timers[i]);
        // The stored name may fill its field without a terminator, so the last byte is forced to
        // zero.
        timers[i].mName[sizeof timers[i].mName - 1] = '\0';
    }
    LoadTimerInfo(timers);

    LoadMilestoneInfo(record + s.mTrackingAt, s.mNumTracking);
    LoadMilestones(record + s.mMilestonesAt, s.mNumMilestones);
    LoadRiredTraps(record + s.mTrapsAt, s.mNumTraps);
    // CheckRecord has held the bit count to kNumFlagBits, which bounds this copy. With fewer bits
    // stored, the remaining bytes keep their reset values.
    std::memcpy(mFlagBits, record + s.mFlagsAt, (s.mNumFlagBits + 7) / 8);
    LoadSMSInfo(record + s.mMessagesAt, s.mNumMessages);
    // A marker of data no longer loaded is dropped: the reset's 0 stays.
    if (const u32 zone = GetU32(record + s.mZoneAt); GameplayCollectionExists(zone)) mZoneMarker = zone;
    // Tested apart from the zone marker, so one may be restored while the other is dropped.
    if (const u32 gate = GetU32(record + s.mMenuGateAt); GameplayCollectionExists(gate)) mMenuGateMarker = gate;

    if (gSavedCareerCalls.mDeserializeCareerData) {
        const u8* career = record + s.mCareerAt;
        // Gets everything up to the end of the buffer, including any zero tail after the career
        // data.
        gSavedCareerCalls.mDeserializeCareerData(career, size - s.mCareerAt);
    }
    return true;
}
