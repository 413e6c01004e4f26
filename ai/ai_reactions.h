// The small per-car state machines of an AI car's think tick, kept apart from
// the behaviour so that each rule is one function: the reaction after a
// landing, the damped-spring filters of yaw rate and heading, and the
// rubber-band factor (glue) with respect to the human players.
#pragma once

// The steering and throttle controls ease off for a while after a jump,
// longer the longer the car was in the air.
class AILandReaction {
public:
    static constexpr float kMaxReactionTime = 2.0f; // seconds

    // Only races of mode 2 (race types 0 to 5) react to landings.
    static bool AppliesTo(bool racing, int raceType) { return racing && raceType >= 0 && raceType <= 5; }
    // One tick: airborne when both rear wheels are off the ground.
    void Step(bool airborne, float dt);
    void Clear() { *this = AILandReaction(); }
    // 0..1: 1.2 sqrt(half the reaction time left), at most 1.
    float GetFactor() const;
    float GetReactionTime() const { return mReactionTime; }
    float GetAirTime() const { return mAirTime; }

private:
    float mAirTime = 0.0f;      // seconds both rear wheels have been off the ground
    float mReactionTime = 0.0f; // seconds of reaction left
    bool mWasAirborne = false;
};

// x follows a target through a damped spring: v += dt (k (target - x) - c v),
// then x += dt v with the new v.
struct AISpringFilter {
    float mValue = 0.0f;
    float mRate = 0.0f;
    float mStiffness = 5.6f;
    float mDamping = 3.0f;

    void Step(float target, float dt);
    // A heading in radians: across the +-pi wrap the filter jumps to the
    // heading and stops instead of swinging the long way round.
    void StepHeading(float heading, float dt);
};

namespace AIGlue {
// The distance term: positive once the car is more than 100 m (of a race of
// L metres) ahead of the best human, p and best in percent of the race.
float DistanceTerm(float raceLength, float percentComplete, float bestHumanPercent);
// term plus the base of mode and hub difficulty, or the value that mode sets
// outright; clamped to [-1, 1].
float Combine(int mode, int difficulty, float term);
// Race variants whose glue has no distance term.
bool VariantUsesDistance(int variant);
} // namespace AIGlue
