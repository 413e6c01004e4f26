// Forwarding animation sound events to Csis functions.
#include "audio/anim_sound_events.h"

void AnimCsisEventHandler::HandleEvent(const UqGL4Anim::EventRecord&, float, void* context) {
    auto* params = static_cast<UqGL4Anim::CsisParams*>(context);
    if (!params || !mId) return;
    auto* record = reinterpret_cast<Csis::Parameter*>(params->mValues);
    mLastResult = Csis::Function::Call(&mHandle, record);
    // Any other code, success included, ends here, so an event is never sent twice.
    if (mLastResult != Csis::kErrUnbound && mLastResult != Csis::kErrNoEntry) return;
    // If binding fails, mLastResult keeps the first call's code.
    if (mHandle.Set(mId) != Csis::kOk) return;
    mLastResult = Csis::Function::Call(&mHandle, record);
}
