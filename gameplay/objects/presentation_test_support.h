// Test helpers of race presentation and the hub-world cars: a local player, a
// car with an attachment system whose damage value the test sets (with bent
// wheels and a damage reset) and a cinematic that keeps its car list.
#pragma once
#include "sim/iface/nis_test_support.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/damageable.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_object.h"

#include <vector>

namespace PresentationSupport {

// These doubles stand in for a player, a car and a cinematic, so presentation code can run without
// the real simulation. Tests set their public fields to choose what the interfaces answer, and
// read other fields to see what was done to them. A car finds its player through mPlayer or
// through the object it is attached to, while a player finds its car through mCar; neither link
// sets the other. Pointers between them are not owned, so the test must keep both ends alive while
// they are used. Methods the tests have no need of do nothing or return a fixed neutral value.
class TestPlayer : public UCOM::Object, public IPlayer {
public:
    explicit TestPlayer(int settingsIndex) : UCOM::Object(1), IPlayer(this), mSettingsIndex(settingsIndex) {
        // Joining the local list on construction lets code that walks the local players find this
        // one without further setup.
        AddToList(PLAYER_LOCAL);
    }
    // Leaves the lists before the object goes, so they do not keep a pointer to a dead player.
    ~TestPlayer() override { UnList(); }
    // Null until the test sets mCar.
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void SetPosition(const UMath::Vector3&) override {}
    // There is no settings object, only the index below, so code under test must cope with null
    // here.
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return mSettingsIndex; }
    FEngHud* GetHud() const override { return mHud; }
    void ResetHudType() override {}
    // Does nothing: mHud keeps its value until the test changes it.
    void ReleaseHud() override {}
    void SetRenderPort(int port) override { mRenderPort = port; }
    int GetRenderPort() const override { return mRenderPort; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return true; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    ISimable* mCar = nullptr; // not owned
    FEngHud* mHud = nullptr;  // not owned
    int mSettingsIndex;
    int mRenderPort = 1;
};

// A car whose attachment system reports mDamage; it records what is done to it.
class DamageCar : public Sim::Object,
                  public ISimable,
                  public IVehicle,
                  public IAttachmentSystem,
                  public IWheelDamage,
                  public IDamageReset {
public:
    // The body is given the car's address while the car is still being built. It may store the
    // pointer, but must not read the car's fields yet, since mPosition is declared after mBody and
    // is set up later.
    DamageCar()
        : Sim::Object(8), ISimable(this), IVehicle(this), IAttachmentSystem(this), IWheelDamage(this),
          IDamageReset(this), mBody(this) {}

    // The rigid body has no position of its own but reads and writes the car's mPosition. Moving
    // either one moves both: after SetPosition({1, 2, 3}) on the body, the car's GetPosition
    // returns the same point.
    struct Body : SimTest::RigidBodyStub {
        explicit Body(DamageCar* car) : SimTest::RigidBodyStub(car), mCar(car) {}
        const UMath::Vector3& GetPosition() const override { return mCar->mPosition; }
        void SetPosition(const UMath::Vector3& p) override { mCar->mPosition = p; }
        DamageCar* mCar;
    };

    // ISimable
    void Kill() override { mKilled = true; }
    // Keeps one attachment: a second Attach replaces the first without a Detach being counted.
    bool Attach(UCOM::IUnknown* what) override {
        mAttachedTo = what;
        return true;
    }
    // The pointer is dropped only when it matches, but the call is counted and reported as done
    // either way. A test that cares which object was detached must check mAttachedTo as well as
    // mDetaches.
    bool Detach(UCOM::IUnknown* what) override {
        if (mAttachedTo == what) mAttachedTo = nullptr;
        ++mDetaches;
        return true;
    }
    // The player it was given, else the one it is attached to.
    IPlayer* GetPlayer() const override {
        // mPlayer wins when both are set. With neither set the result is null.
        return mPlayer ? mPlayer : mAttachedTo ? UCOM::QueryInterface<IPlayer>(mAttachedTo) : nullptr;
    }
    // Looks at mPlayer alone. A car that reaches its player through the attachment returns that
    // player from GetPlayer and still says false here, so code that asks IsPlayer first treats it
    // as a car without one.
    bool IsPlayer() const override { return mPlayer != nullptr; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<DamageCar*>(this); }
    void CommitBehaviorOverrides() override {}
    void SetStaging(bool on) override { mStaging = on; }
    bool IsStaging() const override { return mStaging; }
    void SetDragStaging(bool on) override { mDragStaging = on; }
    bool IsDragStaging() const override { return mDragStaging; }
    void Launch() override { ++mLaunches; }
    // Bits add up and are cleared one by one: On(1) then On(4) holds 5, and Off(1) leaves 4. The
    // cast is there because the operators work on int.
    void ForceStopOn(char bits) override { mForceStop = char(mForceStop | bits); }
    void ForceStopOff(char bits) override { mForceStop = char(mForceStop & ~bits); }
    char GetForceStop() override { return mForceStop; }
    int GetDriverStyle() const override { return 0; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverClass() const override { return mDriverClass; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void Activate() override { mActive = true; }
    void Deactivate() override { mActive = false; }
    bool IsActive() const override { return mActive; }
    float GetSpeedometer() const override { return 0.0f; }
    void SetRired(float) override {}
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}
    // IWheelDamage
    int GetWheelDamage(unsigned w) const override { return w < 4 ? mWheels[w] : 0; }
    // Counts bent wheels, not hits: damaging wheel 3 twice still gives 1.
    unsigned GetNumDamagedWheels() const override {
        unsigned n = 0;
        for (int w : mWheels) n += w != 0;
        return n;
    }
    // An index above 3 bends nothing but is still logged, so a test can see exactly what the
    // caller asked for.
    void DamageWheel(unsigned w) override {
        if (w < 4) mWheels[w] = 1;
        mDamagedWheels.push_back(w);
    }
    // IDamageReset
    void ResetDamage() override {
        mDamage = 0.0f;
        ++mResets;
    }
    // IAttachmentSystem: only the damage value answers.
    float GetCarDamageValue() const override { return mDamage; }
    int GetID() const override { return 0; }
    void Update(UMath::Matrix4*, float, UpdateMode*) override {}
    void OnCollision(const Sim::Collision::Info&) override {}
    bool Load() override { return false; }
    // Says true from the start, although Load reports false, so callers that wait for loading go
    // straight on.
    bool IsLoaded() const override { return true; }
    void OnResetVehiclePosition() override {}
    int GetChangedFrame(AttachBody*) const override { return 0; }
    void* GetModelFFD(int) override { return nullptr; }
    void* GetModelPartInfo(int) override { return nullptr; }
    int GetModelTransform(int, UMath::Matrix4&) override { return 0; }
    bool IsBodyDetachedForModel(int) const override { return false; }
    bool HasPartDetachmentOccurred() const override { return false; }
    void SetPartDetachmentHandled() override {}
    void SetPaused(bool) override {}
    void StartPlayback() override {}
    void StopPlayback() override {}
    void ReplayReset() override {}
    bool IsPlayback() const override { return false; }
    int ApplySavedGameData(char*, int, int, unsigned) override { return 0; }
    int GetSavedGameData(char*, int, int, unsigned) override { return 0; }
    int ApplyData(char*, int) override { return 0; }
    int GetData(char*, int) override { return 0; }
    int PostLoadRequest(LoadCallback, void*) override { return 0; }
    int AttachTransform(UMath::Matrix4*) override { return 0; }
    using ISimable::GetTransform;
    // An overload declared here would hide the inherited ones of the same name; the using line
    // above keeps the ISimable version callable.
    void GetTransform(int, UMath::Matrix4*) override {}
    void InitMarker(unsigned, UMath::Matrix4*) override {}
    int GetMarkerTransform(unsigned, UMath::Matrix4*) override { return 0; }
    int GetMarkerOriginalTransform(int, UMath::Matrix4*) override { return 0; }
    int GetMarkerOriginalTransform(unsigned, UMath::Matrix4*) override { return 0; }
    void ClearMarkers() override {}
    const DamageInfo* GetDamageInfo(int) override { return nullptr; }
    int LastChanged(AttachBody*) const override { return 0; }
    void GetCollisionGeometryBB(UMath::Vector3*, UMath::Vector3*) override {}
    // Only recorded. GetCarDamageValue goes on returning mDamage while damage is disabled.
    void SetDamageDisabled(bool off) override { mDamageDisabled = off; }
    bool IsTotalledInRoll() const override { return false; }

    Body mBody;
    IPlayer* mPlayer = nullptr;          // not owned
    UCOM::IUnknown* mAttachedTo = nullptr; // not owned
    int mDetaches = 0;
    float mDamage = 0.0f;
    // 0 is a sound wheel, anything else a bent one.
    int mWheels[4] = {};
    // Indexes passed to DamageWheel, in call order and with repeats.
    std::vector<unsigned> mDamagedWheels;
    int mResets = 0;
    int mDriverClass = 0;
    bool mActive = true;
    bool mStaging = false;
    bool mDragStaging = false;
    int mLaunches = 0;
    char mForceStop = 0; // the force-stop bits held
    bool mDamageDisabled = false;
    bool mKilled = false;
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
};

// A cinematic that only keeps the car list it is given.
class CarListCinematic : public NISTest::Cinematic {
public:
    CarListCinematic() : NISTest::Cinematic(false, 0) {}
    bool GetDrawHud() const override { return true; }
    // Copies the handles, so the caller's array need not outlive the call. Each call replaces the
    // former list, and a count of 0 empties it.
    void UpdateCarList(const HSIMABLE* handles, int count) override {
        mCars.assign(handles, handles + count);
        ++mUpdates;
    }

    std::vector<HSIMABLE> mCars;
    // Tells a call with an empty list apart from no call at all, which mCars alone cannot show.
    int mUpdates = 0;
};

} // namespace PresentationSupport
