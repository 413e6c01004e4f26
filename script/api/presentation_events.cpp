// The presentation events the tables own: handed to their receivers when run.
#include "script/api/presentation_events.h"

#include "sim/iface/presentation_calls.h"

namespace ScriptApi {

const EventSys::EventDefinition EPause::EventDefinition{stringhash32("EPause"), "EPause", 0, nullptr, 0, nullptr, 4};
namespace {
const EventSys::EventRegistration sRegisterPause(EPause::EventDefinition);
} // namespace

EPause::~EPause() { Sim::Call(Sim::gPresentationCalls.mPause, mReason, mOn); }
const char* EPause::GetEventName() const { return EventDefinition.mName; }

} // namespace ScriptApi
