// The engine sound objects: their data requests, module layers, synthesis
// voices and the per-frame parameters handed to both.
#include "audio/sfx/engine_sfx.h"

#include "audio/sfx/engine_audio_keys.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audio_memory.h"
#include "audio/system/sound_parts.h"
#include "audio/system/uqx_sound.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Turns a car's attributes and driving state into engine sound: a module layer from a bank, one or
// two synthesis voices beside it, and a transmission module. SetupLoadData requests the data, or
// waits while the load hook holds it; InitSFX then starts voices and modules, and ProcessUpdate
// hands them new parameters through SetEngineParams. Inputs and attributes come through static
// function pointers whose defaults read the car's audio state. In the synthesis engines the voices
// are set before the module, because the module takes the rpm the first voice really plays.
template <class T>
SndBase* CreateEngineSfx(unsigned fromTop) {
    // Storage comes from the audio heap under the type's own name, and the object is built in
    // place; a failed allocation gives null and constructs nothing.
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

// Takes the pointer by reference to clear it, so releasing twice is harmless: Detach and then the
// destructor both come through here.
template <class T>
void DeleteModule(T*& m) {
    delete m;
    m = nullptr;
}

// A missing collection or attribute gives "" and not null, so callers can test for an absent name
// with !*name.
const char* StringAttribute(const Attrib::Instance* a, u32 key) {
    if (!a) return "";
    const auto* s = static_cast<const Attrib::StringKey*>(a->GetAttributePointer(key, 0));
    return s ? s->GetString() : "";
}

// Copies sizeof(T) bytes, so T must have the size of the stored attribute. The value starts at
// zero, which is what a missing attribute reads as.
template <class T>
T ValueAttribute(const Attrib::Instance* a, u32 key) {
    T v{};
    if (const void* p = a ? a->GetAttributePointer(key, 0) : nullptr) std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr float kFullLevelMetres = 10.0f; // the least form's: nearer is full level

// The default reader: the car's audio state in place of the controllers.
EngineSoundInputs InputsFromCarState(const CARSFX_EngineBase& engine) {
    EngineSoundInputs in;
    const UqXCar* state = engine.GetCarState();
    const UqX_CarState* car = state ? state->GetCarAudioState() : nullptr;
    if (!car) return in;
    // The packet's fraction runs from idle to the red line (the automatic
    // gearbox's top: the sound's car tells no gearbox to this state).
    const float top = car->mRedlineRPM > car->mMinRPM ? car->mRedlineRPM : car->mMaxRPM;
    // With idle at 1000 and the red line at 7000, a fraction of 0.5 gives 4000 rpm. An empty or
    // negative range gives 0 rpm.
    const float range = top - car->mMinRPM;
    in.mRPM = range > 0.0f ? car->mMinRPM + car->mEngine.mRPM * range : 0.0f;
    in.mThrottle = std::clamp(car->mEngine.mThrottle, 0.0f, 1.0f);
    // Two voices: the on-throttle recording with the throttle, the
    // off-throttle one without; one voice plays whatever the throttle.
    const bool twoVoices = engine.GetTypeInfo() == &CARSFX_DualQuentaEng::s_TypeInfo;
    // At throttle 0.25 the layers are 8191 and 24576: the second is the remainder, so the pair
    // always sums to 32767 before the distance is applied.
    in.mLayer[2] = twoVoices ? int(32767.0f * in.mThrottle) : 32767;
    in.mLayer[3] = 32767 - in.mLayer[2];
    // The sample mix has no positional controls: the least form's law, full
    // within 10 m of view 1's listener camera and falling as 1 / distance
    // beyond (both render space, metres).
    const bVector3 at = car->GetPosition(), cam = SndCamera::m_CurCamPos[0];
    const float dx = at.x - cam.x, dy = at.y - cam.y, dz = at.z - cam.z;
    const float metres = std::sqrt(dx * dx + dy * dy + dz * dz);
    // At 40 m a full layer of 32767 drops to 8191. The test also keeps the division away from a
    // distance of 0.
    if (metres > kFullLevelMetres)
        for (int& l : in.mLayer) l = int(float(l) * kFullLevelMetres / metres);
    in.mClutchPosition = car->mDriveline.mClutchPosition;
    in.mSpeed = car->mSpeed;
    return in;
}

} // namespace

// ---- Attributes, inputs, requests -------------------------------------------------------------

EngineAudioAttributes EngineAudioAttributes::Of(const UqX_CarState* car) {
    EngineAudioAttributes a;
    const Attrib::Instance* e = car ? car->mEngineAudio : nullptr;
    if (!e) return a;
    a.mEngineBank = StringAttribute(e, EngineSoundKeys::kEngineBank);
    a.mQuentaData = StringAttribute(e, EngineSoundKeys::kQuentaData);
    a.mQuentaDataOff = StringAttribute(e, EngineSoundKeys::kQuentaDataOff);
    a.mMixRPMLow = ValueAttribute<float>(e, EngineSoundKeys::kMixRPMLow);
    a.mMixRPMHigh = ValueAttribute<float>(e, EngineSoundKeys::kMixRPMHigh);
    a.mHasTranny = ValueAttribute<u8>(e, EngineSoundKeys::kHasTranny);
    a.mCarClass = ValueAttribute<s32>(e, EngineSoundKeys::kCarClass);
    return a;
}

// Replaceable, so another source of inputs can stand in for the car state; a null pointer makes
// ReadInputs return default inputs.
EngineSoundInputs (*CARSFX_EngineBase::sReadInputs)(const CARSFX_EngineBase&) = &InputsFromCarState;

EngineSoundInputs CARSFX_EngineBase::ReadInputs() const { return sReadInputs ? sReadInputs(*this) : EngineSoundInputs{}; }

namespace {
EngineAudioAttributes AttributesOfCar(const CARSFX_EngineBase& engine) {
    const UqXCar* state = engine.GetCarState();
    return EngineAudioAttributes::Of(state ? state->GetCarAudioState() : nullptr);
}
} // namespace

EngineAudioAttributes (*CARSFX_EngineBase::sReadAttributes)(const CARSFX_EngineBase&) = &AttributesOfCar;

// Read afresh on every call and not kept, so a changed attribute counts from the next call.
EngineAudioAttributes CARSFX_EngineBase::Attributes() const {
    return sReadAttributes ? sReadAttributes(*this) : EngineAudioAttributes{};
}

// A test value of 0 or more wins over the car's. With no car the answer is 0, the context that
// loads into the player's slots and may have a transmission.
int CARSFX_EngineBase::Context() const {
    if (mContextForTests >= 0) return mContextForTests;
    const UqXCar* state = GetCarState();
    const UqX_CarState* car = state ? state->GetCarAudioState() : nullptr;
    return car ? car->mContext : 0;
}

// ---- CARSFX_EngineBase ------------------------------------------------------------------------

CARSFX_EngineBase::~CARSFX_EngineBase() { ReleaseModules(); }

void CARSFX_EngineBase::ReleaseModules() {
    DeleteModule(mEngine);
    DeleteModule(mTranny);
}

// Dropping the hold matters: otherwise a later ProcessUpdate could still request data for a
// detached sound.
void CARSFX_EngineBase::Detach() {
    mLoadHeld = false;
    ReleaseModules();
}

// Null means loads are never held.
bool (*CARSFX_EngineBase::sLoadsHeld)() = nullptr;

void CARSFX_EngineBase::SetupLoadData() {
    mLoadHeld = sLoadsHeld && sLoadsHeld();
    if (!mLoadHeld) RequestEngineData();
}

// While a hold lasts, this polls the hook; when it ends, or the hook is removed, the flag is
// cleared and the data requested once. Parameters are still sent during a hold, so SetEngineParams
// must cope with an engine that has nothing made yet.
void CARSFX_EngineBase::ProcessUpdate() {
    if (mLoadHeld && !(sLoadsHeld && sLoadsHeld())) {
        mLoadHeld = false;
        RequestEngineData();
    }
    SetEngineParams();
}

// Keeps an existing module, so a second InitSFX makes no duplicate. The bank flag passed on is the
// one RequestEngineData sets, so the request has to come first.
void CARSFX_EngineBase::CreateEngineModule(const EngineAudioAttributes& a) {
    if (mEngine) return;
    // The sample modules read another record than the bank engine's: a car
    // whose engine names no bank gets no module layer (its voices play alone).
    if (!*a.mEngineBank) return;
    if (g_pUqXSound) g_pUqXSound->SetCsisName("CAR");
    mEngine = Csis::NewBinding<Csis::CAR>(a.mCarClass, mBankFlag);
}

// ---- CARSFX_AEMSEngine ------------------------------------------------------------------------

int CARSFX_AEMSEngine::sPitchOffsetCounter = 0;

// The counter is shared by all objects of this class and steps by 500 modulo 3000, so successive
// engines get spreads of -1000, -500, 0, 500, 1000 and -1500, then the same again. This sets cars
// with the same bank apart in pitch.
CARSFX_AEMSEngine::CARSFX_AEMSEngine() {
    sPitchOffsetCounter = (sPitchOffsetCounter + 500) % 3000;
    mPitchSpread = sPitchOffsetCounter - 1500;
}

// Lists the controller indices this sound wants, with -1 past the end. AttachController must
// handle the same indices, or a controller asked for is dropped.
int CARSFX_AEMSEngine::GetController(int i) {
    constexpr int kList[] = {2, 5};
    return i >= 0 && i < 2 ? kList[i] : -1;
}

void CARSFX_AEMSEngine::AttachController(SFXCTL* c) {
    if (!c) return;
    if (c->GetIndex() == 2) mEngineCtl = c;
    else if (c->GetIndex() == 5) mCarPos = c;
}

// Contexts 1 and 2 load into the AI slot, any other into the player's.
void CARSFX_AEMSEngine::RequestEngineData() {
    mBankFlag = 1;
    const int context = Context();
    const int slot = context == 1 || context == 2 ? eBANK_SLOT_AI_AEMS_ENGINE : eBANK_SLOT_PLAYER_AEMS_ENGINE;
    LoadAsset(Attributes().mEngineBank, eSNDPATH_ENGINE, 4, slot, true);
}

void CARSFX_AEMSEngine::InitSFX() {
    SndBase::InitSFX();
    CreateEngineModule(Attributes());
}

// The rpm is worked out before the module check, so mEngineRPM stays current even when no bank
// gave a module.
void CARSFX_AEMSEngine::SetEngineParams() {
    const EngineAudioAttributes a = Attributes();
    const EngineSoundInputs in = ReadInputs();
    const UqXCar* state = GetCarState();
    const UqX_CarState* car = state ? state->GetCarAudioState() : nullptr;
    const float normalised = car ? car->mEngine.mRPM : 0.0f;
    // Maps the car's rpm fraction onto the bank's own range: with 1000 and 9000 as its ends, 0.5
    // gives 5000.
    mEngineRPM = a.mMixRPMLow + normalised * (a.mMixRPMHigh - a.mMixRPMLow);
    if (!mEngine) return;
    mPitchMult = float(GetDMixOutput(7, kDMixPitch)) / 4096.0f;
    // The offset is taken around 16000. At a multiplier of 1 it equals the spread, so 500 stays
    // 500; at 1.5 the same spread gives 16500 x 1.5 - 16000 = 8750.
    const int pitch = int(float(mPitchSpread + 16000) * mPitchMult - 16000.0f);
    const int v = GetDMixOutput(2, kDMixVolume);
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) io->SetDMixInput(2, v);
    // Moves a third of the way to the target per update: a step from 0 to 1 reads 0.33, then 0.55,
    // then 0.70. The step takes no account of elapsed time, so the update rate sets how fast
    // torque follows.
    mThrottle = mThrottle + 0.33f * (in.mThrottle - mThrottle);
    // The module's volume runs from -32767 for silence up to about 0: a mix of 16384 gives -16384,
    // and 32767 gives -1.
    const int volume = (v * 32767) / 32768 - 32767;
    using P = Csis::CAR::Param;
    mEngine->SetParam(P::VOL_ENG, volume);
    mEngine->SetParam(P::VOL_EXH, volume);
    mEngine->SetParam(P::RPM, int(mEngineRPM));
    mEngine->SetParam(P::COMMON_PARAMETERS_PITCH_OFFSET, pitch);
    mEngine->SetParam(P::TORQUE, int(1024.0f * mThrottle));
    mEngine->SetParam(P::COMMON_PARAMETERS_ROTATION, 0);
    mEngine->SetParam(P::COMMON_PARAMETERS_AZIMUTH, GetDMixOutput(0, kDMixAzimuth));
    mEngine->CommitMemberData();
}

// ---- CARSFX_QuentaEngine ----------------------------------------------------------------------

namespace {
// Counts 4000 ticks a second, the rate the limiter's 0.00025 seconds per tick relies on; a
// replacement timer must keep it. Without an owner the time stands at 0.
unsigned OwnerTicks(const CARSFX_QuentaEngine& e) {
    return e.GetOwner() ? unsigned(e.GetOwner()->GetRunningTime() * 4000.0f) : 0u;
}
} // namespace

unsigned (*CARSFX_QuentaEngine::sWorldTimer)(const CARSFX_QuentaEngine&) = &OwnerTicks;

// Every record (the engine kind's own are the only ones ever filled; the
// kind is not asked here, the derived part being gone).
CARSFX_QuentaEngine::~CARSFX_QuentaEngine() {
    // The synthesis goes first because it works on the data and the workspace, which may be freed
    // only once it has stopped. Objects built in place need the explicit destructor call before
    // their storage goes back to the audio heap.
    for (stQuentaData& r : mVoices) {
        if (r.mSynth) {
            r.mSynth->~QuentaSynthesis(); // stops a running synthesis
            AudioMemBase::operator delete(r.mSynth);
        }
        if (r.mData) {
            r.mData->~QuentaSynthData();
            AudioMemBase::operator delete(r.mData);
        }
        if (r.mWorkspace) gAudioMemoryManager.FreeMemory(r.mWorkspace);
        r = stQuentaData{};
    }
}

int CARSFX_QuentaEngine::GetController(int i) {
    constexpr int kList[] = {2, 3, 4, 5, 19};
    return i >= 0 && i < 5 ? kList[i] : -1;
}

void CARSFX_QuentaEngine::AttachController(SFXCTL* c) {
    if (!c) return;
    switch (c->GetIndex()) {
    case 2: mEngineCtl = c; break;
    case 3: mHybrid = c; break;
    case 4: mTunnel = c; break;
    case 5: mCarPos = c; break;
    case 19: mDrivetrain = c; break;
    default: break;
    }
}

// The ready mark comes last, so SetEngineParams, which returns until the sound is ready, never
// works on a half-started engine.
void CARSFX_QuentaEngine::InitSFX() {
    SndBase::InitSFX();
    InitializeEngine();
    mUserByte = 1; // ready
}

void CARSFX_QuentaEngine::InitializeEngine() {
    StartupQuenta();
    const EngineAudioAttributes a = Attributes();
    CreateEngineModule(a);
    // Only context 0 gets a transmission here, and an existing one is kept when the engine starts
    // again.
    if (Context() == 0 && a.mHasTranny && !mTranny) {
        if (g_pUqXSound) g_pUqXSound->SetCsisName("CAR_TRANNY");
        mTranny = Csis::NewBinding<Csis::CAR_TRANNY>(a.mCarClass, 25000, 32767);
    }
}

// Voice 0 takes the first data name, any later voice the off-throttle one. The started flag needs
// an image for every voice, and without it SetQuentaParams leaves the voices alone and
// SoundingVoice answers -1.
void CARSFX_QuentaEngine::StartupQuenta() {
    const EngineAudioAttributes a = Attributes();
    for (int i = 0; i < VoiceCount(); ++i) {
        void* image = GetQuentaData(i == 0 ? a.mQuentaData : a.mQuentaDataOff);
        if (!image) return; // the started flag stays clear
        StartVoice(i, image);
    }
    mStarted = 1;
}

// Can be repeated: each part is made only if its record lacks it, and a running voice is not
// started again. Returns false for a bad index, a missing image, a failed allocation or data that
// will not bind.
bool CARSFX_QuentaEngine::StartVoice(int i, void* image) {
    if (i < 0 || i >= 4 || !image) return false;
    const int size = QuentaSynthesis::GetMemblockSize();
    stQuentaData& r = mVoices[i];
    if (!r.mData) {
        void* place = AudioMemBase::operator new(sizeof(QuentaSynthData), "AUD: Quenta synth data", false);
        r.mData = place ? ::new (place) QuentaSynthData : nullptr;
    }
    // Has to precede the synthesis object, whose constructor is given this block.
    if (!r.mWorkspace) r.mWorkspace = gAudioMemoryManager.AllocateMemory(size, "AUD: Quenta synth workspace", false);
    if (!r.mSynth && r.mWorkspace) {
        void* place = AudioMemBase::operator new(sizeof(QuentaSynthesis), "AUD: Quenta synth object", false);
        r.mSynth = place ? ::new (place) QuentaSynthesis(r.mWorkspace, size) : nullptr;
    }
    // Whatever was made so far stays in the record, for a later attempt to reuse or the destructor
    // to free.
    if (!r.mData || !r.mSynth || !r.mData->BindToData(image)) return false;
    r.mSynth->SetSynthData(*r.mData);
    r.mHighRPM = r.mData->GetHighRPM();
    r.mLowRPM = r.mData->GetLowRPM();
    // The voice begins at the recording's lowest rpm; the updates then glide it to the engine's.
    if (r.mVoice < 0) r.mVoice = r.mSynth->StartSynthesis(r.mLowRPM, r.mWorkspace, size);
    return true;
}

// Stops the voices but keeps their data, workspace and synthesis objects. A handle is cleared only
// when the stop reports 0, and a cleared handle is what lets StartVoice start that voice again.
void CARSFX_QuentaEngine::Detach() {
    for (int i = 0; i < VoiceCount(); ++i)
        if (mVoices[i].mSynth && mVoices[i].mSynth->StopSynthesis() == 0) mVoices[i].mVoice = -1;
    CARSFX_EngineBase::Detach();
}

// Gives a sound library handle, or -1 while nothing has started. Equal levels go to voice 0,
// unless it has no handle and voice 1 does.
int CARSFX_QuentaEngine::SoundingVoice() const {
    if (!IsReady() || !mStarted) return -1;
    // The louder of two: off the throttle the second voice carries the engine.
    if (VoiceCount() > 1 && mVoices[1].mVoice >= 0 && (mLevel1 > mLevel0 || mVoices[0].mVoice < 0)) return mVoices[1].mVoice;
    return mVoices[0].mVoice;
}

void CARSFX_QuentaEngine::SetEngineParams() {
    if (!IsReady()) return;
    const EngineSoundInputs in = ReadInputs();
    mCurrentRPM = in.mRPM;
    mPitchMult = float(GetDMixOutput(7, kDMixPitch)) / 4096.0f;
    // Needs the rpm and pitch set just above. It may then replace mCurrentRPM with the rpm voice 0
    // is really playing during its glide, and the module's rpm and the limiter below use that
    // value.
    SetQuentaParams();
    if (mEngine) {
        using P = Csis::CAR::Param;
        const int v = GetDMixOutput(2, kDMixVolume);
        // Dividing after each product keeps the numbers within 32 bits: 32767 x 32767 still fits,
        // a third factor would not. Full layer and full mix come out as -2, silence as -32767.
        const int l = (in.mLayer[1] * v) / 32768;
        const int volume = (l * 32767) / 32768 - 32767;
        mThrottle = mThrottle + 0.33f * (in.mThrottle - mThrottle);
        mEngine->SetParam(P::VOL_ENG, volume);
        mEngine->SetParam(P::VOL_EXH, volume);
        mEngine->SetParam(P::RPM, s32(u32(mCurrentRPM)));
        // No shift at a multiplier of 1; at 0.5 it is 8191 - 16383 = -8192.
        mEngine->SetParam(P::COMMON_PARAMETERS_PITCH_OFFSET, int(16383.0f * mPitchMult) - 16383);
        mEngine->SetParam(P::TORQUE, int(1024.0f * mThrottle));
        mEngine->SetParam(P::COMMON_PARAMETERS_AZIMUTH, GetDMixOutput(0, kDMixAzimuth));
        Velmoro::DMixIO* io = GetDMixIOPtr();
        // Close to the recording's top rpm the limiter sound fades in over kLimiterSeconds. Below
        // that it is cut to 0 at once, with no fade out.
        if (mCurrentRPM > mVoices[0].mHighRPM - kLimiterBelow) {
            const unsigned now = sWorldTimer ? sWorldTimer(*this) : 0u;
            // Bit 0 marks a fade under way, so the start time is taken on the first update near
            // the limit and not moved by later ones.
            if (!(mLimiterFlags & 1)) {
                mLimiterFlags |= 1;
                mLimiterStart = now;
            }
            const float t = std::min(float(now - mLimiterStart) * 0.00025f, kLimiterSeconds);
            // The fade as 0 to 32767: halfway through kLimiterSeconds it is 16383.
            const int a = int(u32(32767.0f * t / kLimiterSeconds));
            mLimiterScale = a;
            // Three factors: the limiter's layer, the mix's output 14 and the fade, with a
            // division between the products so that they do not overflow.
            mEngine->SetParam(P::MAX_RPM, ((in.mLayer[0] * GetDMixOutput(14, kDMixVolume)) / 32768 * a) / 32768);
            // The mix is told the fade as well, so other levels can follow the limiter; the branch
            // below has to send 0 to end that.
            if (io) io->SetDMixInput(0, a);
        } else {
            // Clearing the bit makes the next approach to the limit start its fade from 0 again.
            mLimiterFlags &= u8(~1u);
            mLimiterScale = 0;
            mEngine->SetParam(P::MAX_RPM, 0);
            if (io) io->SetDMixInput(0, 0);
        }
        // The dry level is sent as a cut: 32767 becomes 0, and 0 becomes -32767. The wet amount
        // below is a plain level scaled by the mix.
        mEngine->SetParam(P::FX_DRY, in.mTunnelDryB - 32767);
        mEngine->SetParam(P::FX_AMOUNT, (v * in.mTunnelWetB) / 32768);
        mEngine->SetParam(P::FILTERS_FILTER, std::min(int(in.mEngineCutoff), GetDMixOutput(8, kDMixCutoff)));
        mEngine->SetParam(P::FILTERS_FILTER_RND, 0);
        mEngine->SetParam(P::FILTERS_FILTER_Trig, 0);
        mEngine->CommitMemberData();
    }
    // Stands outside the engine module's block, so the transmission is updated even for a car
    // whose engine names no bank.
    if (mTranny) {
        using T = Csis::CAR_TRANNY::Param;
        // A speed of 20 gives a magnitude of 300.
        mTranny->SetParam(T::Magnitude, int(15.0f * in.mSpeed));
        mTranny->SetParam(T::VOL, GetDMixOutput(4, kDMixVolume));
        mTranny->SetParam(T::AZIMUTH, GetDMixOutput(0, kDMixAzimuth));
        mTranny->SetParam(T::PITCH_OFFSET, GetDMixOutput(7, kDMixPitch));
        mTranny->SetParam(T::REVERB_AND_FILTERS_LoPass, GetDMixOutput(8, kDMixCutoff));
        mTranny->SetParam(T::REVERB_AND_FILTERS_Wet, in.mTunnelWetB);
        mTranny->SetParam(T::REVERB_AND_FILTERS_Dry, in.mTunnelDryB);
        mTranny->SetParam(T::Single_Shot, in.mClutchPosition < 1.0f ? 1 : 0);
        mTranny->CommitMemberData();
    }
}

// The frequency voice 0 is asked for: below the recording's lowest rpm its
// lowest cycles are played slower (scale < 1).
float CARSFX_QuentaEngine::VoiceFrequency(float& scale) const {
    float f = mCurrentRPM;
    scale = 1.0f;
    const float low = mVoices[0].mLowRPM;
    // With a lowest rpm of 1000 and the engine at 600, the voice is asked for 1000 and the scale
    // is 0.6, which MixOfVoices turns into a lower playback pitch. The test on low avoids dividing
    // by 0 before a voice has its data.
    if (f < low && low > 0.0f) {
        f = low;
        scale = mCurrentRPM / low;
    }
    return f;
}

// A voice that never started has a negative handle and is skipped. Both callers hold the sound
// system's critical section around this, so the six settings change together.
void CARSFX_QuentaEngine::SetVoiceParams(int i, int level, int azimuth, int pitchMult, int lowPass, int dry, int effect) {
    const int h = mVoices[i].mVoice;
    if (h < 0) return;
    SNDvol(h, level);
    SND3dpos(h, azimuth, 0);
    SNDpitchmult(h, pitchMult);
    SNDCTRL_lowpass(h, lowPass);
    SNDCTRL_drylevel(h, dry);
    SNDfxlevel(h, 0, effect);
}

namespace {
int Clamp127(int v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
} // namespace

// Brings two 0 to 32767 factors down to the library's 0 to 127: full by full is 32766 / 256 = 127,
// and a layer of 16384 at full mix gives 63.
int CARSFX_QuentaEngine::VoiceLevel(int layer, int mix) { return Clamp127((layer * mix) / 32768 / 256); }

void CARSFX_SingleQuentaEng::RequestEngineData() {
    const EngineAudioAttributes a = Attributes();
    const int context = Context();
    mBankFlag = 1;
    // The AI contexts have slots of their own, so their engines do not take the player's.
    if (context == 1 || context == 2) {
        LoadAsset(a.mEngineBank, eSNDPATH_ENGINE, 0, eBANK_SLOT_AI_AEMS_ENGINE, true);
        LoadAsset(a.mQuentaData, eSNDPATH_ENGINE_QNT, eSNDDATATYPE_RAW, eBANK_SLOT_AI_QNTA_ENGINE, true);
    } else {
        LoadAsset(a.mEngineBank, eSNDPATH_ENGINE, 0, eBANK_SLOT_PLAYER_AEMS_ENGINE, true);
        LoadAsset(a.mQuentaData, eSNDPATH_ENGINE_QNT, eSNDDATATYPE_RAW, eBANK_SLOT_PLAYER_QNTA_ENGINE, true);
    }
    // Nothing to wait for: the engine starts at once (and sounds nothing).
    if (!*a.mEngineBank && !*a.mQuentaData) InitSFX();
}

// Always uses the player's slots, whatever the context, and needs a third one for the off-throttle
// recording.
void CARSFX_DualQuentaEng::RequestEngineData() {
    const EngineAudioAttributes a = Attributes();
    mBankFlag = 1;
    LoadAsset(a.mEngineBank, eSNDPATH_ENGINE, 0, eBANK_SLOT_PLAYER_AEMS_ENGINE, true);
    LoadAsset(a.mQuentaData, eSNDPATH_ENGINE_QNT, eSNDDATATYPE_RAW, eBANK_SLOT_PLAYER_QNTA_ENGINE, true);
    LoadAsset(a.mQuentaDataOff, eSNDPATH_ENGINE_QNT, eSNDDATATYPE_RAW, eBANK_SLOT_PLAYER_QNTD_ENGINE, true);
    if (!*a.mEngineBank && !*a.mQuentaData && !*a.mQuentaDataOff) InitSFX();
}

// Works out what all voices of an engine share in one update; the levels are left to the callers
// because they differ by voice.
CARSFX_QuentaEngine::VoiceMix CARSFX_QuentaEngine::MixOfVoices(const EngineSoundInputs& in) const {
    VoiceMix v;
    v.mMix = GetDMixOutput(3, kDMixVolume);
    // Also fills in mScale by reference, so it must run before the pitch below is computed from
    // it.
    v.mFrequency = VoiceFrequency(v.mScale);
    v.mDry = Clamp127(in.mTunnelDryA / 256);
    // The divisor is 32768 x 256, the two steps of VoiceLevel in one: full wet at full mix gives
    // 127.
    v.mEffect = Clamp127((in.mTunnelWetA * v.mMix) / 8388608);
    v.mAzimuth = GetDMixOutput(0, kDMixAzimuth);
    // 4096 is the recording's own pitch. A scale of 0.6 at a mix multiplier of 1 gives 2457.
    v.mPitch = int(4096.0f * v.mScale * mPitchMult);
    return v;
}

void CARSFX_QuentaEngine::RetargetVoice(int i, const VoiceMix& v) {
    QuentaSynthesis* s = mVoices[i].mSynth;
    if (!s) return;
    // Glides to the new rpm over kGlideMs instead of jumping, so the rpm really played trails the
    // one asked for.
    s->UpdateFrequency(v.mFrequency, kGlideMs);
    // The rpm the voice plays, for the module: the first voice's.
    if (i == 0) mCurrentRPM = 120.0f * v.mScale * s->GetCurrentPitch();
}

void CARSFX_SingleQuentaEng::SetQuentaParams() {
    if (!mStarted) return;
    const EngineSoundInputs in = ReadInputs();
    const VoiceMix v = MixOfVoices(in);
    mLevel0 = VoiceLevel(in.mLayer[2], v.mMix);
    // Keeps the voice's settings of one update together with respect to the sound system's own
    // processing.
    SNDSYS_entercritical();
    SetVoiceParams(0, mLevel0, v.mAzimuth, v.mPitch, int(in.mLowPassCutoff), v.mDry, v.mEffect);
    SNDSYS_leavecritical();
    RetargetVoice(0, v);
}

void CARSFX_DualQuentaEng::SetQuentaParams() {
    if (!mStarted) return;
    const EngineSoundInputs in = ReadInputs();
    // Taken once for both voices. Retargeting voice 0 rewrites mCurrentRPM, which VoiceFrequency
    // reads, so working it out again for voice 1 would give the two different targets.
    const VoiceMix v = MixOfVoices(in);
    int lowPass = int(in.mLowPassCutoff);
    // A mix without an engine cutoff channel reads 0 there: no filter from the mix then.
    if (const int mixCutoff = GetDMixOutput(8, kDMixCutoff); mixCutoff > 0) lowPass = std::min(lowPass, mixCutoff);
    mLevel0 = VoiceLevel(in.mLayer[2], v.mMix);
    mLevel1 = VoiceLevel(in.mLayer[3], v.mMix);
    // One section around both voices, so the change of balance between on-throttle and
    // off-throttle takes effect as a pair.
    SNDSYS_entercritical();
    SetVoiceParams(0, mLevel0, v.mAzimuth, v.mPitch, lowPass, v.mDry, v.mEffect);
    RetargetVoice(0, v);
    SetVoiceParams(1, mLevel1, v.mAzimuth, v.mPitch, lowPass, v.mDry, v.mEffect);
    RetargetVoice(1, v);
    SNDSYS_leavecritical();
}

// ---- Data and lookups -------------------------------------------------------------------------

void* GetQuentaData(const char* name) {
    // An absent attribute arrives here as an empty name and counts as having no data.
    if (!gAEMSMgr || !name || !*name) return nullptr;
    const int i = gAEMSMgr->IsAssetLoaded(Attrib::StringKey(name));
    if (i < 0) return nullptr;
    const stSndDataLoadParams& e = gAEMSMgr->GetAsset(i);
    // An asset loaded into a bank slot has its bytes in the slot's buffer; otherwise they are in
    // the entry's own block. The image is lent, not handed over.
    void* image = e.mSlot ? static_cast<void*>(e.mSlot->mBuffer) : e.mData;
    if (!image) return nullptr;
    DataFault fault;
    // The whole image is checked before a voice may bind to it. A negative size is passed as 0,
    // since converting it to size_t would give a huge length. A failed check is logged with its
    // offset, and the caller sees it as data not loaded.
    if (!QuentaFormat::Check(image, size_t(e.mSize > 0 ? e.mSize : 0), &fault)) {
        OSReport("sound data: %s%s @0x%llx: %s\n", g_DataPaths[eSNDPATH_ENGINE_QNT], name,
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return nullptr;
    }
    return image;
}

// The type is checked before the cast because the module-only engine has no voices. That kind and
// a null engine both answer -1.
int EngineObjectVoice(const SFX_Base* engine) {
    if (!engine || !engine->GetTypeInfo()->HasAncestor(&CARSFX_QuentaEngine::s_TypeInfo)) return -1;
    return static_cast<const CARSFX_QuentaEngine*>(engine)->SoundingVoice();
}

// ---- Registration ------------------------------------------------------------------------------

const SndBase::TypeInfo CARSFX_EngineBase::s_TypeInfo{SndBase::kAbstractClassID, "CARSFX_EngineBase", &CARSFX::s_TypeInfo, nullptr};
// Abstract kinds have no create function. They are registered as parents so that HasAncestor, as
// in EngineObjectVoice, recognises the concrete engines below them.
const SndBase::TypeInfo CARSFX_QuentaEngine::s_TypeInfo{SndBase::kAbstractClassID, "CARSFX_QuentaEngine", &CARSFX_EngineBase::s_TypeInfo, nullptr};
const SndBase::TypeInfo CARSFX_AEMSEngine::s_TypeInfo{0x00020000, "CARSFX_AEMSEngine", &CARSFX_EngineBase::s_TypeInfo, &CreateEngineSfx<CARSFX_AEMSEngine>};
const SndBase::TypeInfo CARSFX_SingleQuentaEng::s_TypeInfo{0x00020010, "CARSFX_SingleQuentaEng", &CARSFX_QuentaEngine::s_TypeInfo, &CreateEngineSfx<CARSFX_SingleQuentaEng>};
const SndBase::TypeInfo CARSFX_DualQuentaEng::s_TypeInfo{0x00020020, "CARSFX_DualQuentaEng", &CARSFX_QuentaEngine::s_TypeInfo, &CreateEngineSfx<CARSFX_DualQuentaEng>};

namespace {
// The bool exists for its initialiser, which offers the three concrete engines to the state
// manager during static initialisation. A new engine kind has to be added here as well as given
// its type info.
const bool sEnginesProvided = [] {
    CSTATEMGR_Base::ProvideClass(&CARSFX_AEMSEngine::s_TypeInfo);
    CSTATEMGR_Base::ProvideClass(&CARSFX_SingleQuentaEng::s_TypeInfo);
    CSTATEMGR_Base::ProvideClass(&CARSFX_DualQuentaEng::s_TypeInfo);
    return true;
}();
} // namespace
