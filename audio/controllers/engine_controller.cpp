// The engine controller: the car's engine speed with the shift pattern, the
// launch bog and the throttle-blip wobble laid over it, the engine sound's
// place and the distance low-pass, and its fifteen mixer inputs.
#include "audio/controllers/car_controllers.h"

#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/mixer/mix_shape.h"
#include "audio/system/sound_parts.h"
#include "physics/chassis/curve.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib.h"

#include <cmath>
#include <iterator>

// Turns the car's raw engine speed, throttle and load into the figures the engine sound and the
// mixer use. InitSFX gathers the gear ratios, the mix code and the position links. UpdateParams
// then calls UpdateRPM, which lays the shift pattern and then either the bog or the blip wobble
// over the car's figures and stores the results in members; the rest of UpdateParams reads those
// members, so UpdateRPM has to come first. Shift timing, curves and the blip flag come from the
// drivetrain controller, and without one the raw figures pass through. Bog and wobble share
// mEffectStart and m_fWobble, and only one of them runs in an update.
float SFXCTL_Engine::DAMAGE_RATIO_OVERRIDE = 0.0f;

namespace {
constexpr float kEngineTwoPi = 6.2831853f;
} // namespace

// A missing or invalid curve reads as 0, so callers need no check of their own.
float ShiftPatternData::Eval(const Curve* c, float x) { return c && c->IsValid() ? c->GetValue(x) : 0.0f; }

// Everything is reset first, so a false return leaves zeros and null curves rather than the
// previous car's pattern. The curves are held as pointers into the attribute data, which must
// therefore outlive this object's use of them.
bool ShiftPatternData::Read(const Attrib::Instance* pattern) {
    *this = ShiftPatternData{};
    if (!pattern || !pattern->IsValid()) return false;
    using namespace ShiftPatternKeys;
    const Attrib::Instance& i = *pattern;
    for (unsigned k = 0; k < 3; ++k) {
        mUp[k] = static_cast<const Curve*>(i.GetAttributePointer(kShiftPattern, k));
        mDown[k] = static_cast<const Curve*>(i.GetAttributePointer(kDownShiftPattern, k));
    }
    for (unsigned k = 0; k < 4; ++k) mBlendTime[k] = SndCtl::AttrFloat(i, kBlendTime, k);
    for (unsigned k = 0; k < 2; ++k) mShiftTimeExtra[k] = SndCtl::AttrFloat(i, kShiftTimeExtra, k);
    // The order here must match kFloats entry for entry: the assertion below compares only the two
    // lengths, so a swapped pair would compile and load the wrong figures.
    float* floats[] = {&mBlipWobbleFreqLow, &mBlipWobbleFreqHigh, &mBlipWobbleRPMAmp, &mBlipWobbleOutAmp,
                       &mBlipWobbleDuration, &mBogFreqLow, &mBogFreqHigh, &mBogRPMAmp, &mBogOutAmp,
                       &mBlipThreshold, &mBlipPivotRPM, &mBogMaxRPM, &mBogMinLoad};
    static_assert(std::size(floats) == std::size(kFloats));
    for (size_t k = 0; k < std::size(floats); ++k) *floats[k] = SndCtl::AttrFloat(i, kFloats[k]);
    return true;
}

const SndBase::TypeInfo SFXCTL_Engine::s_TypeInfo{0x00020020, "SFXCTL_Engine", &SFXCTL::s_TypeInfo,
                                                  &SndCtl::Create<SFXCTL_Engine>};

// These are the indices AttachController switches on, so the two lists have to change together.
// Any i outside 0 to 2 gives -1.
int SFXCTL_Engine::GetController(int i) {
    static constexpr int kList[] = {5, 6, 19};
    return i >= 0 && i < 3 ? kList[i] : -1;
}

// The index alone decides the cast: 19 must belong to an SFXCTL_Drivetrain, since nothing here
// checks the type.
void SFXCTL_Engine::AttachController(SFXCTL* c) {
    switch (c->GetIndex()) {
    case 5: mCarPos = c; break;
    case 6: mRearPos = c; break;
    case 19: mDrivetrain = static_cast<SFXCTL_Drivetrain*>(c); break;
    default: break;
    }
}

void SFXCTL_Engine::InitSFX() {
    SFXCTL::InitSFX();
    mIdleStart = SndCtl::Now();
    // Cleared before the early return, so without a car GearFactor answers 0 and does not read
    // ratios left from earlier.
    mNumGears = 0;
    mEngineMixCode = 0;
    UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    mForward = car->GetForward();
    if (car->mAttributes) {
        const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(car->mAttributes);
        if (v.IsValid()) {
            // The cap keeps the copy inside mGearRatios when the vehicle lists more ratios than
            // kMaxGears.
            mNumGears = int(std::min<unsigned>(v.Num_GEAR_RATIO(), kMaxGears));
            for (int g = 0; g < mNumGears; ++g) mGearRatios[g] = v.GEAR_RATIO(unsigned(g));
        }
    }
    EngineAudioData audio;
    if (audio.Read(car->mEngineAudio)) mEngineMixCode = audio.mEngineMixCode & 0xFFFF;
    // The positional controllers place the engine sound (the rear point
    // chooses its own place) and hear the car's motion.
    auto* carPos = static_cast<SFXCTL_3DObjPos*>(mCarPos);
    if (carPos) {
        // These are addresses, not values; UpdateParams rewrites m_v3Position and mForward
        // whenever there is a car.
        carPos->AssignPositionVector(&m_v3Position);
        carPos->AssignVelocityVector(&car->mVelocity);
        carPos->AssignDirectionVector(&mForward);
    }
    const int kind = GetRuntimeKind();
    if ((kind == 3 || kind == 4) && mRearPos) static_cast<SFXCTL_3DObjPos*>(mRearPos)->AssignVelocityVector(&car->mVelocity);
}

// Weighs a gear from 0 to 1 by its ratio, so effects weaken as the ratios get smaller. Index 2 is
// the first gear above reverse and neutral. With ratios of 3.5 at index 2 and 1.5 at index 4 the
// divisor is 2.5: index 4 gives 0.6, and index 2 gives 1.4, clamped to 1. The count test also
// ensures that index 2 was loaded.
float SFXCTL_Engine::GearFactor(int gear) const {
    if (gear < 0 || gear >= mNumGears || mNumGears <= 2) return 0.0f;
    const float first = mGearRatios[2] - 1.0f;
    if (first == 0.0f) return 0.0f;
    return std::clamp(mGearRatios[gear] / first, 0.0f, 1.0f);
}

void SFXCTL_Engine::UpdateParams(float) {
    UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) {
        for (int slot : {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}) SndCtl::SetInput(*this, slot, 0);
        return;
    }
    m_fClutch = car->mDriveline.mClutchPosition;
    UpdateRPM();
    const unsigned now = SndCtl::Now();
    // The start tick follows the clock until the throttle passes 0.95 and then stands still, so
    // the time counts from that update. After release m_fFullThrottleTime keeps its last value; it
    // restarts from 0 at the next full throttle.
    if (m_fThrottle > 0.95f) {
        if (!(m_Flags & kFlagFullThrottle)) mFullThrottleStart = now;
        m_Flags |= kFlagFullThrottle;
    } else {
        m_Flags &= ~u32(kFlagFullThrottle);
        mFullThrottleStart = now;
    }
    if (m_Flags & kFlagFullThrottle) m_fFullThrottleTime = float(now - mFullThrottleStart) / SndCtl::kTicksPerSecond;
    // An override above 0 replaces the damage of every car, because it is static; 0 lets each
    // car's own ratio through.
    m_fDamage = DAMAGE_RATIO_OVERRIDE > 0.0f ? DAMAGE_RATIO_OVERRIDE : car->mDamageRatio;

    // The engine sound's place along the car's nose.
    const int kind = GetRuntimeKind();
    const int pov = GetCarState()->GetPOVType();
    const bool cinematic = SndCtl::CinematicPlaying();
    float k;
    // How far ahead of the car's position the sound sits: for kinds 3 and 4 it depends on a
    // cinematic playing, for the others on the point of view.
    if (kind == 3 || kind == 4) k = cinematic ? 0.2f : 4.0f;
    else k = pov == 0 || pov == 1 ? 2.0f : 0.2f;
    const bVector3 pos = car->GetPosition();
    bVector3 f = car->GetForward();
    mForward = f;
    const float l = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    // A forward vector of zero length is left alone, which avoids a division by zero and puts the
    // sound at the car's own position.
    if (l > 0.0f) f = bVector3(f.x / l, f.y / l, f.z / l);
    m_v3Position = bVector3(pos.x + f.x * k, pos.y + f.y * k, pos.z + f.z * k);

    UpdateFilterFX();

    const float mph = car->mSpeed * SndCtl::kMPH;
    // The lowest 30% of the throttle gives 0; 0.65 gives about half and 1.0 the full 32767. Q15
    // clamps whatever falls below 0.
    SndCtl::SetInput(*this, 8, SndCtl::Q15(32767.0f * (m_fThrottle - 0.3f) / 0.7f));
    SndCtl::SetInput(*this, 13, car->mEngine.mThrottle > 0.3f ? 32767 : 0);
    // Reaches full scale at 2 mph, so it acts nearly as a moving or standing switch.
    SndCtl::SetInput(*this, 0, SndCtl::Q15(16383.5f * mph));
    SndCtl::SetInput(*this, 1, mEngineMixCode);
    const float spans[] = {30.0f, 60.0f, 100.0f, 140.0f, 200.0f};
    // The same speed over five spans, each held at full scale once passed. At 50 mph slot 2 is
    // full, slot 3 is at 27305 and slot 4 at about half.
    for (int i = 0; i < 5; ++i) SndCtl::SetInput(*this, 2 + i, SndCtl::Q15(32767.0f * mph / spans[i]));
    SndCtl::SetInput(*this, 7, SndCtl::Q15(32767.0f * m_fRPM));
    // Slot 9 isn't written during a shift, so the pattern's own swings in engine speed don't count
    // as acceleration. Otherwise a rise of 0.02 is full scale, and a falling speed clamps to 0.
    if (!(mDrivetrain && mDrivetrain->IsShifting())) SndCtl::SetInput(*this, 9, SndCtl::Q15(32767.0f * m_fRPMDelta / 0.02f));
    const float top = car->mTopSpeedMPH;
    // Covers the last 5% below top speed: with a top of 200 mph, 190 gives 0, 195 about half and
    // 200 full scale. A top speed of 0 gives 0 and avoids the division.
    SndCtl::SetInput(*this, 10, top > 0.0f ? SndCtl::Q15(32767.0f * 20.0f * (mph / top - 0.95f)) : 0);
    SndCtl::SetInput(*this, 11, pov == 0 || pov == 1 ? 32767 : 0);

    // Any sign of movement, revs or throttle, or a cinematic, restarts the idle clock; slot 12
    // goes on after more than five seconds without one, for context 0 only.
    if (mph > 2.0f || m_fRPM > 0.05f || m_fThrottle > 0.01f || cinematic) mIdleStart = now;
    const bool idled = float(now - mIdleStart) / SndCtl::kTicksPerSecond > 5.0f && car->mContext == 0;
    SndCtl::SetInput(*this, 12, idled ? 32767 : 0);

    const bVector3& v = car->mVelocity;
    const bVector3& cam = SndCamera::m_v3WorldCamVel[0];
    // The car's speed relative to the first camera, full scale from 50 mph; a camera that keeps
    // pace with the car gives close to 0.
    const float rel = std::sqrt((v.x - cam.x) * (v.x - cam.x) + (v.y - cam.y) * (v.y - cam.y) + (v.z - cam.z) * (v.z - cam.z));
    SndCtl::SetInput(*this, 14, SndCtl::Q15(32767.0f * std::clamp(rel * SndCtl::kMPH, 0.0f, 50.0f) / 50.0f));
}

// Needs a car; UpdateParams has already returned if there is none. The locals start from the car's
// raw figures and pass through the overlays by reference, so the car state itself is never
// altered.
void SFXCTL_Engine::UpdateRPM() {
    UqX_CarState* car = SndCtl::CarOf(*this);
    float rpm = car->mEngine.mRPM;
    float throttle = car->mEngine.mThrottle;
    float load = car->mLoadFactor;
    const int gear = car->mDriveline.mGear;
    const float mph = car->mSpeed * SndCtl::kMPH;
    if (mDrivetrain && mDrivetrain->IsShifting()) ProcessShiftPattern(rpm, load, throttle);
    // A bog needs the shift pattern's figures: a car without one never enters it.
    const bool pattern = mDrivetrain && mDrivetrain->GetShiftPattern();
    // The test sees the figures after the shift pattern. It asks for a heavy load at very low revs
    // and below 10 mph in index 4 or higher, that is, pulling away in too high a gear.
    if (pattern && !(m_Flags & kFlagBog) && rpm < 0.1f && load > 0.75f && mph < 10.0f && gear >= 4) {
        m_Flags |= kFlagBog;
        mEffectStart = SndCtl::Now();
    }
    if (m_Flags & kFlagBog) {
        ProcessBog(rpm, load);
    } else {
        // The blip flag is taken and cleared here, so each blip starts one wobble. During a bog it
        // stays set on the drivetrain and is taken once the bog is over. The engine speed and
        // throttle at this moment are kept, as they fix the wobble's strength and its end.
        if (mDrivetrain && (mDrivetrain->m_Flags & SFXCTL_Drivetrain::kThrottleBlip)) {
            m_Flags |= kFlagBlipWobble;
            mEffectStart = SndCtl::Now();
            mDrivetrain->m_Flags &= ~u32(SFXCTL_Drivetrain::kThrottleBlip);
            mBlipRPM = car->mEngine.mRPM;
            mBlipThrottle = car->mEngine.mThrottle;
        }
        if (m_Flags & kFlagBlipWobble) ProcessTPosLFO(rpm);
    }
    // The old values are read before they are overwritten. The delta is the mean of the last two
    // steps: speeds of 0.50, 0.52 and 0.56 give (0.04 + 0.02) / 2 = 0.03, which softens a jump in
    // one update.
    const float oldRPM = m_fRPM, oldPrev = m_fPrevRPM, oldThrottle = m_fThrottle;
    m_fPrevRPM = oldRPM;
    m_fPrevRPMDelta = oldRPM - oldPrev;
    m_fRPM = rpm;
    m_fRPMScaled = 9000.0f * rpm + 1000.0f;
    m_fRPMDelta = 0.5f * ((rpm - oldRPM) + m_fPrevRPMDelta);
    // Maps the 0 to 1 engine speed onto the car's own range, the effects included.
    m_fActualRPM = car->mMinRPM + rpm * (car->mMaxRPM - car->mMinRPM);
    m_fThrottleDelta = throttle - oldThrottle;
    m_fLoad = load;
    m_fThrottle = throttle;
}

void SFXCTL_Engine::ProcessShiftPattern(float& rpm, float& load, float& throttle) {
    UqX_CarState* car = SndCtl::CarOf(*this);
    const ShiftPatternData* sp = mDrivetrain ? mDrivetrain->GetShiftPattern() : nullptr;
    const int gear = car->mDriveline.mGear;
    if (!sp || gear < 2) return; // nothing in reverse or neutral
    const float g = GearFactor(gear);
    const float t = mDrivetrain->SecondsSinceShiftStart();
    const float p = mDrivetrain->m_fShiftProgress;
    const float d = mDrivetrain->m_fShiftDuration;
    const bool up = (mDrivetrain->m_Flags & SFXCTL_Drivetrain::kUpShifting) != 0;
    // Curve 0 multiplies the engine speed, curve 1 replaces the throttle and curve 2 the load, all
    // read at the shift's progress.
    const Curve* const* curves = up ? sp->mUp : sp->mDown;
    const float m = std::clamp(ShiftPatternData::Eval(curves[0], p), 0.0f, 2.0f);
    const float th = std::clamp(ShiftPatternData::Eval(curves[1], p), 0.0f, 1.0f);
    const float ld = std::clamp(ShiftPatternData::Eval(curves[2], p), 0.0f, 1.0f);
    const float fadeIn = up ? sp->mBlendTime[0] : sp->mBlendTime[2];
    const float fadeOut = up ? sp->mBlendTime[1] : sp->mBlendTime[3];
    // An upshift's strength follows the gear and the throttle and engine speed stored for the
    // shift; a downshift applies in full. With w = 0.5 and m = 0.8 the engine speed is multiplied
    // by 0.9.
    const float w = up ? g * mDrivetrain->m_fShiftThrottle * mDrivetrain->m_fShiftRPM : 1.0f;
    float b = 1.0f;
    // Only load and throttle are blended by b; the engine speed follows its curve unfaded. With d
    // = 0.4 and fadeOut = 0.1, t = 0.35 gives b = 0.5.
    if (t < fadeIn) b = t / fadeIn;
    else if (t > d - fadeOut) b = fadeOut > 0.0f ? 1.0f - (t - (d - fadeOut)) / fadeOut : 0.0f;
    rpm = std::clamp(rpm * ((1.0f - w) + w * m), 0.0f, 1.0f);
    load = std::clamp(load * (1.0f - b * w) + ld * b * w, 0.0f, 1.0f);
    throttle = std::clamp(throttle * (1.0f - b * w) + th * b * w, 0.0f, 1.0f);
}

void SFXCTL_Engine::ProcessBog(float& rpm, float& load) {
    UqX_CarState* car = SndCtl::CarOf(*this);
    const ShiftPatternData* sp = mDrivetrain ? mDrivetrain->GetShiftPattern() : nullptr;
    const float t = SndCtl::SecondsSince(mEffectStart);
    // Ends the bog when the engine has picked up, the load is gone or the pattern is missing. The
    // test on mBogMaxRPM also protects the divisions below.
    if (!sp || rpm > sp->mBogMaxRPM || load < sp->mBogMinLoad || sp->mBogMaxRPM <= 0.0f) {
        m_Flags &= ~u32(kFlagBog);
        m_fWobble = 0.0f;
        return;
    }
    const float f = sp->mBogFreqLow + (rpm / sp->mBogMaxRPM) * (sp->mBogFreqHigh - sp->mBogFreqLow);
    const float s = std::sin(kEngineTwoPi * f * t);
    // The depth shrinks as the engine recovers: with a limit of 0.2 and a speed of 0.05 it is
    // 0.75, and at the limit 0, so the bog ends without a jump.
    const float e = s * (sp->mBogMaxRPM - rpm) / sp->mBogMaxRPM;
    const float throttle = car->mEngine.mThrottle;
    // Only the positive half of the wave lifts the engine speed; m_fWobble carries both halves.
    rpm = std::clamp(rpm + std::max(0.0f, throttle * sp->mBogRPMAmp * e), 0.0f, 1.0f);
    m_fWobble = throttle * sp->mBogOutAmp * e;
    // Notes the negative half, then marks a full cycle when the wave comes back to 0 or above.
    if (s < 0.0f) {
        m_Flags |= kFlagBogNegative;
    } else if (m_Flags & kFlagBogNegative) {
        m_Flags &= ~u32(kFlagBogNegative);
        m_Flags |= kFlagBogCycled;
    }
}

void SFXCTL_Engine::ProcessTPosLFO(float& rpm) {
    UqX_CarState* car = SndCtl::CarOf(*this);
    const ShiftPatternData* sp = mDrivetrain ? mDrivetrain->GetShiftPattern() : nullptr;
    const float t = SndCtl::SecondsSince(mEffectStart);
    const float r0 = mBlipRPM;
    // A triangle over the engine speed at the blip: 1 at the pivot, falling to 0 at both ends.
    // With a pivot of 0.6, speeds of 0.3 and 0.8 both give 0.5.
    float a = 0.0f;
    if (sp && sp->mBlipPivotRPM > 0.0f && sp->mBlipPivotRPM < 1.0f)
        a = r0 <= sp->mBlipPivotRPM ? r0 / sp->mBlipPivotRPM : (1.0f - r0) / (1.0f - sp->mBlipPivotRPM);
    const float T = sp ? a * sp->mBlipWobbleDuration : 0.0f;
    const float throttle = car->mEngine.mThrottle;
    // Without a pattern T is 0 and this test always ends the wobble, so the code below can use sp
    // and mDrivetrain and divide by T unchecked. Lifting the throttle below its value at the blip
    // ends it early.
    if (t >= T || throttle < mBlipThrottle) {
        m_Flags &= ~u32(kFlagBlipWobble);
        m_fWobble = 0.0f;
        return;
    }
    const float g = GearFactor(car->mDriveline.mGear);
    const float f0 = sp->mBlipWobbleFreqLow + a * (sp->mBlipWobbleFreqHigh - sp->mBlipWobbleFreqLow);
    // The frequency climbs from f0 to the high limit over the wobble's life, while k fades its
    // size evenly to 0.
    const float f = f0 + (t / T) * (sp->mBlipWobbleFreqHigh - f0);
    const float s = std::sin(kEngineTwoPi * f * t);
    const float k = (T - t) / T;
    const float size = mDrivetrain->m_fBlipSize;
    rpm = std::clamp(rpm + g * a * sp->mBlipWobbleRPMAmp * throttle * size * s * k, 0.0f, 1.0f);
    m_fWobble = size * g * a * sp->mBlipWobbleOutAmp * throttle * s * k;
}

void SFXCTL_Engine::UpdateFilterFX() {
    const int kind = GetRuntimeKind();
    const int slot = kind == 3 || kind == 4 ? 0 : 1;
    // The input holds hundredths. Without a position controller the distance counts as 0, the near
    // end of the range.
    const float d = mCarPos ? float(mCarPos->GetDMIX_InputValue(slot)) / 100.0f : 0.0f;
    // 0 up to a distance of 6.5 and 1 from 50.5; 28.5 gives 0.5.
    const float x = std::clamp((d - 6.5f) / 44.0f, 0.0f, 1.0f);
    const int v = int(32766.0f * x);
    const int gain = ZqfMixShape::GetQ15FromHundredthsdB(ZqfMixShape::GetCurveOutput(eMIX_ISIN_SQ_FALL, v, true));
    // A gain of 0 leaves 725 and a full gain gives kMaxLPF.
    m_LowPassCutoff = std::clamp(int(725.0f + float(gain) / 32767.0f * float(kMaxLPF - 725)), 0, 32767);
}

namespace {
// The initialiser runs for its effect: it registers the class before main code asks for it by
// type.
const bool sEngineProvided = CSTATEMGR_Base::ProvideClass(&SFXCTL_Engine::s_TypeInfo);
} // namespace
