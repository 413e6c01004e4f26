// The camera director: one per player view with a local player. Each frame it
// runs its moment timers, picks the camera action it wants by name, builds
// that action through the action factory when the name changes and updates it.
// The CameraAI module around the directors is the cameras' entry point.
#pragma once
#include "foundation/ucom/factory.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/camera.h"
#include "sim/iface/sim_handles.h"
#include "sim/iface/view_id.h"

#include <cstddef>

class CameraMover;
class IPlayer;
class ISimable;

namespace CameraAI {

class Director;

// A camera action: what a director runs for its view. It owns the view's
// movers and keeps the followed car's anchor up to date.
class Action : public UCOM::Object {
public:
    Action() : UCOM::Object(4) {}
    virtual ~Action() = default;

    virtual void Update(float dt) = 0;
    virtual void Reset() {}
    virtual Attrib::StringKey GetName() const = 0;
    // The action the director must switch to; the empty key for none.
    virtual Attrib::StringKey GetNext() const { return Attrib::StringKey(); }
    virtual CameraMover* GetMover() = 0; // the view's main mover; may be null
    virtual void SetSpecial(float) {}

    // From the small-block allocator, as every camera object.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

// Actions are made by name; a construct function may decline (null).
typedef UCOM::Factory<Director*, Action, UCrc32> ActionFactory;

// The names the cameras ask for.
inline constexpr const char kActionDrive[] = "CDActionDrive";
inline constexpr const char kActionTrackCar[] = "CDActionTrackCar";
inline constexpr const char kActionShowcase[] = "CDActionShowcase";
inline constexpr const char kActionDebug[] = "CDActionDebug";
inline constexpr const char kActionIce[] = "CDActionIce";
inline constexpr const char kActionDebugWatchCar[] = "CDActionDebugWatchCar";
inline constexpr const char kActionFE[] = "CDActionFE";
inline constexpr const char kActionRaceStart[] = "CDActionRaceStart";

class Director : public UTL::Listable<Director, 2> {
public:
    explicit Director(EVIEW_ID view);
    virtual ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void Update(float dt);
    void SelectAction();
    // Asks for an action now (the successor rule, the same-name and empty
    // checks apply); the car handles and the moment flag stay as they are.
    void SetAction(Attrib::StringKey key);
    void ReleaseAction();
    void Reset();

    void RollStart();    // the roll-over camera, up to 35 s
    void TotaledStart(); // the totalled camera, 2 s
    void JumpEnd();      // the roll is over: ends a roll camera that ran at least 2 s

    EVIEW_ID GetViewID() const { return mViewID; }
    Action* GetAction() const { return mAction; }
    CameraMover* GetMover() const { return mAction ? mAction->GetMover() : nullptr; }
    HSIMABLE GetCarHandle() const { return mCarHandle; }
    void SetCarHandleOverride(HSIMABLE car) { mCarHandleOverride = car; }
    HSIMABLE GetCarHandleOverride() const { return mCarHandleOverride; }
    const Attrib::StringKey& GetDesiredAction() const { return mDesiredAction; }
    float GetRollTimer() const { return mRollTimer; }
    float GetRollCooldown() const { return mRollCooldown; }
    bool IsMoment() const { return mMoment; }
    void SetMoment(bool moment) { mMoment = moment; }
    // Always the origin and 0: the race-start camera places itself.
    const bVector3& GetRaceStartPosition() const { return mRaceStartPosition; }
    u16 GetRaceStartAngle() const { return 0; }

private:
    // Builds the desired action; true when it replaced the current one.
    bool ChangeAction();

    EVIEW_ID mViewID;
    HSIMABLE mCarHandle = nullptr;         // the car the next action follows
    HSIMABLE mCarHandleOverride = nullptr; // set from outside for the next change only
    Attrib::StringKey mDesiredAction;
    Action* mAction = nullptr; // owned
    float mRollTimer = 0.0f;   // seconds left of a roll or totalled camera; negative ends it
    float mRollCooldown = 0.0f; // seconds during which no roll camera starts
    bool mMoment = false;       // the next action starts as a camera moment
    // Set once MICECameraFinished went out for the camera-track action that
    // runs: a successor that declines does not send it again every frame.
    bool mIceFinishedSent = false;
    bVector3 mRaceStartPosition{0.0f, 0.0f, 0.0f};
};

// The simulation subsystem "CameraAI".
void Init();
void Shutdown();
// Keeps a director for each player view with a local player, then updates them.
void Update(float dt);
void Reset();
void SetAction(EVIEW_ID view, const char* name);
CameraMover* GetMover(EVIEW_ID view);
void SetCarHandleOverride(EVIEW_ID view, HSIMABLE* car);
void MaybeDoTotaledCam(IPlayer* player);
inline void MaybeDoJumpCam(ISimable*) {}
inline void MaybeDoCrashCam(EVIEW_ID) {}
bool MaybeDoRollCam(EVIEW_ID view);
bool MaybeDoICECam(EVIEW_ID view);
void ICEAnchorFreeze(bool freeze);
// The pause and drag-staging cameras' mirror factors, each 1 or -1.
void FlipCamera(EVIEW_ID view, float& flipX, float& flipY);
// Which of four corners around the player's car are clear (front left, front
// right, rear left, rear right); all true without a player or car body.
void SafeCorner(EVIEW_ID view, bool withCars, bool safe[4]);

IPlayer* FindPlayer(EVIEW_ID view);
Director* FindDirector(EVIEW_ID view);
Director* FindDirector(u32 worldID);
HSIMABLE FindPlayerCarHandle(EVIEW_ID view);

// Requests to start and to end the race-start camera (the race-start code sets them).
extern bool TheRaceStartCamOn;
extern bool TheRaceStartCamOff;
// Set by the driving action while a camera moment or the game breaker's slow motion is in effect.
extern bool gCinematicMomementCamera;
extern bool gGameBreakerCamera;

} // namespace CameraAI

// Seconds a camera moment's fade lasts.
extern float kCinematicMomementSeconds;
// The pause camera's test corners: index 0 with cars as obstacles, 1 without.
extern float Tweak_PauseCameraLeftTestPos[2];
extern float Tweak_PauseCameraFrontTestPos[2];
