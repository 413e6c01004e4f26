// The main state's speech, front-end HUD and ambience objects.
#include "audio/sfx/main_map_sfx.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/sound_parts.h"
#include "audio/system/uqx_sound.h"

#include <new>

int PROTOTYPE_CROWD_EMITTER = 0;

namespace {

constexpr float kPCEx = 18.0f, kPCEy = 28.0f, kPCEz = 16.0f;

// Passing null as the object empties the slot, which is how the destructors below withdraw
// themselves. With no sound system present the call does nothing, so an object can also be
// destroyed after the system is gone.
void Register(SFX_Base* object, int number) {
    if (g_pUqXSound) g_pUqXSound->SetSFXBaseObject(object, 0, number, 0);
}

template <class T>
SndBase* Create(unsigned fromTop) {
    // The memory comes from the audio allocator under the type's name. When it returns null the
    // factory returns null too, and no constructor runs.
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

} // namespace

// ---- speech ----

SFXObj_Speech::~SFXObj_Speech() { Register(nullptr, 0); }

void SFXObj_Speech::AttachController(SFXCTL* c) {
    // The cast is unchecked: the index alone decides that the controller is a position controller.
    // Other indices are ignored.
    if (c && c->GetIndex() == kVoiceActorController) mVoiceController = static_cast<SFXCTL_3DObjPos*>(c);
}

void SFXObj_Speech::InitSFX() {
    SFX_Base::InitSFX();
    if (mVoiceController) mVoiceController->AssignPositionVector(&mVoicePosition);
    Register(this, 0);
}

void SFXObj_Speech::UpdateParams(float) {
    // While the switch is 0 the position keeps its last value, so turning the switch off again
    // does not move the voice back to the origin.
    if (PROTOTYPE_CROWD_EMITTER != 0) mVoicePosition = bVector3(kPCEx, kPCEy, kPCEz);
}

// ---- front-end HUD ----

SFXObj_FEHUD::~SFXObj_FEHUD() { Register(nullptr, 6); }

void SFXObj_FEHUD::InitSFX() {
    SFX_Base::InitSFX();
    Register(this, 6);
}

void SFXObj_FEHUD::UpdateMixerOutputs() {
    Velmoro::DMixIO* io = GetDMixIOPtr();
    // Without a mixer link, or a link without an input block, there is nowhere to write and the
    // frame is skipped.
    if (io == nullptr || io->GetInputBlock() == nullptr) return;
    // Input 15 is left as it was written last.
    for (int i = 0; i < kFlowInputs; ++i) io->SetDMixInput(i, GameFlowSndState[i]);
}

// ---- ambience ----

void SFXObj_Ambience::InitSFX() {
    SFX_Base::InitSFX();
    Register(this, 1);
}

// ---- world objects ----

void SFXObj_WorldObject::AttachController(SFXCTL* c) {
    if (c && c->GetIndex() == kFountainController) mFountainController = static_cast<SFXCTL_3DObjPos*>(c);
}

void SFXObj_WorldObject::InitSFX() {
    SFX_Base::InitSFX();
    // The controller has to be attached before this runs, otherwise nothing is placed.
    if (mFountainController == nullptr) return;
    // The state's position: a fountain stands still, so no velocity. The
    // controller only reads through the vector.
    const auto* state = dynamic_cast<const CSTATE_WorldObject*>(GetOwner());
    // An owner of another state type makes the cast yield null, which leaves the controller
    // without a position.
    mFountainController->AssignPositionVector(state ? const_cast<bVector3*>(state->GetPosition()) : nullptr);
    mFountainController->AssignVelocityVector(nullptr);
}

// Clears both vectors so that a controller kept by a detached state no longer refers to the old
// fountain; its distance input then reads -1.
void SFXObj_WorldObject::Detach() {
    if (mFountainController == nullptr) return;
    mFountainController->AssignPositionVector(nullptr);
    mFountainController->AssignVelocityVector(nullptr);
}

const SndBase::TypeInfo SFXObj_Speech::s_TypeInfo{0x00000000, "SFXObj_Speech", &SFX_Base::s_TypeInfo, &Create<SFXObj_Speech>};
const SndBase::TypeInfo SFXObj_FEHUD::s_TypeInfo{0x00000060, "SFXObj_FEHUD", &SFX_Base::s_TypeInfo, &Create<SFXObj_FEHUD>};
const SndBase::TypeInfo SFXObj_Ambience::s_TypeInfo{0x00000010, "SFXObj_Ambience", &SFX_Base::s_TypeInfo, &Create<SFXObj_Ambience>};
const SndBase::TypeInfo SFXObj_WorldObject::s_TypeInfo{0x00050000, "SFXObj_WorldObject", &SFX_Base::s_TypeInfo, &Create<SFXObj_WorldObject>};

namespace {
// Runs during static initialisation, after the type records defined above it in this file. The &&
// chain stops at the first class refused, leaving the later ones unregistered.
const bool sMainMapProvided = CSTATEMGR_Base::ProvideClass(&SFXObj_Speech::s_TypeInfo) &&
                       CSTATEMGR_Base::ProvideClass(&SFXObj_FEHUD::s_TypeInfo) &&
                       CSTATEMGR_Base::ProvideClass(&SFXObj_Ambience::s_TypeInfo) &&
                       CSTATEMGR_Base::ProvideClass(&SFXObj_WorldObject::s_TypeInfo);
} // namespace
