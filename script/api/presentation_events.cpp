// The presentation events the tables own: handed to their receivers when run.
#include "script/api/presentation_events.h"

#include "sim/iface/presentation_calls.h"

namespace ScriptApi {

ESndGameState::~ESndGameState() { Sim::Call(Sim::gPresentationCalls.mSndGameState, mState, mOn); }

EPause::~EPause() { Sim::Call(Sim::gPresentationCalls.mPause, mReason, mOn); }

} // namespace ScriptApi
