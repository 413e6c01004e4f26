// The module blocks over their state records, and the table that reaches
// them by function index. Times are in the units of gVariableTimerPeriod.
#include "sndlib/aems/module_blocks.h"

#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"

#include <cstring>

using namespace AemsDef;

namespace {

template <class T>
T* As(void* p) {
    return static_cast<T*>(p);
}
s32 Word(const void* base, u32 offset) {
    s32 v;
    std::memcpy(&v, static_cast<const u8*>(base) + offset, 4);
    return v;
}

template <class T>
bool FixedSize(const void*, u32 size) {
    return size >= sizeof(T);
}
bool AnyWord(const void*, u32) { return true; }

// Rounding half away from zero, saturated: data can drive a float block far
// past 32 bits (or to NaN, which gives 0), and a plain conversion is undefined there.
s32 Round(float x) {
    if (!(x == x)) return 0;
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < -2147483648.0f) return INT32_MIN;
    return SNDI_ftoiround(x);
}

} // namespace

s32 SNDAEMSI_updatecounter(void* state) {
    auto* s = As<COUNTERSTATE>(state);
    if (s->mInput >= s->mMin && s->mInput <= s->mMax) return s->mInput;
    if (s->mClock > 0) {
        s64 c = s64(s->mCount) + s->mStep;
        if (c > s->mMax) c = s->mMin;
        if (c < s->mMin) c = s->mMax;
        s->mCount = s32(c);
    }
    return s->mCount;
}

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
u32 ShuffleEntry(const RANDOMSHUFFLESTATE* s, unsigned i) {
    const u8* e = reinterpret_cast<const u8*>(s + 1);
    if (s->mEntryWidth == 1) return e[i];
    u16 v;
    std::memcpy(&v, e + 2 * i, 2);
    return v;
}
void ShuffleSwap(RANDOMSHUFFLESTATE* s, unsigned i, unsigned j) {
    u8* e = reinterpret_cast<u8*>(s + 1);
    unsigned w = s->mEntryWidth == 1 ? 1 : 2;
    u8 t[2];
    std::memcpy(t, e + w * i, w);
    std::memmove(e + w * i, e + w * j, w);
    std::memcpy(e + w * j, t, w);
}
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

s32 SNDAEMSI_updaterandomshuffle(void* state) {
    auto* s = As<RANDOMSHUFFLESTATE>(state);
    if (!Word(state, s->mTriggerOffset) || s->mCount == 0) return s->mOutput;
    unsigned pos = s->mPosition < s->mCount ? s->mPosition : 0;
    // The first pick of a round leaves out the last entry, the one that ended the round before.
    unsigned candidates = s->mCount - pos - (s->mNoRepeat ? 1 : 0);
    unsigned pick = candidates ? pos + iSNDrandom() % candidates : pos;
    ShuffleSwap(s, pos, pick);
    s->mOutput = s32(ShuffleEntry(s, pos)) + s->mBase;
    ++pos;
    s->mNoRepeat = pos >= s->mCount ? 1 : 0;
    s->mPosition = u16(pos >= s->mCount ? 0 : pos);
    return s->mOutput;
}

namespace {
ENVSEGMENT* Segments(ENVELOPESTATE* s) { return reinterpret_cast<ENVSEGMENT*>(s + 1); }
void EnvelopeProgramSegment(ENVELOPESTATE* s) {
    const ENVSEGMENT& seg = Segments(s)[s->mSegment];
    s->mTimeLeft = seg.mDuration;
    // A segment of no duration ends on its first tick; no slope to divide out.
    s->mSlope = seg.mDuration > 0 ? (seg.mLevel - s->mValue) / seg.mDuration * gVariableTimerPeriod : 0.0f;
}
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
        if (s->mSegment < s->mReleaseSegment && s->mReleaseSegment < s->mSegmentCount) {
            s->mSegment = u8(s->mReleaseSegment);
            EnvelopeProgramSegment(s);
        }
    } else if ((gate == kGateRun || gate == kGateRelease) && s->mSegment < s->mSegmentCount) {
        s->mTimeLeft -= gVariableTimerPeriod;
        if (s->mTimeLeft <= 0) {
            s->mValue = Segments(s)[s->mSegment].mLevel;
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

s32 SNDAEMSI_updatetable(void* state) {
    auto* s = As<TABLESTATE>(state);
    const AEMSTABLE* t = s->mTable.Get();
    if (!t || t->mCount == 0 || s->mInput == s->mLastInput) return s->mOutput;
    s->mLastInput = s->mInput;
    int last = t->mCount - 1;
    s64 x = s64(SNDI_clipint32(s->mInput, t->mMinInput, t->mMaxInput)) - t->mMinInput;
    if (t->mScale == 1.0f) {
        s->mOutput = TableEntry(t, int(x > last ? last : x));
        return s->mOutput;
    }
    float f = float(x) * t->mScale;
    int i = SNDI_clipint32(Round(f - 0.5f), 0, last);
    int j = i + 1 > last ? last : i + 1;
    s32 a = TableEntry(t, i), b = TableEntry(t, j);
    s->mOutput = Round(float(a) + (f - float(i)) * float(b - a));
    return s->mOutput;
}

namespace {
bool TableCheck(const void*, u32 size) { return size >= sizeof(TABLESTATE); } // the table itself: at load
bool TableWire(const void*, u32 offset) { return offset == offsetof(TABLESTATE, mInput); }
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

s32 SNDAEMSI_updatedelayline(void* state) {
    auto* s = As<DELAYLINESTATE>(state);
    s32 value = Word(state, s->mInputsOffset), delay = Word(state, s->mInputsOffset + 4u);
    auto* buffer = reinterpret_cast<s32*>(s + 1);
    unsigned length = s->mLength;
    if (length == 0) return 0;
    if (delay != s->mLastDelay) {
        s->mLastDelay = delay;
        int ticks = delay > 0 && gVariableTimerPeriod > 0 ? Round(float(delay) / gVariableTimerPeriod) : 0;
        if (ticks > int(length) - 1) ticks = int(length) - 1;
        s->mWrite = u16((s->mRead + ticks) % length);
    }
    buffer[s->mWrite % length] = value;
    s32 out = buffer[s->mRead % length];
    s->mWrite = u16((s->mWrite + 1) % length);
    s->mRead = u16((s->mRead + 1) % length);
    return out;
}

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
        s->mStep = (target - s->mValue) * gVariableTimerPeriod / float(s->mTime) / 4096.0f;
    }
    float before = s->mValue;
    s->mValue += s->mStep * float(s->mRate);
    if ((before < target && s->mValue > target) || (before > target && s->mValue < target)) s->mValue = target;
    return Round(s->mValue);
}

namespace {
s32 Subtract(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) - u32(As<TWOSTATE>(p)->mB)); }
s32 Multiply(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) * u32(As<TWOSTATE>(p)->mB)); }
s32 Add2(void* p) { return s32(u32(As<TWOSTATE>(p)->mA) + u32(As<TWOSTATE>(p)->mB)); }
s32 Divide(void* p) {
    auto* s = As<TWOSTATE>(p);
    if (s->mB == 0 || (s->mB == -1 && s->mA == INT32_MIN)) return s->mB == 0 ? 0 : INT32_MIN;
    return s->mA / s->mB;
}
s32 Modulo(void* p) {
    auto* s = As<TWOSTATE>(p);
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

namespace {
// The subscription blocks: words the instance's clients write.
s32 ClassDestructor(void* p) {
    s32* flag = As<s32>(p);
    s32 v = *flag;
    *flag = 0;
    return v ? 1 : 0;
}
s32 FirstWord(void* p) { return *As<s32>(p); }
s32 CreateFlag(void* p) { return ClassDestructor(p); }
} // namespace

namespace AemsDef {
const BlockKind sndaemsfuncs[kFnCount] = {
    {ClassDestructor, FixedSize<s32>, AnyWord, "class destructor"}, {FirstWord, FixedSize<s32>, AnyWord, "class data"},
    {FirstWord, FixedSize<s32>, AnyWord, "global variable"}, {CreateFlag, FixedSize<s32>, AnyWord, "create"},
    {nullptr, nullptr, nullptr, "destroy"},
    {nullptr, nullptr, nullptr, "call function"},
    {SNDAEMSI_updatecounter, FixedSize<COUNTERSTATE>, AnyWord, "counter"},
    {SNDAEMSI_updaterandom, FixedSize<RANDOMSTATE>, AnyWord, "random"},
    {SNDAEMSI_updaterandomshuffle, ShuffleCheck, ShuffleWire, "random shuffle"},
    {nullptr, nullptr, nullptr, "random weighted"}, {nullptr, nullptr, nullptr, "range trigger"},
    {nullptr, nullptr, nullptr, "delay trigger"}, {nullptr, nullptr, nullptr, "state generator"}, {nullptr, nullptr, nullptr, "merge"},
    {SNDAEMSI_updateenvelope, EnvelopeCheck, EnvelopeWire, "envelope"},
    {SNDAEMSI_updatetable, TableCheck, TableWire, "table"},
    {SNDAEMSI_updatedelayline, DelayLineCheck, DelayLineWire, "delay line"},
    {nullptr, nullptr, nullptr, "multiplexer"}, {nullptr, nullptr, nullptr, "demultiplexer"}, {nullptr, nullptr, nullptr, "min"},
    {nullptr, nullptr, nullptr, "max"}, {nullptr, nullptr, nullptr, "scale"}, {nullptr, nullptr, nullptr, "add"},
    {Subtract, FixedSize<TWOSTATE>, AnyWord, "subtract"}, {Multiply, FixedSize<TWOSTATE>, AnyWord, "multiply"},
    {Divide, FixedSize<TWOSTATE>, AnyWord, "divide"}, {Modulo, FixedSize<TWOSTATE>, AnyWord, "modulo"},
    {nullptr, nullptr, nullptr, "player"}, {nullptr, nullptr, nullptr, "oscillator"},
    {SNDAEMSI_updateramp, FixedSize<RAMPSTATE>, AnyWord, "ramp"},
    {nullptr, nullptr, nullptr, "add with maximum"}, {nullptr, nullptr, nullptr, "subtract with minimum"},
    {nullptr, nullptr, nullptr, "multiply with maximum"},
    {Min2, FixedSize<TWOSTATE>, AnyWord, "min2"}, {Max2, FixedSize<TWOSTATE>, AnyWord, "max2"},
    {Scale2, FixedSize<SCALE2STATE>, AnyWord, "scale2"}, {Add2, FixedSize<TWOSTATE>, AnyWord, "add2"},
    {nullptr, nullptr, nullptr, "function received"}, {nullptr, nullptr, nullptr, "control class"},
    {nullptr, nullptr, nullptr, "set global variable"},
};
} // namespace AemsDef
