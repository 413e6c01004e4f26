// A force-feedback wave segment: three values moving linearly from a start
// to an end over a time span. The Wii remote device samples these for rumble.
#pragma once

struct FFBWaveRecord {
    float mStartX, mStartY, mStartZ, mStartTime;
    float mEndX, mEndY, mEndZ, mEndTime;

    // False before the start time or when the end time is not after it;
    // otherwise the values at min((t - start) / (end - start), 1).
    bool Sample(float t, float& x, float& y, float& z) const {
        if (t < mStartTime || !(mEndTime > mStartTime)) return false;
        float f = (t - mStartTime) / (mEndTime - mStartTime);
        if (f > 1.0f) f = 1.0f;
        x = mStartX + (mEndX - mStartX) * f;
        y = mStartY + (mEndY - mStartY) * f;
        z = mStartZ + (mEndZ - mStartZ) * f;
        return true;
    }
};
static_assert(sizeof(FFBWaveRecord) == 32);
