// The sputter and damage objects and their module bindings.
#include "audio/sfx/sputter_damage_sfx.h"

#include "audio/sfx/drivetrain_sfx.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/aems_manager.h"
#include "audio/system/car_sound_readings.h"
#include "audio/system/uqx_sound.h"
#include "foundation/math/bmath.h"
#include "messages/message.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace Csis {

// Two car sound objects, one for sputter after full throttle and one for engine and radiator
// damage, turn engine readings and mix outputs into module parameters. Each asks for its banks in
// SetupLoadData or, while the load is held, from a later ProcessUpdate. InitSFX then makes the
// module bindings, and every ProcessUpdate sets their parameters and commits them. Sputter state
// is worked out in UpdateParams and kept in mFlags and mIntensity; the blown engine arrives as a
// message. A static at the end registers both classes and their trace.
const ParameterRange CAR_Sputter::kRanges[CAR_Sputter::kCount] = {
    {"Vol_Sput", 0, 32787}, {"Dry_Sput", 0, 32767}, {"Wet_Sput", 0, 32767}, {"Azi", 0, 65535},
    {"Pitch", 0, 32767},    {"LoPass", 0, 25000},   {"HiPass", 0, 32767},   {"RPM", 0, 10000},
    {"Sputter", 0, 1},      {"Gurgle", 0, 1},       {"Intensity", 0, 32767}, {"Car_class", 0, 200},
};

// The start values go by position, in the order of kRanges: full volume, pitch 4096, the low-pass
// at the top of its range and the car class last. ProcessUpdate leaves Vol_Sput, LoPass, HiPass
// and Gurgle alone, so what is given here stands for them.
CAR_Sputter::CAR_Sputter(s32 carClass)
    : ModuleBinding<12>(kRanges, std::array<s32, kCount>{32767, 0, 0, 0, 4096, 25000, 0, 0, 0, 0, 0, carClass}.data(),
                        &gCAR_SputterHandle, &CAR_SputterId) {}

const ParameterRange FX_DAMAGE::kRanges[FX_DAMAGE::kCount] = {
    {"Vol_DMG", 0, 32767},    {"Dry_DMG", 0, 32767},     {"Wet_DMG", 0, 32767}, {"Azi_DMG", 0, 65535},
    {"Pitch_DMG", 0, 32767},  {"LoPass_DMG", 0, 25000},  {"Hi_Pass_DMG", 0, 32767}, {"RPM", 0, 10000},
    {"Eng_Load", 0, 32767},   {"Damage", 0, 32767},      {"Blown", 0, 1},
};

// Pitch starts at 0 and gets its value from the mix in ProcessUpdate. Volume, wet level and both
// filters are not set there and keep these values.
FX_DAMAGE::FX_DAMAGE()
    : ModuleBinding<11>(kRanges, std::array<s32, kCount>{32767, 0, 0, 0, 0, 25000, 0, 0, 0, 0, 0}.data(), &gFX_DAMAGEHandle,
                        &FX_DAMAGEId) {}

const ParameterRange FX_RAD::kRanges[FX_RAD::kCount] = {
    {"Vol_DMG", 0, 32767},   {"Dry_DMG", 0, 32767},    {"Wet_DMG", 0, 32767},     {"Azi_DMG", 0, 65535},
    {"Pitch_DMG", 0, 32767}, {"LoPass_DMG", 0, 25000}, {"Hi_Pass_DMG", 0, 32767}, {"Rad", 0, 1},
};

FX_RAD::FX_RAD()
    : ModuleBinding<8>(kRanges, std::array<s32, kCount>{32767, 0, 0, 0, 0, 25000, 0, 0}.data(), &gFX_RADHandle, &FX_RADId) {}

} // namespace Csis

namespace {

template <class T>
SndBase* CreateExtraSfx(unsigned fromTop) {
    // The memory is tagged with the class's own name. The global placement new below skips any
    // operator new a base class declares, and a failed allocation comes back as null.
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

template <class T>
void ReleaseExtraBinding(T*& m) {
    // Deleting null does nothing, so together with the reset below this can run twice, as when
    // Destroy is followed by the destructor.
    delete m;
    m = nullptr;
}

void LabelExtraAllocation(const SndBase& o) {
    if (g_pUqXSound) g_pUqXSound->SetCsisName(&o);
}

UqX_CarState* ExtraCarAudio(const SndBase& o) { return o.GetCarState() ? o.GetCarState()->GetCarAudioState() : nullptr; }

// A missing attribute or string gives "", so callers need no null check. The pointer refers to the
// attribute's own string, not to a copy.
const char* ExtraString(const Attrib::Instance& a, u32 key, unsigned index = 0) {
    const auto* s = static_cast<const Attrib::StringKey*>(a.GetAttributePointer(key, index));
    return s && s->GetString() ? s->GetString() : "";
}

SputterSoundAttributes SputterAttributesOfCar(const SFXOBJ_Sputter& o) { return SputterSoundAttributes::Of(ExtraCarAudio(o)); }

bool SplitScreen() { return g_pUqXSound && g_pUqXSound->GetSplitScreen() != 0; }

// Drops the fraction: 3499.9 becomes 3499.
int TruncRPM(float rpm) { return int(rpm); }

} // namespace

// A null car, or one without engine audio, returns the struct's defaults before mHasEngineAudio is
// set; RequestBank then loads nothing and InitSFX leaves the object not ready.
SputterSoundAttributes SputterSoundAttributes::Of(const UqX_CarState* car) {
    SputterSoundAttributes a;
    const Attrib::Instance* e = car ? car->mEngineAudio : nullptr;
    if (!e) return a;
    a.mHasEngineAudio = true;
    a.mSweetBank = ExtraString(*e, DrivetrainSoundKeys::kSweetBank);
    // A car without this attribute keeps the struct's default volume.
    if (const void* p = e->GetAttributePointer(CarExtraSoundKeys::kSputterVolume, 0)) std::memcpy(&a.mSputterVolume, p, sizeof(s32));
    return a;
}

EngineDamageBanks EngineDamageBanks::Default() {
    EngineDamageBanks b;
    const Attrib::Instance d(Attrib::RefSpec(Attrib::StringToKey("enginedamage"), Attrib::StringToKey("default")));
    // The count doubles as the loop index and ends at the number of names read. Entries past kMax
    // are dropped, an invalid list gives 0, and an entry without a string still counts, as "".
    auto read = [&](u32 key, const char** names, int& count) {
        const Attrib::Attribute list = d.Get(key);
        const int n = list.IsValid() ? int(std::min<unsigned>(list.GetLength(), unsigned(kMax))) : 0;
        for (count = 0; count < n; ++count) names[count] = ExtraString(d, key, unsigned(count));
    };
    read(CarExtraSoundKeys::kBaseBank, b.mBase, b.mBaseCount);
    read(CarExtraSoundKeys::kRadBank, b.mRad, b.mRadCount);
    return b;
}

// ---- The sputter ----------------------------------------------------------------------------

SputterSoundAttributes (*SFXOBJ_Sputter::sReadAttributes)(const SFXOBJ_Sputter&) = &SputterAttributesOfCar;

// These indices must match the cases in AttachController; -1 marks the end of the list.
int SFXOBJ_Sputter::GetController(int i) {
    constexpr int kList[] = {19, 5, 2};
    return i >= 0 && i < 3 ? kList[i] : -1;
}

void SFXOBJ_Sputter::AttachController(SFXCTL* c) {
    if (!c) return;
    switch (c->GetIndex()) {
    case 19: mDrivetrain = c; break;
    case 5: mCarPos = c; break;
    // The cast gives null when the controller has no engine readings; UpdateParams then does
    // nothing and the module gets RPM 0.
    case 2: mEngine = dynamic_cast<EngineSoundReadings*>(c); break;
    default: break;
    }
}

void SFXOBJ_Sputter::SetupLoadData() {
    mHold.Restart();
    mLoadHeld = mHold.Held();
    if (!mLoadHeld) RequestBank();
}

void SFXOBJ_Sputter::RequestBank() {
    const SputterSoundAttributes a = sReadAttributes ? sReadAttributes(*this) : SputterSoundAttributes{};
    if (!a.mHasEngineAudio) return; // never ready
    mSputterVolume = a.mSputterVolume;
    LoadAsset(a.mSweetBank, eSNDPATH_ENGINE, 4, eBANK_SLOT_PLAYER_SWTN, true);
    // InitSFX builds the binding with this class, so the request has to come before it.
    mCarClass = SweetenerCarClass(a.mSweetBank);
}

void SFXOBJ_Sputter::InitSFX() {
    CARSFX::InitSFX();
    const SputterSoundAttributes a = sReadAttributes ? sReadAttributes(*this) : SputterSoundAttributes{};
    // The old binding goes first, so a repeated InitSFX leaks nothing and picks up the current car
    // class.
    ReleaseExtraBinding(mSputter);
    LabelExtraAllocation(*this);
    mSputter = Csis::NewBinding<Csis::CAR_Sputter>(mCarClass);
    mReady = a.mHasEngineAudio;
    mSputterVolume = a.mSputterVolume;
}

void SFXOBJ_Sputter::Destroy() {
    ReleaseExtraBinding(mSputter);
    mDrivetrain = nullptr;
}

// Full throttle arms the sputter, letting go starts it, and throttle or a stopped engine ends it.
// The intensity is fixed once, at the release, from the time spent at full throttle.
void SFXOBJ_Sputter::UpdateParams(float) {
    if (!mReady || !mEngine) return;
    if (mEngine->m_Flags & EngineSoundReadings::kFullThrottle) {
        mFlags |= kArmed;
        return;
    }
    if (mFlags & kArmed) {
        // The full-throttle time must still stand in the first update after the flag drops. With 4
        // seconds held, 32767 * 4 / 10 gives 13106.
        mFlags = (mFlags & ~u32(kArmed)) | kSputtering;
        // Ten seconds at full throttle give full intensity; the module's range clamps a longer run.
        mIntensity = int(32767.0f * mEngine->m_fFullThrottleTime / kFullIntensitySeconds);
        // The end test waits for the next update, so easing from full to half throttle still
        // sputters for one update.
        return;
    }
    // A throttle of exactly 0.1 lets the sputter go on; only more than that ends it.
    if ((mFlags & kSputtering) && (mEngine->m_fThrottle > 0.1f || mEngine->m_fRPM == 0.0f)) {
        mIntensity = 0;
        mFlags &= ~u32(kSputtering);
    }
}

// Tells the mix through input 0 whether the output is alive: 32767 or 0, nothing between.
void SFXOBJ_Sputter::UpdateMixerOutputs() {
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) io->SetDMixInput(0, (mFlags & kOutputAlive) ? 32767 : 0);
}

void SFXOBJ_Sputter::ReceiveSparkChatterInputs(bool alive) {
    mFlags = alive ? (mFlags | kOutputAlive) : (mFlags & ~u32(kOutputAlive));
    UpdateMixerOutputs();
}

void SFXOBJ_Sputter::ProcessUpdate() {
    if (mLoadHeld && !mHold.Held()) {
        // Cleared before the request, so the bank is asked for once and not on every later update.
        mLoadHeld = false;
        RequestBank();
    }
    if (!mSputter) return;
    using P = Csis::CAR_Sputter;
    // The car's own volume scales the dry send only. A mix of 16384 with a volume of 16384 gives
    // 8192; two values of 32767 multiply to 1073676289, which still fits 32 bits.
    mSputter->SetParam(P::Dry_Sput, (GetDMixOutput(2, kDMixVolume) * mSputterVolume) / 32768);
    mSputter->SetParam(P::Wet_Sput, GetDMixOutput(3, kDMixVolume));
    mSputter->SetParam(P::Azi, GetDMixOutput(0, kDMixAzimuth));
    mSputter->SetParam(P::Pitch, 4096);
    // The module hears the actual RPM, while the end test in UpdateParams reads m_fRPM.
    mSputter->SetParam(P::RPM, mEngine ? TruncRPM(mEngine->m_fActualRPM) : 0);
    mSputter->SetParam(P::Sputter, (mFlags & kSputtering) ? 1 : 0);
    mSputter->SetParam(P::Intensity, mIntensity);
    mSputter->CommitMemberData();
}

const SndBase::TypeInfo SFXOBJ_Sputter::s_TypeInfo{0x00020050, "SFXOBJ_Sputter", &CARSFX::s_TypeInfo, &CreateExtraSfx<SFXOBJ_Sputter>};

// ---- Engine and radiator damage -------------------------------------------------------------

EngineDamageBanks (*SFXOBJ_Damage::sReadBanks)() = &EngineDamageBanks::Default;
// One seed serves every damage object, for base and radiator draws alike.
unsigned SFXOBJ_Damage::sBankDraws = SFXOBJ_Damage::kBankDrawStart;
int SFXOBJ_Damage::sBankDelayUpdates = SFXOBJ_Damage::kBankDelayUpdates;

SFXOBJ_Damage::SFXOBJ_Damage() {
    // The handler holds this object's address, so the destructor must destroy it, or a later
    // message would call into a dead object.
    mBlownHandler = Verude::Handler::Create<MNotifyEngineBlown, SFXOBJ_Damage, SFXOBJ_Damage>(
        this, &SFXOBJ_Damage::BlownNotification, Verude::kPortGameplay, 0);
}

SFXOBJ_Damage::~SFXOBJ_Damage() {
    Destroy();
    Verude::Handler::Destroy(mBlownHandler);
}

int SFXOBJ_Damage::GetController(int i) {
    constexpr int kList[] = {5, 2};
    return i >= 0 && i < 2 ? kList[i] : -1;
}

void SFXOBJ_Damage::AttachController(SFXCTL* c) {
    if (!c) return;
    if (c->GetIndex() == 5) mCarPos = c;
    if (c->GetIndex() == 2) mEngine = dynamic_cast<EngineSoundReadings*>(c);
}

void SFXOBJ_Damage::SetupLoadData() {
    if (SplitScreen()) return; // silent in split screen: nothing loaded, never ready
    mHold.Restart();
    mUpdatesFree = 0;
    mLoadHeld = BankHeld();
    if (!mLoadHeld) RequestBanks();
}

// Asked once in SetupLoadData and then once per ProcessUpdate while mLoadHeld stands.
// SetupLoadData sets mUpdatesFree back to 0 first, so a new load starts its wait over.
bool SFXOBJ_Damage::BankHeld() {
    return LateBankHeld(mHold, mUpdatesFree, sBankDelayUpdates);
}

void SFXOBJ_Damage::RequestBanks() {
    mBanks = sReadBanks ? sReadBanks() : EngineDamageBanks{};
    // An empty list must be skipped: the clamp's upper bound would be -1, below its lower bound,
    // which std::clamp does not allow.
    if (mBanks.mBaseCount > 0) {
        // The chosen index is kept because Destroy unloads the bank by it. The clamp holds it
        // inside the list, so a single entry always gives 0.
        mBaseBank = std::clamp(bRandom(mBanks.mBaseCount, &sBankDraws), 0, mBanks.mBaseCount - 1);
        LoadAsset(mBanks.mBase[mBaseBank], eSNDPATH_DAMAGE, 4, eBANK_SLOT_PLAYER_DAMAGE, true);
    }
    if (mBanks.mRadCount > 0) {
        mRadBank = std::clamp(bRandom(mBanks.mRadCount, &sBankDraws), 0, mBanks.mRadCount - 1);
        LoadAsset(mBanks.mRad[mRadBank], eSNDPATH_DAMAGE, 4, eBANK_SLOT_PLAYER_RAD_DAMAGE, true);
    }
}

void SFXOBJ_Damage::InitSFX() {
    if (SplitScreen()) return;
    CARSFX::InitSFX();
    mReady = true;
    LabelExtraAllocation(*this);
    // Unlike the sputter's, existing bindings are kept, as these take nothing from the car when
    // made. Each is tested by itself, so one failed allocation leaves the other working.
    if (!mDamage) mDamage = Csis::NewBinding<Csis::FX_DAMAGE>();
    if (!mRad) mRad = Csis::NewBinding<Csis::FX_RAD>();
}

void SFXOBJ_Damage::ProcessUpdate() {
    if (mLoadHeld && !BankHeld()) {
        mLoadHeld = false;
        RequestBanks();
    }
    // Without an engine controller all three readings are 0, and the modules are still updated.
    const float rpm = mEngine ? mEngine->m_fActualRPM : 0.0f;
    const float load = mEngine ? mEngine->m_fLoad : 0.0f;
    const float damage = mEngine ? mEngine->m_fDamage : 0.0f;
    if (mDamage) {
        using D = Csis::FX_DAMAGE;
        mDamage->SetParam(D::Dry_DMG, GetDMixOutput(1, kDMixVolume));
        mDamage->SetParam(D::Azi_DMG, GetDMixOutput(0, kDMixAzimuth));
        mDamage->SetParam(D::Pitch_DMG, GetDMixOutput(7, kDMixPitch));
        mDamage->SetParam(D::RPM, TruncRPM(rpm));
        // Load and damage are fractions scaled to the module's range: 0.5 becomes 16383. Anything
        // above 1 is clamped when set.
        mDamage->SetParam(D::Eng_Load, int(32767.0f * load));
        mDamage->SetParam(D::Damage, int(32767.0f * damage));
        mDamage->SetParam(D::Blown, mBlown ? 1 : 0);
        mDamage->CommitMemberData();
    }
    if (mRad) {
        using R = Csis::FX_RAD;
        // The radiator has its own dry level, output 3 against the engine's 1, but shares the
        // azimuth and pitch outputs.
        mRad->SetParam(R::Dry_DMG, GetDMixOutput(3, kDMixVolume));
        mRad->SetParam(R::Azi_DMG, GetDMixOutput(0, kDMixAzimuth));
        mRad->SetParam(R::Pitch_DMG, GetDMixOutput(7, kDMixPitch));
        // The module takes only on or off, and damage equal to the threshold already counts as
        // failing.
        mRad->SetParam(R::Rad, damage >= kRadiatorFailing ? 1 : 0);
        mRad->CommitMemberData();
    }
}

void SFXOBJ_Damage::BlownNotification(const MNotifyEngineBlown& m) {
    // Every damage object hears every blown engine on the port: only its own car's counts.
    const UqX_CarState* car = ExtraCarAudio(*this);
    // The handle is tested first, since a car without one would otherwise match a message whose
    // racer is null too. The flag then stays set until Destroy.
    if (car && car->mSimHandle && m.GetRacer() == car->mSimHandle) mBlown = true;
}

void SFXOBJ_Damage::Destroy() {
    // The bindings are released before the unload requests for their banks below.
    ReleaseExtraBinding(mDamage);
    ReleaseExtraBinding(mRad);
    mBlown = false;
    if (!gAEMSMgr) return;
    // The bounds test passes over a list with no entries, where there is no name to unload.
    if (mBaseBank >= 0 && mBaseBank < mBanks.mBaseCount) gAEMSMgr->UnloadSndData(Attrib::StringKey(mBanks.mBase[mBaseBank]));
    if (mRadBank >= 0 && mRadBank < mBanks.mRadCount) gAEMSMgr->UnloadSndData(Attrib::StringKey(mBanks.mRad[mRadBank]));
}

const SndBase::TypeInfo SFXOBJ_Damage::s_TypeInfo{0x00020110, "SFXOBJ_Damage", &CARSFX::s_TypeInfo, &CreateExtraSfx<SFXOBJ_Damage>};

// ---- The trace --------------------------------------------------------------------------------

namespace {
// Each player car's sputter and damage as the audio trace prints them: the
// sputter's flags, intensity and dry level; the damage module's damage word,
// blown flag and dry level; the radiator's failing flag and dry level.
void TraceSputterAndDamage(long frame) {
    const CSTATEMGR_Base* m = UqXSound::m_pStateMgr[2];
    if (!m || !m->IsInWorld()) return;
    for (int i = 0; i < m->GetStateCount(); ++i) {
        const auto* s = static_cast<const UqXCar*>(m->GetStateObj(i));
        if (!s->IsAttached() || !s->GetCarAudioState()) continue;
        const SFX_Base* so = s->GetSFXObject(5);
        const SFX_Base* dobj = s->GetSFXObject(17);
        // The exact type is compared before the cast because another class can be registered for
        // this place; such an object is treated as absent.
        const auto* sputter = so && so->GetTypeInfo() == &SFXOBJ_Sputter::s_TypeInfo ? static_cast<const SFXOBJ_Sputter*>(so) : nullptr;
        const auto* damage = dobj && dobj->GetTypeInfo() == &SFXOBJ_Damage::s_TypeInfo ? static_cast<const SFXOBJ_Damage*>(dobj) : nullptr;
        if (!sputter && !damage) continue;
        const Csis::CAR_Sputter* p = sputter ? sputter->GetSputter() : nullptr;
        const Csis::FX_DAMAGE* d = damage ? damage->GetDamage() : nullptr;
        const Csis::FX_RAD* r = damage ? damage->GetRadiator() : nullptr;
        // Damage and radiator print -1 when their module does not exist, as 0 is a real reading.
        // Intensity comes from the binding and so shows the clamped value: 15 seconds at full
        // throttle make 49150 in the object and 32767 here.
        OSReport("audio: frame %ld sputter %d:%d: flags %u intensity %d level %d; damage %d blown %d level %d; radiator %d "
                 "level %d\n",
                 frame, m->GetSlot(), i, sputter ? unsigned(sputter->GetFlags()) : 0u, p ? p->Get(Csis::CAR_Sputter::Intensity) : 0,
                 p ? p->Get(Csis::CAR_Sputter::Dry_Sput) : 0, d ? d->Get(Csis::FX_DAMAGE::Damage) : -1,
                 d ? d->Get(Csis::FX_DAMAGE::Blown) : 0, d ? d->Get(Csis::FX_DAMAGE::Dry_DMG) : 0, r ? r->Get(Csis::FX_RAD::Rad) : -1,
                 r ? r->Get(Csis::FX_RAD::Dry_DMG) : 0);
    }
}

// The chain stops at the first failure, so the trace is added only when both classes were
// accepted.
const bool sSputterDamageProvided = CSTATEMGR_Base::ProvideClass(&SFXOBJ_Sputter::s_TypeInfo) &&
                                    CSTATEMGR_Base::ProvideClass(&SFXOBJ_Damage::s_TypeInfo) &&
                                    AddUqXObjectTrace(&TraceSputterAndDamage);
} // namespace
