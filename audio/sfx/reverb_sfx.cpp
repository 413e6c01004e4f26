// The reverb object: its preset files, the shared effect processor, the wet
// sends it scales and the preset switch at the tunnel controller's reset.
#include "audio/sfx/reverb_sfx.h"

#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/aems_manager.h"
#include "audio/system/car_sound_readings.h"
#include "audio/system/uqx_sound.h"
#include "foundation/base/data_fault.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/system/snd_system.h"

#include <new>

namespace {

SndBase* CreateReverbSfx(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(SFXObj_Reverb), SFXObj_Reverb::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) SFXObj_Reverb : nullptr;
}

// A preset file's image as the listing holds it; null while it is not in,
// and null for an image the effect processor would refuse, reported with
// the file and the offset of its fault.
void* ReverbPresetImage(const char* name) {
    const int i = gAEMSMgr ? gAEMSMgr->IsAssetLoaded(Attrib::StringKey(name)) : -1;
    if (i < 0) return nullptr;
    const stSndDataLoadParams& e = gAEMSMgr->GetAsset(i);
    void* image = e.mSlot ? static_cast<void*>(e.mSlot->mBuffer) : e.mData;
    if (!image) return nullptr;
    DataFault fault;
    if (!SNDFX_checkpreset(image, u32(e.mSize > 0 ? e.mSize : 0), &fault)) {
        OSReport("sound data: %s%s @0x%llx: %s\n", g_DataPaths[eSNDPATH_FXEDIT], name,
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return nullptr;
    }
    return image;
}

} // namespace

static_assert(SFXObj_Reverb::kPresets == ReverbPresetKeys::kPresets);
Snd::GlobalFxProcessor* SFXObj_Reverb::m_pFXEditModule[2] = {};
int SFXObj_Reverb::sInstalled = -1;

bool SFXObj_Reverb::InFrontEnd() const {
    if (g_pUqXSound) return g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND;
    // Without the audio system (tests), the world the state's manager entered.
    const CSTATEMGR_Base* m = GetOwner() ? GetOwner()->GetManager() : nullptr;
    return m && m->GetWorldMode() == eSND_GAMEMODE_FRONTEND;
}

void SFXObj_Reverb::Install(int slot) {
    sInstalled = slot;
    if (UqXSound::IsTracing()) OSReport("audio: reverb preset %s for module %d\n", ReverbPresetKeys::kFiles[slot], slot);
    if (m_pFXEditModule[0]) m_pFXEditModule[0]->SetCustom(m_pFXEditPatch[slot]);
}

void SFXObj_Reverb::AttachController(SFXCTL* c) {
    if (c && c->GetIndex() == 4) mTunnel = dynamic_cast<TunnelSoundReadings*>(c);
}

void SFXObj_Reverb::SetupSFX(CSTATE_Base* state) {
    CARSFX::SetupSFX(state);
    // The first state's object starts the processors afresh; the others share them.
    if (state && state->GetStateNumber() == 0) m_pFXEditModule[0] = m_pFXEditModule[1] = nullptr;
}

void SFXObj_Reverb::SetupLoadData() {
    mHold.Restart();
    mLoadHeld = mHold.Held();
    if (!mLoadHeld) RequestPresets();
}

void SFXObj_Reverb::RequestPresets() {
    // A file named in two slots is asked for twice and listed once.
    for (const char* file : ReverbPresetKeys::kFiles) LoadAsset(file, eSNDPATH_FXEDIT, eSNDDATATYPE_RAW, eBANK_SLOT_NONE, true);
}

void SFXObj_Reverb::InitSFX() {
    CARSFX::InitSFX();
    mUserByte = 0;
    void* images[kPresets] = {};
    for (int s = 0; s < kPresets; ++s)
        if (!(images[s] = ReverbPresetImage(ReverbPresetKeys::kFiles[s]))) return; // no processor without every preset
    for (int s = 0; s < kPresets; ++s) m_pFXEditPatch[s] = images[s];
    mUserByte = 1;
    // Each object makes the processor anew once its files are in: the last car's stands.
    if (m_pFXEditModule[0]) m_pFXEditModule[0]->Release();
    m_pFXEditModule[0] = nullptr;
    Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceSoftware, 0, &m_pFXEditModule[0]);
    if (InFrontEnd()) {
        Install(kFrontEndPreset);
        return;
    }
    Install(kInGamePreset);
    // The tunnel controller starts on the processor's module.
    if (mTunnel) mTunnel->SetCurrentReverbType(kInGamePreset, 0);
}

void SFXObj_Reverb::UpdateParams(float) {
    if (!IsStarted() || !mTunnel || InFrontEnd()) return;
    // Arithmetic shifts, as the engines' sends expect: an odd level loses its half step.
    const int v = GetDMixOutput(0, kDMixVolume);
    mTunnel->mOutputs[2] = (v * mTunnel->mOutputs[2]) >> 15;
    mTunnel->mOutputs[0] = (v * mTunnel->mOutputs[0]) >> 15;
}

void SFXObj_Reverb::ProcessUpdate() {
    if (mLoadHeld && !mHold.Held()) {
        mLoadHeld = false;
        RequestPresets();
    }
    if (!IsStarted() || !mTunnel || !mTunnel->mReverbOwner || InFrontEnd() || !mTunnel->mResetRequest) return;
    if (!m_pFXEditModule[0]) return;
    const int slot = mTunnel->mCurrentModule;
    if (slot < 0 || slot >= kPresets) return;
    SNDSYS_service();
    m_pFXEditModule[0]->Reset();
    Install(slot);
}

void SFXObj_Reverb::Destroy() {
    for (Snd::GlobalFxProcessor*& p : m_pFXEditModule) {
        if (p) p->Release();
        p = nullptr;
    }
    for (void*& p : m_pFXEditPatch) p = nullptr;
    sInstalled = -1;
    mUserByte = 0;
}

const SndBase::TypeInfo SFXObj_Reverb::s_TypeInfo{0x000200D0, "SFXObj_Reverb", &CARSFX::s_TypeInfo, &CreateReverbSfx};

bool SFXObj_Reverb::Provide() { return CSTATEMGR_Base::ProvideClass(&s_TypeInfo); }

namespace {
const bool sReverbProvided = SFXObj_Reverb::Provide();
}

