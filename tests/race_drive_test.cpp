// The quick race on the sample disc, started as --skip-fe starts it with the
// AI off the player's car: the player's pad, fed by the pad script, reaches
// the car through its action queue and human driver. On the scripted gas the
// car pulls away from the grid along the first straight to 100 km/h, shifting
// up on its way, and stops again on the brakes; then a test-side driver
// working the same pad takes it round the circuit, the car's drawn front
// wheels turning with its steering, and the world script tells each time the
// car enters the start line.
#include "camera/director/camera_actions.h"
#include "cars/rendering/car_render_conn.h"
#include "camera/movers/driving_camera_mover.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/setting_registry.h"
#include "foundation/joylog/joylog.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "render/engine/view.h"
#include "platform/host_disc.h"
#include "platform/pad/kpad.h"
#include "platform/pad/pad_host.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_surface.h"
#include "tests/scenes/race/race_session.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/track/track_streamer.h"
#include "foundation/math/coord_sys.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kltest::Centreline;
using kltest::PlayerCar;
using kltest::Racing;
using Pad = kltest::RacePad;

namespace {

// The world script's lines of the player's car entering the start line,
// counted on their way to the console.
int sStartLineEntries = 0;
PlatformReportSink sConsole = nullptr;
void CountStartLineEntries(const char* text) {
    if (std::strstr(text, "world script: the player's car entered the start line") != nullptr) ++sStartLineEntries;
    if (sConsole != nullptr) sConsole(text);
    else std::fputs(text, stdout);
}

float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// View 1's driving action, or null when the director shows another.
CameraAI::CDActionDrive* DrivingAction() {
    const CameraAI::Director* director = CameraAI::FindDirector(EVIEW_PLAYER1);
    CameraAI::Action* action = director ? director->GetAction() : nullptr;
    if (!action || action->GetName().GetHash() != stringhash32(CameraAI::kActionDrive)) return nullptr;
    return static_cast<CameraAI::CDActionDrive*>(action);
}

// How far view 1's camera strays from the car it follows, over a drive.
struct CameraFollow {
    int mFrames = 0, mOther = 0; // frames seen; frames another camera showed
    float mWorstAnchor = 0.0f;   // metres between the anchor and the body's bottom centre
    float mWorstSpeed = 0.0f;    // m/s between the anchor's speed and the body's
    int mNotBehind = 0, mNotAbove = 0, mRpmOff = 0, mWheelsOff = 0;

    void Check(const ISimable* car, const IEngine* engine) {
        ++mFrames;
        const CameraAI::CDActionDrive* drive = DrivingAction();
        const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
        if (!drive || !camera || View::sViews[EVIEW_PLAYER1].GetGameCameraMover() != drive->GetDrivingMover()) {
            ++mOther;
            return;
        }
        const CameraAnchor& a = *drive->GetAnchor();
        const IRigidBody* body = car->GetRigidBody();
        UMath::Matrix4 m;
        body->GetMatrix4(m);
        const UMath::Vector3& p = body->GetPosition();
        const float h = body->GetDimension().y;
        bVector3 bottom;
        CoordSys::SimToRender(bottom, bVector3(p.x - m.v1.x * h, p.y - m.v1.y * h, p.z - m.v1.z * h));
        mWorstAnchor = std::max(mWorstAnchor, bDistBetween(&bottom, &a.mGeomPos));
        mWorstSpeed = std::max(mWorstSpeed, std::fabs(a.mVelMag - body->GetRired()));
        const bVector3 d = bSub(camera->GetPosition(), a.mGeomPos);
        mNotBehind += bDot(d, bVector3(a.mGeomRot.v0.x, a.mGeomRot.v0.y, a.mGeomRot.v0.z)) < 0.0f ? 0 : 1;
        mNotAbove += d.z > 0.0f ? 0 : 1;
        mRpmOff += a.mRPM == engine->GetRPM() ? 0 : 1;
        mWheelsOff += a.mNumWheels == 4 ? 0 : 1;
    }
};

// The test-side driver: pedals towards a speed, steering towards a point
// ahead on the centreline, through the pad.
struct LineDriver {
    const Centreline* mLine;
    float mTargetRired; // m/s

    void Drive(const IRigidBody* body, Pad* pad) const {
        const UMath::Vector3 p = body->GetPosition();
        UMath::Vector3 f;
        body->GetForwardVector(f);
        const float v = body->GetRired();
        const float along = mLine->Project(p.x, p.z, nullptr, nullptr);
        float tx, tz;
        mLine->PointAt(along + 8.0f + 0.8f * v, &tx, &tz);
        const float dx = tx - p.x, dz = tz - p.z;
        const float right = f.z * dx - f.x * dz, ahead = f.x * dx + f.z * dz;
        const float error = std::atan2(right, ahead); // radians, positive to the right
        // The pad's pedals are buttons: on below the speed, the brake well above it.
        pad->Set(v < mTargetRired, v > mTargetRired + 2.0f, 2.0f * error);
    }
};

// The player's front wheels as its render connection poses them, against the
// chassis' steering: the drawn heading (about the render z axis, left
// positive) follows the chassis angle (right positive, in turns) at the
// connection's steering rate, up to its lock. Worst gap, in degrees, between
// the drawn angle and the nearer of the angle it moves towards this frame
// and the one it was moving towards the frame before (the connection is
// served once per frame, before or after the chassis steps).
struct WheelSteerFollow {
    float mWorst = 0.0f, mMostLeft = 0.0f, mMostRight = 0.0f; // degrees of the drawn front wheels
    float mLastTarget[2] = {};
    int mFrames = 0;

    void Check(CarRenderConn* c, const IChassis* chassis) {
        if (c == nullptr || !c->CanUpdate()) return;
        const CarAnim::Params& params = c->GetAnimationParams();
        const float lock = params.mMaxTireSteer, step = params.mSteerRate / 60.0f;
        for (int w = 0; w < 2; ++w) {
            const bMatrix4& m = c->GetPose().mWheelSteering[w];
            const float drawn = std::atan2(m.v0.y, m.v0.x) * 57.29578f;
            const float target = std::clamp(-chassis->GetWheelSteer(unsigned(w)) * 360.0f, -lock, lock);
            const float gap = std::min(std::fabs(drawn - target), std::fabs(drawn - mLastTarget[w]));
            if (mFrames > 0) mWorst = std::max(mWorst, std::max(gap - step, 0.0f));
            mLastTarget[w] = target;
            mMostLeft = std::max(mMostLeft, drawn), mMostRight = std::min(mMostRight, drawn);
        }
        ++mFrames;
    }
};

bool OnRoadFace(const IChassis* chassis, unsigned wheel) {
    if (!chassis->IsWheelOnGround(wheel)) return false;
    const Attrib::Key key = chassis->GetWheelRoadSurface(wheel).GetCollection();
    return key == kltools::kSurfaceAsphalt || key == kltools::kSurfaceKerb;
}

// A running hash of every car's body, wheel and engine state, folded in
// after each frame: two runs that give the same value moved every car the
// same way, bit for bit, on every frame.
struct DriveHash {
    u32 mHash = 2166136261u;
    u32 mVehicleSum = 0; // the position words of every car, as the input log sums them
    int mFrames = 0;

    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) mHash = (mHash ^ b[i]) * 16777619u;
    }
    void Float(float f) { Bytes(&f, sizeof f); }
    void Vector(const UMath::Vector3& v) { Float(v.x), Float(v.y), Float(v.z); }
    void Fold() {
        ++mFrames;
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
            ISimable* car = v->GetSimable();
            if (car == nullptr) continue;
            const UMath::Vector3& p = v->GetPosition();
            for (const float* word : {&p.x, &p.y, &p.z}) {
                u32 bits;
                std::memcpy(&bits, word, sizeof bits);
                mVehicleSum = (mVehicleSum + bits) & 0xFFFFu;
            }
            if (const IRigidBody* body = car->GetRigidBody()) {
                Vector(body->GetPosition());
                Vector(body->GetLinearVelocity());
                Vector(body->GetAngularVelocity());
                const UMath::Vector4& q = body->GetOrientation();
                Float(q.x), Float(q.y), Float(q.z), Float(q.w);
            }
            if (const IChassis* chassis = UCOM::QueryInterface<IChassis>(car)) {
                for (unsigned w = 0; w < chassis->GetNumWheels(); ++w) {
                    Float(chassis->GetWheelAngularVelocity(int(w)));
                    Float(chassis->GetCompression(w));
                    Float(chassis->GetWheelLoad(w));
                    Float(chassis->GetWheelSlipRatio(w));
                    Float(chassis->GetWheelSteer(w));
                }
            }
            if (const IEngine* engine = UCOM::QueryInterface<IEngine>(car)) Float(engine->GetRPM());
            if (const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car)) {
                const int gear = int(gearbox->GetGear());
                Bytes(&gear, sizeof gear);
                Float(gearbox->GetDriveTorque());
            }
        }
    }
};

} // namespace

TEST(RaceDrive, PullsAwayTo100KmhStopsAndLapsTheCircuitOnTheRoad) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    // The drive runs on the virtual clock, as a headless run does: the track's
    // sections then stream in by frames, never late because the host is busy.
    UseVirtualFrames();
    SkipFE = 1;
    // The player drives with anti-lock brakes, as `kerbline --skip-fe --set
    // SkipFEAntiLockBrakesLevel=1` starts it: locked wheels slide on four
    // fifths of the grip and could not stop the car within 50 m.
    SkipFEAntiLockBrakesLevel = 1;
    AIControlPlayerCar = false;
    // KL_DRIVE_SET=NAME=VALUE starts the race with one more development
    // setting, as `kerbline --set` does (a player's car matched to a level).
    if (const char* set = std::getenv("KL_DRIVE_SET")) {
        char error[256];
        ASSERT_TRUE(SetSettingByAssignment(set, error, sizeof error)) << error;
    }
    sConsole = PlatformSetReportSink(&CountStartLineEntries);
    // KL_DRIVE_CAPTURE=FILE records the drive's input log; KL_DRIVE_REPLAY=FILE
    // drives from one, the pads off: every action then comes from the log,
    // and the test-side driver's presses go nowhere.
    const char* capture = std::getenv("KL_DRIVE_CAPTURE");
    const char* replay = std::getenv("KL_DRIVE_REPLAY");
    if (replay != nullptr) {
        ASSERT_TRUE(Joylog::StartReplaying(replay)) << replay;
        PlatformPadUseNone();
    } else {
        PlatformPadUseScript(Pad::Start("race_drive"));
    }
    const std::string saved = capture != nullptr ? std::string(capture) + ".saved" : std::string();
    if (capture != nullptr) { ASSERT_TRUE(Joylog::StartCapturing(capture, saved.c_str())) << capture; }
    Pad pad;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_TRUE(Racing()) << "the quick race did not run";
    ASSERT_NE(car, nullptr) << "no player car";
    if (std::getenv("KL_DRIVE_SET") != nullptr && std::strstr(std::getenv("KL_DRIVE_SET"), "SkipFEPlayerPerformance")) {
        EXPECT_TRUE(car->GetAttributes() != nullptr && car->GetAttributes()->IsDynamic()) << "the car is not matched";
    }
    const IRigidBody* body = car->GetRigidBody();
    IInput* input = UCOM::QueryInterface<IInput>(car);
    IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
    ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car);
    IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(gearbox, nullptr);

    DriveHash hash;
    auto tick = [&hash] {
        StepFrame(16.0f);
        hash.Fold();
    };

    // Settle on the springs first: standing, the car rests on its wheels.
    for (int i = 0; i < 120; ++i) tick();
    const UMath::Vector3 start = body->GetPosition();
    UMath::Vector3 heading;
    body->GetForwardVector(heading);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    EXPECT_LT(body->GetRired(), 0.2f) << "the standing car creeps";

    // The grid's race-start shot first, then view 1 shows the driving action's
    // camera, following this car.
    for (int i = 0; i < RaceStarter::kCountdownFrames + 60 && DrivingAction() == nullptr; ++i) tick();
    const CameraAI::CDActionDrive* drive = DrivingAction();
    ASSERT_NE(drive, nullptr) << "view 1 is not seen through the driving camera";
    EXPECT_EQ(drive->GetAnchor()->mWorldID, car->GetWorldID());
    CameraFollow follow;
    int anchorGearChanges = 0;

    // Full gas along the first straight: 100 km/h within 5 to 12 s, the
    // automatic box shifting up at its shift points on the way; the camera's
    // anchor sees each shift.
    constexpr float kTarget = 100.0f / 3.6f;
    pad.Set(true, false, 0.0f);
    float reachedAt = -1.0f;
    unsigned leastWheels = 4;
    int gear = int(gearbox->GetGear());
    int upshifts = 0;
    float worstShiftRpm = 1e9f; // the lowest engine speed an upshift left from
    float lastRpm = engine->GetRPM();
    for (int frame = 1; frame <= 12 * 60 && reachedAt < 0.0f; ++frame) {
        tick();
        leastWheels = std::min(leastWheels, chassis->GetNumWheelsOnGround());
        const int now = int(gearbox->GetGear());
        if (now > gear) {
            ++upshifts;
            worstShiftRpm = std::min(worstShiftRpm, lastRpm / gearbox->GetShiftPoint(GearID(gear), GearID(now)));
        }
        gear = now;
        lastRpm = engine->GetRPM();
        follow.Check(car, engine);
        if (const CameraAI::CDActionDrive* d = DrivingAction()) anchorGearChanges += d->GetAnchor()->mGearChanged ? 1 : 0;
        if (body->GetRired() >= kTarget) reachedAt = float(frame) / 60.0f;
    }
    EXPECT_EQ(input->GetControlGas(), 1.0f) << "the pad's gas did not reach the car";
    const UMath::Vector3 fast = body->GetPosition();
    const UMath::Vector3 run{fast.x - start.x, fast.y - start.y, fast.z - start.z};
    std::printf("full gas: %.1f km/h after %.2f s, %.1f m along the grid's heading, gear %d after %d upshifts, "
                "fewest wheels down %u\n",
                body->GetRired() * 3.6f, reachedAt, Dot(run, heading), gear, upshifts, leastWheels);
    // A car matched to a level above its stock build (KL_DRIVE_SET) is quicker.
    EXPECT_GE(reachedAt, std::getenv("KL_DRIVE_SET") != nullptr ? 3.0f : 5.0f) << "faster than the car can be";
    EXPECT_LE(reachedAt, 12.0f) << "100 km/h not reached";
    EXPECT_GE(upshifts, 1) << "the automatic box did not shift up";
    EXPECT_EQ(anchorGearChanges, upshifts) << "the camera's anchor missed a gear change";
    // Each upshift left from close to its shift point (the smoothed engine
    // speed lags the shaft by a little).
    EXPECT_GT(worstShiftRpm, 0.95f);
    EXPECT_EQ(leastWheels, 4u) << "a wheel left the road";
    EXPECT_GT(Dot(run, heading), 0.9f * std::hypot(run.x, run.z)) << "the car did not keep to the straight";

    // Full brake from 100 km/h: a dead stop within 50 m, on its four wheels,
    // and the stopped car stays put. The brake is let go at walking pace,
    // where an automatic held on the brake alone would back away, and the
    // standstill hold stops the car.
    pad.Set(false, true, 0.0f);
    const UMath::Vector3 braking = body->GetPosition();
    int frames = 0;
    while (body->GetRired() > 0.05f && frames < 10 * 60) {
        if (body->GetRired() < 0.6f) pad.Set(false, false, 0.0f);
        tick();
        ++frames;
        leastWheels = std::min(leastWheels, chassis->GetNumWheelsOnGround());
    }
    const UMath::Vector3 stopped = body->GetPosition();
    const float distance = std::hypot(stopped.x - braking.x, stopped.z - braking.z);
    std::printf("braking: stopped in %.2f s over %.1f m\n", frames / 60.0f, distance);
    EXPECT_LE(body->GetRired(), 0.05f) << "the brakes did not stop the car";
    EXPECT_LT(distance, 50.0f);
    EXPECT_EQ(leastWheels, 4u);
    for (int i = 0; i < 120; ++i) tick();
    const UMath::Vector3 held = body->GetPosition();
    EXPECT_LT(std::hypot(held.x - stopped.x, held.z - stopped.z), 0.01f) << "the braked car creeps";

    // The first corner and then the lap, the pedals and the wheel in the
    // hands of a driver keeping to the centreline at a moderate speed: the
    // four wheels stay down on the road's faces, and the sections stream in
    // ahead of the car and out behind it, never more than two reads at once.
    // The chase camera follows the car all the way (and the streamer looks
    // where it predicts): its anchor on the body's bottom centre at the body's
    // speed, the eye behind and above it.
    Centreline line;
    std::string error;
    ASSERT_TRUE(line.Load(&error)) << error;
    // A matched car lifts two wheels over the hill's crest at 18 m/s, and for
    // a few frames at 17 when its race starts a frame later: 16 keeps it down.
    const LineDriver driver{&line, 16.0f};
    float covered = 0.0f, last = line.Project(held.x, held.z, nullptr, nullptr), worstMargin = 1e9f;
    float cornerTurn = -1.0f; // degrees the heading turned by the first corner's end
    int offRoadFrames = 0, otherFaceFrames = 0, mostReads = 0, lapFrames = 0;
    float highest = -1e9f; // the back straight climbs 8 m over a hill
    const float cornerEnd = line.mAt[20];
    UMath::Vector3 startHeading;
    body->GetForwardVector(startHeading);
    const size_t sections = size_t(TheTrackStreamer.GetNumSections());
    std::vector<bool> everActive(sections, false), everDropped(sections, false), wasActive(sections, false);
    WheelSteerFollow wheels;
    for (; lapFrames < 240 * 60 && covered < line.mLength; ++lapFrames) {
        driver.Drive(body, &pad);
        tick();
        for (size_t i = 0; i < sections; ++i) {
            const bool active = TheTrackStreamer.GetSection(int(i))->mStatus == SECTION_ACTIVATED;
            everActive[i] = everActive[i] || active;
            everDropped[i] = everDropped[i] || (wasActive[i] && !active);
            wasActive[i] = active;
        }
        follow.Check(car, engine);
        wheels.Check(static_cast<CarRenderConn*>(VehicleRenderConn::Find(car->GetWorldID())), chassis);
        const UMath::Vector3 p = body->GetPosition();
        const float along = line.Project(p.x, p.z, nullptr, nullptr);
        float step = along - last;
        if (step < -0.5f * line.mLength) step += line.mLength;
        if (step > 0.5f * line.mLength) step -= line.mLength;
        covered += step;
        last = along;
        highest = std::max(highest, p.y);
        bool off = false, otherFace = false;
        for (unsigned w = 0; w < 4; ++w) {
            const UMath::Vector3& at = chassis->GetWheelPos(w);
            float offset = 0.0f, halfWidth = 0.0f;
            line.Project(at.x, at.z, &offset, &halfWidth);
            worstMargin = std::min(worstMargin, halfWidth - std::fabs(offset));
            off = off || !chassis->IsWheelOnGround(w) || std::fabs(offset) > halfWidth;
            otherFace = otherFace || !OnRoadFace(chassis, w);
        }
        offRoadFrames += off ? 1 : 0;
        otherFaceFrames += otherFace ? 1 : 0;
        mostReads = std::max(mostReads, TheTrackStreamer.GetNumReadsInFlight());
        if (cornerTurn < 0.0f && along >= cornerEnd && along < cornerEnd + 20.0f) {
            UMath::Vector3 h;
            body->GetForwardVector(h);
            cornerTurn = std::acos(std::clamp(Dot(h, startHeading), -1.0f, 1.0f)) * 57.29578f;
        }
    }
    std::printf("lap: %.0f m of %.0f in %.1f s, first corner turned %.0f degrees, least road margin %.2f m, %d frames "
                "off the road, %d frames with a wheel on a face not of the road's surfaces, most reads %d, highest %.1f m\n",
                covered, line.mLength, lapFrames / 60.0f, cornerTurn, worstMargin, offRoadFrames, otherFaceFrames,
                mostReads, highest);
    EXPECT_GT(highest, 7.0f) << "the car did not climb the hill";
    EXPECT_GT(cornerTurn, 170.0f) << "the car did not turn through the first corner";
    EXPECT_GE(covered, line.mLength) << "the lap was not completed";
    EXPECT_EQ(offRoadFrames, 0) << "a wheel left the road";
    EXPECT_GT(worstMargin, 1.0f);
    EXPECT_LE(mostReads, TrackStreamer::kMaxReadsInFlight);
    EXPECT_EQ(otherFaceFrames, 0) << "a wheel rode on a face that is not the road's";
    std::printf("camera: %d frames, %d through another camera, anchor at most %.2f m and %.2f m/s off the car, "
                "eye %d frames not behind and %d not above it\n",
                follow.mFrames, follow.mOther, follow.mWorstAnchor, follow.mWorstSpeed, follow.mNotBehind,
                follow.mNotAbove);
    // The drawn front wheels follow the steering round the lap: both ways
    // through the bends, never more than a frame's steering step behind.
    std::printf("front wheels: %d frames drawn from %.1f to %.1f degrees, at most %.2f degrees past a frame's step "
                "off the steering\n",
                wheels.mFrames, wheels.mMostRight, wheels.mMostLeft, wheels.mWorst);
    EXPECT_EQ(wheels.mFrames, lapFrames) << "the player's car render connection was not served every frame";
    EXPECT_GT(wheels.mMostLeft, 3.0f) << "the drawn front wheels never turned left";
    EXPECT_LT(wheels.mMostRight, -3.0f) << "the drawn front wheels never turned right";
    EXPECT_LT(wheels.mWorst, 0.05f) << "the drawn front wheels lag the steering";
    EXPECT_EQ(follow.mOther, 0);
    EXPECT_LT(follow.mWorstAnchor, 0.6f) << "the anchor lags the car by more than a frame at speed";
    EXPECT_LT(follow.mWorstSpeed, 1.0f);
    EXPECT_EQ(follow.mNotBehind, 0);
    EXPECT_EQ(follow.mNotAbove, 0);
    EXPECT_EQ(follow.mRpmOff, 0) << "the anchor's engine speed is not the engine's";
    EXPECT_EQ(follow.mWheelsOff, 0);
    int dropped = 0;
    for (size_t i = 0; i < sections; ++i) {
        EXPECT_TRUE(everActive[i]) << "section " << TheTrackStreamer.GetSection(int(i))->mSectionNumber << " never streamed in";
        dropped += everDropped[i] ? 1 : 0;
    }
    EXPECT_GT(dropped, 0) << "no section streamed out behind the car";
    // Once on the grid, which overlaps the line, and once as the lap crosses it.
    EXPECT_EQ(sStartLineEntries, 2) << "the world script did not tell each entry of the start line";

    // Printed for the repeat check (tests/race_drive_repeat.cmake): a second
    // run prints the same line.
    kltest::PrintDriveState(hash.mHash, hash.mVehicleSum, hash.mFrames);
    if (replay != nullptr) {
        EXPECT_TRUE(Joylog::IsReplaying() || Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
        std::printf("drive replay: %s\n", Joylog::IsReplaying() ? "in step" : Joylog::GetReplayEndReason());
    } else {
        EXPECT_GT(pad.mLines, 100) << "the test-side driver hardly worked the pad";
    }
    if (capture != nullptr) {
        Joylog::HoldCapture(true);
        EXPECT_TRUE(Joylog::Save());
        Joylog::StopCapturing();
    }

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
