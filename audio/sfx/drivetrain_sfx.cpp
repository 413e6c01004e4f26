// The drivetrain object and its module bindings.
#include "audio/sfx/drivetrain_sfx.h"

#include "audio/system/car_sound_readings.h"
#include "audio/system/sound_interp.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/sfx/engine_sfx.h"
#include "audio/system/aems_manager.h"
#include "audio/system/uqx_sound.h"
#include "sim/attrib/attrib.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Csis {

// Rows stand in the order of Param, and the constructor's value array follows the same order.
// SetParam passes the enumerator on as the index, so the three must be changed together.
const ParameterRange FX_SHIFTING_01::kRanges[FX_SHIFTING_01::kCount] = {
    {"Id", 0, 2}, {"Volume", 0, 32767}, {"Pitch", 0, 8191}, {"Azimuth", 0, 65535}, {"Type", 0, 2}, {"CAM", 0, 1}};

// The array is a temporary that lives until the base constructor returns, so its pointer is good
// for that call alone.
FX_SHIFTING_01::FX_SHIFTING_01(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 type, s32 cam)
    : ModuleBinding<6>(kRanges, std::array<s32, kCount>{id, volume, pitch, azimuth, type, cam}.data(),
                       &gFX_SHIFTING_01Handle, &FX_SHIFTING_01Id) {}

const ParameterRange CAR_SWTN::kRanges[CAR_SWTN::kCount] = {
    {"Id", 0, 10},
    {"Car_class", 0, 100},
    {"RPM", 0, 10000},
    {"VOL", 0, 32787},
    {"COMMON_PARAMETERS_AZIMUTH", 0, 65536},
    {"COMMON_PARAMETERS_PITCH_OFFSET", -16383, 16383},
    {"COMMON_PARAMETERS_ROTATION", 0, 1024},
};

// Pitch offset and rotation start at 0, and nothing in this object sets them later.
CAR_SWTN::CAR_SWTN(s32 id, s32 carClass, s32 rpm, s32 volume, s32 azimuth)
    : ModuleBinding<7>(kRanges, std::array<s32, kCount>{id, carClass, rpm, volume, azimuth, 0, 0}.data(), &gCAR_SWTNHandle,
                       &CAR_SWTNId) {}

const ParameterRange CAR_WHINE::kRanges[CAR_WHINE::kCount] = {
    {"Car_class", 0, 60},
    {"RPM", 0, 10000},
    {"VOL", 0, 32787},
    {"COMMON_PARAMETERS_AZIMUTH", 0, 65536},
    {"COMMON_PARAMETERS_PITCH_OFFSET", -16383, 16383},
    {"COMMON_PARAMETERS_ROTATION", 0, 1024},
    {"REVERB_AND_FILTERS_LoPass", 0, 25000},
    {"REVERB_AND_FILTERS_Wet", 0, 32767},
    {"REVERB_AND_FILTERS_Dry", 0, 32767},
};

// VOL starts at 0, so a new whine carries no volume until PlayGearWhine sets it and commits.
CAR_WHINE::CAR_WHINE()
    : ModuleBinding<9>(kRanges, std::array<s32, kCount>{0, 0, 0, 0, 0, 0, 25000, 0, 32767}.data(), &gCAR_WHINEHandle,
                       &CAR_WHINEId) {}

} // namespace Csis

namespace {

// Memory comes from the audio allocator under the type's name. The constructor runs only if that
// gave a place, and a failed allocation returns null.
SndBase* CreateDrivetrainSfx(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(SFXOBJ_Drivetrain), SFXOBJ_Drivetrain::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) SFXOBJ_Drivetrain : nullptr;
}

// Takes the member itself by reference, so it is null afterwards and a second release does
// nothing. Callers need no null check.
template <class T>
void ReleaseDriveBinding(T*& m) {
    delete m;
    m = nullptr;
}

void LabelDriveAllocation(const SndBase& o) {
    if (g_pUqXSound) g_pUqXSound->SetCsisName(&o);
}

// Never returns null: a missing instance, attribute or string all give "". Callers rely on this
// when they test the first character.
const char* DriveStringAttribute(const Attrib::Instance* a, u32 key) {
    const auto* s = a ? static_cast<const Attrib::StringKey*>(a->GetAttributePointer(key, 0)) : nullptr;
    return s && s->GetString() ? s->GetString() : "";
}

// A missing attribute reads as 0, which for the volumes here means silence. The bytes are copied,
// so the data's alignment doesn't matter.
s32 DriveIntAttribute(const Attrib::Instance* a, u32 key, unsigned index = 0) {
    s32 v = 0;
    if (const void* p = a ? a->GetAttributePointer(key, index) : nullptr) std::memcpy(&v, p, sizeof v);
    return v;
}

// Mutes without releasing: the binding stays owned and a later SetParam can raise it again.
template <class T, class P>
void SilenceDriveBinding(T* m, P volume) {
    if (!m) return;
    m->SetParam(volume, 0);
    m->CommitMemberData();
}

UqX_CarState* DriveCarAudio(const SndBase& o) { return o.GetCarState() ? o.GetCarState()->GetCarAudioState() : nullptr; }

DrivetrainSoundAttributes DrivetrainAttributesOfCar(const SFXOBJ_Drivetrain& o) { return DrivetrainSoundAttributes::Of(DriveCarAudio(o)); }

} // namespace

// For "sw_045.bnk" n is 10, so characters 3 to 5 give "045" and the class is 45. Characters that
// are no number give 0.
int SweetenerCarClass(const char* name) {
    const size_t n = name ? std::strlen(name) : 0;
    if (n < 7) return 0; // nothing is read before the name
    char digits[4] = {name[n - 7], name[n - 6], name[n - 5], 0};
    return std::atoi(digits);
}

// The two flags tell a car without the attribute set from one whose bank name is merely empty;
// RequestBanks loads by the flags.
DrivetrainSoundAttributes DrivetrainSoundAttributes::Of(const UqX_CarState* car) {
    DrivetrainSoundAttributes a;
    if (!car) return a;
    using namespace DrivetrainSoundKeys;
    if (const Attrib::Instance* e = car->mEngineAudio) {
        a.mHasEngineAudio = true;
        a.mSweetBank = DriveStringAttribute(e, kSweetBank);
        a.mWhineVolume = DriveIntAttribute(e, kWhineVolume);
        a.mSweetVolume = DriveIntAttribute(e, kSweetVolume);
    }
    if (const Attrib::Instance* c = car->mCarAudio) {
        a.mHasCarAudio = true;
        a.mShiftBank = DriveStringAttribute(c, kShiftBank);
        a.mShiftVol[0] = DriveIntAttribute(c, kShiftVol, 0);
        a.mShiftVol[1] = DriveIntAttribute(c, kShiftVol, 1);
    }
    return a;
}

int SFXOBJ_Drivetrain::TRANNY_ON_ALL_CARS = 0;
DrivetrainSoundAttributes (*SFXOBJ_Drivetrain::sReadAttributes)(const SFXOBJ_Drivetrain&) = &DrivetrainAttributesOfCar;

// With no reader both flags are false and the volumes 0, so no bank is requested.
DrivetrainSoundAttributes SFXOBJ_Drivetrain::Attributes() const {
    return sReadAttributes ? sReadAttributes(*this) : DrivetrainSoundAttributes{};
}

// No car state counts as view 0, so Cam() is then 1 and gear changes are still played.
int SFXOBJ_Drivetrain::PointOfView() const { return GetCarState() ? GetCarState()->GetPOVType() : 0; }

float SFXOBJ_Drivetrain::EngineRPMScaled() const { return mEngine ? mEngine->m_fRPMScaled : 0.0f; }

// These indices must match the cases in AttachController. Anything outside the list gives -1.
int SFXOBJ_Drivetrain::GetController(int i) {
    constexpr int kList[] = {19, 5, 2};
    return i >= 0 && i < 3 ? kList[i] : -1;
}

void SFXOBJ_Drivetrain::AttachController(SFXCTL* c) {
    if (!c) return;
    switch (c->GetIndex()) {
    // A controller of another type leaves the pointer null, and UpdateParams then does nothing.
    case 19: mDrivetrain = dynamic_cast<DrivetrainSoundReadings*>(c); break;
    case 5: mCarPos = c; break;
    case 2: mEngine = dynamic_cast<EngineSoundReadings*>(c); break;
    default: break;
    }
}

bool SFXOBJ_Drivetrain::BanksHeld() { return mHold.Held(); }

// The hold is restarted before it is asked, so each setup waits afresh. If it holds, ProcessUpdate
// makes the request later.
void SFXOBJ_Drivetrain::SetupLoadData() {
    mHold.Restart();
    mLoadHeld = BanksHeld();
    if (!mLoadHeld) RequestBanks();
}

void SFXOBJ_Drivetrain::RequestBanks() {
    const DrivetrainSoundAttributes a = Attributes();
    if (a.mHasEngineAudio) {
        LoadAsset(a.mSweetBank, eSNDPATH_ENGINE, 4, eBANK_SLOT_PLAYER_SWTN, true);
        // The class is set nowhere else, so a sweetener started before the request would carry
        // class 0.
        mCarClass = SweetenerCarClass(a.mSweetBank);
    }
    if (a.mHasCarAudio) LoadAsset(a.mShiftBank, eSNDPATH_SHIFTING, 4, eBANK_SLOT_PLAYER_GEARS, true);
}

void SFXOBJ_Drivetrain::InitSFX() {
    CARSFX::InitSFX();
    const UqX_CarState* car = DriveCarAudio(*this);
    if (TRANNY_ON_ALL_CARS || (car && car->mDriveline.mHighPerformance)) {
        // A second start replaces the transmission sound rather than leaving the first one playing.
        ReleaseDriveBinding(mTranny);
        LabelDriveAllocation(*this);
        mTranny = Csis::NewBinding<Csis::CAR_TRANNY>(0, 25000, 32767, 4096);
    }
}

// Also run by the destructor; calling it twice is harmless because each release nulls its pointer.
void SFXOBJ_Drivetrain::Destroy() {
    ReleaseDriveBinding(mSweet);
    ReleaseDriveBinding(mShift);
    ReleaseDriveBinding(mSlam);
    ReleaseDriveBinding(mWhine);
    ReleaseDriveBinding(mTranny);
}

// Works from one copy of the flags. Sounds whose state has ended are released first, then new ones
// start. Whine and slam last no longer than their bits, while the sweetener goes once only this
// object's reference is left.
void SFXOBJ_Drivetrain::UpdateParams(float) {
    if (!mDrivetrain) return;
    const u32 f = mDrivetrain->m_Flags;
    using D = DrivetrainSoundReadings;
    if (mSweet && mSweet->GetRefCount() <= 1) ReleaseDriveBinding(mSweet);
    if (!(f & D::kReverse)) ReleaseDriveBinding(mWhine);
    if (!(f & D::kBrakeSlam)) ReleaseDriveBinding(mSlam);
    if (f & (D::kGearUp | D::kGearDown)) PlayShiftSFX();
    if (f & D::kBrakeSlam) PlayBrakesMashed();
    if (f & D::kReverse) PlayGearWhine();
    if (f & (D::kShiftEnded | D::kShiftStarted)) PlayEngageSFX();
    // Must come last: PlayShiftSFX and PlayEngageSFX read m_Flags again to choose their variant.
    // Clearing the bits keeps the next update from repeating the same event.
    mDrivetrain->m_Flags &= ~u32(D::kShiftEnded | D::kShiftStarted | 0x20 | 0x40);
}

void SFXOBJ_Drivetrain::PlayShiftSFX() {
    if (PointOfView() > 1 || !mDrivetrain) return;
    // One index picks the sound id, the mixer output and the attribute volume. If both bits are
    // set, up wins.
    const int d = (mDrivetrain->m_Flags & DrivetrainSoundReadings::kGearUp) ? 1 : 0;
    int v = GetDMixOutput(d == 1 ? 2 : 3, kDMixVolume);
    ReleaseDriveBinding(mShift);
    const DrivetrainSoundAttributes a = Attributes();
    // Volumes are fractions of 32768: 32767 with an attribute of 16384 gives 16383.
    v = (v * a.mShiftVol[d]) >> 15;
    LabelDriveAllocation(*this);
    mShift = Csis::NewBinding<Csis::FX_SHIFTING_01>(d, v, 4096, GetDMixOutput(0, kDMixAzimuth), 0, Cam());
    ++mGearChanges;
    // Heard once the car's gear-change bank (the module's sound) is in.
    if (mShift && *a.mShiftBank && gAEMSMgr && gAEMSMgr->IsAssetLoaded(Attrib::StringKey(a.mShiftBank)) >= 0) ++mGearChangesHeard;
}

// Uses id 2 of the gear changes' module, which themselves use 0 and 1. Unlike them it isn't
// limited by the point of view.
void SFXOBJ_Drivetrain::PlayBrakesMashed() {
    ReleaseDriveBinding(mSlam);
    LabelDriveAllocation(*this);
    mSlam = Csis::NewBinding<Csis::FX_SHIFTING_01>(2, GetDMixOutput(10, kDMixVolume), 4096, GetDMixOutput(0, kDMixAzimuth),
                                                  0, Cam());
}

// The binding is made once and then only updated, so the whine runs on without restarting while
// reverse lasts.
void SFXOBJ_Drivetrain::PlayGearWhine() {
    if (!mWhine) {
        LabelDriveAllocation(*this);
        mWhine = Csis::NewBinding<Csis::CAR_WHINE>();
    }
    if (!mWhine) return;
    const UqX_CarState* car = DriveCarAudio(*this);
    const float rpm = EngineRPMScaled();
    const int a = (Attributes().mWhineVolume * GetDMixOutput(8, kDMixVolume)) >> 15;
    // Without a car or a maximum the ratio is 0, which avoids a division by zero and mutes the
    // whine.
    const float top = car ? car->mMaxRPM : 0.0f;
    const float r = top > 0.0f ? rpm / top : 0.0f;
    using W = Csis::CAR_WHINE;
    // Volume grows with revs: with a at 16383 and 4000 of 8000 rpm, r is 0.5 and VOL is 8191.
    mWhine->SetParam(W::VOL, (a * int(32767.0f * r)) >> 15);
    mWhine->SetParam(W::COMMON_PARAMETERS_AZIMUTH, GetDMixOutput(0, kDMixAzimuth));
    mWhine->SetParam(W::RPM, int(rpm));
    mWhine->CommitMemberData();
}

void SFXOBJ_Drivetrain::PlayEngageSFX() {
    const UqX_CarState* car = DriveCarAudio(*this);
    // The negated comparison also turns away a NaN. Leaving here keeps a sweetener that is already
    // playing, since the release comes further down.
    if (!car || !mDrivetrain || !(car->mEngine.mRPM >= 0.75f)) return;
    // If a shift both ended and started in one update, the end is the one heard.
    const bool ended = mDrivetrain->m_Flags & DrivetrainSoundReadings::kShiftEnded;
    int v = GetDMixOutput(ended ? 4 : 5, kDMixVolume);
    v = (v * Attributes().mSweetVolume) >> 15;
    ReleaseDriveBinding(mSweet);
    LabelDriveAllocation(*this);
    mSweet = Csis::NewBinding<Csis::CAR_SWTN>(ended ? 1 : 0, mCarClass, int(EngineRPMScaled()), v,
                                             GetDMixOutput(1, kDMixAzimuth));
}

void SFXOBJ_Drivetrain::PlayTrannySFX() {
    if (!mTranny) return;
    const UqX_CarState* car = DriveCarAudio(*this);
    using T = Csis::CAR_TRANNY::Param;
    // A speed of 40 gives a magnitude of 600; no car gives 0.
    mTranny->SetParam(T::Magnitude, car ? int(kTrannyScaler * car->mSpeed) : 0);
    mTranny->SetParam(T::VOL, GetDMixOutput(11, kDMixVolume));
    mTranny->SetParam(T::AZIMUTH, GetDMixOutput(0, kDMixAzimuth));
    mTranny->SetParam(T::Single_Shot, car && car->mDriveline.mClutchPosition < 1.0f ? 1 : 0);
    mTranny->CommitMemberData();
}

void SFXOBJ_Drivetrain::ProcessUpdate() {
    // The flag drops before the request, so a held load is asked for once. Detach clears it too,
    // which cancels a request still waiting.
    if (mLoadHeld && !BanksHeld()) {
        mLoadHeld = false;
        RequestBanks();
    }
    if (g_UqXIsPaused()) {
        SilenceDriveBinding(mShift, Csis::FX_SHIFTING_01::Volume);
        SilenceDriveBinding(mSlam, Csis::FX_SHIFTING_01::Volume);
        SilenceDriveBinding(mSweet, Csis::CAR_SWTN::VOL);
        SilenceDriveBinding(mWhine, Csis::CAR_WHINE::VOL);
        SilenceDriveBinding(mTranny, Csis::CAR_TRANNY::VOL);
    }
    PlayTrannySFX();
}

const SndBase::TypeInfo SFXOBJ_Drivetrain::s_TypeInfo{0x00020100, "SFXOBJ_Drivetrain", &CARSFX::s_TypeInfo, &CreateDrivetrainSfx};

namespace {
// Initialised for its side effect: it registers the class at start-up. It stands below s_TypeInfo,
// whose address it passes.
const bool sDrivetrainProvided = CSTATEMGR_Base::ProvideClass(&SFXOBJ_Drivetrain::s_TypeInfo);
} // namespace
