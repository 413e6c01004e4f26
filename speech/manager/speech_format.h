// The "speech" attribute class: one collection per speech event, named like
// the event's Csis class. The fixed layout is a data format (60 bytes); the
// rest of its rules are keyed attributes with defaults when missing.
#pragma once
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kSpeechClass = 0xC593DD47u;
inline constexpr Key kSpeechTuneClass = stringhash32("speechtune");

// An in-place array header (Attrib::Array) with room for two floats.
struct SpeechCullingRange {
    u16 mAlloc;
    u16 mCount;
    u16 mSize;
    u16 mType;
    float mRange[2]; // 0: greatest distance from the speaker; 1 (when present): least
};

struct SpeechLayout {
    u32 mReserved;            // the data's business
    SpeechCullingRange CullingRange;
    s32 EventID;              // the event's id in the library
    float MinPlayerRired;     // mph
    float RepeatDelay;        // s since the last recorded playback
    u8 Interruptible;
    u8 mPad0[3];
    float Delay;              // s after scheduling; above 0 marks the event delayed
    float LifeTime;           // s of waiting before the event is dropped
    float HoldTime;           // s the event stays current after playback; 0 or less: none
    u8 AlwaysPlay;            // skip the replay probability test
    u8 mPad1[3];
    float FollowWindow;       // s; 0 or less: DepFollow looks at the last played event
    s16 Priority;
    u8 mPad2[2];
};
static_assert(sizeof(SpeechLayout) == 60 && offsetof(SpeechLayout, CullingRange) == 0x04 &&
              offsetof(SpeechLayout, CullingRange.mRange) == 0x0C && offsetof(SpeechLayout, EventID) == 0x14 &&
              offsetof(SpeechLayout, MinPlayerRired) == 0x18 && offsetof(SpeechLayout, RepeatDelay) == 0x1C &&
              offsetof(SpeechLayout, Interruptible) == 0x20 && offsetof(SpeechLayout, Delay) == 0x24 &&
              offsetof(SpeechLayout, LifeTime) == 0x28 && offsetof(SpeechLayout, HoldTime) == 0x2C &&
              offsetof(SpeechLayout, AlwaysPlay) == 0x30 && offsetof(SpeechLayout, FollowWindow) == 0x34 &&
              offsetof(SpeechLayout, Priority) == 0x38);

// Keyed attributes of "speech" (printed keys; several do not hash from their names).
namespace SpeechKeys {
inline constexpr Key kInterrupt = 0xAECBB4ADu;      // bool
inline constexpr Key kRecallList = 0x4710D6D5u;     // RefSpec[]
inline constexpr Key kDepFollow = 0xC8C5D475u;      // RefSpec[]
inline constexpr Key kDeadAir = 0x793293DDu;        // float s
inline constexpr Key kMaxPlayerRired = 0xB9BEFDE0u; // float mph
inline constexpr Key kMaxPlays = 0x7E18C2F8u;       // int
inline constexpr Key kMustBeInView = 0x4B331604u;   // bool
inline constexpr Key kVoveLOS = 0xE0241FC1u;        // bool
inline constexpr Key kPan = 0x4D663BFCu;
inline constexpr Key kRadioChirp = 0x2976B959u;
inline constexpr Key kRadioLevel = 0xFE3254EAu;
} // namespace SpeechKeys

class speech : public Accessor<kSpeechClass, SpeechLayout> {
public:
    using Accessor::Accessor;

    int EventID() const { return GetLayout().EventID; }
    unsigned NumCullingRange() const {
        const unsigned n = GetLayout().CullingRange.mCount;
        return n < 2 ? n : 2;
    }
    bool Interrupt() const { return Keyed<bool>(SpeechKeys::kInterrupt, false); }
    float DeadAir() const { return Keyed<float>(SpeechKeys::kDeadAir, 0.0f); }
    float MaxPlayerRired() const { return Keyed<float>(SpeechKeys::kMaxPlayerRired, 0.0f); }
    int MaxPlays() const { return Keyed<s32>(SpeechKeys::kMaxPlays, 0); }
    bool MustBeInView() const { return Keyed<bool>(SpeechKeys::kMustBeInView, false); }
    bool VoveLOS() const { return Keyed<bool>(SpeechKeys::kVoveLOS, false); }
    // Playback: panned to the speech object's direction, a radio chirp, the radio level (0..10).
    bool Pan() const { return Keyed<bool>(SpeechKeys::kPan, false); }
    bool RadioChirp() const { return Keyed<bool>(SpeechKeys::kRadioChirp, false); }
    float RadioLevel() const { return Keyed<float>(SpeechKeys::kRadioLevel, 0.0f); }
    unsigned NumRecallList() const { return NumOf(SpeechKeys::kRecallList); }
    unsigned NumDepFollow() const { return NumOf(SpeechKeys::kDepFollow); }
    // The collection key of a referenced event, 0 when missing.
    Key RecallList(unsigned i) const { return RefKey(SpeechKeys::kRecallList, i); }
    Key DepFollow(unsigned i) const { return RefKey(SpeechKeys::kDepFollow, i); }

private:
    template <class T>
    T Keyed(Key key, T fallback) const {
        T v = fallback;
        if (IsValid()) Read(key, v);
        return v;
    }
    Key RefKey(Key key, unsigned i) const {
        const void* p = IsValid() ? GetAttributePointer(key, i) : nullptr;
        return p ? static_cast<const RefSpec*>(p)->GetCollectionKey() : 0;
    }
};

} // namespace Attrib::Gen
