// Landing reaction, spring filters and the glue table.
#include "ai/ai_reactions.h"

#include "ai/ai_vector_math.h"

#include <algorithm>
#include <cmath>

void AILandReaction::Step(bool airborne, float dt) {
    mReactionTime = std::max(mReactionTime - dt, 0.0f);
    if (airborne) {
        mAirTime += dt;
    } else if (mWasAirborne) {
        mReactionTime = std::min(std::max(2.0f * mAirTime, mReactionTime), kMaxReactionTime);
        mAirTime = 0.0f;
    }
    mWasAirborne = airborne;
}

float AILandReaction::GetFactor() const {
    const float half = 0.5f * mReactionTime;
    // Written as a negated test so that NaN also ends up as 0. With 0.8 s left the result is 1.2 *
    // sqrt(0.4), about 0.76; it stays at 1 while about 1.39 s or more remain.
    if (!(half > 5e-11f)) return 0.0f;
    return std::min(1.2f * std::sqrt(half), 1.0f);
}

void AISpringFilter::Step(float target, float dt) {
    mRate = mRate + dt * mStiffness * (target - mValue) - dt * mDamping * mRate;
    mValue = mValue + dt * mRate;
}

void AISpringFilter::StepHeading(float heading, float dt) {
    const float half = 0.5f * AIVector::kPi;
    // A value of 3.1 and a heading of -3.1 are about 0.08 rad apart on the circle, but the spring
    // would see 6.2.
    if ((heading < -half && mValue > half) || (heading > half && mValue < -half)) {
        mValue = heading;
        mRate = 0.0f;
        return;
    }
    Step(heading, dt);
}

namespace AIGlue {

float DistanceTerm(float raceLength, float percentComplete, float bestHumanPercent) {
    const float ahead = raceLength * (percentComplete - bestHumanPercent) / 100.0f;
    const float term = 1.5f * (ahead - 0.1f) / 1000.0f;
    // NaN would pass through the clamp in Combine, so a term that is not finite becomes 0 here.
    return std::isfinite(term) ? std::max(0.0f, term) : 0.0f;
}

bool VariantUsesDistance(int variant) {
    switch (variant) {
    case 2: case 4: case 5: case 6: case 7: return false;
    default: return true;
    }
}

float Combine(int mode, int difficulty, float term) {
    float glue;
    if (mode == 1) {
        static const float kBase[4] = {0.7f, 0.6f, 0.5f, 0.4f};
        glue = term + (difficulty >= 0 && difficulty <= 3 ? kBase[difficulty] : 0.7f);
    } else if (mode == 2) {
        // Difficulties 2 and 3 ignore the term.
        if (difficulty == 2) glue = 0.1f;
        else if (difficulty == 3) glue = 0.0f;
        else glue = term + (difficulty == 1 ? 0.2f : 0.475f);
    } else {
        static const float kBase[4] = {0.9f, 0.9f, 0.8f, 0.7f};
        glue = term + (difficulty >= 0 && difficulty <= 3 ? kBase[difficulty] : 0.9f);
    }
    return std::clamp(glue, -1.0f, 1.0f);
}

} // namespace AIGlue
