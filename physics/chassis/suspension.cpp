// Suspension forces and tyre loads, and the drivetrain's torque split.
#include "physics/chassis/suspension.h"

#include "physics/chassis/tire.h"
#include "physics/physics_math.h"

#include <cmath>

namespace Physics::Core {

namespace {

// Works out what each wheel's spring, damper and anti-roll bar push with, and how drive and
// engine-braking torque divide over the wheels, keeping nothing between calls. Suspension::Compute
// reads the previous compressions from its input and writes new ones to the result, so continuity
// between ticks rests on the caller. Transmission::Compute estimates slips from torque through the
// tyre's slip curve, asks Differential::Compute for axle shares when the centre coefficient is
// positive, then for wheel shares within each driven axle, and multiplies the two.
constexpr float ENABLE_ROLL_STOPS_THRESHOLD = 0.2f; // ground normal . up below which a wheel carries nothing
constexpr float kGravity = 9.81f;

UMath::Vector3 SuspensionCross(const UMath::Vector3& a, const UMath::Vector3& b) {
    return UMath::Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The slip a wheel would take at a torque ratio, as the split rule sees it.
float SlipFor(float torque, float ideal, float p) {
    float ratio;
    if (ideal != 0.0f) {
        // At ten times the grip figure the slip curve has already reached its ceiling, so the
        // clamp changes no slip.
        ratio = PhysicsMath::Clamp(torque / ideal, -10.0f, 10.0f);
    } else {
        ratio = torque > 0.0f ? 10.0f : (torque < 0.0f ? -10.0f : 0.0f); // no grip figure: saturated
    }
    return TirePatch::GetSlipRatioFromTorqueRatio(ratio, p, 0.15f, 1.0f);
}

} // namespace

void Suspension::Compute(const State& s, Result& r) {
    // Positive on the more compressed wheel and the exact opposite on its partner. Using last
    // tick's compressions makes both terms known before the loop starts.
    r.mAntiRoll[0] = s.mSwayRate[0] * (s.mPrevCompression[0] - s.mPrevCompression[1]);
    r.mAntiRoll[1] = -r.mAntiRoll[0];
    r.mAntiRoll[2] = s.mSwayRate[1] * (s.mPrevCompression[2] - s.mPrevCompression[3]);
    r.mAntiRoll[3] = -r.mAntiRoll[2];
    r.mWheelsOnGround = 0;
    r.mExtension = 0.0f;
    r.mBottoming = 0.0f;

    float extension[4];
    for (int i = 0; i < 4; ++i) {
        const int a = i / 2;
        const float prev = s.mPrevCompression[i];
        const float d = PhysicsMath::Clamp(PhysicsMath::Dot(s.mGroundNormal[i], s.mBodyUp), 0.0f, 1.0f);
        float c = d * s.mRideHeight[a] + s.mGroundTerm[i];
        // Measured before the hold filter, which can hide a landing: going from 0 to 0.22 m with
        // 0.15 m of travel is 0.07 m over, yet at 1/60 s the filter leaves only 0.095 m.
        if (prev <= 0.0f && c - s.mTravel[a] > r.mBottoming) r.mBottoming = c - s.mTravel[a]; // landing
        if (c < 0.0f) c = 0.0f;
        // Covers 0.37 + 0.06 = 0.43 of the change at 1/60 s. A wheel dropping from 0.1 m to 0 thus
        // keeps 0.057 m and can still count as grounded. mDT must not be zero.
        if (s.mHold) c = prev + 0.37f * (c - prev) + 0.001f * (c - prev) / s.mDT;
        if (c > s.mTravel[a]) {
            if (c - s.mTravel[a] > r.mBottoming) r.mBottoming = c - s.mTravel[a];
            c = s.mTravel[a];
        }

        r.mDigressedSpeed[i] = 0.0f;
        if (c > 0.0f && d > ENABLE_ROLL_STOPS_THRESHOLD) {
            ++r.mWheelsOnGround;
            float v = (c - prev) / s.mDT;
            // The rate itself rises with compression: 0.1 m at 40,000 N/m with a progression of 2
            // gives 4,000 x 1.2 = 4,800 N.
            const float spring = c * s.mSpringRate[a] * (1.0f + c * s.mProgression[a]);
            const float knee = s.mKneeSpeed[a];
            const float exponent = s.mDigression[a];
            // The first test also keeps the division by knee sound. The curve meets the straight
            // line at the knee; with knee 0.5 m/s and exponent 0.5, a speed of 2 m/s counts as 1
            // m/s.
            if (knee > 1e-6f && exponent < 1.0f && std::fabs(v) > knee) {
                // Above the knee the damper speed grows more slowly.
                const float digressed = knee * std::pow(std::fabs(v) / knee, exponent);
                r.mDigressedSpeed[i] = digressed;
                v = v < 0.0f ? -digressed : digressed;
            }
            float damper = v * (v > 0.0f ? s.mCompressionDamping[a] : s.mReboundDamping[a]);
            if (s.mHold) damper = damper * 1.6f;
            // A damper force over the limit is dropped entirely, not held at the limit. The hold
            // factor above counts towards it.
            if (std::fabs(damper) > kGravity * s.mForceLimit * s.mMass) damper = 0.0f;
            float force = spring + damper + r.mAntiRoll[i];
            // The ground can only push. Without this floor the anti-roll term could pull a lightly
            // compressed wheel down.
            if (force < 0.0f) force = 0.0f;
            // For unit vectors this is the ground normal with its part along the heading removed.
            // If that part is 0.2, the dot product is 0.96 and contact is 4 x 0.96 - 3 = 0.84; at
            // right angles it is 1.
            const UMath::Vector3 side =
                SuspensionCross(SuspensionCross(s.mHeading[i], s.mGroundNormal[i]), s.mHeading[i]);
            float contact = 4.0f * PhysicsMath::Dot(side, s.mGroundNormal[i]) - 3.0f;
            if (contact < 0.3f) contact = 0.3f;
            r.mForce[i] = force;
            r.mTireLoad[i] = force * contact;
        } else {
            // mTireLoad is not written on this path, so the caller must pass the same initialised
            // record every tick.
            r.mForce[i] = 0.0f;
        }
        r.mCompression[i] = c;
        // The 0.01 m floor keeps the rear mean above zero for the ratio taken after the loop.
        extension[i] = PhysicsMath::Clamp(std::fabs(s.mRideHeight[a] - c), 0.01f, 10.0f);
    }
    const float front = (extension[0] + extension[1]) * 0.5f;
    const float rear = (extension[2] + extension[3]) * 0.5f;
    r.mExtension = front < rear ? front : rear;
    r.mExtensionRatio = front / rear;
}

void Differential::Compute(const State& s, Result& r) {
    const float split = s.mDefaultSplit;
    const float c = s.mCoefficient;
    r.mShare[0] = split;
    r.mShare[1] = 1.0f - split;
    const bool opposite = (s.mForwardSpeed[0] > 0.0f && s.mForwardSpeed[1] < 0.0f) ||
                          (s.mForwardSpeed[0] < 0.0f && s.mForwardSpeed[1] > 0.0f);
    // Unless every condition holds, the default split set above stands, however high the
    // coefficient.
    if (s.mOnGround[0] && s.mOnGround[1] && c > 0.0f && !opposite && std::fabs(s.mSlip[0]) > 0.001f &&
        std::fabs(s.mSlip[1]) > 0.001f) {
        // Moves both slips 0.001 away from zero, keeping their signs.
        float x0 = s.mSlip[0] + (s.mSlip[0] < 0.0f ? -0.001f : 0.001f);
        float x1 = s.mSlip[1] + (s.mSlip[1] < 0.0f ? -0.001f : 0.001f);
        const float m = std::sqrt(x0 * x0 + x1 * x1);
        if (x0 > 0.0f || x1 > 0.0f) {
            // With slips of opposite sign, the positive one takes the whole length m. The negative
            // output then gets all of the coefficient's part, and the positive one none.
            if (x0 < 0.0f) {
                x0 = 0.0f;
                x1 = m;
            } else if (x1 < 0.0f) {
                x1 = 0.0f;
                x0 = m;
            }
        }
        // Each output is weighted by the other's slip. Slips 0.3 and 0.05 at coefficient 1 give
        // 0.051 / 0.305 = 0.17 and 0.301 / 0.305 = 0.99, so the shares need not add up to 1.
        r.mShare[0] = (1.0f - c) * split + c * std::fabs(x1) / m;
        r.mShare[1] = (1.0f - c) * (1.0f - split) + c * std::fabs(x0) / m;
    }
    r.mShare[0] = PhysicsMath::Clamp(r.mShare[0], 0.0f, 1.0f);
    r.mShare[1] = PhysicsMath::Clamp(r.mShare[1], 0.0f, 1.0f);
}

void Transmission::Compute(const State& s, Result& r) {
    for (int i = 0; i < 4; ++i) r.mDriveTorque[i] = r.mEngineBrakingTorque[i] = 0.0f;
    const float p = s.mSlipCurveShape;

    float axleShare[2] = {s.mFrontShare, 1.0f - s.mFrontShare};
    if (s.mDiffCoefficient[2] > 0.0f) {
        // The centre differential sees each axle as one output: its wheels'
        // spins and slips summed, on the ground when either wheel is, moving
        // at the mean of its wheels' forward speeds.
        Differential::State centre{};
        for (int a = 0; a < 2; ++a) {
            const int l = 2 * a, rt = 2 * a + 1;
            centre.mAngularVelocity[a] = s.mAngularVelocity[l] + s.mAngularVelocity[rt];
            // Slip is estimated as if each wheel took a quarter of the drive, because the real
            // shares are not known yet.
            centre.mSlip[a] = SlipFor(0.25f * s.mDriveTorque, s.mIdealTorque[l], p) +
                              SlipFor(0.25f * s.mDriveTorque, s.mIdealTorque[rt], p);
            centre.mForwardSpeed[a] = 0.5f * (s.mForwardSpeed[l] + s.mForwardSpeed[rt]);
            centre.mOnGround[a] = s.mOnGround[l] || s.mOnGround[rt];
        }
        centre.mDefaultSplit = s.mFrontShare;
        centre.mCoefficient = s.mDiffCoefficient[2];
        // Needs no initial values: Differential::Compute writes both shares before it tests
        // anything.
        Differential::Result shares;
        Differential::Compute(centre, shares);
        axleShare[0] = shares.mShare[0];
        axleShare[1] = shares.mShare[1];
    }

    for (int a = 0; a < 2; ++a) {
        const int l = 2 * a, rt = 2 * a + 1;
        const float axleTorque = s.mDriveTorque * axleShare[a];
        float share[2] = {0.5f, 0.5f}; // an axle without drive shares its engine braking evenly
        if (std::fabs(axleTorque) > 1e-6f) {
            Differential::State axle{};
            for (int k = 0; k < 2; ++k) {
                const int w = 2 * a + k;
                axle.mAngularVelocity[k] = s.mAngularVelocity[w];
                axle.mSlip[k] = SlipFor(0.5f * axleTorque, s.mIdealTorque[w], p);
                axle.mForwardSpeed[k] = s.mForwardSpeed[w];
                axle.mOnGround[k] = s.mOnGround[w];
            }
            axle.mDefaultSplit = 0.5f;
            axle.mCoefficient = s.mDiffCoefficient[a];
            Differential::Result split;
            Differential::Compute(axle, split);
            share[0] = split.mShare[0];
            share[1] = split.mShare[1];
            // One positive entry replaces both shares, so a partner left at 0 receives nothing.
            if (s.mStabilitySplit[l] > 0.0f || s.mStabilitySplit[rt] > 0.0f) {
                share[0] = s.mStabilitySplit[l];
                share[1] = s.mStabilitySplit[rt];
            }
            if (s.mSpinAssist) {
                const float mean = 0.5f * (s.mSlipRatio[0] + s.mSlipRatio[1]);
                if (mean > 1.5f) {
                    // Runs after the stability override and so shifts its shares too. The shift
                    // grows from nothing at a mean of 1.5 to a fifth at 2.0: at 1.75, shares of
                    // 0.5 and 0.5 become 0.45 and 0.55, with the sum unchanged.
                    const float moved = 0.2f * PhysicsMath::Clamp((mean - 1.5f) / 0.5f, 0.0f, 1.0f) * share[0];
                    share[0] -= moved;
                    share[1] += moved;
                }
            }
        }
        r.mDriveTorque[l] = axleTorque * share[0];
        r.mDriveTorque[rt] = axleTorque * share[1];
        // Engine braking follows the drive's path: the axle's share, then the wheel's.
        r.mEngineBrakingTorque[l] = s.mEngineBrakingTorque * axleShare[a] * share[0];
        r.mEngineBrakingTorque[rt] = s.mEngineBrakingTorque * axleShare[a] * share[1];
    }
}

} // namespace Physics::Core
