// The network quantizer table and its bit-width rules.
#include "world/track/online_quantizers.h"

#include "foundation/memory/fast_mem.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

// The constructor reads NUM_CARTYPES, defined on the next line. That works because a constant
// initialiser is in place before any constructor of a global runs. A later change to the count
// needs another InitQuantizers call.
OnlineQuantizers TheQuantizerManager;
int NUM_CARTYPES = 1;

namespace {

// strncpy leaves a name that fills the buffer unterminated, so the last byte is set by hand; at
// most 299 characters are kept.
void SetName(char (&out)[300], const char* name) {
    std::strncpy(out, name != nullptr ? name : "", sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

void SetStep(FloatQuantizer& q, int bits) {
    q.mBits = bits;
    // The codes 0 to 2^bits - 1 have one gap fewer than there are codes, so both ends of the range
    // get a code. For -1 to 1 in 7 bits the step is 2 / 127, about 0.0157. One bit is the least
    // that avoids dividing by zero.
    q.mStep = (q.mMax - q.mMin) / float(std::ldexp(1.0, bits) - 1.0);
    q.mHalfStep = 0.5f * q.mStep;
    // The extremes start reversed, so a first finite value can replace both.
    q.mSmallestSeen = FLT_MAX;
    q.mLargestSeen = -FLT_MAX;
    q.mInitialised = 1;
}

} // namespace

// For n = 166, 2^7 = 128 is too few and 2^8 = 256 is enough, so the result is 8. One value still
// takes a bit.
int QuantizerBitsFor(double n) {
    int bits = 1;
    // 31 bits span every value a 32-bit range can hold.
    while (bits < 31 && std::ldexp(1.0, bits) < n) ++bits;
    return bits;
}

void FloatQuantizer::Init(const char* name, float min, float max, float precision) {
    SetName(mName, name);
    mMin = min, mMax = max;
    // The precision is half a step: a range under two of them is one step.
    const double steps = precision > 0.0f ? std::trunc(double(max - min) / (2.0 * double(precision)) + 0.5) : 0.0;
    // A range of n steps has n + 1 values. Velocity spans 250 at precision 0.1: 250 / 0.2 = 1250
    // steps, 1251 values, 11 bits.
    SetStep(*this, QuantizerBitsFor(steps + 1.0));
}

void FloatQuantizer::Init(const char* name, float min, float max, int bits) {
    SetName(mName, name);
    mMin = min, mMax = max;
    SetStep(*this, bits < 1 ? 1 : (bits > 31 ? 31 : bits));
}

void IntQuantizer::Init(const char* name, int min, int max) {
    SetName(mName, name);
    mMin = min, mMax = max;
    // Converted to double before subtracting, since the difference of two ints can overflow an
    // int.
    mBits = QuantizerBitsFor(double(max) - double(min) + 1.0);
    mSmallestSeen = max + 1;
    mLargestSeen = min - 1;
    mInitialised = 1;
}

OnlineQuantizers::OnlineQuantizers() { InitQuantizers(); }

void OnlineQuantizers::InitQuantizers() {
    mCarSlotID.Init("QuantCarSlotID", 0, 165);
    mCarType.Init("QuantCarType", 0, NUM_CARTYPES);
    mPartIndex.Init("QuantPartIndex", 0, 16000);
    mInt2Bit.Init("QuantInt2Bit", 0, 3);
    mInt3Bit.Init("QuantInt3Bit", 0, 7);
    mInt4Bit.Init("QuantInt4Bit", 0, 15);
    // The integer 24 selects the overload that takes a bit count; the float arguments below select
    // the one that takes a precision.
    mTime.Init("QuantFloatTime", 0.0f, 14400.0f, 24);
    mSimTime.Init("QuantFloatSimTime", 0.0f, 5400.0f, 0.001f);
    mPositionX.Init("PositionQuantizerX", -16000.0f, 16000.0f, 0.01f);
    mPositionY.Init("PositionQuantizerY", -16000.0f, 16000.0f, 0.01f);
    mPositionZ.Init("PositionQuantizerZ", -16000.0f, 16000.0f, 0.01f);
    mVelocity.Init("VelocityQuantizer", -125.0f, 125.0f, 0.1f);
    mMatrix.Init("MatrixQuantizer", -1.0f, 1.0f, 0.01f);
    mAngle.Init("AngleQuantizer", -0.5f, 0.5f, 0.0025f);
    mAcceleration.Init("AccelerationQuantizer", -25.0f, 25.0f, 0.1f);
    mCompression.Init("CompressionQuantizer", 0.0f, 0.5f, 0.001f);
    mAVelocity.Init("AVelocityQuantizer", -5.0f, 5.0f, 0.01f);
    mControl.Init("ControlQuantizer", 0.0f, 1.0f, 0.15f);
}

ExtrapolatedCar::ExtrapolatedCar()
    : mMutex(new (gFastMem.Alloc(sizeof(bMutex), "ExtrapolatedCar")) bMutex) {
    // The lock is created before the car is listed, so a car found through the list already has
    // one.
    mMutex->Create();
    AddToList(EXTRAPOLATED_CARS);
}

ExtrapolatedCar::~ExtrapolatedCar() {
    mMutex->Destroy();
    // The mutex was built by placement new in gFastMem's memory, so its destructor is called by
    // hand and the record goes back with the size it was allocated with.
    mMutex->~bMutex();
    gFastMem.Free(mMutex, sizeof(bMutex), "ExtrapolatedCar");
    UnList();
}
