// The quick race as `kerbline --skip-fe --set SkipFENumAICars=5 --set
// AIControlPlayerCar=1` starts it, on the virtual clock: the start straight's
// section streams in with its spawner pack, and each of its props stands as a
// scenery model behind its box. Cones the cars knock on lap 1 become
// smackables, drawn by their own render connection following the body; the
// section streams out and back within the lap, under 180 s later, and the
// knocked cones are still gone while the others stand again.
#include "cars/rendering/render_connections.h"
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "render/assets/world_model.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"
#include "tests/scenes/race/race_session.h"
#include "tools/track/track_props.h"
#include "world/props/prop_model.h"
#include "world/props/prop_spawner.h"
#include "world/scenery/scenery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

constexpr int kStraight = 101; // the start straight's drivable section

Props::SpawnerPack* StraightPack() {
    for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p))
        if (p->GetSection() == kStraight) return p;
    return nullptr;
}

bool InstanceHidden(const Props::Spawner& s) {
    const SceneryOverrideInfo* o = GetSceneryOverrideInfo(s.mOverrideIndex);
    return o != nullptr && (o->mExcludeFlags & Props::kExcludeHiddenByProps) != 0;
}

} // namespace

TEST(RaceSpawnedProps, ConesKnockedOnLapOneAreStillGoneWhenTheirSectionComesBack) {
    char err[512];
    const char* disc = std::getenv("KL_TMP_DISC") ? std::getenv("KL_TMP_DISC") : KL_RACE_DISC;
    ASSERT_TRUE(PlatformDiscSetRoot(disc, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    PlatformPadUseNone();
    SkipFE = 1;
    SkipFENumAICars = 5;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";

    std::set<int> knocked;   // spawner indices of the straight's pack
    int spawned = 0, drawnFollowing = 0, visible = 0;
    bool wasLoaded = StraightPack() != nullptr, left = false, back = false;
    float leftAt = 0.0f;
    for (int frame = 0; frame < 60 * 150 && !back; ++frame) {
        StepFrame(16.0f);
        bThreadYield(1); // the disc's device threads read the sections meanwhile
        if (frame % 300 == 0) {
            std::printf("frame %d, %.1f s: packs", frame, Sim::GetTime());
            for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p)) std::printf(" %d", p->GetSection());
            std::printf("\n");
        }
        Props::SpawnerPack* pack = StraightPack();
        if (pack == nullptr) {
            if (wasLoaded && !left) {
                left = true;
                leftAt = Sim::GetTime();
                std::printf("the straight streamed out at %.1f s with %zu cones knocked\n", leftAt, knocked.size());
            }
            wasLoaded = false;
            continue;
        }
        if (!wasLoaded && left && knocked.empty()) {
            // Streamed again before any car reached the cones (the race's start reloads its sections).
            left = false;
            wasLoaded = true;
            continue;
        }
        if (!wasLoaded && left) {
            back = true;
            std::printf("the straight streamed back at %.1f s\n", Sim::GetTime());
            ASSERT_LT(Sim::GetTime() - leftAt, Props::kSectionMemoryTime);
            for (int i = 0; i < pack->GetNumSpawners(); ++i) {
                const Props::Spawner& s = pack->GetSpawner(i);
                const bool gone = knocked.count(i) != 0;
                EXPECT_EQ(s.GetModel() == nullptr, gone) << "spawner " << i;
                EXPECT_EQ(InstanceHidden(s), gone) << "spawner " << i;
            }
            break;
        }
        wasLoaded = true;
        if (left) continue;
        for (int i = 0; i < pack->GetNumSpawners(); ++i) {
            const Props::Scenery* m = pack->GetSpawner(i).GetModel();
            if (m == nullptr) continue;
            spawned = std::max(spawned, i + 1);
            if (m->GetSimable() == nullptr && m->GetDrawService() == nullptr) continue;
            knocked.insert(i);
            // Its own draw: a render connection whose world model follows the body.
            auto* conn = dynamic_cast<SmackableRenderConn*>(reinterpret_cast<Sim::Connection*>(m->GetDrawService()));
            if (conn == nullptr || conn->GetWorldModel() == nullptr || m->GetSimable() == nullptr) continue;
            UMath::Matrix4 body;
            m->GetSimable()->GetTransform(body);
            const bMatrix4& drawn = conn->GetMatrix();
            // Render space: x = simulation z, y = -x, z = y.
            if (std::abs(drawn.v3.x - body.v3.z) < 0.05f && std::abs(drawn.v3.y + body.v3.x) < 0.05f &&
                std::abs(drawn.v3.z - body.v3.y) < 0.05f)
                ++drawnFollowing;
            if (m->InView()) ++visible;
        }
    }
    std::printf("%d props in the straight's pack, %zu knocked; %d frames drawn on their body, %d reported in view\n",
                spawned, knocked.size(), drawnFollowing, visible);
    EXPECT_EQ(spawned, kltools::kSampleConeRows * kltools::kSampleConesPerRow) << "every cone stood as a model";
    EXPECT_FALSE(knocked.empty()) << "no car knocked a cone";
    EXPECT_GT(drawnFollowing, 0) << "no knocked cone was drawn where its body was";
    EXPECT_GT(visible, 0) << "no knocked cone was reported in view";
    EXPECT_TRUE(left) << "the straight never streamed out";
    EXPECT_TRUE(back) << "the straight never streamed back";
}
