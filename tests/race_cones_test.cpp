// The quick race on the sample disc, started as --skip-fe starts it with the
// AI off the player's car: a row of twelve traffic cones stands on the first
// straight, each a plain model in its trigger box with the track bundle's
// cone bounds. On the scripted gas the player's car drives through the row:
// each cone it touches is knocked loose (its box fires the spawning event),
// flies, comes to rest and is handed back to its model, whose box stands
// again where the cone lies; the cones beside the car's path never move, and
// never more than ten full prop bodies live at once. A loose cone held under
// the road leaves the world after 3 s, not before. The drive captured and
// replayed from its input log gives the same state (race_drive_repeat.cmake).
#include "foundation/joylog/joylog.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/dynamics/smackable.h"
#include "physics/dynamics/smackable_trigger.h"
#include "physics/smackable_format.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/triggerable_model.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "tests/frame_hash.h"
#include "tests/scenes/race/race_session.h"
#include "tools/attrib/vehicle_writer.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

UMath::Vector3 ConeHalf() {
    const float* h = kltools::kSampleConeHalfExtents;
    return UMath::Vector3{h[0], h[1], h[2]};
}

// A cone the test places, as the track's prop spawners will: a plain model
// in its trigger box until something enters the box.
class Cone : public Sim::Model, public ITriggerableModel {
public:
    Cone(const CollisionGeometry::Bounds* bounds, const UMath::Matrix4& at)
        : Sim::Model(nullptr, bounds, UCrc32(kltools::kSampleConePropName), 2), ITriggerableModel(this),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32(kltools::kSampleConePropName))),
          mTransform(at), mTrigger(new SmackableTrigger(GetInstanceHandle(), at, ConeHalf(), 0)) {}
    ~Cone() override { delete mTrigger; }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool IsHidden() const override { return false; }
    bool OnDraw(Sim::Packet*) override { return false; }
    // The loose cone at rest: the model stands where it lies, its box with it.
    void PlaceTrigger(const UMath::Matrix4& m, bool enable) override {
        mTransform = m;
        mTrigger->Move(m, ConeHalf());
        if (enable) mTrigger->Enable();
        ++mHandedBack;
    }

    Attrib::Instance mAttributes;
    UMath::Matrix4 mTransform;
    SmackableTrigger* mTrigger; // owned; in gFastMem as the box's record needs
    int mHandedBack = 0;
};

// What the test saw of one cone.
struct ConeWatch {
    HMODEL mModel = nullptr;
    UMath::Vector3 mStood{};
    bool mInPath = false;
    bool mLoose = false;         // knocked loose at some frame
    float mFastest = 0.0f;       // m/s of its loose body
    float mHighest = -1e9f;      // metres its loose body rose above where it stood
    float mMoved = 0.0f;         // metres from where it stood to where it was handed back
    int mGoneAt = -1;            // the frame its model went, -1 while it stands
    UMath::Vector3 mLast{};      // where its loose body was last seen
};

struct Hash : kltest::FrameHash {
    void Fold(const std::vector<ConeWatch>& cones) {
        FoldCars();
        for (const ConeWatch& c : cones) {
            const IModel* m = IModel::FindInstance(c.mModel);
            const ISimable* loose = m != nullptr ? m->GetSimable() : nullptr;
            if (loose != nullptr && loose->GetRigidBody() != nullptr) {
                Vector(loose->GetRigidBody()->GetPosition());
                Vector(loose->GetRigidBody()->GetLinearVelocity());
            } else if (m != nullptr) {
                UMath::Matrix4 t;
                m->GetTransform(t);
                Bytes(&t, sizeof t);
            }
        }
    }
};

} // namespace

TEST(RaceCones, ThePlayersCarKnocksLooseTheConesItTouchesAndEachIsHandedBackAtRest) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    // On the virtual clock, as a headless run: the sections stream in by frames.
    UseVirtualFrames();
    SkipFE = 1;
    SkipFEAntiLockBrakesLevel = 1;
    AIControlPlayerCar = false;
    // KL_DRIVE_CAPTURE=FILE records the drive's input log; KL_DRIVE_REPLAY=FILE
    // drives from one with the pads off.
    const char* capture = std::getenv("KL_DRIVE_CAPTURE");
    const char* replay = std::getenv("KL_DRIVE_REPLAY");
    if (replay != nullptr) {
        ASSERT_TRUE(Joylog::StartReplaying(replay)) << replay;
        PlatformPadUseNone();
    } else {
        PlatformPadUseScript(kltest::RacePad::Start("race_cones"));
    }
    const std::string saved = capture != nullptr ? std::string(capture) + ".saved" : std::string();
    if (capture != nullptr) { ASSERT_TRUE(Joylog::StartCapturing(capture, saved.c_str())) << capture; }
    kltest::RacePad pad;

    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_NE(car, nullptr) << "the quick race did not run";
    const IRigidBody* body = car->GetRigidBody();
    ASSERT_NE(body, nullptr);

    // The cone's bounds come with the track's bundle.
    const CollisionGeometry::Collection* bounds = CollisionGeometry::Lookup(UCrc32(kltools::kSampleConePropName));
    ASSERT_NE(bounds, nullptr) << "the track bundle has no cone bounds";

    std::vector<ConeWatch> cones;
    Hash hash;
    int mostFull = 0;
    auto tick = [&] {
        StepFrame(16.0f);
        hash.Fold(cones);
        mostFull = std::max(mostFull, int(Smackable_RigidCount));
        for (ConeWatch& c : cones) {
            const IModel* m = IModel::FindInstance(c.mModel);
            if (m == nullptr && c.mGoneAt < 0) c.mGoneAt = hash.mFrames;
            const ISimable* loose = m != nullptr ? m->GetSimable() : nullptr;
            if (loose == nullptr || loose->GetRigidBody() == nullptr) continue;
            c.mLast = loose->GetRigidBody()->GetPosition();
            c.mLoose = true;
            const IRigidBody* b = loose->GetRigidBody();
            c.mFastest = std::max(c.mFastest, b->GetRired());
            c.mHighest = std::max(c.mHighest, b->GetPosition().y - c.mStood.y);
        }
    };

    // Settled on the springs, then through the countdown.
    for (int i = 0; i < 120 + RaceStarter::kCountdownFrames + 60; ++i) tick();
    const UMath::Vector3 start = body->GetPosition();
    UMath::Vector3 ahead;
    body->GetForwardVector(ahead);
    const UMath::Vector3 right{ahead.z, 0.0f, -ahead.x};

    // The row: a cone every 4 m from 30 m ahead, zig-zagging 0.4 m either
    // side of the car's path; the fourth and the ninth stand 4 m aside.
    const WCollisionMgr ground(0, 3);
    for (int i = 0; i < 12; ++i) {
        const bool aside = i == 3 || i == 8;
        const float across = aside ? (i == 3 ? 4.0f : -4.0f) : (i % 2 == 0 ? 0.4f : -0.4f);
        const float along = 30.0f + 4.0f * float(i);
        UMath::Vector3 p{start.x + ahead.x * along + right.x * across, start.y,
                         start.z + ahead.z * along + right.z * across};
        float h = 0.0f;
        ASSERT_TRUE(ground.GetWorldHeightAtPointRigorous(p, h, nullptr)) << "no ground under cone " << i;
        p.y = h + ConeHalf().y;
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
        Cone* cone = new Cone(bounds->GetRoot(), m);
        ConeWatch w;
        w.mModel = cone->GetInstanceHandle();
        w.mStood = p;
        w.mInPath = !aside;
        cones.push_back(w);
    }

    // Full gas through the row, then the brakes once past it.
    pad.Set(true, false, 0.0f);
    int frames = 0;
    const float beyond = 30.0f + 4.0f * 11.0f + 15.0f;
    for (; frames < 20 * 60; ++frames) {
        tick();
        const UMath::Vector3 p = body->GetPosition();
        if ((p.x - start.x) * ahead.x + (p.z - start.z) * ahead.z > beyond) break;
    }
    std::printf("through the row: %.1f km/h after %.1f s\n", body->GetRired() * 3.6f, float(frames) / 60.0f);
    pad.Set(false, true, 0.0f);
    // Long enough for every loose cone to settle and be handed back. The brake
    // comes off once the car has stopped: held on, it would back the car
    // through the row again.
    for (int i = 0; i < 12 * 60; ++i) {
        tick();
        if (body->GetRired() < 0.5f) pad.Set(false, false, 0.0f);
    }

    int touched = 0;
    for (size_t i = 0; i < cones.size(); ++i) {
        ConeWatch& c = cones[i];
        Cone* cone = static_cast<Cone*>(IModel::FindInstance(c.mModel));
        EXPECT_NE(cone, nullptr) << "cone " << i << " went at frame " << c.mGoneAt << ", last seen at " << c.mLast.x
                                 << ", " << c.mLast.y << ", " << c.mLast.z << " (stood at " << c.mStood.x << ", "
                                 << c.mStood.y << ", " << c.mStood.z << "), fastest " << c.mFastest;
        if (cone == nullptr) continue;
        c.mMoved = std::hypot(cone->mTransform.v3.x - c.mStood.x, cone->mTransform.v3.z - c.mStood.z);
        std::printf("cone %zu: %s, %s, fastest %.1f m/s, rose %.2f m, handed back %d times, lies %.1f m from its place\n",
                    i, c.mInPath ? "in the path" : "aside", c.mLoose ? "knocked loose" : "untouched", c.mFastest,
                    c.mLoose ? c.mHighest : 0.0f, cone->mHandedBack, c.mMoved);
        EXPECT_EQ(c.mLoose, c.mInPath) << "cone " << i;
        if (c.mLoose) {
            ++touched;
            EXPECT_GT(c.mFastest, 3.0f) << "cone " << i << " did not fly";
            EXPECT_GT(c.mMoved, 1.0f) << "cone " << i;
            EXPECT_GE(cone->mHandedBack, 1) << "cone " << i << " was not handed back";
            EXPECT_EQ(cone->GetSimable(), nullptr) << "cone " << i << " is still loose";
            EXPECT_TRUE(cone->mTrigger->GetTrigger()->IsEnabled(true)) << "cone " << i << "'s box is not back";
            UMath::Matrix4 m;
            cone->mTrigger->GetObjectMatrix(m);
            EXPECT_NEAR(m.v3.x, cone->mTransform.v3.x, 1e-4f);
            EXPECT_NEAR(m.v3.z, cone->mTransform.v3.z, 1e-4f);
        } else {
            EXPECT_EQ(cone->mHandedBack, 0);
            EXPECT_EQ(c.mMoved, 0.0f);
        }
    }
    EXPECT_EQ(touched, 10);
    EXPECT_LE(mostFull, int(Smackable::kMaxFullBodies));
    EXPECT_EQ(Smackable_RigidCount, 0u);
    EXPECT_EQ((UTL::Listable<Smackable, 160>::Count()), 0u);
    std::printf("at most %d full prop bodies at once\n", mostFull);

    // A loose cone held 20 m under the road loses its ground face: brought
    // back after 2.9 s it lives on; held under for 3 s on end it is removed.
    {
        const UMath::Vector3 road = cones[3].mStood;
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{road.x, road.y, road.z, 1.0f};
        Cone* model = new Cone(bounds->GetRoot(), m);
        model->mTrigger->Disable();
        const HMODEL handle = model->GetInstanceHandle();
        SmackableParams params(m, false, model, false, true);
        ISimable* made = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32(SmackableParams::kClassName),
                                                                                     params.mHeader);
        ASSERT_NE(made, nullptr);
        const HSIMABLE loose = made->GetInstanceHandle();
        const auto hold = [&](const UMath::Vector3& at, int frames) {
            for (int i = 0; i < frames && ISimable::FindInstance(loose) != nullptr; ++i) {
                IRigidBody* b = ISimable::FindInstance(loose)->GetRigidBody();
                b->SetPosition(at);
                b->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
                b->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
                tick();
            }
        };
        const UMath::Vector3 under{road.x, road.y - 20.0f, road.z};
        hold(under, 174); // 2.9 s
        ASSERT_NE(ISimable::FindInstance(loose), nullptr) << "removed within 2.9 s off the world";
        const float offFor = static_cast<Smackable*>(ISimable::FindInstance(loose))->GetOffWorldTime();
        hold(road, 30);
        ASSERT_NE(ISimable::FindInstance(loose), nullptr);
        EXPECT_EQ(static_cast<Smackable*>(ISimable::FindInstance(loose))->GetOffWorldTime(), 0.0f);
        hold(under, 174);
        const bool livedTo29 = ISimable::FindInstance(loose) != nullptr;
        hold(under, 12); // 3.1 s on end
        for (int i = 0; i < 4; ++i) tick();
        std::printf("off the world: %.2f s counted after 2.9 s, back on the road, then %s after 3.1 s\n", offFor,
                    ISimable::FindInstance(loose) == nullptr ? "removed" : "still there");
        // Counted from the first management pass that finds it moving under the road.
        EXPECT_GT(offFor, 2.5f);
        EXPECT_LT(offFor, 3.0f);
        EXPECT_TRUE(livedTo29);
        EXPECT_EQ(ISimable::FindInstance(loose), nullptr) << "not removed after 3.1 s off the world";
        EXPECT_EQ(IModel::FindInstance(handle), nullptr) << "its model stays";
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
    for (const ConeWatch& c : cones)
        if (IModel* m = IModel::FindInstance(c.mModel)) m->ReleaseModel();
    for (int i = 0; i < 4; ++i) StepFrame(16.0f);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
