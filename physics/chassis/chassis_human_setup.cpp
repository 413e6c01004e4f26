// The player chassis' stand-alone set-up rules.
#include "physics/chassis/chassis_human_setup.h"

#include "physics/chassis/steering_drift.h"
#include "physics/performance/vehicle_info.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ChassisHumanSetup {

namespace {

// Zero yields 0 rather than a side, so a fishtail with neither steering nor slip angle gets no
// torque.
float Sign0(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Pairs a steering type with the function that builds its model. The type in a row must equal the
// one the built model reports, or VerifySteeringType would replace the model on every call.
struct StyleModel {
    int mType;
    std::unique_ptr<SteeringHuman> (*mCreate)();
};
// Gives the different models one function signature, returning the base pointer, so that a plain
// table can hold them.
template <class T>
std::unique_ptr<SteeringHuman> Make() {
    return std::make_unique<T>();
}
// By driver style: 0 racing, 1 drag, 2 drift, 3 speed challenge.
const StyleModel kStyleModels[] = {
    {SteeringHuman::kRacing, &Make<SteeringRacing>},
    {SteeringHuman::kDrag, &Make<SteeringDrag>},
    {SteeringHuman::kDrift, &Make<SteeringDrift>},
    {SteeringHuman::kRiredChallenge, &Make<SteeringRiredChallenge>},
};

constexpr float kDampingUnit = 175.1268f; // lbf s/in to N s/m

Attrib::Gen::AxlePair ScaledDamping(const Attrib::Gen::AxlePair& p) {
    return {p.Front * kDampingUnit, p.Rear * kDampingUnit};
}

// With one entry the high-speed pair copies the normal one, already scaled: an entry of 10 reads
// as 1751.268 for both speeds.
void ReadDamping(const Attrib::Gen::AxlePair* pairs, unsigned n, Attrib::Gen::AxlePair& normal,
                 Attrib::Gen::AxlePair& high) {
    normal = n > 0 ? ScaledDamping(pairs[0]) : Attrib::Gen::AxlePair{0.0f, 0.0f};
    high = n > 1 ? ScaledDamping(pairs[1]) : normal;
}

} // namespace

int SteeringTypeForStyle(int style) {
    // The style is the row index, so the order of the rows matters, and the bound follows the
    // table's size.
    if (style < 0 || style >= int(std::size(kStyleModels))) return SteeringHuman::kNone;
    return kStyleModels[style].mType;
}

std::unique_ptr<SteeringHuman> CreateSteeringModel(int type) {
    for (const StyleModel& m : kStyleModels)
        if (m.mType == type) return m.mCreate();
    return nullptr;
}

// Unknown styles leave before the assignment, so a model is never swapped for null. An empty model
// counts as different and gets filled. Replacing destroys the old model, so pointers to it must be
// renewed when this returns true.
bool VerifySteeringType(std::unique_ptr<SteeringHuman>& model, int style) {
    const int type = SteeringTypeForStyle(style);
    if (type == SteeringHuman::kNone) return false;
    if (model && model->GetSteeringType() == type) return false;
    model = CreateSteeringModel(type);
    return true;
}

int SteeringTypeFromControllerMask(u32 mask, int current) {
    if (mask == 1 || mask == 3) return 3;
    if (mask == 5) return 0;
    return current;
}

void ReadDampingTables(const Attrib::Gen::AxlePair* compression, unsigned numCompression,
                       const Attrib::Gen::AxlePair* rebound, unsigned numRebound, DampingTables& out) {
    ReadDamping(compression, numCompression, out.mCompression, out.mCompressionHigh);
    ReadDamping(rebound, numRebound, out.mRebound, out.mReboundHigh);
}

void ReadDampingTables(const Attrib::Gen::vehicle& v, DampingTables& out) {
    using Attrib::Gen::AxlePair;
    namespace K = Attrib::Gen::VehicleKeys;
    const Attrib::Attribute ca = v.Get(K::DAMPING_COMPRESSION);
    const Attrib::Attribute ra = v.Get(K::DAMPING_REBOUND);
    // The cap keeps the reads inside the two-element arrays below; further entries are ignored.
    const unsigned nc = std::min(ca.GetLength(), 2u);
    const unsigned nr = std::min(ra.GetLength(), 2u);
    AxlePair c[2] = {}, r[2] = {};
    for (unsigned i = 0; i < nc; ++i) c[i] = ca.Get<AxlePair>(i);
    for (unsigned i = 0; i < nr; ++i) r[i] = ra.Get<AxlePair>(i);
    ReadDampingTables(c, nc, r, nr, out);
}

UMath::Vector3 WheelLocalPosition(const Attrib::Gen::vehicle& v, int wheel) {
    const auto& l = v.GetLayout();
    const unsigned axle = unsigned(wheel) / 2;
    // Track 1.6 and tyre width 245 give 0.5 * (1.6 - 0.245) = 0.6775 to each side.
    const float half = 0.5f * (l.TRACK_WIDTH.At(axle) - 0.001f * l.TYRE_WIDTH.At(axle));
    const float x = (wheel % 2 == 0) ? -half : half;
    const float z = axle == 0 ? l.FRONT_AXLE_POSITION : l.FRONT_AXLE_POSITION - l.WHEELBASE;
    return {x, 0.0f, z};
}

float WheelRadius(const Attrib::Gen::vehicle& v, int wheel) {
    return 0.5f * Physics::Info::WheelDiameter(v, wheel < 2);
}

float WheelSteer(int wheel, float frontLeftAngle, float frontRightAngle) {
    constexpr float kTwoPi = 6.2831855f;
    if (wheel == 0) return frontLeftAngle / kTwoPi;
    if (wheel == 1) return frontRightAngle / kTwoPi;
    return 0.0f;
}

void StepBurnout(Burnout& b, float& heat, float rpm, float idle, float redLine, const UMath::Vector3& window,
                 float gas, float dT) {
    if (b.mDone) return;
    // At or below this speed heat and yaw hold their values, but the throttle timer below still
    // runs for a started burnout.
    if (rpm > idle + 200.0f) {
        const float low = idle + (redLine - idle) * (window.y - 0.5f * window.x);
        const float high = idle + (redLine - idle) * (window.y + 0.5f * window.x);
        if (rpm >= low && rpm <= high) {
            heat = std::clamp(heat + 0.0085f, 0.0f, 1.0f);
            b.mYaw += 2.0f * dT * (0.0f - b.mYaw);
        } else {
            heat = std::clamp(heat - 0.002f, 0.0f, 1.0f);
            // The yaw closes a share 2 * dT of the remaining gap, about a thirtieth at 60 ticks a
            // second, so it eases towards its target.
            b.mYaw += 2.0f * dT * ((rpm > high ? 5.0f : -5.0f) - b.mYaw);
        }
        b.mStarted = true;
    }
    if (!b.mStarted) return;
    // Pressing the gas again restarts the count, so the two seconds must be unbroken.
    b.mOffTime = gas <= Burnout::kThrottleOff ? b.mOffTime + dT : 0.0f;
    if (b.mOffTime >= 2.0f) b.mDone = true;
}

bool RoadOffsetGrip(const RoadOffsetGripInputs& in) {
    if (in.mSteeringType != 3 || in.mDriverClass != 0 || !in.mHasVehicleAI) return false;
    if (!(in.mSteeringOutput * in.mRoadOffset < 0.0f) || !(std::fabs(in.mRoadOffset) > 0.4f)) return false;
    if (!(in.mRired > 15.0f) || in.mWheelsOnGround < 3) return false;
    // The product is positive only when both angles have the same sign; a zero angle on either
    // wheel refuses the grip.
    return in.mRearSlipAngle[0] * in.mRearSlipAngle[1] > 0.0f;
}

float RoadOffsetGripScale(float roadOffset) {
    // An offset of 0.6 on either side is halfway up the ramp and gives 1.175.
    return 1.0f + 0.35f * std::clamp((std::fabs(roadOffset) - 0.4f) / 0.4f, 0.0f, 1.0f);
}

// The rear left takes the rear right's load, so 4100 and 4000 both become 4000. On refusal the
// loads stay untouched.
bool EqualiseWheelieLoads(int driverStyle, bool wheelieRace, int wheelsOnGround, float load[kNumWheels]) {
    if (driverStyle != 1 || !wheelieRace || wheelsOnGround != 2) return false;
    if (!(load[0] < 1e-6f && load[1] < 1e-6f) || !(std::fabs(load[2] - load[3]) < 200.0f)) return false;
    load[2] = load[3];
    return true;
}

bool IsStaticResetCondition(float rired, const float compression[kNumWheels], float wheelieAngle) {
    if (!(rired < 0.1f)) return false;
    for (int i = 0; i < kNumWheels; ++i)
        if (compression[i] > 0.0f) return false;
    return wheelieAngle > 1.5707964f;
}

// The torque is returned on every tick the launch conditions hold, not once per kick. Zero
// strength returns early and leaves the timer frozen.
float FishTailEnhancer::Update(const FishTailInputs& in, float dT) {
    if (in.mStrength < 1e-6f) return 0.0f;
    float torque = 0.0f;
    if (in.mRearSlipRatio > 1.5f && std::fabs(in.mRearSlipAngle) <= 8.0f && in.mGas > 0.99f &&
        in.mWheelsOnGround == kNumWheels && in.mFrontDriveFraction == 0.0f) {
        // Up to 3 degrees of slip the steering picks the side, beyond that the slide does: slip -2
        // with steering 0.1 gives +1, slip -5 gives -1.
        const float direction = (std::fabs(in.mRearSlipAngle) <= 3.0f && std::fabs(in.mSteering) > 1e-6f)
                                    ? Sign0(in.mSteering)
                                    : Sign0(in.mRearSlipAngle);
        // The same side may go on kicking and renews the second each tick; the opposite side waits
        // until it has run out, which stops the torque flipping from tick to tick.
        if (direction == mDirection || mTimer <= 0.0f) {
            torque = in.mStrength * direction;
            mDirection = direction;
            mTimer = 1.0f;
        }
    }
    mTimer -= dT;
    return torque;
}

} // namespace ChassisHumanSetup
