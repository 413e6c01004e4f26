// A character's spawn, its car and its membership of the manager's list.
#include "gameplay/objects/characters.h"

#include "foundation/base/setting_registry.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/opponents/car_calls.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <cstring>

// Takes a scripted character from a spawn request to a driving car and back again. Spawn stores
// the placement and runs the first AttemptSpawn pass; later passes resume from mState, so a wait
// for loading or ground costs nothing but another call. Unspawn undoes this through
// ReleaseVehicle, whose detach calls back into OnDetached. The flag bits record what must be
// undone: leaving the manager's list, and returning a lent car instead of killing it.
int SkipFEDisableTraffic = 0;
int SkipFEDisableCops = 0;

namespace {

SettingRegistration sDisableTraffic("SkipFEDisableTraffic", SkipFEDisableTraffic, 0, 1);
SettingRegistration sDisableCops("SkipFEDisableCops", SkipFEDisableCops, 0, 1);

constexpr int kDriverClassHuman = 0;
constexpr int kDriverClassTraffic = 1;
constexpr int kDriverClassCop = 4;
constexpr float kUselessOffscreenTime = 0.5f; // seconds
constexpr float kUsefulDistance = 100.0f;     // metres

bool IsCop(const char* carType) { return carType != nullptr && std::strcmp(carType, "copmidsize") == 0; }

} // namespace

GCharacter::GCharacter(Attrib::Key collectionKey)
    : GRuntimeInstance(collectionKey, kType), UCOM::Object(2), IAttachable(this),
      mAttachments(new Sim::Attachments(this)) {}

GCharacter::~GCharacter() {
    // Must come before the attachment set is deleted, because releasing the car asks mAttachments
    // whether it is attached.
    Unspawn();
    if (GManager::mObj) GManager::mObj->DetachCharacter(this);
    delete mAttachments; // detaches a car still attached
    mAttachments = nullptr;
}

u32 GCharacter::GetName() const {
    const char* name = Text(kDisplayNameKey);
    return name != nullptr && name[0] != '\0' ? bStringHash(name) : 0;
}

void GCharacter::Spawn(const UMath::Vector3& position, const UMath::Vector3& direction, const GRuntimeInstance& marker,
                       float mph) {
    // ObtainCar runs only in kState_NotSpawned, so without this reset a second Spawn would keep
    // the old car and state.
    Unspawn();
    mSpawnPosition = position;
    mSpawnDirection = direction;
    // 30 mph is stored as 30 * 0.44703 = 13.4109 metres per second.
    mSpawnSpeed = mph * kMphToMps;
    if (!marker.GetPosition(mTargetPosition)) mTargetPosition = {0.0f, 0.0f, 0.0f};
    if (!marker.GetDirection(mTargetDirection)) mTargetDirection = {0.0f, 0.0f, 0.0f};
    mSpawnWord = 0;
    // The result is ignored: a character that got no car still joins the manager's list, and a
    // later pass asks for a car again.
    AttemptSpawn();
    if (GManager::mObj) GManager::mObj->AttachCharacter(this);
    mCharacterFlags = u8(mCharacterFlags | kFlagAttached);
}

bool GCharacter::ObtainCar() {
    const char* carType = GetCarTypeName();
    const bool cop = IsCop(carType);
    // A start without the front end keeps a kind of car off while its
    // "disable" setting is set (read the way its name says, not the other way
    // round: unset, every character spawns).
    if (SkipFESetting() != 0 && (cop ? SkipFEDisableCops : SkipFEDisableTraffic) != 0) return false;
    // The class follows the character's own car type, even when the car found below is an
    // emergency one of another type.
    const int driverClass = cop ? kDriverClassCop : kDriverClassTraffic;
    GManager* manager = GManager::mObj;
    ISimable* car = manager ? manager->GetStockCar(carType) : nullptr;
    bool stock = car != nullptr;
    // A null or empty type skips creation but can still end with an emergency car.
    if (car == nullptr && carType != nullptr && carType[0] != '\0') {
        GVehicleRequest request;
        request.mCache = manager;
        request.mDriverClass = driverClass;
        request.mVehicleKey = Attrib::StringToKey(carType);
        request.mDirection = mSpawnDirection;
        request.mPosition = mSpawnPosition;
        car = GCars::CreateVehicle(request);
    }
    if (car == nullptr && manager != nullptr) {
        car = manager->GetRandomEmergencyStockCar();
        stock = car != nullptr;
    }
    if (car == nullptr) return false;
    // Recorded while the car's source is still known; at release this bit decides between the pool
    // and Kill.
    if (stock) mCharacterFlags = u8(mCharacterFlags | kFlagStockCar);
    // The attachment calls OnAttached, which is what normally fills mVehicle.
    Attach(car);
    if (mVehicle == nullptr) {
        // A car that takes no attachment is still this character's to drive.
        mVehicle = UCOM::QueryInterface<IVehicle>(car);
    }
    if (mVehicle != nullptr) mVehicle->SetDriverClass(driverClass);
    return mVehicle != nullptr;
}

bool GCharacter::HasGround() const {
    if (gCharacterCalls.mHasGroundAt) return gCharacterCalls.mHasGroundAt(mSpawnPosition);
    float height = 0.0f;
    return WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(mSpawnPosition, height, nullptr);
}

// The steps are separate ifs, not a chain, so one call can run through several states: a loaded
// car over ground goes 1, 2, 3, 4 at once. A step that fails leaves the state alone for the next
// call.
bool GCharacter::AttemptSpawn() {
    if (mState == kState_NotSpawned && ObtainCar()) mState = kState_CarLoading;
    if (mState == kState_CarLoading && mVehicle != nullptr &&
        (!mVehicle->IsLoading() || Value<u8>(kDontWaitForLoadKey) != 0))
        mState = kState_WaitingForGround;
    if (mState == kState_WaitingForGround && mVehicle != nullptr) {
        ISimable* car = mVehicle->GetSimable();
        if (car != nullptr && HasGround()) {
            if (gCharacterCalls.mAimCar) gCharacterCalls.mAimCar(car, mTargetPosition, mTargetDirection);
            mVehicle->Activate();
            mVehicle->SetVehicleOnGround(mSpawnPosition, mSpawnDirection, true);
            // At zero speed both the speed setting and the message are skipped, but mStartDriving
            // is still called.
            if (mSpawnSpeed > 0.0f) {
                mVehicle->SetRired(mSpawnSpeed);
                // The message carries miles per hour, while mSpawnSpeed is in metres per second.
                const float mph = mSpawnSpeed * kMpsToMph;
                MSetTrafficRired message(mph, mph, 1);
                message.SetID(car->GetWorldID());
                message.Enqueue(Verude::kPortAIAction, 0);
            }
            if (gCharacterCalls.mStartDriving) gCharacterCalls.mStartDriving(car, mSpawnSpeed);
            mState = kState_Driving;
        }
    }
    return mState == kState_Driving;
}

// Can be called repeatedly: the flag and mVehicle are cleared on the first call, which also ends
// the nested call made from OnDetached.
void GCharacter::Unspawn() {
    if (mCharacterFlags & kFlagAttached) {
        if (GManager::mObj) GManager::mObj->DetachCharacter(this);
        mCharacterFlags = u8(mCharacterFlags & ~kFlagAttached);
    }
    if (mVehicle != nullptr) ReleaseVehicle();
    mState = kState_NotSpawned;
}

void GCharacter::UnspawnWhenOffscreen() {
    switch (mState) {
    case kState_CarLoading:
    case kState_WaitingForGround:
        Unspawn(); // never seen: gone at once
        break;
    case kState_Driving:
    case kState_UnspawnOffscreen:
        if (mVehicle != nullptr && mVehicle->GetOffscreenTime() > 0.0f) Unspawn();
        // Written after Unspawn has set state 1, so the character ends in state 5 even when its
        // car has just gone, and AttemptSpawn gets it no new one until a Spawn or Unspawn resets
        // it.
        mState = kState_UnspawnOffscreen;
        break;
    default:
        break;
    }
}

void GCharacter::ReleaseVehicle() {
    if (mVehicle == nullptr) return;
    // The simable is taken before the car is let go: detaching clears the car pointer.
    ISimable* car = mVehicle->GetSimable();
    // Read before detaching, since OnDetachedVehicle clears the flag and a pooled car would then
    // be killed.
    const bool stock = (mCharacterFlags & kFlagStockCar) != 0;
    if (car != nullptr && IsAttached(car)) Detach(car);
    if (mVehicle != nullptr) OnDetachedVehicle(); // a car that took no attachment
    if (!stock && car != nullptr) car->Kill();
}

void GCharacter::OnAttached(IAttachable* other) {
    if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(other)) mVehicle = vehicle;
}

void GCharacter::OnDetached(IAttachable* other) {
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(other);
    if (vehicle == nullptr || vehicle != mVehicle) return;
    // Clears mVehicle first, so the Unspawn that follows does not try to release the same car
    // again.
    OnDetachedVehicle();
    Unspawn();
}

// Needs a non-null mVehicle, which both callers check.
void GCharacter::OnDetachedVehicle() {
    IVehicle* vehicle = mVehicle;
    if (ISimable* car = vehicle->GetSimable(); car != nullptr && gCharacterCalls.mCancelPathFinding)
        gCharacterCalls.mCancelPathFinding(car);
    if (mCharacterFlags & kFlagStockCar) {
        vehicle->Deactivate();
        if (GManager::mObj) GManager::mObj->ReleaseStockCar(vehicle->GetSimable());
        mCharacterFlags = u8(mCharacterFlags & ~kFlagStockCar);
    }
    mVehicle = nullptr;
}

bool GCharacter::IsNoLongerUseful() const {
    if (mState != kState_Driving && mState != kState_UnspawnOffscreen) return false;
    // Exactly 0.5 seconds already counts as long enough.
    if (mVehicle == nullptr || mVehicle->GetOffscreenTime() < kUselessOffscreenTime) return false;
    const ISimable* self = mVehicle->GetSimable();
    if (self == nullptr) return false;
    const UMath::Vector3& mine = self->GetPosition();
    for (IVehicle* other : IVehicle::GetList(VEHICLE_RACERS)) {
        if (other->GetDriverClass() != kDriverClassHuman) continue;
        ISimable* simable = other->GetSimable();
        IRigidBody* body = simable ? simable->GetRigidBody() : nullptr;
        if (body == nullptr) continue;
        const UMath::Vector3& at = simable->GetPosition();
        const UMath::Vector3 d{mine.x - at.x, mine.y - at.y, mine.z - at.z};
        // Compares squares: 99 m gives 9801, under 10000, so the character is kept.
        if (d.x * d.x + d.y * d.y + d.z * d.z < kUsefulDistance * kUsefulDistance) return false;
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        // d runs from the human car to this one, so a dot product of zero or more means this car
        // is ahead or level. With the human at z = -150 facing +z, d.z is 150 and the character
        // stays useful.
        if (d.x * forward.x + d.y * forward.y + d.z * forward.z >= 0.0f) return false;
    }
    // Also reached when there is no human car at all.
    return true;
}
