// The hybrid motor controller: the synthesised engines' layer levels and
// cutoff, from the engine controller's speed and throttle classified as on or
// off the throttle and steady or accelerating; and the cruising and
// acceleration inputs of the mix.
#include "audio/controllers/car_controllers.h"

#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/mixer/mix_shape.h"
#include "physics/chassis/curve.h"

#include <cmath>
#include <iterator>

// Turns the engine controller's scaled speed and throttle into three smoothed layer levels, a
// low-pass cutoff and two mixer inputs. InitSFX reads the car's audio attributes once, and both
// update methods do nothing unless that succeeded and an engine controller was attached. Each
// UpdateParams records the change in speed, places the speed in the mix range, then blends an
// on-throttle with an off-throttle mix. UpdateMixerOutputs judges cruising and acceleration from
// the same recorded changes, so it depends on UpdateParams having run.
bool EngineAudioData::Read(const Attrib::Instance* audio) {
    *this = EngineAudioData{};
    // The struct was reset just above, so a failed read leaves the defaults and not the previous
    // car's values.
    if (!audio || !audio->IsValid()) return false;
    using namespace EngineAudioKeys;
    float* floats[] = {&mMixRPMLow,   &mMixRPMHigh,   &mWindowFadeIn, &mWindowFadeOut, &mOnAccelRange,
                       &mOffAccelRange, &mOnLayer1Min, &mOnLayer1Max, &mOnLayer2Min,  &mOnLayer2Max,
                       &mOffLayer1Min, &mOffLayer1Max, &mOffLayer2Min, &mOffLayer2Max,  &mOffLayer3Min,
                       &mOffLayer3Max};
    // Pairing is by position, and the assertion compares only the counts: two swapped entries
    // would still compile and load each other's values. The same holds for the integers below.
    static_assert(std::size(floats) == std::size(kFloats));
    for (size_t k = 0; k < std::size(floats); ++k) *floats[k] = SndCtl::AttrFloat(*audio, kFloats[k]);
    int* ints[] = {&mEngineMixCode, &mWindowRPMLow, &mWindowRPMHigh, &mLayer1Volume,
                   &mLayer2Volume,  &mLayer3Volume, &mOffLayer1Volume, &mOffCutoff};
    static_assert(std::size(ints) == std::size(kInts));
    for (size_t k = 0; k < std::size(ints); ++k) *ints[k] = SndCtl::AttrInt(*audio, kInts[k]);
    // Only the address is kept, so the attribute data must outlive its use.
    mRPMCurve = static_cast<const Curve*>(audio->GetAttributePointer(kRPMCurve, 0));
    return true;
}

const SndBase::TypeInfo SFXCTL_HybridMotor::s_TypeInfo{0x00020030, "SFXCTL_HybridMotor", &SFXCTL::s_TypeInfo,
                                                       &SndCtl::Create<SFXCTL_HybridMotor>};

const Attrib::Instance* SFXCTL_HybridMotor::GetAttributes() const {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    return car ? car->mEngineAudio : nullptr;
}

// These indices must agree with AttachController, which picks the cast by the index alone.
int SFXCTL_HybridMotor::GetController(int i) { return i == 0 ? 2 : i == 1 ? 19 : -1; }

void SFXCTL_HybridMotor::AttachController(SFXCTL* c) {
    if (c->GetIndex() == 2) mEngine = static_cast<SFXCTL_Engine*>(c);
    else if (c->GetIndex() == 19) mDrivetrain = static_cast<SFXCTL_Drivetrain*>(c);
}

void SFXCTL_HybridMotor::InitSFX() {
    SFXCTL::InitSFX();
    mLayerLevel[0] = mLayerLevel[1] = mLayerLevel[2] = 0;
    mHasData = mData.Read(GetAttributes());
    if (!mHasData) return;
    // The points form a trapezoid whose fades are fractions of the window's width. With 2000 to
    // 6000 and both fades 0.25, it rises from 2000 to 3000, stays at 1 until 5000 and falls to 0
    // at 6000.
    const float lo = float(mData.mWindowRPMLow), hi = float(mData.mWindowRPMHigh), w = hi - lo;
    mWindowPoints[0] = bVector2(0.0f, 0.0f);
    mWindowPoints[1] = bVector2(lo, 0.0f);
    mWindowPoints[2] = bVector2(lo + w * mData.mWindowFadeIn, 1.0f);
    mWindowPoints[3] = bVector2(hi - w * mData.mWindowFadeOut, 1.0f);
    mWindowPoints[4] = bVector2(hi, 0.0f);
}

void SFXCTL_HybridMotor::UpdateDeltaRPM() {
    mDeltaBefore = mLastDelta;
    // The change is per update, not divided by dt, so the acceleration ranges and the cruising
    // limit are in the same per-update units.
    mLastDelta = mEngine->m_fRPMScaled - mStoredRPM;
    mStoredRPM = mEngine->m_fRPMScaled;
    mDeltas.Record(mLastDelta);
    mDeltas.Recalculate();
}

void SFXCTL_HybridMotor::UpdateParams(float dt) {
    if (!mHasData || !mEngine) return;
    UpdateDeltaRPM();
    const float r = std::clamp(mEngine->m_fRPMScaled, 1000.0f, 10000.0f);
    // Maps 1000 to 10000 linearly onto the mix range: with a range of 2000 to 6000, a speed of
    // 5500 gives 4000.
    m_fMixRPM = mData.mMixRPMLow + (r - 1000.0f) / 9000.0f * (mData.mMixRPMHigh - mData.mMixRPMLow);
    // Only engine kind 1 takes the single mix. Any other kind, or no car state, takes the dual
    // one.
    if (GetCarState() && GetCarState()->GetEngineKind() == 1) UpdateSingleMixEng(dt);
    else UpdateDualMixEng(dt);
}

void SFXCTL_HybridMotor::UpdateSingleMixEng(float) { UpdateMix(false); }
void SFXCTL_HybridMotor::UpdateDualMixEng(float) { UpdateMix(true); }

void SFXCTL_HybridMotor::UpdateMix(bool dual) {
    const EngineAudioData& d = mData;
    // Half throttle already counts as fully on; 0.25 gives an even blend of the two mixes.
    const float w = std::clamp(mEngine->m_fThrottle / 0.5f, 0.0f, 1.0f);
    // The added 10 keeps a steady engine slightly above the minimum levels: with a range of 100 it
    // sits at 0.1. A range of 0 gives 0 below and avoids the division.
    const float v = std::fabs(10.0f + mDeltas.GetAverage());
    const float a = d.mOnAccelRange != 0.0f ? std::clamp(v / d.mOnAccelRange, 0.0f, 1.0f) : 0.0f;
    const float dd = d.mOffAccelRange != 0.0f ? std::clamp(v / d.mOffAccelRange, 0.0f, 1.0f) : 0.0f;
    mOnAccel = a;
    mOffAccel = dd;
    EngineMix on, off;
    on.mLayer[0] = d.mOnLayer1Min + a * (d.mOnLayer1Max - d.mOnLayer1Min);
    on.mLayer[1] = d.mOnLayer2Min + a * (d.mOnLayer2Max - d.mOnLayer2Min);
    on.mLayer[2] = 0.0f;
    on.mCutoff = dual ? 25000 : mEngine->m_LowPassCutoff;
    off.mLayer[0] = d.mOffLayer1Min + dd * (d.mOffLayer1Max - d.mOffLayer1Min);
    off.mLayer[1] = d.mOffLayer2Min + dd * (d.mOffLayer2Max - d.mOffLayer2Min);
    off.mLayer[2] = dual ? d.mOffLayer3Min + dd * (d.mOffLayer3Max - d.mOffLayer3Min) : 0.0f;
    off.mCutoff = std::min(d.mOffCutoff, mEngine->m_LowPassCutoff);
    if (dual) {
        // Outside the two-voice window the closed throttle is layer 1 alone.
        const float g = mWindow.GetValue(m_fMixRPM);
        // With g 0.25 a level of 0.4 becomes 0.1 + 0.75 = 0.85, while the other two layers drop to
        // a quarter. The open-throttle mix is left alone.
        off.mLayer[0] = off.mLayer[0] * g + (1.0f - g);
        off.mLayer[1] *= g;
        off.mLayer[2] *= g;
    }
    EngineMix mix;
    for (int i = 0; i < 3; ++i) mix.mLayer[i] = off.mLayer[i] + w * (on.mLayer[i] - off.mLayer[i]);
    mix.mCutoff = int(float(off.mCutoff) + w * float(on.mCutoff - off.mCutoff));
    // The mix is smoothed here and the levels derived from it are smoothed again. No dt is passed,
    // so the response depends on the update rate.
    for (int i = 0; i < 3; ++i) m_Mix.mLayer[i] = smooth(m_Mix.mLayer[i], mix.mLayer[i], 0.2f);
    m_Mix.mCutoff = smooth(m_Mix.mCutoff, mix.mCutoff, 6000);
    mLayerLevel[1] = smooth(mLayerLevel[1], int(m_Mix.mLayer[1] * float(d.mLayer2Volume)), 7000);
    mLayerLevel[2] = smooth(mLayerLevel[2], int(m_Mix.mLayer[2] * float(d.mLayer3Volume)), 7000);
    mLayer1FullLevel = d.mLayer1Volume;
    if (!dual) {
        mLayerLevel[0] = smooth(mLayerLevel[0], int(m_Mix.mLayer[0] * float(d.mLayer1Volume)), 7000);
        // The cutoff is rescaled to the curve's input, 12500 becoming 16383, and clamped to 0 to
        // 32767.
        m_fLowPassCutoff = 25000.0f - float(ZqfMixShape::GetCurveOutput(eMIX_ISIN_SQ_RISE,
                                                                        std::clamp(int(32767.0f * float(m_Mix.mCutoff) / 25000.0f), 0, 32767), true));
    } else {
        // Layer 1 has separate volumes for closed and open throttle: 20000 and 30000 give 25000 at
        // w 0.5.
        const float full = float(d.mOffLayer1Volume) + w * float(d.mLayer1Volume - d.mOffLayer1Volume);
        mLayerLevel[0] = smooth(mLayerLevel[0], int(m_Mix.mLayer[0] * full), 7000);
        // The on-throttle mix asks for 25000 and the smoothed value can lag, so the engine's own
        // cutoff is applied again as the upper limit.
        m_fLowPassCutoff = float(std::min(m_Mix.mCutoff, mEngine->m_LowPassCutoff));
    }
}

void SFXCTL_HybridMotor::UpdateMixerOutputs() {
    if (!mHasData || !mEngine) return;
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    const float mph = car->mSpeed * SndCtl::kMPH;
    bool cruising = false;
    // mSteadyStart holds the last moment the car was not steady. One update at 30 mph or less, or
    // with too large an average change, restarts the 3 s wait.
    if (mph > 30.0f && std::fabs(mDeltas.GetAverage()) < 30.0f) cruising = SndBase::m_fRunningTime - mSteadyStart > 3.0f;
    else mSteadyStart = SndBase::m_fRunningTime;
    // The settings are divisors and must not be 0; a larger one gives a smaller step, 1000 giving
    // 983.
    const int up = 983010 / Smoother_Up_Steady_State, down = 983010 / Smoother_Down_Steady_State;
    SndCtl::SetInput(*this, 0, smooth(GetDMIX_InputValue(0), cruising ? 32767 : 0, up, down));
    // Uses the latest change, not the average, so the input answers to this update's acceleration.
    const float c = mData.mOnAccelRange != 0.0f ? std::clamp(std::fabs(mLastDelta) / mData.mOnAccelRange, 0.0f, 1.0f) : 0.0f;
    bool grounded = false;
    for (const Sound::Wheel& w : car->mWheels) grounded = grounded || w.mOnGround != 0;
    // With the clutch not fully at 1 or no wheel on the ground, input 1 is left as it was and not
    // faded to 0.
    if (car->mDriveline.mClutchPosition >= 1.0f && grounded)
        SndCtl::SetInput(*this, 1, smooth(GetDMIX_InputValue(1), int(32767.0f * c), int(Smoother_DeltaRPM)));
}

namespace {
// Runs during static initialisation. The type record is defined earlier in the same file, so it is
// initialised first.
const bool sHybridProvided = CSTATEMGR_Base::ProvideClass(&SFXCTL_HybridMotor::s_TypeInfo);
} // namespace
