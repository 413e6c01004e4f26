// The skid, rolling and body objects and their module bindings.
#include "audio/sfx/tyre_sfx.h"

#include "audio/system/car_sound_readings.h"
#include "audio/system/sound_interp.h"
#include "audio/sfx/drivetrain_sfx.h"
#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/uqx_sound.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Csis {

namespace {
// A record of N words: 0 but the listed ones.
template <int N>
struct TyreRecordStart {
    s32 mValues[N] = {};
    // Indices are the binding's own enumerators and are not checked against N. A later pair for
    // the same index replaces an earlier one.
    TyreRecordStart(std::initializer_list<std::pair<int, s32>> set) {
        for (const auto& [i, v] : set) mValues[i] = v;
    }
};
} // namespace

// Name, lowest and highest value, one row per parameter in index order. A missing row would still
// compile and leave a zeroed entry at the end, so the rows must be counted against the 24 of the
// constructor's base.
const ParameterRange FX_SKID::kRanges[FX_SKID::kCount] = {
    {"VOL_Fwd", 0, 32767},     {"Dry_Fwd", 0, 32767},     {"Wet_Fwd", 0, 32767},      {"VOL_Side", 0, 32767},
    {"Dry_Side", 0, 32767},    {"Wet_Side", 0, 32767},    {"VOL_Back", 0, 32767},     {"Dry_Back", 0, 32767},
    {"Wet_Back", 0, 32767},    {"Vol_Drift", 0, 32767},   {"Dry_Drift", 0, 32767},    {"Wet_Drift", 0, 32767},
    {"Azi_Skid", 0, 65535},    {"Pitch_Skid", 0, 32767},  {"LoPass_Skid", 0, 25000},  {"HiPass_Skid", 0, 32767},
    {"RIRED", 0, 20000},       {"Lat_Slip", 0, 65534},    {"Long_Slip", -32767, 32767}, {"Load", -32767, 32767},
    {"Surface", 0, 8},         {"Reverse", 0, 1},         {"Brake", 0, 1},            {"ABS", 0, 1},
};

// The four volumes start full, and nothing in this file writes them again: ProcessUpdate steers
// the level through the dry and wet values, which start at 0. The low pass starts at the top of
// its range. The temporary record lives only until the base constructor returns.
FX_SKID::FX_SKID()
    : ModuleBinding<24>(kRanges,
                        TyreRecordStart<kCount>({{VOL_Fwd, 32767}, {VOL_Side, 32767}, {VOL_Back, 32767}, {Vol_Drift, 32767},
                                       {Pitch_Skid, 4096}, {LoPass_Skid, 25000}})
                            .mValues,
                        &gFX_SKIDHandle, &FX_SKIDId) {}

// Rired takes the speed in hundredths of a mile per hour, so its top of 20000 is 200 mph, the same
// cap SFXOBJ_RollFX::ProcessUpdate passes to TyreSpeed.
const ParameterRange FX_ROLL::kRanges[FX_ROLL::kCount] = {
    {"Vol_Road", 0, 32767},      {"Dry_Road", 0, 32767},      {"Wet_Road", 0, 32767},   {"Azi_RT", 0, 65535},
    {"Pitch_RT", 0, 32767},      {"LoPass_RT", 0, 25000},     {"HiPass_RT", 0, 32767},  {"Vol_Wobble", 0, 32767},
    {"Dry_Wobble", 0, 32767},    {"Wet_Wobble", 0, 32767},    {"LoPass_Wobble", 0, 32767}, {"HiPass_Wobble", 0, 32767},
    {"Rired", 0, 20000},         {"Surface_ID", 0, 3},        {"Lat_Slip", 0, 65535},   {"Long_Slip", -32767, 32767},
    {"Load", -32767, 32767},     {"Wobble", 0, 1},
};

// Road and wobble each start at full volume with their low pass at 25000. Pitch_RT starts at 0 and
// gets its first value from the mixer in ProcessUpdate.
FX_ROLL::FX_ROLL()
    : ModuleBinding<18>(kRanges,
                        TyreRecordStart<kCount>({{Vol_Road, 32767}, {LoPass_RT, 25000}, {Vol_Wobble, 32767}, {LoPass_Wobble, 25000}})
                            .mValues,
                        &gFX_ROLLHandle, &FX_ROLLId) {}

// Sent only when a wheel changes surface, by SFXOBJ_RollFX::Transition, which uses the values 1
// and 2 of the Transition parameter.
const ParameterRange FX_ROLL_TRANS::kRanges[FX_ROLL_TRANS::kCount] = {
    {"Vol_Trans", 0, 32767},  {"Dry_Trans", 0, 32767},    {"Wet_Trans", 0, 32767}, {"Azi_Trans", 0, 65535},
    {"Pitch_Trans", 0, 32767}, {"LoPass_Trans", 0, 25000}, {"HiPass_Trans", 0, 32767}, {"Rired", 0, 12000},
    {"Transition", 0, 4},
};

FX_ROLL_TRANS::FX_ROLL_TRANS()
    : ModuleBinding<9>(kRanges, TyreRecordStart<kCount>({{Vol_Trans, 32767}, {LoPass_Trans, 25000}}).mValues, &gFX_ROLL_TRANSHandle,
                       &FX_ROLL_TRANSId) {}

const ParameterRange FX_RUMBLE::kRanges[FX_RUMBLE::kCount] = {
    {"Vol_Rumble", 0, 32767},  {"Dry_Rumble", 0, 32767},    {"Wet_Rumble", 0, 32767}, {"Azi_Rumble", 0, 65535},
    {"Pitch_Rumble", 0, 32767}, {"LoPass_Rumble", 0, 25000}, {"HiPass_Rumble", 0, 32767}, {"Rired", 0, 20000},
    {"RumbleStrip", 0, 4},
};

// Volume full and low pass open, as in the other bindings; dry and wet stay 0 until the first
// ProcessUpdate supplies them.
FX_RUMBLE::FX_RUMBLE()
    : ModuleBinding<9>(kRanges, TyreRecordStart<kCount>({{Vol_Rumble, 32767}, {LoPass_Rumble, 25000}}).mValues, &gFX_RUMBLEHandle,
                       &FX_RUMBLEId) {}

const ParameterRange FX_BODY::kRanges[FX_BODY::kCount] = {
    {"Vol_Rocks", 0, 32767},   {"Dry_Rocks", 0, 32767}, {"Wet_Rocks", 0, 32767},    {"Azi_Rocks", 0, 65535},
    {"Pitch_Rocks", 0, 32767}, {"LoPass_Rocks", 0, 25000}, {"HiPass_Rocks", 0, 32767}, {"Rired", 0, 20000},
    {"Surface_ID", 0, 8},      {"Lat_Slip", 0, 65535},  {"Long_Slip", -32767, 32767}, {"Load", -32767, 32767},
};

// Only Vol_Rocks and LoPass_Rocks start above 0, and SFXOBJ_BodyFX::ProcessUpdate leaves both as
// they are.
FX_BODY::FX_BODY()
    : ModuleBinding<12>(kRanges, TyreRecordStart<kCount>({{Vol_Rocks, 32767}, {LoPass_Rocks, 25000}}).mValues, &gFX_BODYHandle,
                        &FX_BODYId) {}

} // namespace Csis

namespace {

template <class T>
SndBase* CreateTyreSfx(unsigned fromTop) {
    // The memory comes from the audio allocator under the class's own name. Calling the operator
    // directly keeps allocation and construction apart, so a failed allocation can be seen before
    // a constructor runs.
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    // The global placement form is spelled out, so an operator new declared by the class is not
    // picked instead. A null place gives a null object.
    return place ? ::new (place) T : nullptr;
}

template <class T>
void DeleteTyreBinding(T*& m) {
    // Takes the pointer by reference and clears it: the InitSFX methods and AllChannels read null
    // as "no module here". Deleting an empty slot does nothing.
    delete m;
    m = nullptr;
}

// The next module is made under this object's name in the sound engine's
// allocation list.
void LabelTyreAllocation(const SndBase& o) {
    if (g_pUqXSound) g_pUqXSound->SetCsisName(&o);
}

int TyreSurfaceInt(const void* surface, u32 key) {
    // A wheel without a surface counts as type 0 and strip 0, and so does a surface that lacks the
    // attribute.
    if (!surface) return 0;
    const void* p = static_cast<const Attrib::Collection*>(surface)->GetData(key, 0);
    s32 v = 0;
    // Copied bytewise, so the attribute's storage need not be aligned for an int.
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

const char* TyreSkidBankName() { return AudioSettingString(AudioSystemKeys::kSkidBank, 0); }

// The in-game misc bank that holds the rolling and body modules (the third
// of the audio settings' misc banks); empty when the settings name none.
const char* TyreSideBankName() { return AudioSettingString(AudioSystemKeys::kAEMSMiscBanks, 2); }

// Either step may be missing: no car state, or a state without audio readings. Callers test the
// result before reading anything from the car.
UqX_CarState* TyreCarAudio(const SndBase& o) { return o.GetCarState() ? o.GetCarState()->GetCarAudioState() : nullptr; }

void TyreInput(const SndBase& o, int slot, int value) {
    // Without a mixer connection the value is dropped.
    if (Velmoro::DMixIO* io = o.GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

// Truncated towards zero, as the modules' setters take it.
int TyreTrunc(float v) { return int(v); }

// Side 0 the left wheels (0 front, 3 rear), side 1 the right ones (1 front, 2 rear).
constexpr int kTyreFrontWheel[2] = {0, 1}, kTyreRearWheel[2] = {3, 2};

} // namespace

// Surface attributes are read through this pointer, so the reader can be replaced as a whole. A
// null pointer makes both functions below answer 0.
int (*gTyreSurfaceValue)(const void*, u32) = &TyreSurfaceInt;

int TyreSurfaceType(const void* surface) { return gTyreSurfaceValue ? gTyreSurfaceValue(surface, TyreSurfaceKeys::kSurfaceType) : 0; }
int TyreRumbleStrip(const void* surface) { return gTyreSurfaceValue ? gTyreSurfaceValue(surface, TyreSurfaceKeys::kRumbleStrip) : 0; }

int TyreSpeed(const bVector3& v, int top) {
    // Metres per second to hundredths of a mile per hour: 30 m/s is 67.1 mph and gives 6710.
    const float mph100 = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * 2.23699f * 100.0f;
    // Written as a negated comparison so that a NaN lands here too; converting one to int would be
    // undefined.
    if (!(mph100 > 0.0f)) return 0;
    // The cap is tested before the conversion, so a huge speed never reaches int().
    return mph100 >= float(top) ? top : int(mph100);
}

// ---- Skids ------------------------------------------------------------------------------------

int SFXOBJ_Skids::GetController(int i) {
    // The wheel readings (1) are listed ahead of the four wheel positions (12 to 15), because
    // AttachController needs the wheels when a position arrives. Past the end the answer is -1.
    constexpr int kList[] = {1, 12, 13, 14, 15};
    return i >= 0 && i < 5 ? kList[i] : -1;
}

void SFXOBJ_Skids::AttachController(SFXCTL* c) {
    if (!c) return;
    const int index = c->GetIndex();
    if (index == 1) {
        // Becomes null when the controller is of another class, and the object then counts as
        // having no wheels.
        mWheel = dynamic_cast<WheelSoundReadings*>(c);
        return;
    }
    if (index < 12 || index > 15) return;
    // The index alone decides the type here, so 12 to 15 must be position controllers. Index 12 is
    // wheel 0, index 15 wheel 3.
    auto* pos = static_cast<SFXCTL_3DObjPos*>(c);
    mWheelPos[index - 12] = pos;
    // Done only when the wheels are already attached; a position that came first would keep no
    // position vector, as nothing later assigns it for the skids.
    if (mWheel) pos->AssignPositionVector(mWheel->GetWheelPos(index - 12, 4));
    pos->AssignVelocityVector(nullptr);
}

void SFXOBJ_Skids::SetupSFX(CSTATE_Base* state) {
    CARSFX::SetupSFX(state);
    // A state of kind 2 gets a module per wheel; other kinds, or no state, get one for the whole
    // car. The count decides how many modules InitSFX makes and how slip, load and surface are
    // read, so it must be set before InitSFX runs.
    mChannels = state && state->GetKind() == 2 ? 4 : 1;
}

void SFXOBJ_Skids::SetupLoadData() { LoadAsset(TyreSkidBankName(), eSNDPATH_SKIDS, 4, eBANK_SLOT_NONE, true); }

void SFXOBJ_Skids::InitSFX() {
    if (!TyreCarAudio(*this)) return;
    CARSFX::InitSFX();
    if (!mWheel) {
        mUserByte = 0;
        return;
    }
    // All four slots are emptied, not just the first mChannels, so running this again neither
    // leaks modules nor leaves one from a larger count.
    for (Csis::FX_SKID*& s : mSkids) DeleteTyreBinding(s);
    for (int n = 0; n < mChannels; ++n) {
        // Repeated for each module because the label is meant for the next allocation.
        LabelTyreAllocation(*this);
        mSkids[n] = Csis::NewBinding<Csis::FX_SKID>();
    }
    mUserByte = 1;
}

void SFXOBJ_Skids::Destroy() {
    for (Csis::FX_SKID*& s : mSkids) DeleteTyreBinding(s);
    mUserByte = 0;
}

bool SFXOBJ_Skids::AllChannels() const {
    // All or nothing: one missing module keeps ProcessUpdate and UpdateMixerOutputs from running
    // at all, which is why they can dereference mSkids[n] untested.
    for (int n = 0; n < mChannels; ++n)
        if (!mSkids[n]) return false;
    return true;
}

int SFXOBJ_Skids::GetSkidType(int channel) const {
    if (!mWheel) return 0;
    if (mChannels == 4) return channel >= 0 && channel < 4 ? TyreSurfaceType(mWheel->mSurface[channel]) : 0;
    // One module stands for the whole car, so the higher surface number of the two pairs wins: 0
    // and 3 give 3.
    return std::max(TyreSurfaceType(mWheel->mPairSurface[0]), TyreSurfaceType(mWheel->mPairSurface[1]));
}

void SFXOBJ_Skids::SetSlipAndLoad(int channel) {
    // The channel is checked here because it also indexes the per-wheel arrays below.
    Csis::FX_SKID* s = channel >= 0 && channel < 4 ? mSkids[channel] : nullptr;
    if (!s || !mWheel) return;
    using P = Csis::FX_SKID;
    if (mChannels == 4) {
        // In double: a full share's 32767 x 0.04 x 25 must come out whole.
        const double q = mWheel->mLoadPercent[channel];
        // 25 percent is an even share of the car's weight and maps to 0; 0 percent gives -32767
        // and 50 percent 32767. A wheel at 10 percent: -32767 x 0.04 x 15 = -19660.
        const double load = q < 25.0 ? -32767.0 * (0.04 * (25.0 - q)) : 32767.0 * (0.04 * (q - 25.0));
        s->SetParam(P::Load, int(load));
        s->SetParam(P::Lat_Slip, TyreTrunc(mWheel->mSlide[channel]));
        s->SetParam(P::Long_Slip, TyreTrunc(mWheel->mSlip[channel]));
        return;
    }
    float slide = 0.0f, slip = 0.0f;
    // The single module gets the mean of four wheels, so one wheel sliding at 4000 with the others
    // still counts as 1000.
    for (int w = 0; w < 4; ++w) slide += mWheel->mSlide[w], slip += mWheel->mSlip[w];
    s->SetParam(P::Load, 25);
    s->SetParam(P::Lat_Slip, TyreTrunc(slide / 4.0f));
    s->SetParam(P::Long_Slip, TyreTrunc(slip / 4.0f));
}

void SFXOBJ_Skids::ProcessUpdate() {
    if (!IsStarted() || !AllChannels()) return;
    const UqX_CarState* car = TyreCarAudio(*this);
    using P = Csis::FX_SKID;
    for (int n = 0; n < mChannels; ++n) {
        Csis::FX_SKID& s = *mSkids[n];
        // Dry and wet levels come per pair of channels, pitch and azimuth per channel. Channel 3
        // has p = 1, so it reads dry forward from output 5, wet forward from 7, pitch from 23 and
        // azimuth from 3.
        const int p = n / 2;
        s.SetParam(P::Dry_Fwd, GetDMixOutput(4 + p, kDMixVolume));
        s.SetParam(P::Dry_Side, GetDMixOutput(12 + p, kDMixVolume));
        s.SetParam(P::Dry_Back, GetDMixOutput(8 + p, kDMixVolume));
        s.SetParam(P::Dry_Drift, GetDMixOutput(16 + p, kDMixVolume));
        s.SetParam(P::Wet_Fwd, GetDMixOutput(6 + p, kDMixVolume));
        s.SetParam(P::Wet_Side, GetDMixOutput(14 + p, kDMixVolume));
        s.SetParam(P::Wet_Back, GetDMixOutput(10 + p, kDMixVolume));
        s.SetParam(P::Wet_Drift, GetDMixOutput(18 + p, kDMixVolume));
        s.SetParam(P::Pitch_Skid, GetDMixOutput(20 + n, kDMixPitch));
        s.SetParam(P::Azi_Skid, GetDMixOutput(n, kDMixAzimuth));
        s.SetParam(P::Surface, GetSkidType(n));
        // Without car readings these parameters keep their last values, while the mixer's levels
        // are still passed on.
        if (car) {
            s.SetParam(P::RIRED, TyreSpeed(car->mVelocity, 32767));
            SetSlipAndLoad(n);
            // Gear 0 is reverse.
            s.SetParam(P::Reverse, car->mDriveline.mGear == 0 ? 1 : 0);
            // Either brake counts once it is past a tenth, so a slight touch does not register.
            s.SetParam(P::Brake, car->mBrake > 0.1f || car->mHandBrake > 0.1f ? 1 : 0);
            s.SetParam(P::ABS, car->mAntiLock ? 1 : 0);
        }
        // Comes after the last setter, so that one update's values go out together.
        s.CommitMemberData();
    }
}

void SFXOBJ_Skids::UpdateMixerOutputs() {
    // The inputs below are read back from the modules' own parameters, so they follow what
    // ProcessUpdate last set there.
    if (!AllChannels()) return;
    using P = Csis::FX_SKID;
    for (int n = 0; n < mChannels; ++n) {
        const Csis::FX_SKID& s = *mSkids[n];
        // Scaled so that a slip of 1024 already reaches the top: 32 x 1024 is clamped to 32767.
        // Negative slip gives 0. The channels share the input slots, and the last one is written
        // last.
        TyreInput(*this, 0, std::clamp(32 * s.Get(P::Long_Slip), 0, 32767));
        TyreInput(*this, 1, smooth<int>(GetDMIX_InputValue(1), std::clamp(32 * s.Get(P::Lat_Slip), 0, 32767), 500));
        const int load = s.Get(P::Load);
        // Folds the signed load into 0..32767 with the even share in the middle: -32767 gives 0, 0
        // gives 16384, and 32767 gives 32767.5, truncated to 32767.
        const int target = load < 0 ? int(0.5f * float(32767 - std::abs(load))) : int(0.5f * float(load) + 16384.0f);
        TyreInput(*this, 3, smooth<int>(GetDMIX_InputValue(3), target, 3000));
    }
}

// ---- Both side objects ------------------------------------------------------------------------

int CARSFX_TyreSides::GetController(int i) {
    // The wheel readings, then the right and the left position, as AttachController sorts them.
    constexpr int kList[] = {1, 10, 11};
    return i >= 0 && i < 3 ? kList[i] : -1;
}

void CARSFX_TyreSides::AttachController(SFXCTL* c) {
    if (!c) return;
    // Positions are only kept here; StartSides links them to the wheels later, so the order in
    // which the controllers arrive does not matter. The static casts rely on 10 and 11 being
    // position controllers.
    switch (c->GetIndex()) {
    case 1: mWheel = dynamic_cast<WheelSoundReadings*>(c); break;
    case 10: mRightPos = static_cast<SFXCTL_3DObjPos*>(c); break;
    case 11: mLeftPos = static_cast<SFXCTL_3DObjPos*>(c); break;
    default: break;
    }
}

void CARSFX_TyreSides::SetupLoadData() {
    const char* bank = TyreSideBankName();
    // With no bank to load, the object goes straight to InitSFX, which is virtual and so makes the
    // derived class's modules. The name must not be null, only empty.
    if (!gAEMSMgr || !*bank) return InitSFX();
    LoadAsset(bank, eSNDPATH_IG_GLOBAL, 4, eBANK_SLOT_NONE, true);
}

bool CARSFX_TyreSides::StartSides() {
    CARSFX::InitSFX();
    // The derived InitSFX methods make no modules on false: without wheel readings there would be
    // no slip or load to give them.
    if (!mWheel) return false;
    if (mLeftPos) {
        // Each side's sound sits at its front wheel, 0 on the left and 1 on the right, whatever
        // LeadWheel picks for the readings.
        mLeftPos->AssignPositionVector(mWheel->GetWheelPos(0, 4));
        mLeftPos->AssignVelocityVector(nullptr);
    }
    if (mRightPos) {
        mRightPos->AssignPositionVector(mWheel->GetWheelPos(1, 4));
        mRightPos->AssignVelocityVector(nullptr);
    }
    return true;
}

// Without a car state the view counts as 0, which LeadWheel maps to the front wheels.
int CARSFX_TyreSides::PointOfView() const { return GetCarState() ? GetCarState()->GetPOVType() : 0; }

int CARSFX_TyreSides::LeadWheel(int side) const {
    const int pov = PointOfView();
    // Views 0 and 1 listen to the front wheel of the side, other views to the rear one. The mask
    // keeps an odd side value inside the two-entry tables.
    return pov == 0 || pov == 1 ? kTyreFrontWheel[side & 1] : kTyreRearWheel[side & 1];
}

int CARSFX_TyreSides::SideLoad(int side) const {
    if (!mWheel) return 0;
    // Both wheels of a side together, so an even share is 50 percent and maps to 0. At 60 percent:
    // 32767 x 0.02 x 10 = 6553; at 0 percent -32767.
    const double s = double(mWheel->mLoadPercent[kTyreFrontWheel[side & 1]]) + double(mWheel->mLoadPercent[kTyreRearWheel[side & 1]]);
    return int(s < 50.0 ? -32767.0 * (0.02 * (50.0 - s)) : 32767.0 * (0.02 * (s - 50.0)));
}

// Sideways slip follows the view's lead wheel, whereas the lengthwise slip below is taken from the
// rear wheel in every view.
int CARSFX_TyreSides::SideLateralSlip(int side) const { return mWheel ? TyreTrunc(mWheel->mSlide[LeadWheel(side)]) : 0; }

int CARSFX_TyreSides::SideLongitudinalSlip(int side) const { return mWheel ? TyreTrunc(mWheel->mSlip[kTyreRearWheel[side & 1]]) : 0; }

// ---- Rolling ----------------------------------------------------------------------------------

void SFXOBJ_RollFX::InitSFX() {
    if (!StartSides()) return;
    for (int side = 0; side < 2; ++side) {
        LabelTyreAllocation(*this);
        // Existing modules are kept, so running this twice leaks nothing. Each of the three is
        // tested for itself, and a second run fills in whichever is still empty.
        if (!mRoll[side]) mRoll[side] = Csis::NewBinding<Csis::FX_ROLL>();
        if (!mTrans[side]) mTrans[side] = Csis::NewBinding<Csis::FX_ROLL_TRANS>();
        if (!mRumbleFx[side]) mRumbleFx[side] = Csis::NewBinding<Csis::FX_RUMBLE>();
    }
}

void SFXOBJ_RollFX::Destroy() {
    for (int side = 0; side < 2; ++side) {
        DeleteTyreBinding(mRoll[side]);
        DeleteTyreBinding(mTrans[side]);
        DeleteTyreBinding(mRumbleFx[side]);
    }
}

void SFXOBJ_RollFX::UpdateParams(float) {
    const UqX_CarState* car = TyreCarAudio(*this);
    if (!car) return;
    for (int n = 0; n < 4; ++n) {
        const int t = TyreSurfaceType(car->GetWheelTerrain(n)), p = TyreSurfaceType(car->GetPrevWheelTerrain(n));
        // A change counts when a wheel crosses between types up to 2 and types from 3, or goes
        // between 1 and 2. So 1 to 3 and 2 to 1 count, 3 to 5 and 0 to 1 do not.
        const bool changed = (t <= 2 && p >= 3) || (t >= 3 && p <= 2) || (t == 2 && p == 1) || (t == 1 && p == 2);
        // A wheel that ends on type 0 is left out. The bit stays set until Transition clears it,
        // so a change is not lost if several updates pass before ProcessUpdate.
        if (t > 0 && changed) mMask |= 1u << n;
    }
    // 0x9 is wheels 0 and 3, the left side; 0x6 is wheels 1 and 2, the right. This has to read the
    // mask before ProcessUpdate empties it.
    TyreInput(*this, 0, mMask & 0x9 ? 32767 : 0);
    TyreInput(*this, 1, mMask & 0x6 ? 32767 : 0);
    for (int side = 0; side < 2; ++side) {
        const int lead = LeadWheel(side);
        // The side's other wheel, front or rear, whichever the view did not choose.
        const int second = lead == kTyreFrontWheel[side] ? kTyreRearWheel[side] : kTyreFrontWheel[side];
        mSurface[side] = TyreSurfaceType(car->GetWheelTerrain(lead));
        const int strip = TyreRumbleStrip(car->GetWheelTerrain(lead));
        // A strip under the lead wheel wins; the second wheel is asked only when the lead one has
        // none. Lead 0 and second 2 give 2, lead 1 and second 2 give 1.
        mRumble[side] = strip > 0 ? strip : TyreRumbleStrip(car->GetWheelTerrain(second));
    }
}

void SFXOBJ_RollFX::ProcessUpdate() {
    const UqX_CarState* car = TyreCarAudio(*this);
    const int speed = car ? TyreSpeed(car->mVelocity, 20000) : 0;
    using R = Csis::FX_ROLL;
    // Mixer outputs by side. Pitch (10) and the wet levels (11, 12 and 13 for road, transition and
    // rumble) are shared by both sides, and azimuth is output 0 or 1.
    const int dryRoad[2] = {2, 3}, dryWobble[2] = {8, 9};
    for (int side = 0; side < 2; ++side) {
        Csis::FX_ROLL* r = mRoll[side];
        if (!r) continue;
        r->SetParam(R::Dry_Road, GetDMixOutput(dryRoad[side], kDMixVolume));
        r->SetParam(R::Dry_Wobble, GetDMixOutput(dryWobble[side], kDMixVolume));
        r->SetParam(R::Wet_Road, GetDMixOutput(11, kDMixVolume));
        r->SetParam(R::Azi_RT, GetDMixOutput(side, kDMixAzimuth));
        r->SetParam(R::Pitch_RT, GetDMixOutput(10, kDMixPitch));
        r->SetParam(R::Rired, speed);
        r->SetParam(R::Surface_ID, mSurface[side]);
        r->SetParam(R::Lat_Slip, SideLateralSlip(side));
        r->SetParam(R::Long_Slip, SideLongitudinalSlip(side));
        r->SetParam(R::Load, SideLoad(side));
        // One wheel in state 1, front or rear, is enough to turn on the side's wobble.
        const bool damaged =
            car && (car->mWheels[kTyreFrontWheel[side]].mState == 1 || car->mWheels[kTyreRearWheel[side]].mState == 1);
        r->SetParam(R::Wobble, damaged ? 1 : 0);
    }
    // A loop of its own, so that both sides are fully set before either is committed.
    for (Csis::FX_ROLL* r : mRoll)
        if (r) r->CommitMemberData();
    // Only the four wheel bits ask for a transition; the alternation bits in the same mask outlast
    // it and must not trigger one.
    if (mMask & 0xF) Transition();
    using U = Csis::FX_RUMBLE;
    const int dryRumble[2] = {6, 7};
    for (int side = 0; side < 2; ++side) {
        Csis::FX_RUMBLE* u = mRumbleFx[side];
        if (!u) continue;
        u->SetParam(U::Dry_Rumble, GetDMixOutput(dryRumble[side], kDMixVolume));
        u->SetParam(U::Pitch_Rumble, GetDMixOutput(10, kDMixPitch));
        u->SetParam(U::Azi_Rumble, GetDMixOutput(side, kDMixAzimuth));
        u->SetParam(U::Wet_Rumble, GetDMixOutput(13, kDMixVolume));
        u->SetParam(U::Rired, speed);
        // The strip worked out in UpdateParams, sent on every update; 0 when neither wheel of the
        // side is on one.
        u->SetParam(U::RumbleStrip, mRumble[side]);
    }
    for (Csis::FX_RUMBLE* u : mRumbleFx)
        if (u) u->CommitMemberData();
}

void SFXOBJ_RollFX::Transition() {
    const UqX_CarState* car = TyreCarAudio(*this);
    const int rired = car ? TyreSpeed(car->mVelocity, 32767) : 0;
    // Each side takes turns between 1 and 2, so two transitions in a row never carry the same
    // value. Both are read before the loop, which flips the bits.
    const int values[2] = {mMask & kSide0Alternate ? 2 : 1, mMask & kSide1Alternate ? 2 : 1};
    const u32 wheels[2] = {0x9, 0x6}, alternate[2] = {kSide0Alternate, kSide1Alternate};
    const int dry[2] = {4, 5};
    using T = Csis::FX_ROLL_TRANS;
    for (int side = 0; side < 2; ++side) {
        Csis::FX_ROLL_TRANS* t = mTrans[side];
        // A side that did not change surface, or has no module, sends nothing and keeps its turn.
        if (!(mMask & wheels[side]) || !t) continue;
        t->SetParam(T::Dry_Trans, GetDMixOutput(dry[side], kDMixVolume));
        t->SetParam(T::Wet_Trans, GetDMixOutput(12, kDMixVolume));
        t->SetParam(T::Pitch_Trans, GetDMixOutput(10, kDMixPitch));
        t->SetParam(T::Azi_Trans, GetDMixOutput(side, kDMixAzimuth));
        t->SetParam(T::Rired, rired);
        t->SetParam(T::Transition, values[side]);
        t->CommitMemberData();
        // The next value for this side: after a 2 the bit is cleared and 1 follows, after a 1 it
        // is set and 2 follows.
        if (values[side] == 2) mMask &= ~alternate[side];
        else mMask |= alternate[side];
    }
    // Each pending change is used up, including that of a side without a module, and the
    // alternation bits are meant to stay.
    mMask &= ~0xFu;
}

// ---- Body -------------------------------------------------------------------------------------

void SFXOBJ_BodyFX::InitSFX() {
    if (!StartSides()) return;
    for (int side = 0; side < 2; ++side) {
        LabelTyreAllocation(*this);
        // Slots already filled are left alone, as for the rolling modules.
        if (!mBody[side]) mBody[side] = Csis::NewBinding<Csis::FX_BODY>();
    }
}

void SFXOBJ_BodyFX::Destroy() {
    for (Csis::FX_BODY*& b : mBody) DeleteTyreBinding(b);
}

void SFXOBJ_BodyFX::UpdateParams(float) {
    const UqX_CarState* car = TyreCarAudio(*this);
    if (!car) return;
    // One surface per side, from the wheel the view puts first; without a car the method has
    // returned and the last surfaces stay.
    for (int side = 0; side < 2; ++side) mSurface[side] = TyreSurfaceType(car->GetWheelTerrain(LeadWheel(side)));
}

void SFXOBJ_BodyFX::ProcessUpdate() {
    const UqX_CarState* car = TyreCarAudio(*this);
    const int speed = car ? TyreSpeed(car->mVelocity, 20000) : 0;
    using B = Csis::FX_BODY;
    for (int side = 0; side < 2; ++side) {
        Csis::FX_BODY* b = mBody[side];
        // A missing side is skipped and the other still plays, unlike the skids, where one missing
        // module silences all.
        if (!b) continue;
        b->SetParam(B::Rired, speed);
        b->SetParam(B::Surface_ID, mSurface[side]);
        b->SetParam(B::Lat_Slip, SideLateralSlip(side));
        b->SetParam(B::Long_Slip, SideLongitudinalSlip(side));
        b->SetParam(B::Load, SideLoad(side));
        b->SetParam(B::Azi_Rocks, GetDMixOutput(side, kDMixAzimuth));
        // Dry level per side from outputs 2 and 3; wet (4) and pitch (5) are shared.
        b->SetParam(B::Dry_Rocks, GetDMixOutput(2 + side, kDMixVolume));
        b->SetParam(B::Pitch_Rocks, GetDMixOutput(5, kDMixPitch));
        b->SetParam(B::Wet_Rocks, GetDMixOutput(4, kDMixVolume));
    }
    for (Csis::FX_BODY* b : mBody)
        if (b) b->CommitMemberData();
}

// ---- The trace ----------------------------------------------------------------------------------

namespace {
// Each player car's tyres and gear changes as the audio trace prints them:
// per wheel its surface type, rumble-strip value, slip ratio against the
// ratio its tyre tolerates, what its skid module was given (slip and
// forward level) and its share of the car's load; per side the rolling
// surface, level and rumble strip.
void TraceTyreSounds(long frame) {
    const CSTATEMGR_Base* m = UqXSound::m_pStateMgr[2];
    // Nothing is printed until the world is up.
    if (!m || !m->IsInWorld()) return;
    for (int i = 0; i < m->GetStateCount(); ++i) {
        const auto* s = static_cast<const UqXCar*>(m->GetStateObj(i));
        const UqX_CarState* car = s->GetCarAudioState();
        if (!s->IsAttached() || !car) continue;
        const SFX_Base* skidObject = s->GetSFXObject(7);
        // The type record is compared by address before the cast, so an object of another class in
        // this slot, even a derived one, is treated as no skids.
        const auto* skids = skidObject && skidObject->GetTypeInfo() == &SFXOBJ_Skids::s_TypeInfo
                                ? static_cast<const SFXOBJ_Skids*>(skidObject) : nullptr;
        char line[768];
        // snprintf returns the length it wanted to write, so n can pass the buffer's end on a cut
        // line. Each later append is therefore guarded by n < sizeof line; without that the
        // remaining size would wrap to a huge number.
        int n = std::snprintf(line, sizeof line, "audio: frame %ld tyres %d:%d:", frame, m->GetSlot(), i);
        float total = 0.0f;
        // Summed first, because each wheel's share below needs the whole; a car with no load on
        // its wheels prints shares of 0.
        for (const Sound::Wheel& wheel : car->mWheels) total += wheel.mLoad;
        for (int w = 0; w < 4 && n < int(sizeof line); ++w) {
            const Sound::Wheel& wheel = car->mWheels[w];
            // Null when the object is not the skids or the wheel has no module; its slip and level
            // then print as 0.
            const Csis::FX_SKID* k = skids ? skids->GetSkid(w) : nullptr;
            n += std::snprintf(line + n, sizeof line - size_t(n),
                               " wheel %d surface %d strip %d slip %.3f of %.3f skid %d level %d load %.3f;", w,
                               TyreSurfaceType(wheel.mSurface), TyreRumbleStrip(wheel.mSurface), double(wheel.mSlipRatio),
                               double(wheel.mToleratedSlipRatio), k ? k->Get(Csis::FX_SKID::Long_Slip) : 0,
                               k ? k->Get(Csis::FX_SKID::Dry_Fwd) : 0, total > 0.0f ? double(wheel.mLoad / total) : 0.0);
        }
        const SFX_Base* rollObject = s->GetSFXObject(8);
        // The same address comparison as for the skids, with the buffer test joined to it.
        if (rollObject && rollObject->GetTypeInfo() == &SFXOBJ_RollFX::s_TypeInfo && n < int(sizeof line)) {
            const auto* roll = static_cast<const SFXOBJ_RollFX*>(rollObject);
            for (int side = 0; side < 2 && n < int(sizeof line); ++side) {
                const Csis::FX_ROLL* r = roll->GetRoll(side);
                const Csis::FX_RUMBLE* u = roll->GetRumble(side);
                n += std::snprintf(line + n, sizeof line - size_t(n), " side %d rolls %d level %d rumble %d level %d;", side,
                                   r ? r->Get(Csis::FX_ROLL::Surface_ID) : 0, r ? r->Get(Csis::FX_ROLL::Dry_Road) : 0,
                                   u ? u->Get(Csis::FX_RUMBLE::RumbleStrip) : 0, u ? u->Get(Csis::FX_RUMBLE::Dry_Rumble) : 0);
            }
        }
        const SFX_Base* drive = s->GetSFXObject(16);
        // The last append, so its length is not added to n.
        if (drive && drive->GetTypeInfo() == &SFXOBJ_Drivetrain::s_TypeInfo && n < int(sizeof line))
            std::snprintf(line + n, sizeof line - size_t(n), " gear %d changes %d heard %d", car->mDriveline.mGear,
                          static_cast<const SFXOBJ_Drivetrain*>(drive)->GetGearChangesPlayed(),
                          static_cast<const SFXOBJ_Drivetrain*>(drive)->GetGearChangesHeard());
        OSReport("%s\n", line);
    }
}
} // namespace

// ---- Registration -----------------------------------------------------------------------------

const SndBase::TypeInfo CARSFX_TyreSides::s_TypeInfo{SndBase::kAbstractClassID, "CARSFX_TyreSides", &CARSFX::s_TypeInfo, nullptr};
// Class id, name, parent record and factory. The abstract CARSFX_TyreSides above has a null
// factory, so only these three can be created through their records.
const SndBase::TypeInfo SFXOBJ_Skids::s_TypeInfo{0x00020070, "SFXOBJ_Skids", &CARSFX::s_TypeInfo, &CreateTyreSfx<SFXOBJ_Skids>};
const SndBase::TypeInfo SFXOBJ_RollFX::s_TypeInfo{0x00020080, "SFXOBJ_RollFX", &CARSFX_TyreSides::s_TypeInfo, &CreateTyreSfx<SFXOBJ_RollFX>};
const SndBase::TypeInfo SFXOBJ_BodyFX::s_TypeInfo{0x00020120, "SFXOBJ_BodyFX", &CARSFX_TyreSides::s_TypeInfo, &CreateTyreSfx<SFXOBJ_BodyFX>};

namespace {
// The variable exists so that its initialiser runs during static initialisation, which offers the
// three classes and the trace without a call from elsewhere. The base class is not offered, as it
// has nothing to create.
const bool sTyresProvided = [] {
    CSTATEMGR_Base::ProvideClass(&SFXOBJ_Skids::s_TypeInfo);
    CSTATEMGR_Base::ProvideClass(&SFXOBJ_RollFX::s_TypeInfo);
    CSTATEMGR_Base::ProvideClass(&SFXOBJ_BodyFX::s_TypeInfo);
    AddUqXObjectTrace(&TraceTyreSounds);
    return true;
}();
} // namespace
