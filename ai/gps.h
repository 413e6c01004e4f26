// Route guidance for the human player: a road route planned from the player's
// car to a point the scripts name, followed as the car drives, with one 3D
// arrow in front of the camera pointing along the route a little ahead.
// Losing the route re-plans a few times; arriving reports it.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "foundation/utl/singleton.h"
#include "sim/sim/activity.h"
#include "world/roads/road_nav.h"

class View;
class eModel;

// The plain calls gameplay, the scripts and the renderer make; each does
// nothing (or answers false) without a guide.
bool GPS_Engage(const UMath::Vector3& destination, float giveUpDistance, bool keepRetrying);
void GPS_Disengage();
bool GPS_IsEngaged();
void RenderGpsArrows(View* view);

class Gps : public Sim::Activity, public UTL::Singleton<Gps> {
public:
    enum State { kDisengaged = 0, kOffRoute = 1, kOnRoute = 2 };
    static constexpr float kDefaultGiveUp = 150.0f;    // m, for a give-up distance under 0.1
    static constexpr float kStartLookAhead = 20.0f;    // m
    static constexpr float kMaxLookAhead = 80.0f;      // m
    static constexpr float kLookAheadTime = 3.0f;      // s of the car's speed along the route
    static constexpr float kLookAheadRate = 10.0f;     // m per second of simulation time
    static constexpr float kArrivalDistance = 30.0f;   // m
    static constexpr int kMaxRetries = 5;

    // The activity factory's entry "Gps": the one guide, made on first use.
    static Sim::IActivity* Construct(Sim::Param);
    Gps();
    ~Gps() override;

    bool OnTask(HSIMTASK task, float dt) override;

    // False, disengaged, without a player car, its collision body, a navigator
    // placed on the roads or a route that starts where the car is.
    bool Engage(const UMath::Vector3& destination, float giveUpDistance, bool keepRetryCount, bool keepRetrying);
    void Disengage() { mState = kDisengaged; }
    // After a loss: plans again while retries are left (or without limit),
    // reporting each outcome; reports the loss for good once they are used up.
    void MaybeReEstablish();
    // One simulation tick of following the car (dt in seconds).
    void Update(float dt);
    // Draws the arrow in a player view; wall-clock time passes between calls.
    void Render(View* view);

    int GetState() const { return mState; }
    bool IsEngaged() const { return mState != kDisengaged; }
    float GetLookAhead() const { return mLookAhead; }
    float GetGiveUpDistance() const { return mGiveUpDistance; }
    float GetOffRouteRatio() const { return mOffRouteRatio; }
    int GetRetryCount() const { return mRetryCount; }
    const UMath::Vector3& GetArrowPoint() const { return mArrowPoint; }
    const UMath::Vector3& GetArrowDirection() const { return mArrowDirection; }
    const WRoadNav& GetNav() const { return mNav; }

    // The main loop's wall-clock frame time in seconds; installed by the
    // program (empty: 1/60 s).
    static float (*fWallClockFrameTime)();

private:
    void ArrowFromNav();

    UMath::Vector3 mDestination{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mArrowPoint{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mArrowDirection{0.0f, 0.0f, 0.0f}; // unit, or zero before the first route
    int mState = kDisengaged;
    WRoadNav mNav;
    eModel* mArrowModel = nullptr; // owned, from the model slot pool; null when it was full
    HSIMTASK mTask = nullptr;
    float mLookAhead = kStartLookAhead; // m
    bool mArrowDrawn = false;
    float mArrowYaw = 0.0f;        // radians in (-pi, pi], render space
    float mPulsePhase = 0.0f;      // [0, 1)
    float mGiveUpDistance = kDefaultGiveUp; // m
    float mOffRouteRatio = 0.0f;
    int mRetryCount = 0;
    bool mKeepRetrying = false;
};

// The arrow's maths, apart from the view it is drawn in. Render space is Z-up;
// camera space has x right, y down and z along the view.
namespace GpsArrow {

// The look-ahead moved towards what the car's speed along the route asks
// for, by at most the rate over dt.
float StepLookAhead(float current, float speedAlongRoute, float dt);
// Off the route the pulse speeds up with the off-route ratio; on it, it dies away.
float StepPulse(float phase, bool offRoute, float offRouteRatio, float dt);
float PulseScale(float phase);
// The drawn yaw turned the short way towards the target: faster the further
// off it is, snapping when one step would pass it; wrapped into (-pi, pi].
float TurnYaw(float drawn, float target, float dt);
// Where the arrow floats: 2 cos(h) ahead of the camera, dipped by
// heightFactor x h, with h half the field of view.
bVector3 Position(const bMatrix4& cameraMatrix, float halfFov, float heightFactor);
// The arrow's model matrix: its x along the yaw (dipped when it points across
// or back from the view direction), z up, each axis times scale.
void Matrix(bMatrix4* out, const bVector3& position, float yaw, const bVector3& viewDirection, float scale);

} // namespace GpsArrow
