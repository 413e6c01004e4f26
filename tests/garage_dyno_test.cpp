// The garage's dyno on the sample disc, opened in the front end as the
// customisation flow will open it: the sample car is loaded into the front
// end's simulation with the player at its wheel and runs the dynometer while
// the screen's timed rows wait; the screen's going takes the car away. The
// screen's package comes from the disc's race-day bundle, where the garage
// screens travel for now.
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/dyno.h"
#include "foundation/base/bmutex.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/timer.h"
#include "game/fe_sim_activity.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "physics/performance/dynometer.h"
#include "physics/physics_object.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string RowText(int row) {
    const std::string name = "DATA_" + std::to_string(row + 1);
    const auto* s = static_cast<const FEString*>(FE::Object::FindObject(FEDyno::kPackage, FEHashUpper(name.c_str())));
    if (s == nullptr) return "<none>";
    std::string out;
    for (const char16_t* c = s->mString.GetString(); c && *c; ++c) out += char(*c);
    return out;
}

} // namespace

TEST(GarageDyno, TheSampleCarIsLoadedIntoTheFrontEndsSimulationAndRunsTheRigWithItsRowsPending) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_GARAGE_DYNO_DISC, err, sizeof(err))) << err;
    const std::filesystem::path save = std::filesystem::current_path() / "garage_dyno_save";
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    ASSERT_TRUE(PlatformHostFilesSetRoot(save.c_str(), err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    PlatformPadUseNone();
    SkipFEBootFlow = true;
    InitializeEverything(0, nullptr);
    TheGameFlowManager.LoadFrontend();
    for (int frame = 0; frame < 10000; ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
        if (TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND && !TheGameFlowManager.IsPending() &&
            FESimActivity::sFESimActivity != nullptr && IPlayer::First(PLAYER_LOCAL) != nullptr)
            break;
    }
    ASSERT_EQ(TheGameFlowManager.GetState(), GAMEFLOW_STATE_IN_FRONTEND);
    // Without the boot's movies and checks the front end settles on its main menu.
    for (int frame = 0; frame < 6000 && !cFEng::Get().IsPackagePushed("FeMainMenu.fng"); ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
    }
    ASSERT_TRUE(cFEng::Get().IsPackagePushed("FeMainMenu.fng"));
    ASSERT_NE(IPlayer::First(PLAYER_LOCAL), nullptr) << "the front end's simulation has its player";

    // The race-day bundle as the disc holds it: the dyno's package and texts.
    // The sample car's collision bounds come only with the race's global
    // bundle: nothing in the front end brings them yet.
    int size = 0, raceSize = 0;
    void* bundle = bGetFile("GLOBAL\\InGameHub.bun", &size, 0);
    void* race = bGetFile("GLOBAL\\InGameA.bun", &raceSize, 0);
    ASSERT_TRUE(bundle && race);
    LoadChunks(static_cast<bChunk*>(bundle), size, "GLOBAL\\InGameHub.bun");
    LoadChunks(static_cast<bChunk*>(race), raceSize, "GLOBAL\\InGameA.bun");

    // A career copy of the sample car, blueprint 0 active, of the grip mode.
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    FECarRecord* car = db.CreateNewCarRecord();
    FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
    ASSERT_TRUE(car && custom);
    car->mFlags = CarDB::kFilterCareer;
    car->mVehicleKey = Attrib::StringToKey(kltools::kSampleCarName);
    car->mCustomization = custom->GetHandle();
    custom->mActive = 0;
    gCarCustomizeManager.Activate(car->mHandle, BLUEPRINT_0);

    cFEng::Get().QueuePackagePush(FEDyno::kPackage);
    cFEng::Get().Service(0);
    FEDyno* dyno = FEDyno::sInstance;
    ASSERT_NE(dyno, nullptr) << "the screen factory made the dyno";
    dyno->Setup(DALVehicleCommands::CarInfo{});
    ISimable* simCar = IPlayer::First(PLAYER_LOCAL)->GetSimable();
    ASSERT_NE(simCar, nullptr) << "the dyno's car is in the front end's simulation";
    EXPECT_TRUE(Tweak_RunDyno);
    const std::string pending = Localize::GetLocalizedString(FEDyno::kPendingText);
    for (int row : {5, 6, 7}) EXPECT_EQ(RowText(row), pending) << "row " << row << " waits for the run";
    const std::string fixed = RowText(8);

    // The rig takes the car from the next tick and the rows wait for its report.
    for (int frame = 0; frame < 120; ++frame) StepFrame(16.0f);
    auto* object = dynamic_cast<PhysicsObject*>(simCar);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<Dynometer*>(object->FindBehavior(BEHAVIOR_MECHANIC_DYNOMETER)), nullptr)
        << "the dynometer runs the car";
    EXPECT_TRUE(Tweak_FullRiredMode) << "at full speed until the results";
    for (int row : {5, 6, 7}) EXPECT_EQ(RowText(row), pending) << "row " << row << " still waits";
    EXPECT_EQ(RowText(8), fixed);
    // Not yet shown: the report filling the rows. The front end's world has no
    // ground under the dyno's place, so the car falls while the rig runs and
    // its braking test never ends.

    cFEng::Get().QueuePackagePop(1);
    cFEng::Get().Service(0);
    EXPECT_EQ(IPlayer::First(PLAYER_LOCAL)->GetSimable(), nullptr) << "the dyno's car goes with the screen";
    EXPECT_FALSE(Tweak_RunDyno);
    gCarCustomizeManager.DeActivate();
    UnloadChunks(static_cast<bChunk*>(race), raceSize, "GLOBAL\\InGameA.bun");
    UnloadChunks(static_cast<bChunk*>(bundle), size, "GLOBAL\\InGameHub.bun");
    bFree(race);
    bFree(bundle);
    UnloadRegionsForExit();
    SYSTEM_runexits();
    std::filesystem::remove_all(save);
}
