// The module blocks over their state records, and the table that reaches
// them by function index. Times are in the units of gVariableTimerPeriod.
#include "sndlib/aems/module_blocks.h"

#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "sndlib/system/snd_util.h"

#include <cmath>
#include <cstring>
#include <type_traits>

using namespace AemsDef;

namespace {

// Reinterprets a raw record with no test of its own, so the record must already be at least
// sizeof(T) bytes; the check functions below test that.
template <class T>
T* As(void* p) {
    return static_cast<T*>(p);
}
// Reads by copy because the offset is known only at run time from the record's data; a cast
// pointer there would break the language's aliasing rules.
s32 Word(const void* base, u32 offset) {
    s32 v;
    std::memcpy(&v, static_cast<const u8*>(base) + offset, 4);
    return v;
}

template <class T>
bool FixedSize(const void*, u32 size) {
    // A lower bound, not an exact match: a record longer than T passes.
    return size >= sizeof(T);
}
bool AnyWord(const void*, u32) { return true; }

// Rounding half away from zero, saturated: data can drive a float block far
// past 32 bits (or to NaN, which gives 0), and a plain conversion is undefined there.
s32 Round(float x) {
    // NaN is the one float that differs from itself, so it has to be caught before the comparisons
    // below, which are false for it.
    if (!(x == x)) return 0;
    // 2147483648 is 2^31, which a float holds exactly while INT32_MAX is not representable, hence
    // >= here. The low bound uses < because -2^31 itself still fits and may be converted.
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < -2147483648.0f) return INT32_MIN;
    return SNDI_ftoiround(x);
}

} // namespace

// An input inside [mMin, mMax] overrides the counter and leaves mCount alone, so counting later
// goes on from the old count. The clock is a level, not an edge: each update with a positive clock
// counts once.
s32 SNDAEMSI_updatecounter(void* state) {
    auto* s = As<COUNTERSTATE>(state);
    if (s->mInput >= s->mMin && s->mInput <= s->mMax) return s->mInput;
    if (s->mClock > 0) {
        // The 64-bit sum lets a step past the 32-bit limits still compare correctly. A wrap goes
        // to the opposite bound and drops the excess: with bounds 0 and 3, a count of 3 gives 0
        // for a step of 1 and for a step of 5 alike.
        s64 c = s64(s->mCount) + s->mStep;
        if (c > s->mMax) c = s->mMin;
        if (c < s->mMin) c = s->mMax;
        s->mCount = s32(c);
    }
    return s->mCount;
}

// Draws again on each update while the trigger is nonzero and otherwise repeats the last value.
// The upper end is exclusive: minimum 10 with range 5 gives 10 to 14.
s32 SNDAEMSI_updaterandom(void* state) {
    auto* s = As<RANDOMSTATE>(state);
    if (s->mTrigger) {
        // A range of 0 has no modulo: it yields the minimum.
        u32 range = u32(s->mRange);
        s->mValue = range ? s32(u32(s->mMin) + iSNDrandom() % range) : s->mMin;
    }
    return s->mValue;
}

namespace {
// The entries lie directly behind the record and are unsigned. A width other than 1 is read as two
// bytes, and ShuffleSwap and ShuffleCheck must keep to the same reading.
u32 ShuffleEntry(const RANDOMSHUFFLESTATE* s, unsigned i) {
    const u8* e = reinterpret_cast<const u8*>(s + 1);
    if (s->mEntryWidth == 1) return e[i];
    u16 v;
    std::memcpy(&v, e + 2 * i, 2);
    return v;
}
// The pick may be the current position itself, so i can equal j; memmove allows that overlap where
// memcpy would not.
void ShuffleSwap(RANDOMSHUFFLESTATE* s, unsigned i, unsigned j) {
    u8* e = reinterpret_cast<u8*>(s + 1);
    unsigned w = s->mEntryWidth == 1 ? 1 : 2;
    u8 t[2];
    std::memcpy(t, e + w * i, w);
    std::memmove(e + w * i, e + w * j, w);
    std::memcpy(e + w * j, t, w);
}
// The trigger word has no fixed place: its offset comes from the record, so it must be word
// aligned, behind the fixed part and wholly inside the size before SNDAEMSI_updaterandomshuffle
// reads through it.
bool ShuffleCheck(const void* state, u32 size) {
    if (size < sizeof(RANDOMSHUFFLESTATE)) return false;
    const auto* s = static_cast<const RANDOMSHUFFLESTATE*>(state);
    u32 entries = sizeof(RANDOMSHUFFLESTATE) + u32(s->mCount) * (s->mEntryWidth == 1 ? 1 : 2);
    return s->mCount > 0 && s->mPosition < s->mCount && entries <= size && s->mTriggerOffset % 4 == 0 &&
           s->mTriggerOffset >= sizeof(RANDOMSHUFFLESTATE) && u32(s->mTriggerOffset) + 4 <= size;
}
bool ShuffleWire(const void* state, u32 offset) {
    return offset == static_cast<const RANDOMSHUFFLESTATE*>(state)->mTriggerOffset;
}
} // namespace

// One step of an in-place shuffle per triggered update. Entries before mPosition have been played
// this round, and the pick is swapped down to mPosition. With 4 entries at position 1, it picks
// among 1 to 3, swaps that entry into slot 1 and outputs it plus mBase, so no slot comes up twice
// in a round.
s32 SNDAEMSI_updaterandomshuffle(void* state) {
    auto* s = As<RANDOMSHUFFLESTATE>(state);
    if (!Word(state, s->mTriggerOffset) || s->mCount == 0) return s->mOutput;
    unsigned pos = s->mPosition < s->mCount ? s->mPosition : 0;
    // The first pick of a round leaves out the last entry, the one that ended the round before.
    unsigned candidates = s->mCount - pos - (s->mNoRepeat ? 1 : 0);
    // With 4 entries at the start of a later round, 3 candidates remain, slots 0 to 2, and slot 3
    // is the one just heard. With a single entry there are no candidates, so it is taken again,
    // which also avoids a modulo by zero.
    unsigned pick = candidates ? pos + iSNDrandom() % candidates : pos;
    ShuffleSwap(s, pos, pick);
    s->mOutput = s32(ShuffleEntry(s, pos)) + s->mBase;
    ++pos;
    // Set when a round ends and cleared by the next pick, so the exclusion holds for one pick and
    // the last entry is back in play after it.
    s->mNoRepeat = pos >= s->mCount ? 1 : 0;
    s->mPosition = u16(pos >= s->mCount ? 0 : pos);
    return s->mOutput;
}

namespace {
ENVSEGMENT* Segments(ENVELOPESTATE* s) { return reinterpret_cast<ENVSEGMENT*>(s + 1); }
// mSegment must be below mSegmentCount here. The slope starts from the present value, not from the
// previous segment's level, so a jump to the release segment in mid-slope makes no step in the
// output. From 0 to level 100 over duration 10 with a timer period of 2, the slope is 20 per tick.
void EnvelopeProgramSegment(ENVELOPESTATE* s) {
    const ENVSEGMENT& seg = Segments(s)[s->mSegment];
    s->mTimeLeft = seg.mDuration;
    // A segment of no duration ends on its first tick; no slope to divide out.
    s->mSlope = seg.mDuration > 0 ? (seg.mLevel - s->mValue) / seg.mDuration * gVariableTimerPeriod : 0.0f;
}
// mSegment may equal mSegmentCount, which is how a finished envelope is stored; one more would be
// out of range. The gate word is tested like the trigger in ShuffleCheck.
bool EnvelopeCheck(const void* state, u32 size) {
    if (size < sizeof(ENVELOPESTATE)) return false;
    const auto* s = static_cast<const ENVELOPESTATE*>(state);
    return sizeof(ENVELOPESTATE) + u32(s->mSegmentCount) * sizeof(ENVSEGMENT) <= size && s->mGateOffset % 4 == 0 &&
           s->mGateOffset >= sizeof(ENVELOPESTATE) && u32(s->mGateOffset) + 4 <= size && s->mSegment <= s->mSegmentCount;
}
bool EnvelopeWire(const void* state, u32 offset) {
    return offset == static_cast<const ENVELOPESTATE*>(state)->mGateOffset;
}
} // namespace

// The branches are exclusive, so the tick that starts or releases the envelope programs a segment
// but does not advance it. A start needs a previous gate of 0; going from hold back to run
// therefore resumes where it stopped. Hold matches no branch, which freezes both value and time.
s32 SNDAEMSI_updateenvelope(void* state) {
    auto* s = As<ENVELOPESTATE>(state);
    s32 gate = Word(state, s->mGateOffset);
    if (gate == kGateRun && s->mPrevGate == 0) {
        if (s->mSegmentCount) {
            s->mSegment = 0;
            s->mValue = s->mStartValue;
            EnvelopeProgramSegment(s);
        }
    } else if (gate == kGateRelease && s->mPrevGate != kGateRelease) {
        // Release moves forward only. If the envelope is already in or past the release segment,
        // or that segment does not exist, the current one simply carries on from the next tick.
        if (s->mSegment < s->mReleaseSegment && s->mReleaseSegment < s->mSegmentCount) {
            s->mSegment = u8(s->mReleaseSegment);
            EnvelopeProgramSegment(s);
        }
    } else if ((gate == kGateRun || gate == kGateRelease) && s->mSegment < s->mSegmentCount) {
        s->mTimeLeft -= gVariableTimerPeriod;
        if (s->mTimeLeft <= 0) {
            // Takes the exact level at the end of a segment, so rounding errors summed up by the
            // slope do not pass into the next one.
            s->mValue = Segments(s)[s->mSegment].mLevel;
            // The next segment is programmed after the value is set because its slope is computed
            // from it. Past the last segment the value drops to 0 rather than staying at the final
            // level.
            if (++s->mSegment < s->mSegmentCount)
                EnvelopeProgramSegment(s);
            else
                s->mValue = 0;
        } else {
            s->mValue += s->mSlope;
        }
    } else if (gate != kGateHold && gate != kGateRun && gate != kGateRelease) {
        s->mValue = 0;
    }
    s->mPrevGate = s8(gate);
    return Round(s->mValue);
}

namespace {
// Entries are signed and widened to 32 bits, unlike those of the shuffle. Widths other than 1 and
// 2 are read as four bytes. The caller keeps i within the count.
s32 TableEntry(const AEMSTABLE* t, int i) {
    const u8* e = reinterpret_cast<const u8*>(t + 1);
    switch (t->mWidth) {
    case 1: return s8(e[i]);
    case 2: {
        s16 v;
        std::memcpy(&v, e + 2 * i, 2);
        return v;
    }
    default: return Word(e, u32(4 * i));
    }
}
} // namespace

// The lookup runs only when the input differs from mLastInput; otherwise, and when there is no
// table or an empty one, the previous output stands.
s32 SNDAEMSI_updatetable(void* state) {
    auto* s = As<TABLESTATE>(state);
    const AEMSTABLE* t = s->mTable.Get();
    if (!t || t->mCount == 0 || s->mInput == s->mLastInput) return s->mOutput;
    s->mLastInput = s->mInput;
    int last = t->mCount - 1;
    // Two 32-bit limits can lie further apart than 32 bits can hold, so the difference is taken in
    // 64 bits.
    s64 x = s64(SNDI_clipint32(s->mInput, t->mMinInput, t->mMaxInput)) - t->mMinInput;
    if (t->mScale == 1.0f) {
        s->mOutput = TableEntry(t, int(x > last ? last : x));
        return s->mOutput;
    }
    float f = float(x) * t->mScale;
    // Subtracting a half before rounding acts as a floor: 2.3 and 2.7 become 1.8 and 2.2, and both
    // give 2. An f of 0 rounds to -1, which the clip brings back to 0.
    int i = SNDI_clipint32(Round(f - 0.5f), 0, last);
    int j = i + 1 > last ? last : i + 1;
    s32 a = TableEntry(t, i), b = TableEntry(t, j);
    // Linear interpolation: f = 2.25 between entries 10 and 20 gives 12.5, rounded to 13. At the
    // end of the table i and j are the same entry, so b - a is 0 and whatever fraction is left
    // over has no effect.
    s->mOutput = Round(float(a) + (f - float(i)) * float(b - a));
    return s->mOutput;
}

namespace {
bool TableCheck(const void*, u32 size) { return size >= sizeof(TABLESTATE); } // the table itself: at load
bool TableWire(const void*, u32 offset) { return offset == offsetof(TABLESTATE, mInput); }
// The two input words, value then delay, sit next to each other at mInputsOffset, hence the 8
// bytes. A length of 0 is refused because the ring indices are taken modulo it.
bool DelayLineCheck(const void* state, u32 size) {
    if (size < sizeof(DELAYLINESTATE)) return false;
    const auto* s = static_cast<const DELAYLINESTATE*>(state);
    return s->mLength > 0 && sizeof(DELAYLINESTATE) + 4u * s->mLength <= size && s->mWrite < s->mLength &&
           s->mRead < s->mLength && s->mInputsOffset % 4 == 0 && s->mInputsOffset >= sizeof(DELAYLINESTATE) &&
           u32(s->mInputsOffset) + 8 <= size;
}
bool DelayLineWire(const void* state, u32 offset) {
    u32 in = static_cast<const DELAYLINESTATE*>(state)->mInputsOffset;
    return offset == in || offset == in + 4;
}
} // namespace

// A ring of words behind the record. Both indices advance once per update, so the delay is the
// distance from mRead to mWrite. Writing comes before reading, which makes a delay of 0 return the
// value of the same update.
s32 SNDAEMSI_updatedelayline(void* state) {
    auto* s = As<DELAYLINESTATE>(state);
    s32 value = Word(state, s->mInputsOffset), delay = Word(state, s->mInputsOffset + 4u);
    auto* buffer = reinterpret_cast<s32*>(s + 1);
    unsigned length = s->mLength;
    if (length == 0) return 0;
    // A new delay moves the write index alone; the read index keeps its pace. With length 8, read
    // at 6 and a delay of 3 ticks, writing goes to (6 + 3) % 8 = 1, and the reader gets there
    // three updates later.
    if (delay != s->mLastDelay) {
        s->mLastDelay = delay;
        int ticks = delay > 0 && gVariableTimerPeriod > 0 ? Round(float(delay) / gVariableTimerPeriod) : 0;
        // A distance of the full length would wrap onto the read index and act as no delay at all,
        // so length - 1 is the longest possible.
        if (ticks > int(length) - 1) ticks = int(length) - 1;
        s->mWrite = u16((s->mRead + ticks) % length);
    }
    buffer[s->mWrite % length] = value;
    s32 out = buffer[s->mRead % length];
    s->mWrite = u16((s->mWrite + 1) % length);
    s->mRead = u16((s->mRead + 1) % length);
    return out;
}

// Moves mValue towards mTarget by mStep times mRate per update. The rate is applied at use, so
// changing it takes effect at once, while a new target or time recomputes the step from the
// present value.
s32 SNDAEMSI_updateramp(void* state) {
    auto* s = As<RAMPSTATE>(state);
    float target = float(s->mTarget);
    if (s->mValue == target) return s->mTarget;
    if (s->mTarget != s->mLastTarget || s->mTime != s->mLastTime) {
        s->mLastTarget = s->mTarget;
        s->mLastTime = s->mTime;
        if (s->mTime <= 0) {
            s->mValue = target;
            s->mStep = 0;
            return s->mTarget;
        }
        // A rate of 4096 is unity. From 0 to 100 with time 50 and period 5, that rate adds 10 per
        // update and arrives after 10 updates.
        s->mStep = (target - s->mValue) * gVariableTimerPeriod / float(s->mTime) / 4096.0f;
    }
    float before = s->mValue;
    s->mValue += s->mStep * float(s->mRate);
    // Comparing the two sides of the step catches an overshoot in either direction and pins the
    // value to the target, so the equality test at the top ends the ramp on the next update.
    if ((before < target && s->mValue > target) || (before > target && s->mValue < target)) s->mValue = target;
    return Round(s->mValue);
}

namespace {
// Computed in unsigned words, as in Multiply and Add2, because signed overflow is undefined while
// unsigned arithmetic wraps.
s32 Subtract(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) - u32(As<TWOSTATE>(p)->mB)); }
s32 Multiply(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) * u32(As<TWOSTATE>(p)->mB)); }
s32 Add2(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) + u32(As<TWOSTATE>(p)->mB)); }
s32 Divide(void* p) {
    auto* s = As<TWOSTATE>(p);
    // Both cases would be undefined in C++. A zero divisor gives 0; INT32_MIN / -1 does not fit in
    // 32 bits and stays INT32_MIN, the wrapped result. Other quotients truncate towards zero: -7 /
    // 2 is -3.
    if (s->mB == 0 || (s->mB == -1 && s->mA == INT32_MIN)) return s->mB == 0 ? 0 : INT32_MIN;
    return s->mA / s->mB;
}
s32 Modulo(void* p) {
    auto* s = As<TWOSTATE>(p);
    // The remainder by -1 is 0 for all values, and returning early avoids INT32_MIN % -1, which is
    // undefined. Otherwise the sign follows mA: -7 % 3 is -1.
    if (s->mB == 0 || s->mB == -1) return 0;
    return s->mA % s->mB;
}
s32 Min2(void* p) { return As<TWOSTATE>(p)->mA < As<TWOSTATE>(p)->mB ? As<TWOSTATE>(p)->mA : As<TWOSTATE>(p)->mB; }
s32 Max2(void* p) { return As<TWOSTATE>(p)->mA > As<TWOSTATE>(p)->mB ? As<TWOSTATE>(p)->mA : As<TWOSTATE>(p)->mB; }
s32 Scale2(void* p) {
    auto* s = As<SCALE2STATE>(p);
    return Round(s->mFactor * float(s->mA) * float(s->mB));
}
} // namespace


// ---- blocks over counts of words -----------------------------------------

namespace {
// The header passed in must be the size of the record type in use, since the words begin right
// behind it.
s32* Values(void* state, u32 header) { return reinterpret_cast<s32*>(static_cast<u8*>(state) + header); }
// Depends on the count being the first byte of the record; a record type whose count sits
// elsewhere cannot use this or the functions built on it.
u8 BlockCount(const void* state) { return *static_cast<const u8*>(state); }

// A record of `header` bytes then as many words as its first byte counts.
template <u32 kHeader>
bool CountedCheck(const void* state, u32 size) {
    // The header size is tested first so that the count byte is read only when it is there. A
    // 4-byte header with a count of 3 needs 16 bytes.
    return size >= kHeader && kHeader + 4u * BlockCount(state) <= size;
}
// Only the counted words (and the header's words from `kFirstInput` on) are inputs.
template <u32 kHeader, u32 kFirstInput = kHeader>
bool CountedWire(const void*, u32 offset) {
    return offset >= kFirstInput;
}

// With no inputs the result is 0, and v[0] is not read; MaxN does the same.
s32 MinN(void* p) {
    const s32* v = Values(p, sizeof(COUNTSTATE));
    s32 m = BlockCount(p) ? v[0] : 0;
    for (unsigned i = 1; i < BlockCount(p); ++i) m = v[i] < m ? v[i] : m;
    return m;
}
s32 MaxN(void* p) {
    const s32* v = Values(p, sizeof(COUNTSTATE));
    s32 m = BlockCount(p) ? v[0] : 0;
    for (unsigned i = 1; i < BlockCount(p); ++i) m = v[i] > m ? v[i] : m;
    return m;
}
u32 Sum(const s32* v, unsigned n) {
    u32 sum = 0; // wrapping, as the console's adds
    for (unsigned i = 0; i < n; ++i) sum += u32(v[i]);
    return sum;
}
s32 AddN(void* p) { return s32(Sum(Values(p, sizeof(COUNTSTATE)), BlockCount(p))); }
// The product is kept in float and saturated by Round, where Multiply wraps. With no inputs the
// result is the factor alone.
s32 ScaleN(void* p) {
    auto* s = As<SCALESTATE>(p);
    float prod = s->mFactor;
    const s32* v = Values(p, sizeof(SCALESTATE));
    for (unsigned i = 0; i < s->mCount; ++i) prod *= float(v[i]);
    return Round(prod);
}
// The maximum is applied to the wrapped 32-bit sum, not to the mathematical one.
s32 AddMax(void* p) {
    auto* s = As<ADDMAXSTATE>(p);
    s32 sum = s32(Sum(Values(p, sizeof(ADDMAXSTATE)), s->mCount));
    return sum < s->mMaximum ? sum : s->mMaximum;
}
// The limit is a floor: 3 - 10 with a limit of 0 gives 0. MultiplyMax uses the same field as a
// ceiling.
s32 SubtractMin(void* p) {
    auto* s = As<LIMITSTATE>(p);
    s32 d = s32(u32(s->mA) - u32(s->mB));
    return d > s->mLimit ? d : s->mLimit;
}
s32 MultiplyMax(void* p) {
    auto* s = As<LIMITSTATE>(p);
    s32 m = s32(u32(s->mA) * u32(s->mB));
    return m < s->mLimit ? m : s->mLimit;
}
s32 Merge(void* p) {
    const s32* v = Values(p, sizeof(COUNTSTATE));
    for (unsigned i = 0; i < BlockCount(p); ++i)
        if (v[i]) return 1;
    return 0;
}
// The index counts from 1. An index of 0, a negative one or one past the count selects nothing and
// gives 0.
s32 Mux(void* p) {
    auto* s = As<MUXSTATE>(p);
    if (s->mIndex < 1 || s->mIndex > s->mCount) return 0;
    return Values(p, sizeof(MUXSTATE))[s->mIndex - 1];
}
bool MuxWire(const void*, u32 offset) { return offset >= offsetof(MUXSTATE, mIndex); }
s32 Demux(void* p) {
    auto* s = As<DEMUXSTATE>(p);
    s32* out = Values(p, sizeof(DEMUXSTATE));
    // The slot written last is cleared first, so moving the index leaves no stale value behind.
    // With last index 2, index 3 and value 7, slot 2 becomes 0 and slot 3 becomes 7. If the index
    // has not moved, the slot is cleared and then written again.
    if (s->mLastIndex >= 1 && s->mLastIndex <= s->mCount) out[s->mLastIndex - 1] = 0;
    s->mLastIndex = 0;
    if (s->mIndex >= 1 && s->mIndex <= s->mCount) {
        out[s->mIndex - 1] = s->mValue;
        s->mLastIndex = u8(s->mIndex);
    }
    // The return value is the first slot; the others are left in the words behind the record.
    return s->mCount ? out[0] : 0;
}
bool DemuxWire(const void*, u32 offset) { return offset == offsetof(DEMUXSTATE, mIndex) || offset == offsetof(DEMUXSTATE, mValue); }

// The state generator: count inputs at the inputs offset, count values behind the record.
bool StateGenCheck(const void* state, u32 size) {
    // The inputs must start at or after the end of the values, so a wired input cannot overwrite
    // the values the block outputs.
    if (size < sizeof(STATEGENSTATE)) return false;
    const auto* s = static_cast<const STATEGENSTATE*>(state);
    u32 values = sizeof(STATEGENSTATE) + 4u * s->mCount;
    return values <= size && s->mInputsOffset % 4 == 0 && s->mInputsOffset >= values &&
           u32(s->mInputsOffset) + 4u * s->mCount <= size;
}
bool StateGenWire(const void* state, u32 offset) {
    const auto* s = static_cast<const STATEGENSTATE*>(state);
    return offset >= s->mInputsOffset && offset < u32(s->mInputsOffset) + 4u * s->mCount;
}
// The first nonzero input wins, so lower positions have priority. When none is set the block holds
// its last output.
s32 StateGen(void* p) {
    auto* s = As<STATEGENSTATE>(p);
    const s32* values = Values(p, sizeof(STATEGENSTATE));
    for (unsigned i = 0; i < s->mCount; ++i)
        if (Word(p, s->mInputsOffset + 4u * i)) {
            s->mOutput = values[i];
            break;
        }
    return s->mOutput;
}

// The weights are percentages summed until they pass a draw of 0 to 99. With weights 20, 30 and 50
// and a draw of 45, the sums are 20 and 50, so entry 1 is chosen. If the weights total less than
// 100, a draw beyond the total keeps the previous output.
s32 RandomWeighted(void* p) {
    auto* s = As<RANDOMWEIGHTEDSTATE>(p);
    if (!s->mTrigger) return s->mOutput;
    const s8* w = reinterpret_cast<const s8*>(s->mWeights.Get() + kWeightsAt);
    s32 r = s32(iSNDrandom() % 100u), sum = 0;
    for (s32 i = 0; i < s->mCount; ++i) {
        sum += w[i];
        if (sum > r) {
            s->mOutput = i + s->mBase;
            break;
        }
    }
    return s->mOutput;
}
bool WeightedCheck(const void*, u32 size) { return size >= sizeof(RANDOMWEIGHTEDSTATE); } // the table: at load
bool WeightedWire(const void*, u32 offset) {
    return offset == offsetof(RANDOMWEIGHTEDSTATE, mBase) || offset == offsetof(RANDOMWEIGHTEDSTATE, mTrigger);
}

// Fires for one update on entering [mLow, mHigh], then stays quiet until the input has been in the
// rearm range outside it. With range 10 to 20 and rearm range 0 to 5, the inputs 12, 15, 8, 12, 4,
// 12 give 1, 0, 0, 0, 0, 1 if it starts armed.
s32 RangeTrig(void* p) {
    auto* s = As<RANGETRIGSTATE>(p);
    bool inside = s->mInput >= s->mLow && s->mInput <= s->mHigh;
    s->mTrigger = 0;
    if (inside && s->mArmed) {
        s->mTrigger = 1;
        s->mArmed = 0;
    } else if (!inside && s->mInput >= s->mRearmLow && s->mInput <= s->mRearmHigh) {
        s->mArmed = 1;
    }
    return s->mTrigger;
}

// A negative mTime means idle. A nonzero trigger restarts the clock on each update, so with a
// positive delay the time runs from the last triggered one. With delay 10 and period 4 the clock
// reads 0, 4, 8, 12 and fires at 12; a delay of 0 fires on the triggering update itself.
s32 DelayTrig(void* p) {
    auto* s = As<DELAYTRIGSTATE>(p);
    s->mOutput = 0;
    if (s->mTrigger) {
        s->mTime = 0;
    } else if (s->mTime >= 0) {
        s->mTime += gVariableTimerPeriod;
    }
    if (s->mTime >= 0 && s->mTime >= float(s->mDelay)) {
        s->mOutput = 1;
        s->mTime = -1;
    }
    return s->mOutput;
}
bool DelayTrigWire(const void*, u32 offset) { return offset >= offsetof(DELAYTRIGSTATE, mTrigger); }

} // namespace

namespace {
// A phase into [0, 1); data may hold anything there, infinities and NaN included.
float Wrap(float phase) {
    if (phase >= 0.0f && phase < 1.0f) return phase;
    if (!std::isfinite(phase)) return 0.0f;
    phase -= std::floor(phase);
    // A tiny negative phase plus 1 can round to exactly 1.0, which lies outside the range, so it
    // becomes 0.
    return phase >= 0.0f && phase < 1.0f ? phase : 0.0f;
}
} // namespace

// The output is taken at the stored phase before it advances. A period of 0 or less gives 0 and
// leaves the phase where it was.
s32 SNDAEMSI_updateoscillator(void* state) {
    auto* s = As<OSCILLATORSTATE>(state);
    if (s->mPeriod <= 0) return 0;
    float phase = Wrap(s->mPhase);
    float amp = float(s->mAmplitude), out;
    switch (s->mWaveform) {
    // The sine argument has 1024 steps to the cycle, so phase 0.25 becomes 256, and the result is
    // scaled down by 65536. The other waveforms run from 0 to the amplitude: high in the second
    // half, a rising ramp, and a triangle that peaks at phase 0.5.
    case 0: out = amp * float(iSNDsin(Round(1024.0f * phase))) / 65536.0f; break;
    case 1: out = phase >= 0.5f ? amp : 0.0f; break;
    case 2: out = phase * amp; break;
    default: out = phase < 0.5f ? 2.0f * phase * amp : 2.0f * (1.0f - phase) * amp; break;
    }
    // With mPeriod 100 and a timer period of 5 the phase moves by 0.05, giving 20 updates per
    // cycle.
    s->mPhase = Wrap(phase + gVariableTimerPeriod / float(s->mPeriod));
    return Round(out);
}

// ---- the player ----------------------------------------------------------

namespace {
PLAYERINPUT* Inputs(PLAYERSTATE* s) { return reinterpret_cast<PLAYERINPUT*>(s + 1); }
// The outputs follow the inputs, so their place depends on mInputCount. When mHasPosition is set
// the first two are the time left and the time played, with the extra outputs after them.
s32* Outputs(PLAYERSTATE* s) { return reinterpret_cast<s32*>(Inputs(s) + s->mInputCount); }
u32 PlayerSize(const PLAYERSTATE* s) {
    return sizeof(PLAYERSTATE) + u32(s->mInputCount) * sizeof(PLAYERINPUT) +
           4u * ((s->mHasPosition ? 2u : 0u) + s->mExtraOutputs);
}

// Sets the player to having no sound, and returns 0 so that an update can end with it directly.
s32 ResetOutputs(PLAYERSTATE* s) {
    s->mKind = kPlayerNone;
    u32 n = (s->mHasPosition ? 2u : 0u) + s->mExtraOutputs;
    std::memset(Outputs(s), 0, 4u * n);
    return 0;
}

int Clip(s32 v, int max) { return SNDI_clipint32(v, 0, max); }

// Values are clipped before they are narrowed, because a bare cast would wrap a large input to a
// small one. The 15-bit levels become 0 to 127: 0x7FFF / 256 is 127 and 0x4000 / 256 is 64.
void ApplyOption(SNDPLAYOPTS& o, u8 type, s32 v) {
    switch (type) {
    case kInPitch: o.mPitchMult = u16(Clip(v, 0xFFFF)); break;
    case kInTime: o.mTimeMult = u16(SNDI_clipint32(v, 2048, 8192)); break;
    case kInVolume: o.mVolume = u8(Clip(v, 0x7FFF) / 256); break;
    case kInAzimuth: o.mAzimuth = s16(SNDI_clipint32(v, -32768, 32767)); break;
    case kInWet: o.mWet = u8(Clip(v, 0x7FFF) / 256); break;
    case kInLowPass: o.mLowPass = u16(Clip(v, 0xFFFF)); break;
    case kInHighPass: o.mHighPass = u16(Clip(v, 0xFFFF)); break;
    case kInDry: o.mDry = u8(Clip(v, 0x7FFF) / 256); break;
    default: break;
    }
}

// Live changes on a sounding voice, through the library's own voice calls.
void ApplyLive(int voice, u8 type, s32 v) {
    // The scaling and most limits repeat those of ApplyOption; a change to one of the two needs
    // the same in the other, or a sound would jump when its input first moves.
    switch (type) {
    case kInPitch: SNDpitchmult(voice, Clip(v, 0xFFFF)); break;
    case kInTime: SNDCTRL_timemult(voice, SNDI_clipint32(v, 2048, 8192)); break;
    case kInVolume: SNDvol(voice, Clip(v, 0x7FFF) / 256); break;
    case kInAzimuth: SND3dpos(voice, v, 0); break;
    case kInWet: SNDfxlevel(voice, 0, Clip(v, 0x7FFF) / 256); break;
    case kInLowPass: SNDCTRL_lowpass(voice, Clip(v, 0xFFFF)); break;
    case kInDry: SNDCTRL_drylevel(voice, Clip(v, 0x7FFF) / 256); break;
    default: break; // high-pass has no live control on this library's voices
    }
}

// Starts the sound with the present inputs and records them in mLast, so UpdateBank afterwards
// sends only what has changed. A negative result means that nothing was started.
int PlayBank(PLAYERSTATE* s, const AEMSSAMPLE& e) {
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mWet = 0;
    for (unsigned i = 0; i < s->mInputCount; ++i) {
        PLAYERINPUT& in = Inputs(s)[i];
        ApplyOption(o, in.mType, in.mValue);
        in.mLast = in.mValue;
    }
    // The wet level is taken out of the options and sent by SNDfxlevel once there is a voice
    // handle to send it to.
    u8 wet = o.mWet;
    o.mWet = 0;
    int bank = int(CsisBe(s->mBank.Get()->mPatchHandle, 4));
    if (bank < 0) return -1;
    int h = SNDBANK_play(bank, e.mPatch, &o);
    if (h >= 0 && wet) SNDfxlevel(h, 0, wet);
    return h;
}
void StopBank(PLAYERSTATE* s) { SNDstop(s->mVoice); }
// The voice is silenced and its pitch multiplier set to 0, but it is not stopped, so s->mVoice
// stays in use for UnpauseBank.
void PauseBank(PLAYERSTATE* s) {
    SNDvol(s->mVoice, 0);
    SNDpitchmult(s->mVoice, 0);
}
void UnpauseBank(PLAYERSTATE* s) {
    // A player without a pitch or volume input goes back to 4096 and full level. Other inputs that
    // changed during the pause still differ from mLast, so UpdateBank sends them.
    s32 pitch = 4096, volume = 0x7FFF;
    for (unsigned i = 0; i < s->mInputCount; ++i) {
        const PLAYERINPUT& in = Inputs(s)[i];
        if (in.mType == kInPitch) pitch = in.mValue;
        if (in.mType == kInVolume) volume = in.mValue;
    }
    ApplyLive(s->mVoice, kInPitch, pitch);
    ApplyLive(s->mVoice, kInVolume, volume);
}
// Rounds to the nearest millisecond in integers, with halves away from zero: 24 frames at 48000
// are half a millisecond and give 1. A rate of 0 gives 0 instead of a division by zero.
s32 RoundMs(s64 frames, u32 rate) {
    if (!rate) return 0;
    s64 n = frames * 1000, q = n / rate, r = n % rate;
    if (2 * (r < 0 ? -r : r) >= s64(rate)) q += n < 0 ? -1 : 1;
    return s32(q);
}
s32 UpdateBank(PLAYERSTATE* s) {
    // Tested before anything is sent to the voice. Once the sound is over the kind is cleared, so
    // later updates return 0 without coming here.
    if (SNDover(s->mVoice)) return ResetOutputs(s);
    for (unsigned i = 0; i < s->mInputCount; ++i) {
        PLAYERINPUT& in = Inputs(s)[i];
        if (in.mValue == in.mLast) continue;
        in.mLast = in.mValue;
        ApplyLive(s->mVoice, in.mType, in.mValue);
    }
    if (s->mHasPosition) {
        int m = SNDVOICEI_get(s->mVoice);
        if (m < 0) return ResetOutputs(s);
        const CHANPUB& v = sndgs.mVoices[m];
        s64 frame = SNDPLATFORM_getcurframe(m);
        // A looping voice has no end to count down to, so its time left is reported as 0.
        Outputs(s)[0] = v.mLoopEnd > 0 ? 0 : RoundMs(s64(v.mSampleCount) - frame, v.mSampleRate);
        Outputs(s)[1] = RoundMs(frame, v.mSampleRate);
    }
    return 1;
}

// The player kinds: only the bank player; the other slots are empty.
using PlayFn = int (*)(PLAYERSTATE*, const AEMSSAMPLE&);
using KindFn = void (*)(PLAYERSTATE*);
using KindUpdateFn = s32 (*)(PLAYERSTATE*);
constexpr int kPlayerKinds = 4;
const PlayFn SNDAEMSplayerplayfn[kPlayerKinds] = {PlayBank, nullptr, nullptr, nullptr};
const KindFn SNDAEMSplayerstopfn[kPlayerKinds] = {StopBank, nullptr, nullptr, nullptr};
const KindFn SNDAEMSplayerpausefn[kPlayerKinds] = {PauseBank, nullptr, nullptr, nullptr};
const KindFn SNDAEMSplayerunpausefn[kPlayerKinds] = {UnpauseBank, nullptr, nullptr, nullptr};
const KindUpdateFn SNDAEMSplayerupdatefn[kPlayerKinds] = {UpdateBank, nullptr, nullptr, nullptr};

// The kind is copied from sample data, so it has to pass this test before it indexes one of the
// tables above.
bool KnownKind(s8 kind) { return kind >= 0 && kind < kPlayerKinds; }
template <class Fn>
void CallKind(const Fn (&table)[kPlayerKinds], PLAYERSTATE* s) {
    if (KnownKind(s->mKind) && table[s->mKind]) table[s->mKind](s);
}

bool PlayerCheck(const void* state, u32 size) {
    if (size < sizeof(PLAYERSTATE)) return false;
    const auto* s = static_cast<const PLAYERSTATE*>(state);
    // A kind already set in the data would make the block update or stop a voice it never started.
    return PlayerSize(s) <= size && s->mKind == kPlayerNone; // the bank and samples: at load
}
bool PlayerWire(const void* state, u32 offset) {
    const auto* s = static_cast<const PLAYERSTATE*>(state);
    if (offset == offsetof(PLAYERSTATE, mSampleIndex) || offset == offsetof(PLAYERSTATE, mStateInput)) return true;
    // This subtraction wraps for an offset inside the fixed record; the first test of the return
    // rejects that case. Of each input only mValue can be wired, not its type or mLast.
    u32 in = offset - sizeof(PLAYERSTATE);
    return offset >= sizeof(PLAYERSTATE) && in < u32(s->mInputCount) * sizeof(PLAYERINPUT) &&
           in % sizeof(PLAYERINPUT) == offsetof(PLAYERINPUT, mValue);
}
void PlayerTeardown(void* state) {
    auto* s = As<PLAYERSTATE>(state);
    CallKind(SNDAEMSplayerstopfn, s);
    ResetOutputs(s);
}
} // namespace

// The wanted state is 0 for stop, 1 for play and 2 for pause, and it acts only when it changes. A
// sound that ends by itself leaves mState at 1, so it does not start again until the input has
// left 1 and returned.
s32 SNDAEMSI_updateplayer(void* state) {
    auto* s = As<PLAYERSTATE>(state);
    s8 want = s8(SNDI_clipint32(s->mStateInput, 0, 2));
    if (want != s->mState) {
        s8 old = s->mState;
        if (want == 0) {
            CallKind(SNDAEMSplayerstopfn, s);
            ResetOutputs(s);
        } else if (want == 1) {
            // A kind still set means a paused voice, which is resumed. Without one, the states 1,
            // 2, 1 mean the sound had ended before the pause, so nothing is started; 0, 2, 1
            // starts a sound because none had been played.
            if (s->mKind != kPlayerNone) {
                CallKind(SNDAEMSplayerunpausefn, s);
            } else if (!(old == 2 && s->mPrevState == 1)) {
                // The sample data is a count word followed by the entries. The index is clipped to
                // the last entry, so one that is too large plays that entry.
                s32 count = Word(s->mSamples.Get(), 0);
                const auto* entries = reinterpret_cast<const AEMSSAMPLE*>(s->mSamples.Get() + 4);
                const AEMSSAMPLE& e = entries[SNDI_clipint32(s->mSampleIndex, 0, count - 1)];
                s->mKind = e.mKind;
                int h = KnownKind(e.mKind) && SNDAEMSplayerplayfn[e.mKind] ? SNDAEMSplayerplayfn[e.mKind](s, e) : -1;
                s->mVoice = h;
                if (h < 0) ResetOutputs(s);
            }
        } else {
            CallKind(SNDAEMSplayerpausefn, s);
        }
        s->mPrevState = old;
        s->mState = want;
    }
    // A paused player returns 0 and is not updated, so its position outputs keep their last
    // values.
    if (s->mState != 1 || s->mKind == kPlayerNone) return 0;
    KindUpdateFn update = KnownKind(s->mKind) ? SNDAEMSplayerupdatefn[s->mKind] : nullptr;
    return update ? update(s) : 0;
}

// ---- the Csis blocks -----------------------------------------------------

namespace {
// Parameters [min, max] pairs (when clamping) come first, then `lead` words, then the parameters.
u32 CsisRecordSize(u32 header, u8 clamp, u8 count, u32 lead) {
    // With clamping, 2 parameters and 1 lead word, the record needs 16 + 4 + 8 = 28 bytes behind
    // the header.
    return header + (clamp ? 8u * count : 0u) + 4u * lead + 4u * count;
}
template <class T, u32 kLead>
bool CsisCheck(const void* state, u32 size) {
    if (size < sizeof(T)) return false;
    const auto* s = static_cast<const T*>(state);
    if (s->mParamCount > kMaxParamWords || CsisRecordSize(sizeof(T), s->mClamp, s->mParamCount, kLead) > size) return false;
    if constexpr (std::is_same_v<T, CONTROLCLASSSTATE>) {
        static const u8 kNone[8] = {};
        return std::memcmp(s->mInstance, kNone, 8) == 0; // an instance made from data would be released
    }
    return true;
}
template <class T, u32 kLead>
bool CsisWire(const void* state, u32 offset) {
    const auto* s = static_cast<const T*>(state);
    // Wires may reach the lead words and the parameters but not the limits before them.
    u32 lead = sizeof(T) + (s->mClamp ? 8u * s->mParamCount : 0u);
    return offset >= lead && offset < CsisRecordSize(sizeof(T), s->mClamp, s->mParamCount, kLead);
}
// Clamps the parameters in place; returns them.
template <class T>
Csis::Parameter* ClampedParams(T* s, u32 lead) {
    s32* limits = Values(s, sizeof(T));
    // Counted in words here, so a pair of limits is 2, where CsisRecordSize counts 8 bytes. The
    // lead must equal the kLead in the block's table row.
    s32* params = limits + (s->mClamp ? 2 * s->mParamCount : 0) + lead;
    if (s->mClamp)
        for (unsigned i = 0; i < s->mParamCount; ++i) params[i] = SNDI_clipint32(params[i], limits[2 * i], limits[2 * i + 1]);
    return reinterpret_cast<Csis::Parameter*>(params);
}
s32 Lead(void* s, u32 header, u8 clamp, u8 count, u32 k) {
    return Values(s, header)[(clamp ? 2 * count : 0) + k];
}

// The lead word is the trigger, tested as a level: the function is called on each update while it
// is nonzero.
s32 CallFunction(void* p) {
    auto* s = As<CALLFUNCTIONSTATE>(p);
    if (!Lead(p, sizeof *s, s->mClamp, s->mParamCount, 0)) return 0;
    return Csis::Function::CallFast(reinterpret_cast<Csis::FunctionHandle*>(s->mHandle), ClampedParams(s, 1));
}

// The pointer is kept as plain bytes in the record and copied in and out, so the field needs no
// pointer alignment and pointers of up to 8 bytes fit.
Csis::Class* OwnedInstance(const CONTROLCLASSSTATE* s) {
    Csis::Class* c;
    std::memcpy(&c, s->mInstance, sizeof c);
    return c;
}
void SetOwned(CONTROLCLASSSTATE* s, Csis::Class* c) { std::memcpy(s->mInstance, &c, sizeof c); }
// Lead word 0 creates and word 1 releases. Release wins when both are set, and while it stays set
// nothing is created. The parameters go in with the creation, and each later update sends them
// again to the existing instance. The result is the reference count, or 0 with no instance.
s32 ControlClass(void* p) {
    auto* s = As<CONTROLCLASSSTATE>(p);
    Csis::Class* c = OwnedInstance(s);
    bool create = Lead(p, sizeof *s, s->mClamp, s->mParamCount, 0) != 0;
    bool release = Lead(p, sizeof *s, s->mClamp, s->mParamCount, 1) != 0;
    if (release) {
        if (c) c->ReleaseFast();
        c = nullptr;
    } else if (!c && create) {
        if (Csis::Class::CreateInstanceFast(reinterpret_cast<Csis::ClassHandle*>(s->mHandle), ClampedParams(s, 2), &c) != 0)
            c = nullptr;
    } else if (c) {
        c->SetMemberDataFast(ClampedParams(s, 2));
    }
    SetOwned(s, c);
    int refs = 0;
    if (c) c->GetRefCount(&refs);
    return refs;
}
// Gives back the reference the block still holds. Clearing the field afterwards makes a second
// teardown do nothing.
void ControlClassTeardown(void* p) {
    auto* s = As<CONTROLCLASSSTATE>(p);
    if (Csis::Class* c = OwnedInstance(s)) c->ReleaseFast();
    SetOwned(s, nullptr);
}

s32 SetGlobal(void* p) {
    auto* s = As<SETGLOBALSTATE>(p);
    s32 v = SNDI_clipint32(s->mInput, s->mMin, s->mMax);
    // The unclipped input is compared, so a move from 150 to 200 with a maximum of 100 sends 100
    // again.
    if (s->mInput != s->mLastSent) {
        s->mLastSent = s->mInput;
        Csis::GlobalVariable::SetFast(reinterpret_cast<Csis::GlobalVariableHandle*>(s->mHandle), &v);
    }
    return v;
}
bool SetGlobalWire(const void*, u32 offset) { return offset == offsetof(SETGLOBALSTATE, mInput); }

bool FunctionCheck(const void* state, u32 size) {
    if (size < sizeof(FUNCTIONSTATE)) return false;
    const auto* s = static_cast<const FUNCTIONSTATE*>(state);
    // This bound is what CsisFunctionCallback relies on when it copies mParamWords words behind
    // the record.
    return s->mParamWords <= kMaxParamWords && sizeof(FUNCTIONSTATE) + 4u * s->mParamWords <= size;
}
bool NoWire(const void*, u32) { return false; }
// Reading clears the flag, so several calls between two updates are reported as one.
s32 FunctionReceived(void* p) {
    auto* s = As<FUNCTIONSTATE>(p);
    s32 v = s->mCalled ? 1 : 0;
    s->mCalled = 0;
    return v;
}

// The subscription blocks: words the instance's clients write.
s32 ClassDestructor(void* p) {
    // The flag is cleared as it is read, so it shows as 1 for a single update whatever nonzero
    // value was written. FirstWord, by contrast, leaves its word in place.
    s32* flag = As<s32>(p);
    s32 v = *flag;
    *flag = 0;
    return v ? 1 : 0;
}
s32 FirstWord(void* p) { return *As<s32>(p); }
s32 CreateFlag(void* p) { return ClassDestructor(p); }
s32 Destroy(void*) { return 0; } // the graph's runner sees the flag and ends the instance
} // namespace

void CsisFunctionCallback(Csis::Parameter* params, void* data) {
    SNDSYS_entercritical(); // off a running module timer
    auto* s = static_cast<FUNCTIONSTATE*>(data);
    // The parameters are stored before the flag is set, both inside the critical section, so an
    // update does not see a call with half its parameters. A null params still counts as a call
    // and leaves the earlier words standing.
    if (params && s->mParamWords) std::memcpy(s + 1, params, 4u * s->mParamWords);
    s->mCalled = 1;
    SNDSYS_leavecritical();
}

namespace AemsDef {
// The position of a row is the function index, so rows must not be reordered or removed. A row
// holds the update, the size check, the test of which offsets may be wired, and a name; the player
// and the control class add a teardown because they hold a voice or a reference. The header sizes
// and lead counts given as template arguments must match those used in the update functions.
const BlockKind sndaemsfuncs[kFnCount] = {
    {ClassDestructor, FixedSize<s32>, AnyWord, "class destructor"},
    {FirstWord, FixedSize<s32>, AnyWord, "class data"},
    {FirstWord, FixedSize<s32>, AnyWord, "global variable"},
    {CreateFlag, FixedSize<s32>, AnyWord, "create"},
    {Destroy, FixedSize<DESTROYSTATE>, AnyWord, "destroy"},
    {CallFunction, CsisCheck<CALLFUNCTIONSTATE, 1>, CsisWire<CALLFUNCTIONSTATE, 1>, "call function"},
    {SNDAEMSI_updatecounter, FixedSize<COUNTERSTATE>, AnyWord, "counter"},
    {SNDAEMSI_updaterandom, FixedSize<RANDOMSTATE>, AnyWord, "random"},
    {SNDAEMSI_updaterandomshuffle, ShuffleCheck, ShuffleWire, "random shuffle"},
    {RandomWeighted, WeightedCheck, WeightedWire, "random weighted"},
    {RangeTrig, FixedSize<RANGETRIGSTATE>, AnyWord, "range trigger"},
    {DelayTrig, FixedSize<DELAYTRIGSTATE>, DelayTrigWire, "delay trigger"},
    {StateGen, StateGenCheck, StateGenWire, "state generator"},
    {Merge, CountedCheck<sizeof(COUNTSTATE)>, CountedWire<sizeof(COUNTSTATE)>, "merge"},
    {SNDAEMSI_updateenvelope, EnvelopeCheck, EnvelopeWire, "envelope"},
    {SNDAEMSI_updatetable, TableCheck, TableWire, "table"},
    {SNDAEMSI_updatedelayline, DelayLineCheck, DelayLineWire, "delay line"},
    {Mux, CountedCheck<sizeof(MUXSTATE)>, MuxWire, "multiplexer"},
    {Demux, CountedCheck<sizeof(DEMUXSTATE)>, DemuxWire, "demultiplexer"},
    {MinN, CountedCheck<sizeof(COUNTSTATE)>, CountedWire<sizeof(COUNTSTATE)>, "min"},
    {MaxN, CountedCheck<sizeof(COUNTSTATE)>, CountedWire<sizeof(COUNTSTATE)>, "max"},
    {ScaleN, CountedCheck<sizeof(SCALESTATE)>, CountedWire<sizeof(SCALESTATE), offsetof(SCALESTATE, mFactor)>, "scale"},
    {AddN, CountedCheck<sizeof(COUNTSTATE)>, CountedWire<sizeof(COUNTSTATE)>, "add"},
    {Subtract, FixedSize<TWOSTATE>, AnyWord, "subtract"},
    {Multiply, FixedSize<TWOSTATE>, AnyWord, "multiply"},
    {Divide, FixedSize<TWOSTATE>, AnyWord, "divide"},
    {Modulo, FixedSize<TWOSTATE>, AnyWord, "modulo"},
    {SNDAEMSI_updateplayer, PlayerCheck, PlayerWire, "player", PlayerTeardown},
    {SNDAEMSI_updateoscillator, FixedSize<OSCILLATORSTATE>, CountedWire<0, offsetof(OSCILLATORSTATE, mPeriod)>, "oscillator"},
    {SNDAEMSI_updateramp, FixedSize<RAMPSTATE>, AnyWord, "ramp"},
    {AddMax, CountedCheck<sizeof(ADDMAXSTATE)>, CountedWire<sizeof(ADDMAXSTATE), offsetof(ADDMAXSTATE, mMaximum)>,
     "add with maximum"},
    {SubtractMin, FixedSize<LIMITSTATE>, AnyWord, "subtract with minimum"},
    {MultiplyMax, FixedSize<LIMITSTATE>, AnyWord, "multiply with maximum"},
    {Min2, FixedSize<TWOSTATE>, AnyWord, "min2"},
    {Max2, FixedSize<TWOSTATE>, AnyWord, "max2"},
    {Scale2, FixedSize<SCALE2STATE>, AnyWord, "scale2"},
    {Add2, FixedSize<TWOSTATE>, AnyWord, "add2"},
    {FunctionReceived, FunctionCheck, NoWire, "function received"},
    {ControlClass, CsisCheck<CONTROLCLASSSTATE, 2>, CsisWire<CONTROLCLASSSTATE, 2>, "control class", ControlClassTeardown},
    {SetGlobal, FixedSize<SETGLOBALSTATE>, SetGlobalWire, "set global variable"},
};
} // namespace AemsDef
