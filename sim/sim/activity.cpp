// The activity base and its collector family.
#include "sim/sim/activity.h"

#include "sim/sim/garbage.h"

namespace Sim {
namespace {
// Enters activities in the garbage family and gives each one its attachment list. The attachment
// calls pass straight to that list and answer false when there is none.
const Internal::GarbageFamilyRegistration<Activity, 40> sActivityFamily(Internal::kGarbageActivities);
}

Activity::Activity(unsigned interfaces)
    : Object(interfaces + 3), IActivity(this), IAttachable(this),
      mAttachments(new Attachments(static_cast<IAttachable*>(this))) {}

Activity::~Activity() {
    // Deleting the list detaches everything, and the other sides call back into IsAttached
    // meanwhile, so the pointer is cleared only afterwards. OnDetached reaches the empty version
    // here, as the derived part is already destroyed.
    delete mAttachments;
    mAttachments = nullptr;
}

void Activity::Release() { ReleaseGC(); }

bool Activity::Attach(UCOM::IUnknown* object) { return mAttachments != nullptr && mAttachments->Attach(object); }
bool Activity::Detach(UCOM::IUnknown* object) { return mAttachments != nullptr && mAttachments->Detach(object); }
bool Activity::IsAttached(const UCOM::IUnknown* object) const {
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}
void Activity::OnAttached(IAttachable*) {}
void Activity::OnDetached(IAttachable*) {}
const IAttachable::List* Activity::GetAttachments() const { return mAttachments; }

} // namespace Sim
