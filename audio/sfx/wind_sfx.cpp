// The wind objects and their module bindings.
#include "audio/sfx/wind_sfx.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/sound_interp.h"
#include "audio/system/uqx_sound.h"
#include "sim/attrib/attrib.h"

#include <array>
#include <cmath>
#include <new>

namespace Csis {

// Rows are found by position, so their order must match the Param enum in the header. A row left
// out would not fail to compile: the later rows would move down one parameter and the last would
// be zeroed.
const ParameterRange FX_WIND::kRanges[FX_WIND::kCount] = {
    {"Vol_Wind", 0, 32767},     {"Dry_Wind", 0, 32767},    {"Pitch_Wind", 0, 32767},  {"LoPass_Wind", 0, 25000},
    {"HiPass_Wind", 0, 25000},  {"Vol_Slip", 0, 32767},    {"Dry_Slip", 0, 32767},    {"Pitch_Slip", 0, 32767},
    {"LoPass_Slip", 0, 25000},  {"HiPass_Slip", 0, 32767}, {"Vol_Buff", 0, 32767},    {"Dry_Buff", 0, 32767},
    {"Pitch_Buff", 0, 32767},   {"Azi_Buff", 0, 32767},    {"LoPass_Buff", 0, 25000}, {"HiPass_Buff", 0, 32767},
    {"Vol_Dmg", 0, 32767},      {"Dry_Dmg", 0, 32767},     {"Pitch_Dmg", 0, 32767},   {"LoPass_Dmg", 0, 25000},
    {"HiPass_Dmg", 0, 32767},   {"Vol_Rumble", 0, 32767},  {"Dry_Rumble", 0, 32767},  {"Pitch_Rumble", 0, 32767},
    {"Vol_Top_Rired", 0, 32767}, {"Wet_Wind", 0, 32767},   {"Rired", 0, 20000},       {"Slipstream", 0, 32767},
    {"Draft_Buffet", 0, 32767}, {"Damage", 0, 32767},
};

namespace {
// Builds the starting values by parameter name instead of by position. The constructor below uses
// it as a temporary, so the array lives only until the base constructor returns.
struct WindStart {
    s32 mValues[FX_WIND::kCount] = {};
    WindStart() {
        // Vol_Top_Rired is not in this list and starts at 0; ProcessUpdate feeds it from the
        // mixer.
        for (int v : {FX_WIND::Vol_Wind, FX_WIND::Vol_Slip, FX_WIND::Vol_Buff, FX_WIND::Vol_Dmg, FX_WIND::Vol_Rumble})
            mValues[v] = 32767;
        for (int l : {FX_WIND::LoPass_Wind, FX_WIND::LoPass_Slip, FX_WIND::LoPass_Buff, FX_WIND::LoPass_Dmg})
            mValues[l] = 25000;
    }
};
} // namespace

FX_WIND::FX_WIND() : ModuleBinding<30>(kRanges, WindStart().mValues, &gFX_WINDHandle, &FX_WINDId) {}

const ParameterRange FX_WIND_Weather::kRanges[FX_WIND_Weather::kCount] = {{"Volume", 0, 32767}, {"Pitch_offset", -8191, 8191}};

FX_WIND_Weather::FX_WIND_Weather()
    : ModuleBinding<2>(kRanges, std::array<s32, kCount>{0, 0}.data(), &gFX_WIND_WeatherHandle, &FX_WIND_WeatherId) {}

const ParameterRange FX_Wind_Tunnel::kRanges[FX_Wind_Tunnel::kCount] = {
    {"Vol_Tunnel", 0, 32767},    {"Dry_Tunnel", 0, 32767},    {"Wet_Tunnel", 0, 32767},
    {"Azi_Tunnel", 0, 65535},    {"Pitch_Tunnel", 0, 32767},  {"LoPass_Tunnel", 0, 25000},
    {"HiPass_Tunnel", 0, 32767}, {"Down_Force", 0, 32767},    {"Drag", 0, 32767},
};

FX_Wind_Tunnel::FX_Wind_Tunnel()
    : ModuleBinding<9>(kRanges, std::array<s32, kCount>{0, 0, 0, 0, 0, 25000, 0, 0, 0}.data(), &gFX_Wind_TunnelHandle,
                       &FX_Wind_TunnelId) {}

} // namespace Csis

namespace {

// Allocation and construction are separate steps, so a failed allocation gives a null object and
// the constructor never runs on it.
template <class T>
SndBase* CreateWindSfx(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

// Takes the pointer by reference so that it can clear it. A second call then deletes null, which
// does nothing, so Destroy may run both on its own and again from the destructor.
template <class T>
void ReleaseWindBinding(T*& m) {
    delete m;
    m = nullptr;
}

// Length of the whole velocity vector, vertical part included, or 0 without a car state. A
// velocity of (3, 4, 0) gives 5, which kMPH turns into about 11.2 mph.
float CarSpeed(const SndBase& o) {
    const UqX_CarState* car = o.GetCarState() ? o.GetCarState()->GetCarAudioState() : nullptr;
    if (!car) return 0.0f;
    const bVector3& v = car->mVelocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The in-game misc bank that holds the wind's module (the second of the
// audio settings' misc banks).
const char* WindBankName() { return AudioSettingString(AudioSystemKeys::kAEMSMiscBanks, 1); }

// Running time in 1/4000 s: 1.5 s gives 6000. Without an owner the clock stands at 0.
unsigned WindOwnerTicks(const SFXOBJ_WindNoise& o) {
    return o.GetOwner() ? unsigned(o.GetOwner()->GetRunningTime() * 4000.0f) : 0u;
}

} // namespace

// ---- The wind around the car -----------------------------------------------------------------

WindDraftSituation (*SFXOBJ_WindNoise::sDraftSituation)(const SFXOBJ_WindNoise&) = nullptr;
bool (*SFXOBJ_WindNoise::sPlayerViewHasCamera)() = nullptr;
unsigned (*SFXOBJ_WindNoise::sWorldTimer)(const SFXOBJ_WindNoise&) = &WindOwnerTicks;
const char* (*SFXOBJ_WindNoise::sBankName)() = &WindBankName;

void SFXOBJ_WindNoise::SetupLoadData() {
    const char* bank = sBankName ? sBankName() : "";
    // With no manager or no bank name there is no load to wait for, so the wind starts at once.
    if (!gAEMSMgr || !bank || !*bank) return InitSFX();
    LoadAsset(bank, eSNDPATH_IG_GLOBAL, 4, eBANK_SLOT_NONE, false);
}

void SFXOBJ_WindNoise::Detach() {
    if (gAEMSMgr) gAEMSMgr->DeleteRefToAsset(this);
}

void SFXOBJ_WindNoise::InitSFX() {
    if (IsSoundEnabled != 1) return;
    CARSFX::InitSFX();
    if (g_pUqXSound) g_pUqXSound->SetCsisName(this);
    // Releasing first lets InitSFX run again without leaking the earlier binding.
    ReleaseWindBinding(mWind);
    mWind = Csis::NewBinding<Csis::FX_WIND>();
    // Set even when no binding could be made. The draft levels are then still worked out, while
    // ProcessUpdate stops at its own check of mWind.
    mUserByte = 1;
}

void SFXOBJ_WindNoise::Destroy() { ReleaseWindBinding(mWind); }

void SFXOBJ_WindNoise::UpdateParams(float) {
    if (!IsStarted() || (sPlayerViewHasCamera && !sPlayerViewHasCamera())) return;
    const WindDraftSituation d = sDraftSituation ? sDraftSituation(*this) : WindDraftSituation{};
    // Clears the levels but not the flags, so a car that was in the draft still begins its fade
    // when a rival is next ahead and it is outside the zone.
    if (!d.mRivalAhead) {
        mBuffet = mSlipstream = 0.0f;
        return;
    }
    if (!d.mDrafters) return; // a car without a drafting interface leaves the levels be
    if (d.mInZone) {
        mDraftFlags |= kInDraft;
        mBuffet = d.mAlignment;
        mSlipstream = d.mDrafting;
    } else {
        mSlipstream = d.mDrafting;
        const unsigned now = sWorldTimer ? sWorldTimer(*this) : 0u;
        // Runs once, on the first update outside the zone: it swaps kInDraft for kLeavingDraft and
        // stamps the time from which the fade is measured.
        if (mDraftFlags & kInDraft) {
            mDraftFlags = u8((mDraftFlags & ~kInDraft) | kLeavingDraft);
            mLeftDraftAt = now;
        }
        if (mDraftFlags & kLeavingDraft) {
            // The subtraction is unsigned, so it stays right when the timer wraps: left at
            // 4294966296 and read at 0 gives 1000 ticks, or 0.25 s.
            const float elapsed = float(now - mLeftDraftAt) / 4000.0f;
            if (elapsed > kDraftFadeSeconds) {
                mDraftFlags &= u8(~kLeavingDraft);
                mBuffet = mSlipstream = 0.0f;
            } else {
                // The factor falls from 1 at the exit to 0 at two seconds, and multiplies a level
                // that earlier updates have already lowered. From 0.8, updates at 0.5 s and 1 s
                // give 0.6 and then 0.3.
                mBuffet *= 1.0f - 0.5f * elapsed;
            }
        } else {
            mBuffet = mSlipstream = 0.0f;
        }
    }
    // Sent in thousandths of a metre, so 12.5 m becomes 12500. The early returns above skip this,
    // leaving the input as last set.
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) io->SetDMixInput(7, int(1000.0f * d.mDistance));
}

void SFXOBJ_WindNoise::ProcessUpdate() {
    if (!IsStarted() || !mWind) return;
    using W = Csis::FX_WIND;
    // 30 m/s gives 6710. The range of Rired ends at 20000, which is 200 mph.
    const int speed = int(CarSpeed(*this) * kMPH * 100.0f); // hundredths of a mph
    // Mixer outputs do not follow the parameter order: 5 feeds Vol_Top_Rired and 6 feeds Wet_Wind.
    mWind->SetParam(W::Dry_Wind, GetDMixOutput(0, kDMixVolume));
    mWind->SetParam(W::Dry_Slip, GetDMixOutput(1, kDMixVolume));
    mWind->SetParam(W::Dry_Buff, GetDMixOutput(2, kDMixVolume));
    mWind->SetParam(W::Dry_Dmg, GetDMixOutput(3, kDMixVolume));
    mWind->SetParam(W::Dry_Rumble, GetDMixOutput(4, kDMixVolume));
    mWind->SetParam(W::Wet_Wind, GetDMixOutput(6, kDMixVolume));
    for (W::Param p : {W::Pitch_Wind, W::Pitch_Slip, W::Pitch_Buff, W::Pitch_Dmg, W::Pitch_Rumble}) mWind->SetParam(p, 4096);
    mWind->SetParam(W::Rired, speed);
    // Scales 0..1 to the parameter's full range, cutting the fraction: 0.5 becomes 16383.
    mWind->SetParam(W::Slipstream, int(32767.0f * mSlipstream));
    mWind->SetParam(W::Draft_Buffet, int(32767.0f * mBuffet));
    mWind->SetParam(W::Vol_Top_Rired, GetDMixOutput(5, kDMixVolume));
    mWind->CommitMemberData();
}

const SndBase::TypeInfo SFXOBJ_WindNoise::s_TypeInfo{0x00020090, "SFXOBJ_WindNoise", &CARSFX::s_TypeInfo, &CreateWindSfx<SFXOBJ_WindNoise>};

// ---- The weather wind ------------------------------------------------------------------------

float SFXOBJ_WindWeather::WeatherWindVolSlope(float mph) { return Slope(1.0f, 0.25f, 0.0f, 70.0f).GetValue(mph); }

void SFXOBJ_WindWeather::Destroy() { ReleaseWindBinding(mWind); }

// Expects mWind to be null, because the assignment releases nothing. UpdateParams calls it only in
// that case.
void SFXOBJ_WindWeather::Play() {
    if (g_pUqXSound) g_pUqXSound->SetCsisName("SND: Csis WindWeather");
    mWind = Csis::NewBinding<Csis::FX_WIND_Weather>();
    mRefCount = mWind ? mWind->GetRefCount() : 0;
}

void SFXOBJ_WindWeather::UpdateParams(float) {
    // A binding that could not be made is asked for again on each update.
    if (!mWind) Play();
    mSpeedLevel = WeatherWindVolSlope(CarSpeed(*this) * SFXOBJ_WindNoise::kMPH);
}

void SFXOBJ_WindWeather::ProcessUpdate() {
    if (!mWind) return;
    // The speed level scales the mixer's volume: at 70 mph an output of 32767 becomes 8191.
    // Pitch_offset keeps its starting 0.
    mWind->SetParam(Csis::FX_WIND_Weather::Volume, int(mSpeedLevel * float(GetDMixOutput(0, kDMixVolume))));
    mWind->CommitMemberData();
}

const SndBase::TypeInfo SFXOBJ_WindWeather::s_TypeInfo{0x000200A0, "SFXOBJ_WindWeather", &CARSFX::s_TypeInfo,
                                                       &CreateWindSfx<SFXOBJ_WindWeather>};

// ---- The garage's wind tunnel -----------------------------------------------------------------

WindTunnelGarage (*SFXOBJ_WindTunnel::sGarage)() = nullptr;
bool (*SFXOBJ_WindTunnel::sCarFigures)(u32, bool, float*) = nullptr;

namespace {
// Without a hook the default answer has mFrontEnd false, which keeps InitSFX and UpdateParams from
// going on.
WindTunnelGarage TheGarage() { return SFXOBJ_WindTunnel::sGarage ? SFXOBJ_WindTunnel::sGarage() : WindTunnelGarage{}; }
} // namespace

void SFXOBJ_WindTunnel::InitSFX() {
    // The binding is not made here but in ProcessUpdate, once the fan is on.
    if (IsSoundEnabled != 1 || !TheGarage().mFrontEnd) return;
    CARSFX::InitSFX();
    mUserByte = 1;
}

void SFXOBJ_WindTunnel::Destroy() {
    ReleaseWindBinding(mTunnel);
    // Makes the next update with the fan on count as a rebuild, even for the same vehicle.
    mHasRide = false;
}

void SFXOBJ_WindTunnel::UpdateParams(float) {
    const WindTunnelGarage g = TheGarage();
    if (!g.mFrontEnd || !g.mCustomizing) return;
    // From here the garage's switch, not InitSFX, decides what IsOn answers.
    mUserByte = g.mTunnelOn ? 1 : 0;
    if (!IsOn()) {
        // The vehicle and its ride are kept, so switching the fan on again for the same car does
        // not rebuild.
        mFigures[0] = mFigures[1] = 0.0f;
        return;
    }
    // The ride is made for the first car seen and made again for each other one.
    const bool rebuilt = !mHasRide || g.mVehicle != mVehicle;
    mVehicle = g.mVehicle;
    mHasRide = true;
    if (rebuilt) ++mRideBuilds;
    // The hook writes to a copy, so a false return leaves the figures alone even if it has written
    // part of them.
    float figures[2] = {mFigures[0], mFigures[1]};
    if (sCarFigures && sCarFigures(mVehicle, rebuilt, figures)) {
        mFigures[0] = figures[0];
        mFigures[1] = figures[1];
    }
}

void SFXOBJ_WindTunnel::ProcessUpdate() {
    using T = Csis::FX_Wind_Tunnel;
    if (!IsOn()) {
        // Switching off drops the binding, so the next fan starts with Vol_Tunnel at 0 and passes
        // through the check below.
        ReleaseWindBinding(mTunnel);
        return;
    }
    if (!mTunnel) {
        if (g_pUqXSound) g_pUqXSound->SetCsisName(this);
        mTunnel = Csis::NewBinding<Csis::FX_Wind_Tunnel>();
        if (!mTunnel) return; // silent: every frame asks again
    }
    // The first fan sounds from its second frame (the count is never reset,
    // so a fan switched on again sounds from its first).
    if (mTunnel->Get(T::Vol_Tunnel) == 0) {
        // Stops at 0xFFFF, since wrapping to 0 would bring the silent first frame back.
        if (mSilentFrames < 0xFFFF) ++mSilentFrames;
        if (mSilentFrames < 2) return;
        // A volume above 0 also marks this fan as started, so later frames skip the block.
        mTunnel->SetParam(T::Vol_Tunnel, 32767);
        mTunnel->CommitMemberData();
    }
    mTunnel->SetParam(T::Dry_Tunnel, GetDMixOutput(0, kDMixVolume));
    mTunnel->SetParam(T::Wet_Tunnel, GetDMixOutput(1, kDMixVolume));
    mTunnel->SetParam(T::Pitch_Tunnel, GetDMixOutput(2, kDMixPitch));
    mTunnel->SetParam(T::LoPass_Tunnel, GetDMixOutput(3, kDMixCutoff));
    mTunnel->SetParam(T::HiPass_Tunnel, GetDMixOutput(4, kDMixCutoff));
    mTunnel->SetParam(T::Down_Force, int(32767.0f * mFigures[0]));
    mTunnel->SetParam(T::Drag, int(32767.0f * mFigures[1]));
    mTunnel->CommitMemberData();
}

const SndBase::TypeInfo SFXOBJ_WindTunnel::s_TypeInfo{0x00000130, "SFXOBJ_WindTunnel", &SFX_Base::s_TypeInfo,
                                                      &CreateWindSfx<SFXOBJ_WindTunnel>};

namespace {
// Registers the three classes during static initialisation, after the type infos defined above.
// The && chain stops at the first refusal, leaving the classes after it unregistered.
const bool sWindProvided = CSTATEMGR_Base::ProvideClass(&SFXOBJ_WindNoise::s_TypeInfo) &&
                           CSTATEMGR_Base::ProvideClass(&SFXOBJ_WindWeather::s_TypeInfo) &&
                           CSTATEMGR_Base::ProvideClass(&SFXOBJ_WindTunnel::s_TypeInfo);
} // namespace
