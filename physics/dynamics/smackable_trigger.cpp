// The knockable model's trigger box: made, registered, moved and removed with
// the model's environment.
#include "physics/dynamics/smackable_trigger.h"

#include "foundation/memory/fast_mem.h"
#include "foundation/utl/instanceable.h"
#include "sim/events/event.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_trigger.h"

namespace {
// FastMem gets this one name on both Alloc and Free, so the two calls agree.
constexpr const char* kName = "SmackableTrigger";
}

// Delete is the sized form, so Free receives the size that Alloc was given.
void* SmackableTrigger::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kName); }
void SmackableTrigger::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kName); }

// The event record is filled before the box is built, because the box takes its address. Its
// position and orientation stay zero until Store runs at the end.
SmackableTrigger::SmackableTrigger(HMODEL model, const UMath::Matrix4& matrix, const UMath::Vector3& dimension,
                                   unsigned flags)
    : mRecord{kSpawnEvent, {}, UTL::HandleToKey(model), {}} {
    mTrigger = new WTrigger(matrix, dimension, reinterpret_cast<const EventSys::StaticData*>(&mRecord),
                            flags | kTriggerBits);
    if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->AddTrigger(mTrigger);
    mTrigger->UpdateBox(matrix, dimension);
    Store(matrix);
    Enable();
}

// The box leaves the world's list before it is deleted, otherwise the list would keep a dangling
// pointer.
SmackableTrigger::~SmackableTrigger() {
    // The record lives in this object: the box must not point at it past here.
    mTrigger->mEvent.Set(nullptr);
    if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->RemoveTrigger(mTrigger);
    delete mTrigger;
}

void SmackableTrigger::Store(const UMath::Matrix4& matrix) {
    mRecord.mPosition = UMath::Vector3{matrix.v3.x, matrix.v3.y, matrix.v3.z};
    UMath::fpu::Matrix4ToQuaternion(matrix, mRecord.mOrientation);
}

void SmackableTrigger::Fire() { mTrigger->FireEvents(nullptr); }
void SmackableTrigger::Enable() { mTrigger->mFlags |= WTrigger::kTriggerEnabled; }
void SmackableTrigger::Disable() { mTrigger->mFlags &= ~u32(WTrigger::kTriggerEnabled); }

// Box and record must change together, or the event would report the old place. Enable is not
// called here, so a caller that wants the box live again calls it too.
void SmackableTrigger::Move(const UMath::Matrix4& matrix, const UMath::Vector3& dimension) {
    mTrigger->UpdateBox(matrix, dimension);
    Store(matrix);
}

// Row 3 is written after the conversion, so the position stands whatever the conversion put there.
void SmackableTrigger::GetObjectMatrix(UMath::Matrix4& out) const {
    UMath::fpu::QuaternionToMatrix4(mRecord.mOrientation, out);
    const UMath::Vector3& p = mRecord.mPosition;
    out.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
}

HMODEL SmackableTrigger::GetModel() const { return UTL::KeyToHandle<HMODEL>(mRecord.mModel); }
