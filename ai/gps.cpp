// The route guide: engaging plans the route at once from the player's car;
// each tick the navigator is put back at the car, the arrow point is placed
// the look-ahead along the route, and arrival or a lost player is decided;
// the display frame draws the arrow in the first player's view.
#include "ai/gps.h"

#include "ai/ai_vector_math.h"
#include "data/dal_manager.h"
#include "fe/ingame/hud.h"
#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"
#include "render/assets/solid.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/events/gps_events.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/gps_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

// Runs one guide object from two clocks: the simulation task moves the navigator and decides the
// state, and the display frame reads the resulting arrow point and direction, easing pulse and yaw
// in wall-clock time. Callers come in through free functions that look the guide up on each call.
// A disengaged state stops both sides, so nothing moves or is drawn until planning has succeeded.
// A loss found during a tick runs the same planning code again with the retry count kept. The
// arrow maths at the end holds no state.
float (*Gps::fWallClockFrameTime)() = nullptr;

namespace {

constexpr float kTwoPi = 2.0f * AIVector::kPi;
constexpr float kGiveUpFloor = 0.1f;       // m: below it the default distance is used
constexpr float kGiveUpEpsilon = 0.000001f; // m: a give-up distance this small never gives up
constexpr int kLayoutOption = 5048;         // data-access option of the higher, smaller arrow layout
constexpr int kLayoutViewMode = 2;
constexpr int kLostMessagePlacement = 1;
constexpr const char* kReconnectingMessage = "HUD_GPS_CONNECTION_LOST_RECONNECTING";

const Sim::ActivityFactory::Prototype sGpsPrototype(UCrc32("Gps"), &Gps::Construct);

// The display frame draws the arrows, a warp drops the guidance and scripts
// point it.
const bool sGpsInstalled = [] {
    // Initialising the bool is what fills these hooks, during static initialisation; the functions
    // stored here cope with there being no guide yet.
    gRenderHooks.mRenderGpsArrows = &RenderGpsArrows;
    gWarpCalls.mDisengageGPS = &GPS_Disengage;
    Sim::gGPSCalls.mEngage = &GPS_Engage;
    Sim::gGPSCalls.mDisengage = &GPS_Disengage;
    return true;
}();

UMath::Vector3 GpsUnit(const UMath::Vector3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of dividing by zero; as a route direction it then gives a
    // speed of 0 along the route.
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : UMath::Vector3{0.0f, 0.0f, 0.0f};
}
float Distance(const UMath::Vector3& a, const UMath::Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

IVehicle* PlayerCar() { return IVehicle::First(VEHICLE_PLAYERS); }

// Wrapped into (-pi, pi].
float WrapAngle(float a) {
    // fmod keeps the sign and leaves less than one full turn either way, so a single correction is
    // enough: 3pi/2 becomes -pi/2, and -pi becomes pi.
    a = std::fmod(a, kTwoPi);
    if (a <= -AIVector::kPi) a += kTwoPi;
    else if (a > AIVector::kPi) a -= kTwoPi;
    return a;
}

float WallClockFrameTime() { return Gps::fWallClockFrameTime ? Gps::fWallClockFrameTime() : 1.0f / 60.0f; }

bool LostMessageShowing() {
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) {
        const FEngHud* hud = p->GetHud();
        if (hud != nullptr && hud->IsGenericMessageVisible(kLostMessagePlacement, kReconnectingMessage))
            return true;
    }
    return false;
}

} // namespace

// ---- the plain calls ----------------------------------------------------------------------

bool GPS_Engage(const UMath::Vector3& destination, float giveUpDistance, bool keepRetrying) {
    Gps* gps = Gps::Get();
    // The false makes an outside request start the retry count from zero; only the guide's own
    // re-planning keeps it.
    return gps != nullptr && gps->Engage(destination, giveUpDistance, false, keepRetrying);
}
void GPS_Disengage() {
    if (Gps* gps = Gps::Get()) gps->Disengage();
}
bool GPS_IsEngaged() {
    const Gps* gps = Gps::Get();
    return gps != nullptr && gps->IsEngaged();
}
void RenderGpsArrows(View* view) {
    if (Gps* gps = Gps::Get()) gps->Render(view);
}

// ---- the activity -------------------------------------------------------------------------

Sim::IActivity* Gps::Construct(Sim::Param) {
    if (Gps* gps = Get()) return gps;
    return new Gps();
}

Gps::Gps() : Sim::Activity(0) {
    mNav.fNavType = WRoadNav::kTypePath;
    mNav.SetPathType(WRoadNav::kPathGPS);
    mArrowModel = new eModel(bStringHash("MARKER_DIRECTION_AID"));
    // Every tick, so the look-ahead's limit holds per tick of simulated time.
    mTask = AddTask(11, 1.0f, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "GPS");
}

Gps::~Gps() {
    mNav.CancelPathFinding();
    if (mTask != nullptr) RemoveTask(mTask);
    delete mArrowModel;
}

bool Gps::OnTask(HSIMTASK task, float dt) {
    // Handles other than the guide's own go to the base class, whose answer is passed on.
    if (task != mTask) return Sim::Activity::OnTask(task, dt);
    Update(dt);
    return true;
}

// Reads wherever the navigator stands now, so it must follow the call that places or advances it.
void Gps::ArrowFromNav() {
    mArrowPoint = mNav.fPosition;
    mArrowDirection = GpsUnit(mNav.fForwardVector);
}

bool Gps::Engage(const UMath::Vector3& destination, float giveUpDistance, bool keepRetryCount, bool keepRetrying) {
    mDestination = destination;
    // Disengaged comes first, so each early return below leaves the guide off without further
    // clean-up.
    mState = kDisengaged;
    mNav.CancelPathFinding();
    mArrowDrawn = false;
    mPulsePhase = 0.0f;
    mOffRouteRatio = 0.0f;
    if (!keepRetryCount) mRetryCount = 0;
    mKeepRetrying = keepRetrying;
    // 0.05 becomes 150 m while 60 stays 60. A re-plan passes the stored value back in, so the
    // substitution does not change it again.
    mGiveUpDistance = giveUpDistance < kGiveUpFloor ? kDefaultGiveUp : giveUpDistance;

    IVehicle* car = PlayerCar();
    const ICollisionBody* body = car != nullptr ? UCOM::QueryInterface<ICollisionBody>(car) : nullptr;
    if (body == nullptr) return false;

    mNav.fNavType = WRoadNav::kTypePath;
    mNav.SetPathType(WRoadNav::kPathGPS);
    mNav.fLaneType = 0;
    mNav.InitAtPoint(body->GetPosition(), body->GetForwardVector(), true, 1.0f);
    if (!mNav.fValid) return false;
    // Finding a route is not enough: the navigator at the car must also lie on it.
    if (!mNav.FindPathNow(&mDestination, nullptr, nullptr) || !mNav.OnPath()) return false;

    ArrowFromNav();
    mState = kOnRoute;
    // Set only on success; the arrow point sits at the car until the first tick advances it by
    // this distance.
    mLookAhead = kStartLookAhead;
    return true;
}

void Gps::MaybeReEstablish() {
    // The count covers the whole engagement and getting back on the route does not reset it.
    // Counts 0 to 4 each allow a re-plan; at 5 the loss is reported without planning, unless
    // retrying is unlimited.
    if (mRetryCount < kMaxRetries || mKeepRetrying) {
        ++mRetryCount;
        const bool planned = Engage(mDestination, mGiveUpDistance, true, mKeepRetrying);
        // The event carries 1 for a new route and 0 for a failed plan, the same value as when the
        // retries are used up.
        EGPSLost::Fire(planned ? 1 : 0);
        return;
    }
    EGPSLost::Fire(0);
}

void Gps::Update(float dt) {
    if (mState == kDisengaged) return;
    IVehicle* car = PlayerCar();
    ISimable* simable = car != nullptr ? car->GetSimable() : nullptr;
    const IRigidBody* body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    // Without a car or rigid body the guidance ends quietly, with no event and no re-plan.
    if (body == nullptr) {
        mState = kDisengaged;
        return;
    }
    const UMath::Vector3 position = body->GetPosition();
    UMath::Vector3 heading{0.0f, 0.0f, 0.0f};
    car->ComputeHeading(&heading);
    mNav.fNavType = WRoadNav::kTypePath;
    // Starting from the car each tick makes the look-ahead a distance from the car; otherwise the
    // advance below would add up from tick to tick.
    mNav.InitAtPoint(position, heading, true, 1.0f);

    if (mNav.OnPath()) {
        mState = kOnRoute;
    } else {
        mState = kOffRoute;
        // Off the route the navigator is placed by the planned path instead, so there is still a
        // point to lead the player back to.
        mNav.InitAtPath(position, true);
        if (!mNav.fValid) {
            mState = kDisengaged;
            MaybeReEstablish();
            return;
        }
    }

    // Only the velocity component along the route counts, so sliding sideways or reversing does
    // not push the arrow point further out. The direction is taken at the car, before the
    // navigator is advanced.
    mLookAhead =
        GpsArrow::StepLookAhead(mLookAhead, AIVector::Dot(body->GetLinearVelocity(), GpsUnit(mNav.fForwardVector)), dt);
    mNav.IncNavPosition(mLookAhead, mNav.fForwardVector, 0.0f, false);
    ArrowFromNav();

    // Straight-line distance, tested before the give-up check, so a player who reaches the goal
    // off the route has arrived rather than been lost. Disengaging keeps the next tick from
    // reporting it again.
    if (Distance(position, mDestination) < kArrivalDistance) {
        EGPSFinished::Fire();
        mState = kDisengaged;
        return;
    }

    mOffRouteRatio = 0.0f;
    if (mState == kOffRoute && mGiveUpDistance > kGiveUpEpsilon) {
        // Measured to the arrow point, not to the nearest part of the route, so the look-ahead is
        // part of it. With a limit of 40 m, 30 m gives a ratio of 0.75.
        const float d = Distance(mArrowPoint, position);
        if (d > mGiveUpDistance) {
            // Must precede the re-plan: success sets kOnRoute, which a later assignment would
            // undo, and failure leaves the guide disengaged.
            mState = kDisengaged;
            MaybeReEstablish();
        } else {
            mOffRouteRatio = d / mGiveUpDistance;
        }
    }
}

// ---- the arrow ----------------------------------------------------------------------------

void Gps::Render(View* view) {
    if (view == nullptr || view->mID != EVIEW_PLAYER1 || INIS::Exists() || DALPauseStates::IsPaused()) return;
    if (mState == kDisengaged || mArrowModel == nullptr) return;
    // A view whose camera is not run by a mover shows no game camera.
    const Camera* camera = view->mCamera;
    if (camera == nullptr || !view->HasMover() || LostMessageShowing()) return;

    int option = 0;
    const bool layout = ViewMode::GetCurrent() == kLayoutViewMode && gTheDALManager.GetInt(kLayoutOption, option) && option != 0;
    const float heightFactor = layout ? 0.34f : 0.57f;
    const float size = layout ? 0.13f : 0.15f;

    const float dt = WallClockFrameTime();
    // Stepped only on frames that pass the checks above, so the pulse holds still while the arrow
    // is hidden.
    mPulsePhase = GpsArrow::StepPulse(mPulsePhase, mState == kOffRoute, mOffRouteRatio, dt);

    // The aim point runs ahead along the route by the camera's motion over the frame.
    const bVector3& v = camera->GetVelocity();
    const float motion = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * dt;
    const UMath::Vector3 aim{mArrowPoint.x + mArrowDirection.x * motion, mArrowPoint.y + mArrowDirection.y * motion,
                             mArrowPoint.z + mArrowDirection.z * motion};
    // Simulation space is Y-up and render space Z-up: (300, 5, 100) becomes (100, -300, 5).
    const bVector3 aimRender(aim.z, -aim.x, aim.y);

    // The field of view is an angle with 65536 to the full turn, so pi/65536 yields half of it in
    // radians: 16384, a right angle, gives pi/4.
    float halfFov = float(camera->GetFieldOfView()) * (AIVector::kPi / 65536.0f);
    if (Sim::GetNumCameras() == 2) halfFov *= 0.5f;
    const bVector3 at = GpsArrow::Position(camera->GetCameraMatrix(), halfFov, heightFactor);

    // The bearing runs from where the arrow floats, not from the camera, and ignores height.
    const float target = std::atan2(aimRender.y - at.y, aimRender.x - at.x);
    // The first drawing after engaging takes the target at once, instead of swinging round from a
    // yaw left by an earlier route.
    mArrowYaw = mArrowDrawn ? GpsArrow::TurnYaw(mArrowYaw, target, dt) : WrapAngle(target);

    bMatrix4* matrix = eFrameMallocMatrix(1);
    if (matrix == nullptr) return; // counted by the frame memory
    GpsArrow::Matrix(matrix, at, mArrowYaw, camera->GetDirection(), size * GpsArrow::PulseScale(mPulsePhase));
    eViewPlatInterface::Render(view, mArrowModel, matrix, nullptr, 0);
    mArrowDrawn = true;
}

namespace GpsArrow {

float StepLookAhead(float current, float speedAlongRoute, float dt) {
    // At 10 m/s the goal is 30 m; 40 m/s asks for 120 and is held to 80, and a negative speed
    // gives 20.
    const float wanted = std::min(std::max(Gps::kLookAheadTime * speedAlongRoute, Gps::kStartLookAhead), Gps::kMaxLookAhead);
    const float step = Gps::kLookAheadRate * std::max(dt, 0.0f);
    // The min and max stop the step at the goal: from 75 towards 80 with a step of 10 the result
    // is 80, not 85.
    return current < wanted ? std::min(current + step, wanted) : std::max(current - step, wanted);
}

float StepPulse(float phase, bool offRoute, float offRouteRatio, float dt) {
    if (!offRoute) return std::max(phase - 1.5f * dt, 0.0f);
    phase += dt * (2.0f * offRouteRatio + 1.5f);
    // Keeps the fraction, so the sine runs on without a jump: 0.9 plus 0.25 becomes 0.15.
    phase -= std::floor(phase);
    return phase < 1.0f ? phase : 0.0f;
}

// Swings between 0.9 and 1.1; phase 0 gives exactly 1, so a pulse that has died away leaves the
// plain size.
float PulseScale(float phase) { return 1.0f + 0.1f * std::sin(kTwoPi * phase); }

float TurnYaw(float drawn, float target, float dt) {
    const float diff = WrapAngle(target - drawn);
    // From an eighth of a turn per second when nearly aligned to a full turn per second when
    // pointing backwards; a quarter turn off gives 0.5625, about 0.059 rad in 1/60 s.
    const float step = kTwoPi * dt * (0.125f + 0.875f * std::min(std::fabs(diff) / AIVector::kPi, 1.0f));
    if (std::fabs(diff) < step) return WrapAngle(target);
    return WrapAngle(drawn + (diff > 0.0f ? step : -step));
}

bVector3 Position(const bMatrix4& cameraMatrix, float halfFov, float heightFactor) {
    const float distance = 2.0f * std::cos(halfFov);
    // The dip is a share of the half angle, so the arrow's place in the picture roughly holds as
    // the field of view changes. A half angle of 0.5 and factor 0.57 give 0.285 rad at distance
    // 1.755.
    const float dip = heightFactor * halfFov;
    const bVector3 inCamera(0.0f, distance * std::sin(dip), distance * std::cos(dip));
    bMatrix4 toWorld;
    // The camera matrix takes world to camera, so its inverse is needed to bring the point out.
    eInvertTransformationMatrix(&toWorld, &cameraMatrix);
    bVector3 out;
    bMulMatrix(&out, &toWorld, &inCamera);
    return out;
}

void Matrix(bMatrix4* out, const bVector3& position, float yaw, const bVector3& viewDirection, float scale) {
    const float fx = std::cos(yaw), fy = std::sin(yaw);
    float dip = 0.0f;
    const float vl = std::sqrt(viewDirection.x * viewDirection.x + viewDirection.y * viewDirection.y);
    // A camera looking straight up or down has no horizontal direction to compare with, so the dip
    // stays 0.
    if (vl > 0.0f) {
        // Rounding could push the cosine just past 1, where acos returns NaN.
        const float c = std::clamp((fx * viewDirection.x + fy * viewDirection.y) / vl, -1.0f, 1.0f);
        // Aligned with the view gives 0, a quarter turn about -0.088 and straight back -0.3.
        dip = -0.3f * (1.0f - std::fabs(std::cos(0.5f * std::acos(c))));
    }
    const bVector3 forward = bNormalize(bVector3(fx, fy, dip));
    // Forward always has a unit horizontal part before normalising, so this cross product cannot
    // vanish.
    const bVector3 side = bNormalize(bCross(bVector3(0.0f, 0.0f, 1.0f), forward));
    const bVector3 up = bCross(forward, side);
    float(*m)[4] = out->Rows();
    const bVector3* axes[3] = {&forward, &side, &up};
    for (int r = 0; r < 3; ++r) {
        // Scale goes into the axis rows only; the position row stays unscaled.
        m[r][0] = axes[r]->x * scale, m[r][1] = axes[r]->y * scale, m[r][2] = axes[r]->z * scale;
        m[r][3] = 0.0f;
    }
    m[3][0] = position.x, m[3][1] = position.y, m[3][2] = position.z, m[3][3] = 1.0f;
}

} // namespace GpsArrow
