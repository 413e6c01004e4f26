// The driving camera's reaction blends, acceleration curve and averages.
#include "camera/movers/driving_reactions.h"

#include "foundation/math/bmath.h"
#include "foundation/math/graph_table.h"

namespace {

// Seven values spread evenly over -50..50 lie about 16.7 apart, so gentle acceleration hardly
// registers: 10 gives 0.6 of the way from 0 to 0.05, or 0.03.
float sAccelerationValues[7] = {-1.0f, -0.2f, -0.05f, 0.0f, 0.05f, 0.2f, 1.0f};
const Table gCameraAccelerationCurve(sAccelerationValues, 7, -50.0f, 50.0f);

} // namespace

float ReactionBlend(float x, float lo, float hi, float a, float b) {
    const float t = hi > lo ? bClamp((x - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    return a * (1.0f - t) + b * t;
}

float CalculateReactions(const CameraReactionRecord* records, unsigned count, const ReactionInputs& in) {
    float add = 0.0f, product = 1.0f, sum = 0.0f;
    // Any column other than 1 falls back to 0, which keeps the index inside the two-entry output
    // arrays.
    const int col = in.mColumn == 1 ? 1 : 0;
    for (unsigned i = 0; i < count; ++i) {
        const CameraReactionRecord& r = records[i];
        const float a = r.mOutputMin[col], b = r.mOutputMax[col];
        // Record limits are in miles per hour and the speed is in m/s, so the limits are converted
        // before blending.
        const float bySpeed = ReactionBlend(in.mRired, r.mInputMin * kMphToMps, r.mInputMax * kMphToMps, a, b);
        switch (r.mType) {
        case 0: add += bySpeed; break;
        // Outputs of this type are percentages: 100 leaves the product as it was, 50 halves it.
        case 1: product *= 0.01f * bySpeed; break;
        case 2: sum += bySpeed; break;
        case 3:
        case 4: {
            bVector3 d = bNormalize(bVector3(in.mDirection.x, in.mDirection.y, 0.0f));
            if (r.mType == 4) d = bVector3(-d.y, d.x, 0.0f); // lateral
            // Limits here are hundredths of the mapped acceleration, so 0 to 100 spans 0 to 1.
            sum += ReactionBlend(bDot(d, in.mAccelAverage), r.mInputMin * 0.01f, r.mInputMax * 0.01f, a, b);
            break;
        }
        default: break;
        }
    }
    // Scaling waits until the loop ends, so record order doesn't matter and the type 0 outputs
    // escape the factor.
    return sum * product + add;
}

float CalculateRiredReaction(const CameraRiredReactionRecord* records, unsigned count, float rired) {
    float sum = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        const CameraRiredReactionRecord& r = records[i];
        sum += ReactionBlend(rired, r.mRiredMin * kMphToMps, r.mRiredMax * kMphToMps, r.mOutputMin, r.mOutputMax);
    }
    return sum;
}

bVector3 MapCameraAcceleration(const bVector3& accel) {
    return bVector3(gCameraAccelerationCurve.GetValue(accel.x), gCameraAccelerationCurve.GetValue(accel.y),
                    gCameraAccelerationCurve.GetValue(accel.z));
}
