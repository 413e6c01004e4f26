// Take evaluation: interval search on 16-bit codes, Hermite slopes blended
// with the neighbouring interval unless a hard cut separates them, and the
// assembly's sub-takes. Nothing here allocates; coefficients are rebuilt only
// when an interval changes or evaluation is forced.
#include "camera/ice/ice_take.h"

#include "camera/ice/ice_context.h"
#include "foundation/memory/heap.h"

namespace {

int Quantise(float x) { return ICE::RoundFloatToInt(ICE::Clamp(x, 0.0f, 1.0f) * 65535.0f); }

// A NaN parameter would defeat every comparison below; it is taken as 0.
float Sane(float t) { return t == t ? t : 0.0f; }

const ICEElementDesc& Desc(int e) { return *TheICEElementManager.GetElementDescByIndex(e); }

} // namespace

float ICEChannel::GetIntervalParameter(unsigned short i) const {
    if (i == 0) return 0.0f;
    if (i >= mIntervals || !mBoundaries) return 1.0f;
    return static_cast<float>(mBoundaries[i - 1]) / 65535.0f;
}

// Interval i runs from the returned key to the one after it. The first starts at key 0 and the
// last at V − 2, so just the K − 2 between are stored: K = 3, V = 7 and {3} give starts 0, 3 and
// 5.
unsigned short ICEChannel::GetKeyIndex(unsigned short i) const {
    if (i == 0) return 0;
    if (i + 1 >= mIntervals || !mKeyIndices) return static_cast<unsigned short>(mValues - 2);
    return mKeyIndices[i - 1];
}

float ICEChannel::GetIntervalSize(unsigned short i) const {
    // Without this test i + 1 would wrap to 0 and the size would come out as 0 − 1.
    if (i == kNone) return 1.0f;
    return GetIntervalParameter(static_cast<unsigned short>(i + 1)) - GetIntervalParameter(i);
}

void ICEChannel::GetIntervalBracket(unsigned short i, float* start, float* end) const {
    if (i == kNone) {
        *start = 0.0f;
        *end = 1.0f;
        return;
    }
    *start = GetIntervalParameter(i);
    *end = GetIntervalParameter(static_cast<unsigned short>(i + 1));
}

bool ICEChannel::IsHardCut(unsigned short i, int direction) const {
    // Direction 0 gives i − 1, 1 gives i + 1. Before the first interval the cast wraps to 65535,
    // which the next test catches as no neighbour. Start keys 0 and 1 make no cut; 0 and 3 do.
    unsigned short n = static_cast<unsigned short>(i + 2 * direction - 1);
    if (n >= mIntervals) return true;
    int d = static_cast<int>(GetKeyIndex(i)) - static_cast<int>(GetKeyIndex(n));
    return d > 1 || d < -1;
}

bool ICEChannel::SetParameter(float t, float* start, float* end) {
    uint16_t previous = mCurrent;
    int startCode = 0, endCode = 65535;
    uint16_t result = kNone;
    if (mIntervals != 0 && t == t) {
        int tq = Quantise(t);
        uint16_t c = mCurrent;
        bool kept = false;
        if (c < mIntervals) {
            int a = Quantise(GetIntervalParameter(c));
            int b = Quantise(GetIntervalParameter(static_cast<unsigned short>(c + 1)));
            bool last = c + 1 == mIntervals;
            // Intervals are half-open, so code 40000 belongs to the interval that starts there;
            // the last one also takes its end, or t = 1 would not fit in it.
            if (a <= tq && (tq < b || (last && tq <= b))) {
                result = c;
                startCode = a;
                endCode = b;
                kept = true;
            }
        }
        if (!kept && t >= 0.0f && t <= 1.0f) {
            int lo = 0, hi = mIntervals - 1;
            // Finds the first interval whose end code lies above tq, else the last. With
            // boundaries {20000, 40000} and tq = 40000, mid = 1 compares with 40000, so lo becomes
            // 2 and startCode 40000, while endCode stays 65535. A tie moves right, past intervals
            // of zero width.
            while (lo < hi) {
                int mid = lo + (hi - lo) / 2;
                int code = Quantise(GetIntervalParameter(static_cast<unsigned short>(mid + 1)));
                if (tq < code) {
                    hi = mid;
                    endCode = code;
                } else {
                    lo = mid + 1;
                    startCode = code;
                }
            }
            result = static_cast<uint16_t>(lo);
        }
    }
    *start = static_cast<float>(startCode) / 65535.0f;
    *end = static_cast<float>(endCode) / 65535.0f;
    mCurrent = result;
    return result != previous;
}

ICETake::ICETake() {
    for (ICEChannel& c : mChannels) c.Init();
    for (ICE::Cubic1D& c : mCubics) c = ICE::Cubic1D(0, 1.0f);
    SetData(nullptr, 0.0f);
}

ICETake::~ICETake() { FreeEditBuffer(); }

void ICETake::FreeEditBuffer() {
    if (!mData || !mData->mAllocated) return;
    // The pointer is kept aside because unbinding clears mData; unbinding comes first so that no
    // channel still points into the freed block.
    ICETakeData* d = mData;
    SetDataPointers(nullptr, false);
    bFree(d);
}

// The pointers lead into the record itself, so it must stay in place while bound. Binding leaves
// mCurrent and the coefficients as they were, so a rebuild has to be forced afterwards: the
// interval number alone may not change.
void ICETake::SetDataPointers(ICETakeData* data, bool subTake) {
    ICETakeLayout layout;
    if (data) ICEComputeTakeLayout(data->mCounts, &layout);
    unsigned char* base = reinterpret_cast<unsigned char*>(data);
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        if (subTake && c == ICE::CHANNEL_ASSEMBLY) continue;
        ICEChannel& ch = mChannels[c];
        if (!data) {
            ch.Init();
            continue;
        }
        ch.mIntervals = data->mCounts[c].mIntervals;
        ch.mValues = data->mCounts[c].mValues;
        ch.mKeyIndices = reinterpret_cast<uint16_t*>(base + layout.mKeyIndexOffset[c]);
        ch.mBoundaries = reinterpret_cast<uint16_t*>(base + layout.mBoundaryOffset[c]);
    }
    for (int e = 0; e < ICE::kNumElements; ++e) {
        if (subTake && Desc(e).mChannel == ICE::CHANNEL_ASSEMBLY) continue;
        if (data) {
            mElementData[e] = base + layout.mElementOffset[e];
        } else {
            mElementData[e] = nullptr;
            mValues[e].u = 0;
        }
    }
    if (subTake) mSubTake = data;
    else mData = data;
}

void ICETake::SetData(ICETakeData* data, float t) {
    SetDataPointers(data, false);
    // Force is needed because t may equal the stored mT although the record behind it is new.
    SetParameter(t, true, false);
}

ICEValue ICETake::GetValue(int element, unsigned short index) const {
    const ICEElementDesc& d = Desc(element);
    const ICEChannel& ch = mChannels[d.mChannel];
    unsigned count = d.mPerInterval ? ch.mIntervals : ch.mValues;
    // An index of kNone is at or past any 16-bit count, so a channel with no current interval
    // reads the default here.
    if (ch.mIntervals == 0 || !mElementData[element] || index >= count) return d.mDefault;
    return d.GetValue(mElementData[element], index);
}

// Writes into the bound record. Coefficients and current values don't follow until an evaluation
// rebuilds them, which at the same t needs force.
void ICETake::SetValue(int element, unsigned short index, ICEValue v) {
    const ICEElementDesc& d = Desc(element);
    const ICEChannel& ch = mChannels[d.mChannel];
    unsigned count = d.mPerInterval ? ch.mIntervals : ch.mValues;
    if (!mElementData[element] || index >= count) return;
    d.SetValue(mElementData[element], index, v);
}

// An ICEValue doesn't tell which member it holds; the element's description does. The result lies
// in f or i as toFloat asks, and −0.7 read as an integer gives −1.
ICEValue ICETake::Convert(int element, ICEValue v, bool toFloat) const {
    bool isFloat = Desc(element).IsFloat();
    ICEValue out;
    if (toFloat) out.f = isFloat ? v.f : static_cast<float>(v.i);
    else out.i = isFloat ? ICE::RoundFloatToInt(v.f) : v.i;
    return out;
}

float ICETake::GetValueFloat(int element, unsigned short index) const {
    return Convert(element, GetValue(element, index), true).f;
}
int ICETake::GetValueInt(int element, unsigned short index) const {
    return Convert(element, GetValue(element, index), false).i;
}
float ICETake::GetValueFloat(int element) const { return Convert(element, mValues[element], true).f; }
int ICETake::GetValueInt(int element) const { return Convert(element, mValues[element], false).i; }

// The chord comes from the element's cubic, so its end values must already be those of this
// interval. Slopes are per whole interval, not per unit of t.
float ICETake::GetSlope(int element, int channel, unsigned short interval, int side) const {
    const ICEElementDesc& d = Desc(element);
    const ICEChannel& ch = mChannels[channel];
    const ICE::Cubic1D& cubic = mCubics[element];
    float chord = cubic.mValDesired - cubic.mVal;
    // With the chord as slope at both ends the cubic is a straight line, and the tangents aren't
    // read.
    if (d.mSmoothingElement == ICE::kNoElement || GetValueInt(d.mSmoothingElement, interval) == 0) return chord;
    float slope = chord;
    unsigned short n = static_cast<unsigned short>(side == 0 ? interval - 1 : interval + 1);
    unsigned short k = ch.GetKeyIndex(interval);
    if (n < ch.mIntervals) {
        unsigned short kn = ch.GetKeyIndex(n);
        bool shares = side == 1 ? kn == k + 1 : kn + 1 == k;
        if (shares) {
            float c2 = GetValueFloat(element, static_cast<unsigned short>(kn + 1)) - GetValueFloat(element, kn);
            float so = ch.GetIntervalSize(interval), sn = ch.GetIntervalSize(n);
            float w1 = 1.0f, w2 = 0.0f;
            if (so + sn > 0.00001f) {
                // The shorter interval weighs more, and so / sn rescales the neighbour's chord to
                // this interval's width. Sizes 0.25 and 0.5 with chords 20 and 10 give w1 = 2/3,
                // w2 = 1/3 × 0.5 = 1/6 and slope 15, or 60 per unit of t. Seen from the neighbour
                // the slope is 30 over 0.5, again 60, so before tangents the speed matches across
                // the key.
                w1 = sn / (so + sn);
                w2 = 1.0f - w1;
            }
            if (sn > 0.00001f) w2 = w2 * so / sn;
            slope = chord * w1 + c2 * w2;
        }
    }
    if (d.mTangentElement != ICE::kNoElement)
        slope *= GetValueFloat(d.mTangentElement, static_cast<unsigned short>(k + side));
    return slope;
}

bool ICETake::SetParameter(int channel, float t, bool force) {
    ICEChannel& ch = mChannels[channel];
    const ICEChannelDescription& cd = ICEChannelDescriptions[channel];
    float a, b;
    bool changed = ch.SetParameter(t, &a, &b);
    if (changed || force) {
        if (ch.mIntervals != 0 && ch.mCurrent != ICEChannel::kNone) {
            unsigned short c = ch.mCurrent, k = ch.GetKeyIndex(c);
            for (int i = 0; i < cd.mNumKeyElements; ++i) {
                int e = cd.mKeyElements[i];
                ICE::Cubic1D& cubic = mCubics[e];
                // End values go first because GetSlope takes the chord from them; the coefficients
                // are made last, once both slopes are set.
                cubic.SetVal(GetValueFloat(e, k));
                cubic.SetValDesired(GetValueFloat(e, static_cast<unsigned short>(k + 1)));
                cubic.SetDVal(GetSlope(e, channel, c, 0));
                cubic.SetDValDesired(GetSlope(e, channel, c, 1));
                cubic.MakeCoeffs();
            }
        } else {
            for (int i = 0; i < cd.mNumKeyElements; ++i) {
                int e = cd.mKeyElements[i];
                ICE::Cubic1D& cubic = mCubics[e];
                float def = Convert(e, Desc(e).mDefault, true).f;
                cubic.SetVal(def);
                cubic.SetValDesired(def);
                cubic.SetDVal(0.0f);
                cubic.SetDValDesired(0.0f);
                cubic.MakeCoeffs();
            }
        }
        for (int i = 0; i < cd.mNumIntervalElements; ++i) {
            int e = cd.mIntervalElements[i];
            mValues[e] = GetValue(e, ch.mCurrent);
        }
    }
    // A zero-width interval is read at its start key rather than divided by its span.
    float span = b - a;
    // The bracket is made of rounded codes but t isn't rounded, so u can dip just below 0: 39999.6
    // / 65535 falls into the interval that starts at 40000.
    float u = span > 0.0f ? (t - a) / span : 0.0f;
    for (int i = 0; i < cd.mNumKeyElements; ++i) {
        int e = cd.mKeyElements[i];
        float f = mCubics[e].GetVal(u);
        if (Desc(e).IsFloat()) mValues[e].f = f;
        else mValues[e].i = ICE::RoundFloatToInt(f);
    }
    return changed;
}

bool ICETake::SetParameter(float t, bool force, bool subTake) {
    t = ICE::Clamp(Sane(t), 0.0f, 1.0f);
    if (!force && t == mT) return false;
    mT = t;
    const ICEChannel& assembly = mChannels[ICE::CHANNEL_ASSEMBLY];
    if (assembly.mIntervals != 0 && !subTake) {
        bool changed = SetParameter(ICE::CHANNEL_ASSEMBLY, t, force);
        if (GetValueInt(ICE::CONTAINS_SUBTAKE) == 0) {
            mValues[ICE::SHAKE_AMPLITUDE].f = 0.0f;
            mValues[ICE::SHAKE_FREQUENCY].f = 0.0f;
            return changed;
        }
        // Binds without evaluating: force here would evaluate the sub-take at 0 and overwrite mT,
        // while the loop below evaluates it at mSubT anyway.
        SetSubTake(GetValueInt(ICE::TAKE_NUMBER), false);
        float sub = t;
        if (mSubTake) {
            // Turns a fraction of the assembly into a fraction of the sub-take. 8 s over 4 s gives
            // 2, so t = 0.25 in an interval from 0 with TAKE_START 0 reads the sub-take at 0.5. A
            // zero-length sub-take stays at TAKE_START.
            float ratio = mSubTake->mLength > 0.0f ? mData->mLength / mSubTake->mLength : 0.0f;
            sub = GetValueFloat(ICE::TAKE_START) + (t - assembly.GetIntervalParameter(assembly.mCurrent)) * ratio;
        }
        mSubT = ICE::Clamp(Sane(sub), 0.0f, 1.0f);
        // A new sub-take can leave a channel on the same interval number, which its own test calls
        // unchanged; passing on changed makes it rebuild from the new keys.
        for (int c = 0; c < ICE::kNumChannels; ++c)
            if (c != ICE::CHANNEL_ASSEMBLY) SetParameter(c, mSubT, changed || force);
        return changed;
    }
    // Evaluating a sub-take on its own leaves the assembly's intervals where they are.
    for (int c = 0; c < ICE::kNumChannels; ++c)
        if (!subTake || c != ICE::CHANNEL_ASSEMBLY) SetParameter(c, t, force);
    return false;
}

// When the number is already bound, or the group or take is missing, the earlier binding stands.
// With force the new one is evaluated at its start, with subTake set so that the assembly branch
// isn't entered.
void ICETake::SetSubTake(int number, bool force) {
    if (!mData) return;
    ICEGroup* group = mData->mGroup;
    if (!group) return;
    int current = mSubTake ? group->GetTakeNumber(mSubTake) : -1;
    if (number == current) return;
    ICETakeData* record = group->GetTake(number);
    if (!record) return;
    SetDataPointers(record, true);
    if (force) SetParameter(0.0f, true, true);
}
