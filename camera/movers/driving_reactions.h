// What the driving camera reacts to: the reaction records of its camera
// attributes blended by speed and acceleration, the curve that maps the
// car's acceleration, and the moving averages of acceleration and velocity.
#pragma once
#include "camera/movers/camera_format.h"
#include "foundation/math/average.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>
#include <memory>

inline constexpr float kMphToMps = 0.44704f;

// a (1 - t) + b t with t = clamp((x - lo) / (hi - lo), 0, 1); a when hi <= lo.
float ReactionBlend(float x, float lo, float hi, float a, float b);

struct ReactionInputs {
    float mRired;          // the smoothed speed, m/s
    bVector3 mDirection;   // the followed direction (its x and y are used)
    bVector3 mAccelAverage; // the mapped acceleration average
    int mColumn;           // 0 or 1
};
// sum x product + add over the records; 0 for none.
float CalculateReactions(const CameraReactionRecord* records, unsigned count, const ReactionInputs& in);
float CalculateRiredReaction(const CameraRiredReactionRecord* records, unsigned count, float rired);

// Each component through the camera's acceleration curve (-50..50 m/s^2 to -1..1).
bVector3 MapCameraAcceleration(const bVector3& accel);

// A moving average of the last N samples of a vector.
template <class T>
class tAverage : public AverageBase {
public:
    explicit tAverage(int capacity)
        : AverageBase(sizeof(T), capacity), mSamples(new T[GetCapacity() > 0 ? GetCapacity() : 1]()), mSum(), mAverage() {}

    void Record(const T& sample) {
        if (mCapacity == 0) return;
        T& slot = mSamples[mPosition];
        mSum = bSub(bAdd(mSum, sample), slot);
        slot = sample;
        if (mCount < mCapacity) ++mCount;
        mAverage = bScale(mSum, 1.0f / mCount);
        mPosition = static_cast<u8>((mPosition + 1) % mCapacity);
    }
    void Recalculate() override {
        mSum = T();
        for (int i = 0; i < mCapacity; ++i) mSum = bAdd(mSum, mSamples[i]);
        mAverage = bScale(mSum, 1.0f / (mCount > 1 ? mCount : 1));
    }
    const T& GetValue() const { return mAverage; }

private:
    std::unique_ptr<T[]> mSamples; // zeroed at construction
    T mSum;
    T mAverage;
};
