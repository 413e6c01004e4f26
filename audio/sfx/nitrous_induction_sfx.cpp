// The nitrous and induction objects and their module bindings.
#include "audio/sfx/nitrous_induction_sfx.h"

#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/aems_manager.h"
#include "audio/system/car_sound_readings.h"
#include "audio/system/uqx_sound.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/nis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Csis {

// Rows stand in the order of the Param enum, since a parameter's number is its index here; a row
// moved or added alone would give its neighbours the wrong limits.
const ParameterRange FX_NITROUS::kRanges[FX_NITROUS::kCount] = {
    {"NIT_ID", 0, 2},  {"NIT_volume", 0, 32767},           {"NIT_azimuth", 0, 65535},
    {"NIT_STOP", 0, 1}, {"Pitch", 0, 16384},               {"Filter_Effects_LoPass", 0, 25000},
    {"Filter_Effects_HiPass", 0, 25000}, {"Filter_Effects_Dry_FX", 0, 32767}, {"Filter_Effects_Wet_FX", 0, 32767},
};

// The nine starting values follow the Param order too. The array is a temporary that dies when the
// base constructor returns, so its pointer is good only during that call. Pitch starts at 0 and
// gets its mix value in CARSFX_Nitrous::ProcessUpdate.
FX_NITROUS::FX_NITROUS(s32 id, s32 volume, s32 azimuth)
    : ModuleBinding<9>(kRanges, std::array<s32, kCount>{id, volume, azimuth, 0, 0, 25000, 0, 32767, 0}.data(),
                       &gFX_NITROUSHandle, &FX_NITROUSId) {}

const ParameterRange FX_PURGE::kRanges[FX_PURGE::kCount] = {
    {"PURGE_volume", 0, 32767}, {"PURGE_azimuth", 0, 65535}, {"PURGE_STOP", 0, 1},
    {"PURGE_pitch", 0, 16383},  {"Filter_Effects_LoPass", 0, 25000}, {"Filter_Effects_HiPass", 0, 25000},
    {"Filter_Effects_Dry_FX", 0, 32767}, {"Filter_Effects_Wet_FX", 0, 32767},
};

// Volume and pitch start at 0; the first CARSFX_Nitrous::ProcessUpdate after the purge is made
// gives it both.
FX_PURGE::FX_PURGE()
    : ModuleBinding<8>(kRanges, std::array<s32, kCount>{0, 32767, 0, 0, 0, 25000, 0, 0}.data(), &gFX_PURGEHandle,
                       &FX_PURGEId) {}

// A value set beyond its row's limit is held to it: a Rired of 16000, the figure for 160 mph, is
// kept as 15000.
const ParameterRange FX_BLOWER::kRanges[FX_BLOWER::kCount] = {
    {"Vol_Blow", 0, 32767},    {"Dry_Blow", 0, 32767},   {"Wet_Blow", 0, 32767},    {"Pitch_Blow", 0, 32767},
    {"LoPass_Blow", 0, 25000}, {"HiPass_Blow", 0, 32767}, {"Vol_BOV", 0, 32767},    {"Dry_BOV", 0, 32767},
    {"Wet_BOV", 0, 32767},     {"Pitch_BOV", 0, 32767},  {"LoPass_BOV", 0, 32767},  {"HiPass_BOV", 0, 32767},
    {"Azimuth", 0, 65535},     {"ID", 0, 32767},         {"Rired", 0, 15000},       {"Spool", 0, 32767},
    {"RPM", 0, 10000},         {"RPM_Idle", 0, 32767},   {"Eng_Load", 0, 32767},    {"Amp", 0, 32767},
    {"Period", 0, 32767},      {"BOV", 0, 3},            {"Bleed", 0, 32767},       {"MaxBoost", 0, 32767},
};

// Both dry levels start at 0 and get their values in SFXOBJ_Induction::ProcessUpdate. The id goes
// in at position 13 and is given only here, while amp and period, at 19 and 20, are sent again
// with every update.
FX_BLOWER::FX_BLOWER(s32 id, s32 amp, s32 period)
    : ModuleBinding<24>(kRanges,
                        std::array<s32, kCount>{32767, 0, 0, 0, 25000, 0, 32767, 0, 0, 0, 25000, 0, 0, id, 0, 0, 0, 0, 0,
                                                amp, period, 0, 0, 0}
                            .data(),
                        &gFX_BLOWERHandle, &FX_BLOWERId) {}

} // namespace Csis

namespace {

// The factory each type's s_TypeInfo points to. Memory comes from the audio allocator under the
// type's name, and the object is then built in place with the global placement new; a failed
// allocation gives null instead of a constructor run on no memory.
template <class T>
SndBase* CreateInductionSfx(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

// Takes the pointer by reference so that the owner's member is nulled along with the delete.
// Calling it again, or on a binding that was not made, does nothing.
template <class T>
void ReleaseInductionBinding(T*& m) {
    delete m;
    m = nullptr;
}

void LabelInductionAllocation(const SndBase& o) {
    if (g_pUqXSound) g_pUqXSound->SetCsisName(&o);
}

// Null when the object has no car state or that state no audio state, so callers test the result
// before reading it.
UqX_CarState* InductionCar(const SndBase& o) { return o.GetCarState() ? o.GetCarState()->GetCarAudioState() : nullptr; }

// Does nothing for an object not linked into the mix.
void InductionInput(const SndBase& o, int slot, int value) {
    if (Velmoro::DMixIO* io = o.GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

// Gives an empty string, not null, for a missing attribute, which lets the RequestBank methods
// read the first character without a null test. The text is not copied here.
const char* InductionString(const Attrib::Instance& a, u32 key) {
    const auto* s = static_cast<const Attrib::StringKey*>(a.GetAttributePointer(key, 0));
    return s && s->GetString() ? s->GetString() : "";
}

// A missing attribute or element reads as 0. The copy through memcpy asks nothing of the attribute
// data's alignment or type.
s32 InductionInt(const Attrib::Instance& a, u32 key, unsigned index = 0) {
    s32 v = 0;
    if (const void* p = a.GetAttributePointer(key, index)) std::memcpy(&v, p, sizeof v);
    return v;
}

InductionSoundAttributes InductionAttributesOfCar(const SndBase& o) { return InductionSoundAttributes::Of(InductionCar(o)); }

// A module instance the module has let go of: only the binding holds it.
template <class T>
bool Ended(const T* m) {
    return m && m->GetRefCount() <= 1;
}

bool CinematicExists() { return INIS::Exists(); }

} // namespace

// The ending's four characters are assumed, not checked. In "BLOWER_07.abk", 13 long, characters 7
// and 8 are "07", giving 7; "TURBO3x.abk" gives "3x", which atoi reads as 3, and "TURBOx.abk"
// gives "Ox", read as 0.
int BlowerIdOfBank(const char* name) {
    const size_t n = name ? std::strlen(name) : 0;
    if (n < 6) return 0; // nothing is read before the name
    char digits[3] = {name[n - 6], name[n - 5], 0};
    return std::atoi(digits);
}

// The two halves are independent, and without a car everything keeps its default. A flag says only
// that the attribute set is there: its bank name can still be empty, so RequestBank tests both.
InductionSoundAttributes InductionSoundAttributes::Of(const UqX_CarState* car) {
    InductionSoundAttributes a;
    if (!car) return a;
    using namespace CarExtraSoundKeys;
    if (const Attrib::Instance* n = car->mNOSFX) {
        a.mHasNos = true;
        a.mNosBank = InductionString(*n, kNosBankName);
    }
    if (const Attrib::Instance* t = car->mTurboSFX) {
        a.mHasTurbo = true;
        a.mTurboBank = InductionString(*t, kTurboBank);
        a.mFlutterAmp = InductionInt(*t, kFlutterAmp);
        a.mFlutterPeriod = InductionInt(*t, kFlutterPeriod);
        a.mVolume[0] = InductionInt(*t, kBlowerVolume, 0);
        a.mVolume[1] = InductionInt(*t, kBlowerVolume, 1);
    }
    return a;
}

// ---- Nitrous ---------------------------------------------------------------------------------

InductionSoundAttributes (*CARSFX_Nitrous::sReadAttributes)(const SndBase&) = &InductionAttributesOfCar;

void CARSFX_Nitrous::AttachController(SFXCTL* c) {
    if (c && c->GetIndex() == 5) mCarPos = c;
}

// The nitrous bank comes last of a car's banks: beyond the common hold it
// waits until the sound data in flight is in, then for the race to be under
// way. Read beside the others it kept them pending the longer, and a race
// entered from the front end, which waits for them before its music moves
// on, started a frame late.
bool CARSFX_Nitrous::BankHeld() {
    // The wait is counted in calls, not in time: ProcessUpdate asks once per update while the load
    // is held, so another call elsewhere would shorten the delay.
    return LateBankHeld(mHold, mUpdatesFree, kBankDelayUpdates);
}

// The hold and the count start over before they are asked, so a second setup waits in full again.
// If nothing holds the bank it is requested here, otherwise by ProcessUpdate.
void CARSFX_Nitrous::SetupLoadData() {
    mHold.Restart();
    mUpdatesFree = 0;
    mLoadHeld = BankHeld();
    if (!mLoadHeld) RequestBank();
}

void CARSFX_Nitrous::RequestBank() {
    const InductionSoundAttributes a = sReadAttributes ? sReadAttributes(*this) : InductionSoundAttributes{};
    if (!a.mHasNos || !*a.mNosBank) return; // never ready
    LoadAsset(a.mNosBank, eSNDPATH_NOS, 4, eBANK_SLOT_PLAYER_NOS, true);
}

void CARSFX_Nitrous::InitSFX() {
    CARSFX::InitSFX();
    mReady = true;
}

// The count moves only when an instance was really there, so mMade less mReleased is 1 while a
// hiss is held and 0 otherwise.
void CARSFX_Nitrous::ReleaseNitrous() {
    if (!mNitrous) return;
    ReleaseInductionBinding(mNitrous);
    ++mReleased;
}

// The destructor calls this as well, so it has to bear being run twice; both releases pass over a
// null pointer.
void CARSFX_Nitrous::Destroy() {
    ReleaseNitrous();
    ReleaseInductionBinding(mPurge);
}

void CARSFX_Nitrous::UpdateParams(float) {
    // Only the player cars' nitrous is heard.
    if (GetRuntimeKind() != 2 || !mReady) return;
    UqX_CarState* car = InductionCar(*this);
    const int engaged = car ? car->mEngine.mNOSEngaged : 0;
    // Acts on the change of the engaged flag, not on its level: Play runs once per burn, and a
    // hiss that ends early is not begun again until the flag has dropped and risen. Without a car
    // the flag counts as 0, which ends a burn under way.
    if (mPlayState == 0 && engaged) {
        // The state moves on with the sound off too, so the hiss never starts late.
        mPlayState = 1;
        Play(0);
    } else if (mPlayState == 1 && !engaged) {
        if (mNitrous) Stop();
        mPlayState = 0;
    }
    // A request made while a purge still sounds stays set, and is taken once ProcessUpdate has
    // released the old one.
    if (car && car->mPurgeRequest && !mPurge) PlayPurge();
}

void CARSFX_Nitrous::Play(int id, int, int) {
    if (!mReady || IsSoundEnabled != 1) return;
    const int v = GetDMixOutput(1, kDMixVolume);
    // A burn begun again before the module let the stopped one go starts afresh.
    ReleaseNitrous();
    LabelInductionAllocation(*this);
    mNitrous = Csis::NewBinding<Csis::FX_NITROUS>(id, v, GetDMixOutput(0, kDMixAzimuth));
    if (mNitrous) ++mMade;
    // Under a cinematic the instance is still made, but its mix input is held at 0.
    InductionInput(*this, 1, CinematicExists() ? 0 : 32767);
}

// The mix input drops at once, while the instance stays owned so that the module can finish with
// it. A new Play in the meantime releases it early.
void CARSFX_Nitrous::Stop() {
    InductionInput(*this, 1, 0);
    if (!mNitrous) return;
    // Released once the module has let it go (ProcessUpdate).
    mNitrous->SetParam(Csis::FX_NITROUS::NIT_STOP, 1);
    mNitrous->CommitMemberData();
}

// The request is cleared first, so one request gives one purge and is spent even if no binding
// could be made.
void CARSFX_Nitrous::PlayPurge() {
    if (UqX_CarState* car = InductionCar(*this)) car->mPurgeRequest = 0;
    ReleaseInductionBinding(mPurge);
    LabelInductionAllocation(*this);
    mPurge = Csis::NewBinding<Csis::FX_PURGE>();
    InductionInput(*this, 2, CinematicExists() ? 0 : 32767);
}

void CARSFX_Nitrous::ProcessUpdate() {
    // A burn in the race's first seconds cannot wait out the hold: its hiss
    // would come only with the bank, seconds into the burn or after it.
    const UqX_CarState* car = mLoadHeld ? InductionCar(*this) : nullptr;
    const bool burning = car && car->mEngine.mNOSEngaged;
    // A burn goes ahead of the hold without asking it. The flag is cleared before the request so
    // that the bank is asked for once.
    if (mLoadHeld && (burning || !BankHeld())) {
        mLoadHeld = false;
        RequestBank();
    }
    if (mNitrous) {
        // Covers a cinematic that begins during a burn, after Play or PlayPurge had raised these
        // inputs.
        if (CinematicExists()) {
            InductionInput(*this, 1, 0);
            InductionInput(*this, 2, 0);
        }
        // mPlayState is left alone here; UpdateParams returns it to 0 when the burn ends.
        if (Ended(mNitrous)) {
            ReleaseNitrous();
        } else {
            using N = Csis::FX_NITROUS;
            // A stopping hiss goes on following the mix until it is let go. NIT_STOP is not
            // written here, so the stop set by Stop stands.
            mNitrous->SetParam(N::NIT_volume, GetDMixOutput(1, kDMixVolume));
            mNitrous->SetParam(N::NIT_azimuth, GetDMixOutput(0, kDMixAzimuth));
            mNitrous->SetParam(N::Pitch, GetDMixOutput(3, kDMixPitch));
            mNitrous->SetParam(N::Filter_Effects_LoPass, GetDMixOutput(4, kDMixCutoff));
            mNitrous->CommitMemberData();
        }
    }
    if (mPurge) {
        if (Ended(mPurge)) {
            ReleaseInductionBinding(mPurge);
        } else {
            using P = Csis::FX_PURGE;
            mPurge->SetParam(P::PURGE_volume, GetDMixOutput(2, kDMixVolume));
            mPurge->SetParam(P::PURGE_azimuth, GetDMixOutput(0, kDMixAzimuth));
            // The purge's pitch is fixed, where the hiss takes its pitch from the mix.
            mPurge->SetParam(P::PURGE_pitch, 4096);
            mPurge->CommitMemberData();
        }
    }
}

const SndBase::TypeInfo CARSFX_Nitrous::s_TypeInfo{0x00020040, "CARSFX_Nitrous", &CARSFX::s_TypeInfo, &CreateInductionSfx<CARSFX_Nitrous>};

// ---- Induction -------------------------------------------------------------------------------

int SFXOBJ_Induction::GetController(int i) {
    // These are the indexes AttachController sorts by, so a controller added here needs a case
    // there.
    constexpr int kList[] = {18, 5, 2};
    return i >= 0 && i < 3 ? kList[i] : -1;
}

// A controller of another type than expected leaves its pointer null, and ProcessUpdate then sends
// 0 for what it would have read.
void SFXOBJ_Induction::AttachController(SFXCTL* c) {
    if (!c) return;
    switch (c->GetIndex()) {
    case 18: mInduction = dynamic_cast<InductionSoundReadings*>(c); break;
    case 5: mCarPos = c; break;
    case 2: mEngine = dynamic_cast<EngineSoundReadings*>(c); break;
    default: break;
    }
}

// Only the common hold applies here, without the further delay the nitrous bank waits.
void SFXOBJ_Induction::SetupLoadData() {
    mHold.Restart();
    mLoadHeld = mHold.Held();
    if (!mLoadHeld) RequestBank();
}

// Reads through the hook of CARSFX_Nitrous, so replacing that one pointer changes the attributes
// of both objects. Without a turbo or a bank name the id, flutter and volumes keep the values they
// had.
void SFXOBJ_Induction::RequestBank() {
    const InductionSoundAttributes a = CARSFX_Nitrous::sReadAttributes ? CARSFX_Nitrous::sReadAttributes(*this)
                                                                       : InductionSoundAttributes{};
    if (!a.mHasTurbo || !*a.mTurboBank) return;
    LoadAsset(a.mTurboBank, eSNDPATH_BLOWER, 4, eBANK_SLOT_PLAYER_FORCEDINDUCTION, true);
    mBlowerId = BlowerIdOfBank(a.mTurboBank);
    mFlutterAmp = a.mFlutterAmp;
    mFlutterPeriod = a.mFlutterPeriod;
    mVolume[0] = a.mVolume[0];
    mVolume[1] = a.mVolume[1];
}

void SFXOBJ_Induction::InitSFX() {
    CARSFX::InitSFX();
    mReady = true;
}

void SFXOBJ_Induction::Destroy() { ReleaseInductionBinding(mBlower); }

// Clearing mReady keeps UpdateParams from making a new blower, and clearing mLoadHeld keeps
// ProcessUpdate from requesting the bank after the detach.
void SFXOBJ_Induction::Detach() {
    Destroy();
    mReady = false;
    mLoadHeld = false;
}

// The blower follows the presence of the car's turbo attributes: made when they appear, released
// when they or the car go.
void SFXOBJ_Induction::UpdateParams(float) {
    if (!mReady) return;
    const UqX_CarState* car = InductionCar(*this);
    const bool turbo = car && car->mTurboSFX;
    if (!mBlower && turbo) {
        LabelInductionAllocation(*this);
        mBlower = Csis::NewBinding<Csis::FX_BLOWER>(mBlowerId, mFlutterAmp, mFlutterPeriod);
    } else if (mBlower && !turbo) {
        ReleaseInductionBinding(mBlower);
    }
}

// Limited before the conversion, as a negative float turned into an unsigned is undefined. 250 mph
// gives 25000, cut to 20000 here and to 15000 by the parameter's own range.
int SFXOBJ_Induction::RiredOf(float speed) {
    return int(unsigned(std::min(std::max(100.0f * speed * kMPH, 0.0f), 20000.0f)));
}

void SFXOBJ_Induction::ProcessUpdate() {
    if (mLoadHeld && !mHold.Held()) {
        mLoadHeld = false;
        RequestBank();
    }
    if (!mBlower) return;
    const UqX_CarState* car = InductionCar(*this);
    // The length of the whole velocity, so reversing or falling counts as speed too.
    const float speed = car ? std::sqrt(car->mVelocity.x * car->mVelocity.x + car->mVelocity.y * car->mVelocity.y +
                                        car->mVelocity.z * car->mVelocity.z)
                            : 0.0f;
    const float lo = car ? car->mMinRPM : 0.0f, hi = car ? car->mMaxRPM : 0.0f;
    const float rpm = mEngine ? mEngine->m_fRPM : 0.0f, load = mEngine ? mEngine->m_fLoad : 0.0f;
    using B = Csis::FX_BLOWER;
    const int pitch = GetDMixOutput(3, kDMixPitch), lowPass = GetDMixOutput(5, kDMixCutoff),
              highPass = GetDMixOutput(6, kDMixCutoff);
    mBlower->SetParam(B::Vol_Blow, mInduction ? mInduction->mSpoolUpLevel : 0);
    // The volume is a fixed-point factor: a mix output of 32767 with a volume of 16384 gives
    // 16383, and with 32768 gives 32767.
    mBlower->SetParam(B::Dry_Blow, (GetDMixOutput(1, kDMixVolume) * mVolume[0]) >> 15);
    mBlower->SetParam(B::Pitch_Blow, pitch);
    mBlower->SetParam(B::LoPass_Blow, lowPass);
    mBlower->SetParam(B::HiPass_Blow, highPass);
    mBlower->SetParam(B::Dry_BOV, (GetDMixOutput(2, kDMixVolume) * mVolume[1]) >> 15);
    mBlower->SetParam(B::Wet_BOV, GetDMixOutput(4, kDMixVolume));
    mBlower->SetParam(B::Pitch_BOV, pitch);
    mBlower->SetParam(B::LoPass_BOV, lowPass);
    mBlower->SetParam(B::HiPass_BOV, highPass);
    mBlower->SetParam(B::Azimuth, GetDMixOutput(0, kDMixAzimuth));
    mBlower->SetParam(B::Rired, RiredOf(speed));
    mBlower->SetParam(B::Spool, mInduction ? int(unsigned(32767.0f * mInduction->mSpool)) : 0);
    // m_fRPM is used as a fraction of the car's range: with limits of 800 and 7000, a reading of
    // 0.5 sends 3900. Without an engine controller the value falls to the minimum, the same as
    // RPM_Idle.
    mBlower->SetParam(B::RPM, int(unsigned(std::max(0.0f, lo + rpm * (hi - lo)))));
    mBlower->SetParam(B::RPM_Idle, int(unsigned(std::max(0.0f, lo))));
    mBlower->SetParam(B::Eng_Load, int(unsigned(std::max(0.0f, 32767.0f * load))));
    // Sent every update, so figures RequestBank reads after the blower was made still reach it.
    mBlower->SetParam(B::Amp, mFlutterAmp);
    mBlower->SetParam(B::Period, mFlutterPeriod);
    mBlower->SetParam(B::BOV, mInduction ? mInduction->mBlowOffClass : 0);
    mBlower->SetParam(B::Bleed, mInduction ? int(unsigned(std::max(0.0f, 32767.0f * mInduction->mBlowOffAmount))) : 0);
    mBlower->SetParam(B::MaxBoost, mInduction ? int(unsigned(std::max(0.0f, 32767.0f * mInduction->mMaxSpool))) : 0);
    mBlower->CommitMemberData();
}

const SndBase::TypeInfo SFXOBJ_Induction::s_TypeInfo{0x00020030, "SFXOBJ_Induction", &CARSFX::s_TypeInfo, &CreateInductionSfx<SFXOBJ_Induction>};

namespace {
// The initialiser does the registering as the program starts; the value itself is not read here.
// The second class is provided only if the first call returns true.
const bool sInductionProvided = CSTATEMGR_Base::ProvideClass(&CARSFX_Nitrous::s_TypeInfo) &&
                                CSTATEMGR_Base::ProvideClass(&SFXOBJ_Induction::s_TypeInfo);
} // namespace
