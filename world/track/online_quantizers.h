// How a networked car's state would be packed: the range and bit width of
// every transmitted value. Online play is not part of the game; the table is
// kept complete for a network layer, and nothing encodes or decodes with it.
#pragma once
#include "foundation/base/bmutex.h"
#include "foundation/utl/listable.h"
#include "platform/os_types.h"

struct FloatQuantizer {
    char mName[300] = {};
    s32 mBits = 0;
    float mMin = 0.0f;
    float mMax = 0.0f;
    float mHalfStep = 0.0f;
    float mStep = 0.0f;
    float mSmallestSeen = 0.0f; // statistics: start at the largest float
    float mLargestSeen = 0.0f;  // and the smallest
    u8 mInitialised = 0;

    // precision: the largest error of a packed value, half a step.
    void Init(const char* name, float min, float max, float precision);
    void Init(const char* name, float min, float max, int bits);
};

struct IntQuantizer {
    char mName[300] = {};
    s32 mBits = 0;
    s32 mMin = 0;
    s32 mMax = 0;
    s32 mSmallestSeen = 0; // statistics: start at max + 1 and min - 1
    s32 mLargestSeen = 0;
    u8 mInitialised = 0;

    void Init(const char* name, int min, int max);
};

// The bits that count n distinct values: the smallest b >= 1 with 2^b >= n.
int QuantizerBitsFor(double n);

class OnlineQuantizers {
public:
    OnlineQuantizers();
    void InitQuantizers();

    IntQuantizer mCarSlotID, mCarType, mPartIndex, mInt2Bit, mInt3Bit, mInt4Bit;
    FloatQuantizer mTime, mSimTime, mPositionX, mPositionY, mPositionZ, mVelocity, mMatrix, mAngle, mAcceleration,
        mCompression, mAVelocity, mControl;
};

extern OnlineQuantizers TheQuantizerManager;
// The car types the quantizer of car types spans (1 until a car list says otherwise).
extern int NUM_CARTYPES;

enum eExtrapolatedCarClass { EXTRAPOLATED_CARS = 0 };

// A remote car extrapolated between updates: at most six at a time, listed
// while they live (a seventh stops the program, as every full registry
// does). Each owns a lock, for the network thread that would feed it while
// the simulation reads it. None is created in this game; the type stays for
// the network layer the quantizers describe.
class ExtrapolatedCar : public UTL::ListableSet<ExtrapolatedCar, 6, eExtrapolatedCarClass, 1> {
public:
    static constexpr int kMaxCars = 6;
    ExtrapolatedCar();
    ~ExtrapolatedCar();
    ExtrapolatedCar(const ExtrapolatedCar&) = delete;
    ExtrapolatedCar& operator=(const ExtrapolatedCar&) = delete;
    static int Count() { return int(ListableSet::Count(EXTRAPOLATED_CARS)); }
    static const List& Cars() { return GetList(EXTRAPOLATED_CARS); }

    // Recursive, as the base library's mutex is.
    void Lock() { mMutex->Lock(); }
    void Unlock() { mMutex->Unlock(); }

private:
    bMutex* mMutex; // a record of gFastMem
};

class Timeline {
public:
    Timeline() = default;
    virtual ~Timeline() = default;

    u32 mWords[3] = {}; // nothing reads them
};
