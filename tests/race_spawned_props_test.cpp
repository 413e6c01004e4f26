// The sample disc's spawned props in the quick race. First as `kerbline
// --skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1` runs it, read
// from its log (the development race's field run, which other tests read
// too: KL_DEVELOPMENT_RACE_DIR): the cones the cars knock on lap 1 are remembered when the
// start straight's section streams out, and when it streams back, under 180 s
// later, they are still gone while the rest stand again. Then in process: a
// knocked cone is drawn by its own render connection, its world model
// following the body, and reported in view; and in the full field every cone
// the cars knock loose has its world model on its body.
#include "cars/rendering/render_connections.h"
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "render/assets/world_model.h"
#include "sim/iface/simable.h"
#include "tests/scenes/race/race_session.h"
#include "tools/track/track_props.h"
#include "world/props/prop_model.h"
#include "world/props/prop_spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr int kStraight = 102; // the drivable section of the start straight that holds the cones
constexpr int kCones = kltools::kSampleConeRows * kltools::kSampleConesPerRow;
constexpr int kStraightProps = kCones + 1; // and the sign every section but the first carries

} // namespace

TEST(RaceSpawnedProps, ConesKnockedOnLapOneAreStillGoneWhenTheirSectionComesBack) {
    // The field laps the circuit once and comes back down the straight within
    // the run's first two minutes; the log is read no further than that.
    const std::string run = KL_DEVELOPMENT_RACE_DIR;
    const std::string log = run + "/run.log";
    std::string status;
    std::ifstream(run + "/status") >> status;
    ASSERT_EQ(status, "0") << run << ": the shared run is missing or failed (its fixture makes it); see " << log;
    std::ifstream in(log);
    std::string line;
    std::set<int> knocked;
    bool out = false, back = false;
    float outAt = 0.0f;
    while (std::getline(in, line) && !back) {
        int section = 0, prop = 0, standing = 0, total = 0, gone = 0;
        float at = 0.0f;
        if (std::sscanf(line.c_str(), "props: section %d in at %f s: %d of %d standing, %d remembered gone", &section, &at,
                        &standing, &total, &gone) == 5) {
            if (section != kStraight) continue;
            if (out) {
                back = true;
                std::printf("%s\n", line.c_str());
                EXPECT_LT(at - outAt, Props::kSectionMemoryTime) << line;
                EXPECT_EQ(gone, int(knocked.size())) << line;
                EXPECT_EQ(standing, kStraightProps - int(knocked.size())) << line;
                EXPECT_EQ(total, kStraightProps) << line;
            }
        } else if (std::sscanf(line.c_str(), "props: section %d prop %d knocked at %f s", &section, &prop, &at) == 3) {
            if (section == kStraight && !out) knocked.insert(prop);
        } else if (std::sscanf(line.c_str(), "props: section %d out at %f s: %d gone", &section, &at, &gone) == 3) {
            if (section != kStraight || knocked.empty() || out) continue;
            out = true;
            outAt = at;
            std::printf("%s (%zu knocked)\n", line.c_str(), knocked.size());
            EXPECT_EQ(gone, int(knocked.size())) << line;
        }
    }
    EXPECT_FALSE(knocked.empty()) << "no car knocked a cone on lap 1; see " << log;
    EXPECT_TRUE(out) << "the straight never streamed out; see " << log;
    EXPECT_TRUE(back) << "the straight never streamed back; see " << log;
}

TEST(RaceSpawnedProps, AKnockedConeIsDrawnByItsOwnConnectionFollowingItsBody) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    PlatformPadUseNone();
    SkipFE = 1;
    // The player's car alone: in a pack it may be turned round before it nears the rows.
    SkipFENumAICars = 0;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";

    Props::SpawnerPack* pack = nullptr;
    for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p))
        if (p->GetSection() == kStraight) pack = p;
    ASSERT_NE(pack, nullptr);
    // The camera follows the player's car: wake a cone once the car is near enough for it to be seen,
    // before the car reaches the rows (at 330 m).
    for (int f = 0; f < 3000; ++f) {
        UMath::Matrix4 car;
        ASSERT_NE(kltest::PlayerCar(), nullptr);
        kltest::PlayerCar()->GetTransform(car);
        if (car.v3.z > 278.0f) break;
        StepFrame(16.0f);
        bThreadYield(1);
    }
    pack = nullptr; // sections may have streamed out and in meanwhile
    for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p))
        if (p->GetSection() == kStraight) pack = p;
    ASSERT_NE(pack, nullptr);
    Props::Scenery* cone = nullptr;
    for (int i = 0; i < pack->GetNumSpawners() && cone == nullptr; ++i)
        if (Props::Scenery* s = pack->GetSpawner(i).GetModel(); s != nullptr && s->GetWakeCount() == 0 &&
                                                                 s->GetDrawService() == nullptr)
            cone = s;
    ASSERT_NE(cone, nullptr) << "no cone of the straight still standing idle";
    const HMODEL handle = cone->GetInstanceHandle();
    EXPECT_EQ(cone->GetDrawService(), nullptr) << "idle: the static instance draws it";
    cone->WakeUp();
    u32 wakes = 0;
    int following = 0, inView = 0, frames = 0;
    for (; frames < 120; ++frames) {
        StepFrame(16.0f);
        bThreadYield(1);
        if (IModel::FindInstance(handle) != cone) break; // its section streamed out
        wakes = cone->GetWakeCount();
        if (cone->GetDrawService() == nullptr) continue;
        auto* conn = dynamic_cast<SmackableRenderConn*>(Sim::Connection::FromHandle(cone->GetDrawService()));
        ASSERT_NE(conn, nullptr) << "the cone's draw is not a SmackableRenderConn";
        if (conn->GetWorldModel() == nullptr || cone->GetSimable() == nullptr) continue;
        UMath::Matrix4 body;
        cone->GetSimable()->GetTransform(body);
        const bMatrix4& drawn = conn->GetMatrix();
        // Render space: x = simulation z, y = -x, z = y.
        if (std::fabs(drawn.v3.x - body.v3.z) < 0.05f && std::fabs(drawn.v3.y + body.v3.x) < 0.05f &&
            std::fabs(drawn.v3.z - body.v3.y) < 0.05f)
            ++following;
        if (cone->InView()) ++inView;
    }
    std::printf("the woken cone: %d of %d frames drawn on its body, %d reported in view\n", following, frames, inView);
    EXPECT_EQ(wakes, 1u) << "the cone's simulation began other than once";
    EXPECT_GT(following, 0) << "no frame drew the cone where its body was";
    EXPECT_GT(inView, 0) << "the render side never reported the cone in view";
}

// The full field as `--skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1`
// starts it: every cone the cars knock loose on the straight has its world
// model placed where its body is on every frame the model exists, along its
// flight. (Whether the player's view sees them, and so whether any flies far,
// depends on where the pack has put the player's car; the test above shows a
// loose cone drawn in view.)
TEST(RaceSpawnedProps, EachConeTheFieldKnocksIsDrawnFollowingItsBody) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    PlatformPadUseNone();
    SkipFE = 1;
    SkipFENumAICars = 5;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";

    struct Seen {
        int frames = 0, onBody = 0, inView = 0;
        float moved = 0.0f;
    };
    std::map<u32, Seen> seen; // by spawner id
    // Counted from the race being on, until the field has knocked two cones
    // loose and one has flown, and a few seconds more to follow its flight:
    // which pass down the straight does it depends on how the pack starts,
    // so the field gets up to its second lap's.
    constexpr int kMaxFrames = 7800, kFollowFrames = 300;
    auto flown = [&seen] {
        return seen.size() >= 2 && std::any_of(seen.begin(), seen.end(), [](const auto& e) { return e.second.moved > 0.5f; });
    };
    int followLeft = kFollowFrames;
    for (int f = 0; f < kMaxFrames && followLeft > 0; ++f) {
        if (flown()) --followLeft;
        StepFrame(16.0f);
        bThreadYield(1);
        for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p)) {
            if (p->GetSection() != kStraight) continue;
            for (int i = 0; i < p->GetNumSpawners(); ++i) {
                Props::Spawner& spawner = p->GetSpawner(i);
                Props::Scenery* cone = spawner.GetModel();
                if (cone == nullptr || cone->GetDrawService() == nullptr || cone->GetSimable() == nullptr) continue;
                auto* conn = dynamic_cast<SmackableRenderConn*>(Sim::Connection::FromHandle(cone->GetDrawService()));
                ASSERT_NE(conn, nullptr) << "a loose cone's draw is not a SmackableRenderConn";
                if (conn->GetWorldModel() == nullptr) continue;
                UMath::Matrix4 body;
                cone->GetSimable()->GetTransform(body);
                const bMatrix4& drawn = conn->GetMatrix();
                Seen& s = seen[spawner.GetSpawnerID()];
                ++s.frames;
                // Render space: x = simulation z, y = -x, z = y.
                if (std::fabs(drawn.v3.x - body.v3.z) < 0.05f && std::fabs(drawn.v3.y + body.v3.x) < 0.05f &&
                    std::fabs(drawn.v3.z - body.v3.y) < 0.05f)
                    ++s.onBody;
                if (cone->InView()) ++s.inView;
                const float dx = body.v3.x - spawner.mPosition.x, dz = body.v3.z - spawner.mPosition.z;
                s.moved = std::max(s.moved, std::sqrt(dx * dx + dz * dz));
            }
        }
    }
    int flew = 0;
    for (const auto& [id, s] : seen) {
        std::printf("cone %u: drawn on %d frames, on its body on %d, in view on %d, %.2f m from where it stood\n", id,
                    s.frames, s.onBody, s.inView, double(s.moved));
        EXPECT_EQ(s.onBody, s.frames) << "cone " << id << " was drawn away from its body";
        if (s.moved > 0.5f) ++flew;
    }
    EXPECT_GE(seen.size(), 2u) << "the field knocked fewer than two cones loose";
    // Whether a cone flies depends on the field's lines and contacts as much
    // as on where the player's car is when it happens (out of view a loose
    // cone is soon put back to rest): any that did was checked along its flight above.
    std::printf("%d of the knocked cones flew\n", flew);
}
