// The quick race as `--skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1`
// starts it, watched for what the sample disc's stored events do: every car
// that crosses the back straight's boxes lays puddles there and leaves them a
// step faster, 1 m/s along the box (60 m/s^2 for one 1/60 s step); a cone of
// the start straight that a car knocks loose strikes sparks and is gone 3 s
// later; the barrel on the back straight goes off when a car knocks it
// loose, once, a blast about it growing to 6 m. Captured
// and replayed from its input log, the race gives the same state on every
// frame (race_drive_repeat.cmake).
#include "foundation/joylog/joylog.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "tools/track/track_props.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/world_calls.h"
#include "tests/frame_hash.h"
#include "tests/scenes/race/race_session.h"
#include "sim/sim/sim_system.h"
#include "world/collision/world_trigger.h"
#include "world/props/prop_model.h"
#include "world/props/prop_spawner.h"
#include "world/dynamic_surface.h"
#include "world/track/track_event_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace race_world_events_test {

constexpr u32 kAccelerateKey = stringhash32("EAccelerate");
constexpr u32 kPuddleKey = stringhash32("EPuddle");

// The pushes the boxes gave in the frame being stepped: the box's event asks
// for its trigger's axes when it runs.
int sPushes = 0;
bool (*sGetTriggerMatrix)(u32, UMath::Matrix4&) = nullptr;
bool CountingTriggerMatrix(u32 word, UMath::Matrix4& m) {
    ++sPushes;
    return sGetTriggerMatrix(word, m);
}

struct Hash : kltest::FrameHash {
    void Fold() {
        FoldCars();
        const int puddles = DynamicSurface::GetCount();
        Bytes(&puddles, sizeof puddles);
    }
};

constexpr int kStraight = 102; // the drivable section of the start straight that holds the cones

// What the test saw of one cone of the straight.
struct ConeWatch {
    HSIMABLE mLoose = nullptr; // its loose body, once knocked
    float mSparkAt = -1.0f;    // simulated seconds
    float mGoneAt = -1.0f;
    bool mModelGone = false; // its model gone with its body
};

// An explosion the test saw, by the model that went off.
struct Blast {
    UMath::Vector3 mOrigin{};
    float mAt = 0.0f; // simulated seconds, first seen
    float mMaximum = 0.0f, mRired = 0.0f;
    int mSeen = 0; // explosions of this source
};

// One car's speed along the box's forward on the last two frames.
struct Along {
    float mSpeed = 0.0f;
    float mChange = 0.0f; // from the frame before
    float mJump = 0.0f;   // the change less the frame before's change
    float mAt = 0.0f;     // metres past the box's centre
    bool mSeen = false;
};

TEST(RaceWorldEvents, CrossingCarsLayPuddlesAndGainOneMetrePerSecondAndKnockedConesSparkAndGo) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    SkipFENumAICars = 5;
    AIControlPlayerCar = true;
    // KL_DRIVE_CAPTURE=FILE records the race's input log; KL_DRIVE_REPLAY=FILE replays one.
    const char* capture = std::getenv("KL_DRIVE_CAPTURE");
    const char* replay = std::getenv("KL_DRIVE_REPLAY");
    if (replay != nullptr) { ASSERT_TRUE(Joylog::StartReplaying(replay)) << replay; }
    PlatformPadUseNone();
    const std::string saved = capture != nullptr ? std::string(capture) + ".saved" : std::string();
    if (capture != nullptr) { ASSERT_TRUE(Joylog::StartCapturing(capture, saved.c_str())) << capture; }

    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";

    // The boxes the track bundle carries: one lays puddles, one pushes (and
    // the pit entry's marks its zone, the crew prompt's two show and hide it).
    ASSERT_EQ(GetNumTrackEventBoxes(), 5);
    const WTrigger* push = nullptr;
    int puddleBoxes = 0, promptBoxes = 0;
    for (int i = 0; i < GetNumTrackEventBoxes(); ++i) {
        const WTrigger* t = GetTrackEventBox(i);
        ASSERT_NE(t, nullptr);
        if (t->HasEvent(kAccelerateKey)) push = t;
        if (t->HasEvent(kPuddleKey)) ++puddleBoxes;
        if (t->HasEvent(stringhash32("ETogglePushButtonOverlay"))) ++promptBoxes;
    }
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(puddleBoxes, 1);
    EXPECT_EQ(promptBoxes, 2);
    const UMath::Vector3 centre = push->GetCentre();
    const UMath::Vector3 forward{push->mAxisZ[0], push->mAxisZ[1], push->mAxisZ[2]};

    sGetTriggerMatrix = Sim::gWorldCalls.mGetTriggerMatrix;
    ASSERT_NE(sGetTriggerMatrix, nullptr);
    Sim::gWorldCalls.mGetTriggerMatrix = &CountingTriggerMatrix;

    Hash hash;
    std::map<HMODEL, ConeWatch> cones;
    std::map<HMODEL, Blast> blasts;
    std::vector<const IExplosion*> known;
    std::map<const IVehicle*, Along> along;
    int crossings = 0, gains = 0, puddled = 0;
    // Counted from the race being on: the pack reaches the back straight in
    // about 40 s; the test runs on until six crossings and the barrel's blast
    // (the barrel stands 80 m past the boxes), or 75 s.
    constexpr int kMaxFrames = 4700, kWantedCrossings = 6;
    for (int f = 0; f < kMaxFrames && (crossings < kWantedCrossings || blasts.empty()); ++f) {
        sPushes = 0;
        const int puddlesBefore = DynamicSurface::GetCount();
        StepFrame(16.0f);
        hash.Fold();
        const float now = Sim::GetTime();
        for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p)) {
            if (p->GetSection() != kStraight) continue;
            for (int i = 0; i < p->GetNumSpawners(); ++i) {
                const Props::Scenery* cone = p->GetSpawner(i).GetModel();
                if (cone == nullptr) continue;
                const ISimable* loose = cone->GetSimable();
                if (loose == nullptr || loose->GetRigidBody() == nullptr) continue;
                ConeWatch& c = cones[cone->GetInstanceHandle()];
                c.mLoose = loose->GetInstanceHandle();
                if (c.mSparkAt < 0.0f && cone->GetNumEffects() > 0) c.mSparkAt = now;
            }
        }
        std::vector<const IExplosion*> live;
        for (const IExplosion* e : IExplosion::GetList()) {
            live.push_back(e);
            if (std::find(known.begin(), known.end(), e) != known.end()) continue;
            Blast& b = blasts[e->GetSource()];
            if (b.mSeen++ == 0) b = {e->GetOrigin(), now, e->GetMaximumRadius(), e->GetExpansionRired(), 1};
        }
        known = std::move(live);
        for (auto& [model, c] : cones)
            if (c.mGoneAt < 0.0f && ISimable::FindInstance(c.mLoose) == nullptr) {
                c.mGoneAt = now;
                const IModel* m = IModel::FindInstance(model);
                c.mModelGone = m == nullptr || m->IsHidden();
            }
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
            const ISimable* car = v->GetSimable();
            const IRigidBody* body = car != nullptr ? car->GetRigidBody() : nullptr;
            if (body == nullptr) continue;
            const UMath::Vector3& vel = body->GetLinearVelocity();
            const UMath::Vector3& p = body->GetPosition();
            Along& a = along[v];
            const float speed = vel.x * forward.x + vel.y * forward.y + vel.z * forward.z;
            const float change = a.mSeen ? speed - a.mSpeed : 0.0f;
            a.mJump = change - a.mChange;
            a.mChange = change;
            a.mSpeed = speed;
            a.mAt = (p.x - centre.x) * forward.x + (p.z - centre.z) * forward.z;
            a.mSeen = true;
        }
        if (sPushes == 0) continue;
        // The push is one step's force: of the cars at the box, one gains
        // about 1 m/s more in this frame than its driving gave it in the last.
        crossings += sPushes;
        float best = -1e9f;
        for (const auto& [v, a] : along)
            if (std::fabs(a.mAt) < 12.0f) best = std::max(best, a.mJump);
        std::printf("frame %d: %d push%s, best jump along the box %.3f m/s; puddles %d -> %d\n", f, sPushes,
                    sPushes == 1 ? "" : "es", best, puddlesBefore, DynamicSurface::GetCount());
        if (std::fabs(best - 1.0f) < 0.05f) ++gains;
        // Up to 5 puddles less a draw of 0 to 2, every one on the flat road.
        const int laid = DynamicSurface::GetCount() - puddlesBefore;
        if (sPushes == 1 && laid >= 3 && laid <= 5) ++puddled;
    }
    Sim::gWorldCalls.mGetTriggerMatrix = sGetTriggerMatrix;
    std::printf("%d crossings: %d gained about 1 m/s, %d laid puddles\n", crossings, gains, puddled);
    EXPECT_GE(crossings, 3) << "too few cars crossed the back straight's box";
    EXPECT_EQ(gains, crossings);
    EXPECT_EQ(puddled, crossings);

    // A cone whose body comes to rest sooner is handed back to its model
    // (which stands again, its body gone): the removal finds no body then.
    int sparked = 0, killed = 0;
    for (const auto& [model, c] : cones) {
        std::printf("cone %08x: sparks at %.3f s, body gone at %.3f s%s\n", UTL::HandleToKey(model), c.mSparkAt, c.mGoneAt,
                    c.mModelGone ? " with its model" : "");
        if (c.mSparkAt < 0.0f) continue;
        ++sparked;
        if (c.mModelGone) {
            ++killed;
            EXPECT_NEAR(c.mGoneAt - c.mSparkAt, 3.0f, 0.05f) << "a cone was not removed 3 s after its sparks";
        } else {
            EXPECT_LT(c.mGoneAt - c.mSparkAt, 3.0f) << "a cone that struck sparks outlived their 3 s";
        }
    }
    EXPECT_GE(killed, 1) << "no cone the cars knocked was removed after its sparks";
    EXPECT_GE(sparked, 1) << "no cone the cars knocked struck sparks";

    // The barrel flies a little before its sequence runs.
    kltest::Centreline line;
    std::string error;
    ASSERT_TRUE(line.Load(&error)) << error;
    float barrel[3];
    ASSERT_TRUE(kltools::SampleBarrelPlace(line.mPoints, barrel));
    ASSERT_EQ(blasts.size(), 1u) << "the barrel did not go off, or something else did too";
    for (const auto& [source, b] : blasts) {
        std::printf("explosion of %08x at %.3f s from (%.2f, %.2f, %.2f): %.1f m at %.1f m/s, %d of it\n",
                    UTL::HandleToKey(source), b.mAt, b.mOrigin.x, b.mOrigin.y, b.mOrigin.z, b.mMaximum, b.mRired, b.mSeen);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(b.mSeen, 1) << "the barrel went off more than once";
        EXPECT_FLOAT_EQ(b.mMaximum, 6.0f);
        EXPECT_FLOAT_EQ(b.mRired, 10.0f);
        EXPECT_LT(std::hypot(b.mOrigin.x - barrel[0], b.mOrigin.z - barrel[2]), 15.0f)
            << "the blast is away from the barrel";
    }

    kltest::PrintDriveState(hash.mHash, hash.mVehicleSum, hash.mFrames);
    if (replay != nullptr) {
        EXPECT_TRUE(Joylog::IsReplaying() || Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
        std::printf("drive replay: %s\n", Joylog::IsReplaying() ? "in step" : Joylog::GetReplayEndReason());
    }
    if (capture != nullptr) {
        Joylog::HoldCapture(true);
        EXPECT_TRUE(Joylog::Save());
        Joylog::StopCapturing();
    }
    for (int i = 0; i < 4; ++i) StepFrame(16.0f);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}

} // namespace race_world_events_test
