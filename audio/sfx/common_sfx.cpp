// The common effects: the photo camera and the three one-shots, started by
// MMiscSound and released once they end, and the race's common banks.
#include "audio/sfx/common_sfx.h"

#include "audio/sfx/engine_sfx.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/uqx_sound.h"
#include "messages/message.h"
#include "messages/message_ports.h"
#include "sim/attrib/attrib.h"

#include <new>

namespace {

int GameRaceMode() { return gUqXSoundGameCalls.mGetRaceMode ? gUqXSoundGameCalls.mGetRaceMode() : -1; }

template <class T>
void ReleaseEffect(T*& m) {
    delete m;
    m = nullptr;
}

// A one-shot has ended when only the object's own reference is left.
template <class T>
void ReleaseIfEnded(T*& m) {
    if (m && m->GetRefCount() <= 1) ReleaseEffect(m);
}

// Element `index` of the main audio settings' common banks: empty for none.
const char* CommonBank(unsigned index) { return AudioSettingString(AudioSystemKeys::kCommonBanks, index); }

void QueueCommon(SndBase& owner, const char* name, eSNDDATAPATH folder, eBANK_SLOT_TYPE slot) {
    if (!gAEMSMgr || !*name) return;
    stSndAssetQueue r;
    r.mAsset.mDataType = eSNDDATATYPE(4);
    r.mAsset.mFileName = Attrib::StringKey(name);
    r.mAsset.mPath = folder;
    r.mAsset.mTop = true;
    r.mOwner = &owner;
    gAEMSMgr->QueueFileLoad(r, slot);
}

// As the engines' (CARSFX_EngineBase::sLoadsHeld): no read while a race or
// the front end loads. In the front end the hold lifts once its sound is in
// (the race's never comes there, and the menus' bank is the front end's).
bool LoadsHeld() {
    if (g_pUqXSound && g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND) return !AreAemsFrontEndLoaded();
    return CARSFX_EngineBase::sLoadsHeld && CARSFX_EngineBase::sLoadsHeld();
}

SndBase* CreateCommon(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(SFX_Common), SFX_Common::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) SFX_Common : nullptr;
}

} // namespace

int (*SFX_Common::sRaceMode)() = &GameRaceMode;
int SFX_Common::sEffectsMade = 0;

SFX_Common::SFX_Common() {
    mHandler = Verude::Handler::Create<MMiscSound, SFX_Common, SFX_Common>(this, &SFX_Common::MsgPlayMiscSound,
                                                                           Verude::kPortSnd, 0);
}

SFX_Common::~SFX_Common() {
    Verude::Handler::Destroy(mHandler);
    ReleaseEffect(mCamera);
    ReleaseEffect(mSound1);
    ReleaseEffect(mSound3);
    ReleaseEffect(mSound4);
}

const Csis::ModuleBinding<6>* SFX_Common::GetEffect(int sound) const {
    return sound == 1 ? mSound1 : sound == 3 ? mSound3 : sound == 4 ? mSound4 : nullptr;
}

void SFX_Common::MsgPlayMiscSound(const MMiscSound& message) {
    const int s = int(message.GetSoundID());
    // A one-frame pulse: ProcessUpdate clears inputs 0 to 4 each frame.
    if (s >= 0 && s < 16)
        if (Velmoro::DMixIO* io = GetDMixIOPtr()) io->SetDMixInput(s, 32767);
    const int before = (mCamera != nullptr) + (mSound1 != nullptr);
    switch (s) {
    case 1:
        if (!mSound1) mSound1 = Csis::NewBinding<Csis::FX_UVES>(0);
        break;
    case 2:
        if (!mCamera) mCamera = Csis::NewBinding<Csis::FX_Camera>(0, GetDMixOutput(0, kDMixVolume));
        break;
    case 3:
        ReleaseEffect(mSound3);
        mSound3 = Csis::NewBinding<Csis::FX_UVES>(2);
        break;
    case 4:
        ReleaseEffect(mSound4);
        mSound4 = Csis::NewBinding<Csis::FX_UVES>(1);
        break;
    default: break;
    }
    if (s == 3 || s == 4 || (mCamera != nullptr) + (mSound1 != nullptr) > before) ++sEffectsMade;
}

void SFX_Common::ProcessUpdate() {
    if (mLoadHeld && !LoadsHeld()) {
        mLoadHeld = false;
        RequestCommonBanks();
    }
    ReleaseIfEnded(mCamera);
    if (mCamera) {
        mCamera->SetParam(Csis::FX_Camera::Volume, GetDMixOutput(0, kDMixVolume));
        mCamera->CommitMemberData();
    }
    const struct { Csis::FX_UVES** mEffect; int mOutput; } effects[] = {{&mSound1, 2}, {&mSound3, 3}, {&mSound4, 4}};
    for (const auto& e : effects) {
        ReleaseIfEnded(*e.mEffect);
        if (!*e.mEffect) continue;
        (*e.mEffect)->SetParam(Csis::FX_UVES::Volume, GetDMixOutput(e.mOutput, kDMixVolume));
        (*e.mEffect)->CommitMemberData();
    }
    if (Velmoro::DMixIO* io = GetDMixIOPtr())
        for (int i = 0; i < 5; ++i) io->SetDMixInput(i, 0);
}

void SFX_Common::SetupLoadData() {
    mLoadHeld = LoadsHeld();
    if (!mLoadHeld) RequestCommonBanks();
}

void SFX_Common::RequestCommonBanks() {
    const int mode = sRaceMode ? sRaceMode() : -1;
    if (mode == 4) QueueCommon(*this, CommonBank(2), eSNDPATH_GLOBAL, eBANK_SLOT_AI_AEMS_ENGINE);
    QueueCommon(*this, CommonBank(1), eSNDPATH_GLOBAL, eBANK_SLOT_NONE);
    if (g_pUqXSound && g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND)
        QueueCommon(*this, CommonBank(0), eSNDPATH_FE, eBANK_SLOT_NONE);
}

const SndBase::TypeInfo SFX_Common::s_TypeInfo{0x00000030, "SFX_Common", &SFX_Base::s_TypeInfo, &CreateCommon};

namespace {
const bool sCommonProvided = CSTATEMGR_Base::ProvideClass(&SFX_Common::s_TypeInfo);
} // namespace
