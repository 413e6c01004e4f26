// The camera director's actions that follow a car: the driving action (the
// camera a player sees almost all the time) and the track-car action of the
// roll-over and totalled cameras. Each owns its anchor and movers, attaches to
// the player and the car so that it hears when they go, and reads the car's
// pose through the world's reference to it.
#pragma once
#include "camera/director/camera_director.h"
#include "messages/handler.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_collision.h"
#include "world/conn/world_conn.h"

class DrivingCameraMover;
class TrackCarCameraMover;
class IExplosion;
class IVehicle;
class MICECarAttach;
class MJumpCut;
class ShowcaseCameraMover;
class RaceStartCameraMover;
class RearViewMirrorCameraMover;

namespace CameraAI {

// The part the car-following actions share: the anchor, the attachments to
// the player and the car, and the world reference on the followed car.
class CarAction : public Action, public IAttachable {
public:
    explicit CarAction(Director* director, IPlayer* player);
    ~CarAction() override;

    bool Attach(UCOM::IUnknown* object) override { return mAttachments->Attach(object); }
    bool Detach(UCOM::IUnknown* object) override { return mAttachments->Detach(object); }
    bool IsAttached(const UCOM::IUnknown* object) const override { return mAttachments->IsAttached(object); }
    void OnAttached(IAttachable*) override {}
    void OnDetached(IAttachable* other) override;
    const List* GetAttachments() const override { return mAttachments; }

    CameraAnchor* GetAnchor() const { return mAnchor; }
    IVehicle* GetVehicle() const { return mVehicle; }
    IPlayer* GetPlayer() const { return mPlayer; }

    // The local player on the view with settings and a car whose world id is
    // not 0; null when there is none (the car-following actions then decline).
    static IPlayer* PlayerWithCar(const Director* director);

protected:
    // Follows the player's car when it is not followed yet; false while there
    // is none to follow (retried every frame).
    bool AquireCar();
    void ReleaseCar();
    virtual void OnFollow(IVehicle* car);
    virtual void OnRelease(IVehicle*) {}
    // The car body's bottom centre in render space, under the reference's rotation; false without one.
    bool BottomCentreMatrix(bMatrix4& out) const;

    Director* mDirector;
    EVIEW_ID mViewID;
    CameraAnchor* mAnchor; // owned
    WorldConn::Reference mReference;
    IPlayer* mPlayer;            // null once the player went
    Sim::Attachments* mAttachments; // owned
    IVehicle* mVehicle = nullptr;   // the followed car; null for none
};

class CDActionDrive : public CarAction, public Sim::Collision::IListener {
public:
    static Action* Construct(Director* director);
    CDActionDrive(Director* director, IPlayer* player);
    ~CDActionDrive() override;

    void Update(float dt) override;
    void Reset() override;
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionDrive); }
    CameraMover* GetMover() override;
    // f > 0 holds a camera moment whose fade lasts f seconds.
    void SetSpecial(float f) override;
    void OnCollision(const Sim::Collision::Info& info) override;

    DrivingCameraMover* GetDrivingMover() const { return mMover; }
    float GetMomentBlend() const { return mMomentBlend; }
    float GetWorldImpact() const { return mWorldImpact; }
    float GetGroundImpact() const { return mGroundImpact; }
    float GetObjectImpact() const { return mObjectImpact; }
    int GetLastGear() const { return mLastGear; }

    // The shake an explosion gives a camera at eye (render space) over a frame
    // of dt: away from it by its expansion speed, within its reach; none for a
    // frame of no time or an eye at its very origin.
    static bool ExplosionPush(const IExplosion& explosion, const bVector3& eye, float scale, float dt, bVector3* push);

    // Fired once when a moment's pulse comes due, with its strength (the
    // renderer's visual treatment; skipped while empty).
    static inline void (*sTriggerPulse)(float strength) = nullptr;

private:
    void OnFollow(IVehicle* car) override;
    void OnRelease(IVehicle* car) override;
    void OnJumpCut(const MJumpCut& message);
    void UpdateMoment(float dt);
    void UpdateCarState(float dt, const bMatrix4& matrix);
    void Shake(float dt);

    DrivingCameraMover* mMover = nullptr; // owned
    RearViewMirrorCameraMover* mMirrorMover = nullptr; // owned; player 1's drive action only
    float mGameBreakerBlend = 0.0f;        // 0..1
    float mWorldImpact = 0.0f, mGroundImpact = 0.0f, mObjectImpact = 0.0f; // 0..1
    float mPulseTimer = 0.0f;  // seconds to the end-of-moment pulse
    float mMomentBlend = 0.0f; // 0..1: the camera moment's strength
    bool mMomentHeld = false;
    int mLastGear = 0;
    Verude::HHANDLER mJumpCutHandler = nullptr;
};

// The roll-over and totalled camera: the trackside camera beside the road ahead of the car.
class CDActionTrackCar : public CarAction {
public:
    static Action* Construct(Director* director);
    CDActionTrackCar(Director* director, IPlayer* player);
    ~CDActionTrackCar() override;

    void Update(float dt) override;
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionTrackCar); }
    CameraMover* GetMover() override;

private:
    TrackCarCameraMover* mMover = nullptr; // owned
};

// The camera-track action: shows the camera track's take on the view while
// keeping the anchor on the car the take films (the director's car, or one a
// MICECarAttach names). Its mover holds the view until the take's own mover
// joins.
class CDActionIce : public CarAction {
public:
    static Action* Construct(Director* director);
    explicit CDActionIce(Director* director);
    ~CDActionIce() override;

    void Update(float dt) override;
    void Reset() override;
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionIce); }
    // The action that ran before, once an exit was asked for (camera-track authoring).
    Attrib::StringKey GetNext() const override { return mExitRequested ? mPrevious : Attrib::StringKey(); }
    CameraMover* GetMover() override { return mMover; }
    // f > 0 freezes the anchor where it is, f <= 0 lets it follow again.
    void SetSpecial(float f) override { mFrozen = f > 0.0f; }

    bool IsFrozen() const { return mFrozen; }
    HSIMABLE GetCarHandle() const { return mCarHandle; }
    const Attrib::StringKey& GetPrevious() const { return mPrevious; }

private:
    bool AquireTakeCar();
    void OnCarAttach(const MICECarAttach& message);

    Attrib::StringKey mPrevious;  // the action to hand back to
    HSIMABLE mCarHandle = nullptr; // the car the take films; null for none
    bool mFrozen = false;
    bool mExitRequested = false;
    CameraMover* mMover = nullptr; // owned
    Verude::HHANDLER mCarAttachHandler = nullptr;
};

// The showcase framing beside the player's car.
class CDActionShowcase : public CarAction {
public:
    static Action* Construct(Director* director);
    CDActionShowcase(Director* director, IPlayer* player);
    ~CDActionShowcase() override;

    void Update(float dt) override;
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionShowcase); }
    CameraMover* GetMover() override;

    // Whether the other racer stands close beside the player's car on the
    // side that puts the shot on the far side: the right of the heading when
    // the player leads, the left when it runs second; never with a rank of 0.
    // Simulation space (y up); the heading need not be of unit length.
    static bool RightSideOf(const UMath::Vector3& player, const UMath::Vector3& heading, int playerRank,
                            const UMath::Vector3& other, int otherRank);
    // The same for the player of the director's view and the race's one other racer.
    static bool IsRightSide(const IPlayer* player);

private:
    ShowcaseCameraMover* mMover = nullptr; // owned
};

// The fixed grid shot before a race, from the director's race-start position and angle.
class CDActionRaceStart : public Action {
public:
    static Action* Construct(Director* director);
    explicit CDActionRaceStart(Director* director);
    ~CDActionRaceStart() override;

    void Update(float) override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionRaceStart); }
    CameraMover* GetMover() override;

private:
    RaceStartCameraMover* mMover = nullptr; // owned
};

// The debug cameras, the free-flying and the car-orbiting one in turn, each
// starting at the last camera's eye and looking 20 m along its view.
class CDActionDebug : public Action {
public:
    static Action* Construct(Director* director);
    explicit CDActionDebug(Director* director);
    ~CDActionDebug() override;

    void Update(float) override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kActionDebug); }
    CameraMover* GetMover() override { return mMover; }

private:
    CameraMover* mMover = nullptr; // owned
    static inline bool sCarNext = false; // which of the two the next construction makes
};

// The front end's hand-over: until the garage camera joins, an action without
// a mover holds the view where the last camera left it.
class CDActionHold : public Action {
public:
    CDActionHold(Director* director, const char* name, CameraMoverTypes type);
    ~CDActionHold() override;
    static Action* ConstructFE(Director* director);

    void Update(float) override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey(mName); }
    CameraMover* GetMover() override { return mMover; }

private:
    const char* mName;             // a literal: one of the action names
    CameraMover* mMover = nullptr; // owned; null for the front end's
};

} // namespace CameraAI
