// The saved gameplay record: one buffer (65,536 bytes from the save layer)
// holding the durable gameplay state, big-endian, behind an MD5 digest of
// everything after it. The header's offsets and the field lists of the fixed
// records, shared by the manager's writer and reader, the tests and the fuzz
// target.
#pragma once
#include "gameplay/career/career_bytes.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/gameplay_timers.h"
#include "gameplay/objects/milestones.h"

#include <cstring>
#include <type_traits>

namespace SavedGameplay {

inline constexpr unsigned kRecordSize = 65536; // what the save layer hands over
inline constexpr unsigned kHeaderSize = 128;   // smaller buffers are refused
inline constexpr unsigned kDigestSize = 16;    // MD5 of bytes 16 .. end
inline constexpr u32 kMagic = 0x656D6147u;
inline constexpr u32 kVersion = 12;    // written
inline constexpr u32 kOldestVersion = 12; // read: this one and later

// Header words (u32 each); the rest of the 128 bytes stays zero.
inline constexpr unsigned kMagicAt = 16;
inline constexpr unsigned kVersionAt = 20;
inline constexpr unsigned kNumBlocksAt = 24;     // persistent state blocks
inline constexpr unsigned kNumTimersAt = 28;     // at most GManagerBase::kNumTimers
inline constexpr unsigned kNumTrackingAt = 32;   // milestone tracking entries
inline constexpr unsigned kNumMilestonesAt = 36;
inline constexpr unsigned kNumTrapsAt = 40;
inline constexpr unsigned kNumFlagBitsAt = 48;   // at most GManager::kNumFlagBits
inline constexpr unsigned kEmptySectionAt = 52;  // always 0
inline constexpr unsigned kNumMessagesAt = 56;   // pending text messages
static_assert(kDigestSize == kMagicAt && kNumMessagesAt + 4 <= kHeaderSize);

inline constexpr unsigned kMessageSize = 4;     // s32 message id
inline constexpr unsigned kMarkerSlotSize = 16; // a respawn marker key in a slot of its own

// Field lists of the fixed records, in saved order. Scalars are big-endian,
// byte arrays lie as they are.
template <class V, class R>
constexpr void TimerFields(V& v, R& r) {
    v(r.mInterval), v(r.mRunning), v(r.mPad), v(r.mElapsed), v(r.mName), v(r.mPad2);
}
template <class V, class R>
constexpr void TrackingFields(V& v, R& r) {
    v(r.mKey), v(r.mCurrent), v(r.mBest), v(r.mFlags);
}
template <class V, class R>
constexpr void MilestoneFields(V& v, R& r) {
    v(r.mNameKey), v(r.mCollectionKey), v(r.mState), v(r.mFlags), v(r.mBinIndex), v(r.mGoal), v(r.mValue);
}
template <class V, class R>
constexpr void TrapFields(V& v, R& r) {
    v(r.mStatus), v(r.mBinIndex), v(r.mCollectionKey), v(r.mCameraMarker), v(r.mThreshold), v(r.mValue);
}

// Writes the fields visited one after another from mAt on.
struct PutFields {
    u8* mAt;
    template <class T>
    void operator()(const T& value) {
        if constexpr (std::is_array_v<T>) {
            static_assert(sizeof(value[0]) == 1);
            std::memcpy(mAt, value, sizeof value);
        } else if constexpr (std::is_same_v<T, float>) {
            CareerBytes::PutF32(mAt, value);
        } else if constexpr (sizeof(T) == 4) {
            CareerBytes::PutU32(mAt, u32(value));
        } else if constexpr (sizeof(T) == 2) {
            CareerBytes::PutU16(mAt, u16(value));
        } else {
            static_assert(sizeof(T) == 1);
            *mAt = u8(value);
        }
        mAt += sizeof(T);
    }
};

// Reads the fields visited one after another from mAt on.
struct GetFields {
    const u8* mAt;
    template <class T>
    void operator()(T& value) {
        if constexpr (std::is_array_v<T>) {
            static_assert(sizeof(value[0]) == 1);
            std::memcpy(value, mAt, sizeof value);
        } else if constexpr (std::is_same_v<T, float>) {
            value = CareerBytes::GetF32(mAt);
        } else if constexpr (sizeof(T) == 4) {
            value = T(CareerBytes::GetU32(mAt));
        } else if constexpr (sizeof(T) == 2) {
            value = T(CareerBytes::GetU16(mAt));
        } else {
            static_assert(sizeof(T) == 1);
            value = T(*mAt);
        }
        mAt += sizeof(T);
    }
};

struct CountFields {
    unsigned mBytes = 0;
    template <class T>
    constexpr void operator()(const T&) {
        mBytes += sizeof(T);
    }
};

template <class R, void (*List)(CountFields&, R&)>
constexpr unsigned RecordSize() {
    CountFields count;
    R record{};
    List(count, record);
    return count.mBytes;
}

inline constexpr unsigned kTimerSize = RecordSize<SavedTimerInfo, TimerFields<CountFields, SavedTimerInfo>>();
inline constexpr unsigned kTrackingSize =
    RecordSize<GManager::MilestoneTypeInfo, TrackingFields<CountFields, GManager::MilestoneTypeInfo>>();
inline constexpr unsigned kMilestoneSize = RecordSize<GMilestone, MilestoneFields<CountFields, GMilestone>>();
inline constexpr unsigned kTrapSize = RecordSize<GRiredTrap, TrapFields<CountFields, GRiredTrap>>();
static_assert(kTimerSize == 32 && kTrackingSize == 16 && kMilestoneSize == 20 && kTrapSize == 20);

} // namespace SavedGameplay
