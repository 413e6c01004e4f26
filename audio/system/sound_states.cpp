// The least sound-object model: the main map's state with its cut-scene stream object.
#include "audio/system/sound_states.h"

#include "foundation/memory/heap.h"

#include <new>

float SndBase::m_fDeltaTime = 0.0f;
float SndBase::m_fRunningTime = 0.0f;
int CSTATEMGR_Base::sRegistrations = 0;

CSTATE_Base* CSTATEMGR_Base::GetFreeState() const {
    for (int i = 0; i < mNumStates; ++i)
        if (!mStates[i]->IsAttached()) return mStates[i];
    return nullptr;
}

void CSTATEMGR_Base::AddState(CSTATE_Base* state) {
    if (mNumStates < kMaxStates) mStates[mNumStates++] = state;
    else delete state;
}

void CSTATEMGR_Base::DeleteStates() {
    for (int i = 0; i < mNumStates; ++i) {
        delete mStates[i];
        mStates[i] = nullptr;
    }
    mNumStates = 0;
}

void CSTATEMGR_Base::ClearClassLists() { sRegistrations = 0; }
void CSTATEMGR_Base::RegisterStates() { ++sRegistrations; }
void CSTATEMGR_Base::RegisterSFX() { ++sRegistrations; }

void SFXObj_NISStream::QueueNISStream(unsigned long key, int, ReadyCallback, bool buttonThrough, bool) {
    mKey = key;
    mQueued = true;
    mButtonThrough = buttonThrough;
}

CSTATEMGR_Main::~CSTATEMGR_Main() { ExitWorld(); }

void CSTATEMGR_Main::EnterWorld(eSndGameMode mode) {
    CSTATEMGR_Base::EnterWorld(mode);
    if (GetStateCount() > 0) return;
    CSTATE_Base* state = new ("AUD:CSTATE_Main") CSTATE_Base;
    mNISStream = new ("AUD:SFXObj_NISStream") SFXObj_NISStream;
    state->SetSFXObject(kNISStreamNumber, mNISStream);
    AddState(state);
}

void CSTATEMGR_Main::ExitWorld() {
    CSTATEMGR_Base::ExitWorld();
    DeleteStates();
    delete mNISStream;
    mNISStream = nullptr;
}
