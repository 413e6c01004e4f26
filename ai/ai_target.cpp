// AI targets: the list of all targets, the set of objects that may be aimed
// at, and the refresh of a target's place and its owner's view of it.
#include "ai/ai_target.h"

#include "foundation/utl/fast_vector.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include <cmath>

namespace {

// Both ends are null while no target exists. The constructor appends at sTail and the destructor
// unlinks, so every walk from sHead meets live targets in creation order.
AITarget* sHead = nullptr;
AITarget* sTail = nullptr;

// The static inside the function is built on first use, so a registration made while other globals
// are still being set up finds a constructed vector.
UTL::FastVector<ISimable*>& ValidTargets() {
    static UTL::FastVector<ISimable*> sValid;
    return sValid;
}

} // namespace

AITarget::AITarget(ISimable* owner) : mOwner(owner) {
    mPrev = sTail;
    (sTail != nullptr ? sTail->mNext : sHead) = this;
    sTail = this;
}

// Unlinks from both neighbours without a search; removing the only target sets sHead and sTail
// back to null.
AITarget::~AITarget() {
    (mPrev != nullptr ? mPrev->mNext : sHead) = mNext;
    (mNext != nullptr ? mNext->mPrev : sTail) = mPrev;
}

// Each call adds an entry and UnRegister removes one, so the two calls must be paired.
void AITarget::Register(ISimable* object) { ValidTargets().push_back(object); }

void AITarget::UnRegister(ISimable* object) {
    UTL::FastVector<ISimable*>& valid = ValidTargets();
    for (unsigned i = 0; i < valid.size(); ++i) {
        if (valid[i] != object) continue;
        valid.erase(valid.begin() + i);
        // Targets hold plain pointers. Clearing them here keeps TrackInternal from reading the
        // object once it is gone.
        for (AITarget* t = sHead; t != nullptr; t = t->mNext)
            if (t->mObject == object) t->Clear();
        return;
    }
}

bool AITarget::CanAquire(const ISimable* object) {
    for (ISimable* s : ValidTargets())
        if (s == object) return true;
    return false;
}

void AITarget::Track(const ISimable* object) {
    for (AITarget* t = sHead; t != nullptr; t = t->mNext)
        if (t->mObject == object || t->mOwner == object) t->TrackInternal();
}

void AITarget::TrackAll() {
    for (AITarget* t = sHead; t != nullptr; t = t->mNext) t->TrackInternal();
}

// A place keeps its position and direction as given, and only the owner's view of it changes. An
// object without a rigid body leaves mDirection as it was.
void AITarget::TrackInternal() {
    if (!mAcquired) return;
    if (mObject != nullptr) {
        mPosition = mObject->GetPosition();
        if (const IRigidBody* body = mObject->GetRigidBody()) body->GetForwardVector(mDirection);
    }
    if (mOwner == nullptr) return;
    const UMath::Vector3& o = mOwner->GetPosition();
    const float dx = mPosition.x - o.x, dy = mPosition.y - o.y, dz = mPosition.z - o.z;
    mDistanceTo = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With the owner at the origin and the target at (3, 0, 4), the distance is 5 and the
    // direction (0.6, 0, 0.8). A zero distance gives a zero vector instead of a division by zero.
    mDirectionTo = mDistanceTo > 0.0f ? UMath::Vector3{dx / mDistanceTo, dy / mDistanceTo, dz / mDistanceTo}
                                      : UMath::Vector3{0.0f, 0.0f, 0.0f};
}

void AITarget::Aquire(ISimable* object) {
    if (mAcquired && object == mObject) return;
    Clear();
    if (object == nullptr || !CanAquire(object)) return;
    mObject = object;
    mAcquired = true;
    TrackInternal();
}

void AITarget::Aquire(const UMath::Vector3& position) {
    Clear();
    mPosition = position;
    mAcquired = true;
    TrackInternal();
}

void AITarget::Aquire(const UMath::Vector3& position, const UMath::Vector3& direction, bool flag) {
    Clear();
    mPosition = position;
    mDirection = direction;
    mFlag = flag;
    mAcquired = true;
    TrackInternal();
}

void AITarget::Aquire(const AITarget* other) {
    if (other == this || other == nullptr || !other->mAcquired) return;
    // Goes through the other overloads, so an object must still be registered. For a place only
    // the position is taken over.
    if (other->mObject != nullptr) Aquire(other->mObject);
    else Aquire(other->mPosition);
}

void AITarget::Clear() {
    mAcquired = false;
    mFlag = false;
    mObject = nullptr;
    mPosition = mDirection = mDirectionTo = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mDistanceTo = 0.0f;
}
