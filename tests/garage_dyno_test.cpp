// The garage's dyno on the sample disc, opened in the front end as the
// customisation flow will open it: the sample car is loaded into the front
// end's simulation with the player at its wheel, runs the dynometer on the
// garage set's ground while the screen's timed rows wait, and its report
// fills them; the screen's going takes the car away. The screen's package
// and the car's collision bounds come from the disc's race-day bundle, where
// the garage screens travel for now.
#include "data/dal_manager.h"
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
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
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

#include <cstdio>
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

struct DynoReports {
    void On(const MDynoResults& m) { mPosted.push_back(m); }
    std::vector<MDynoResults> mPosted;
};

// A row as the sample disc's formats write it ("{0:f.2} S", "{0:f.1} M"),
// with the current language's decimal mark.
std::string Figure(const char* format, float value) {
    char text[32];
    std::snprintf(text, sizeof text, format, double(value));
    std::string out = text;
    const Localize::LanguageInfo* language = Localize::GetLanguageInfo(Localize::GetCurrentLanguage());
    if (language != nullptr)
        for (char& c : out)
            if (c == '.') c = language->mDecimal;
    return out;
}

} // namespace

TEST(GarageDyno, TheSampleCarRunsTheRigInTheFrontEndsSimulationAndItsReportFillsThePendingRows) {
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

    // The race-day bundle as the disc holds it: the dyno's package and texts
    // and the player cars' collision bounds.
    int size = 0;
    void* bundle = bGetFile("GLOBAL\\InGameHub.bun", &size, 0);
    ASSERT_NE(bundle, nullptr);
    LoadChunks(static_cast<bChunk*>(bundle), size, "GLOBAL\\InGameHub.bun");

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

    DynoReports reports;
    const Verude::HHANDLER handler =
        Verude::Handler::Create<MDynoResults, DynoReports, DynoReports>(&reports, &DynoReports::On, Verude::kPortYo, 0);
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

    // The garage set's ground holds the car up, so its braking test ends and
    // the rig reports. A sequence takes about a minute of the car's time.
    int frames = 120;
    for (; frames < 60 * 240 && reports.mPosted.empty(); ++frames) StepFrame(16.0f);
    ASSERT_EQ(reports.mPosted.size(), 1u) << "no report after " << frames << " frames";
    StepFrame(16.0f);
    const MDynoResults& r = reports.mPosted[0];
    std::printf("garage dyno: report after %d frames: 0-60 %.2f s, 0-100 %.2f s, 60-0 %.1f m; the car at y %.2f m\n",
                frames, double(r.GetTime0To60()), double(r.GetTime0To100()), double(r.GetDistance60To0()),
                double(simCar->GetPosition().y));
    EXPECT_GT(simCar->GetPosition().y, -1.0f) << "the car stands on the set's ground";
    EXPECT_GT(r.GetTime0To60(), 0.0f);
    EXPECT_GT(r.GetTime0To100(), r.GetTime0To60());
    EXPECT_GT(r.GetDistance60To0(), 0.0f);
    // The grip car's rows: its times and its stopping distance, in metres or
    // feet as the speedometer's units say.
    int units = 0;
    gTheDALManager.GetInt(Localize::kSpeedometerUnitsOption, units);
    EXPECT_EQ(RowText(5), Figure("%.2f S", r.GetTime0To60()));
    EXPECT_EQ(RowText(6), Figure("%.2f S", r.GetTime0To100()));
    if (units == 1) EXPECT_EQ(RowText(7), Figure("%.1f M", r.GetDistance60To0()));
    else EXPECT_EQ(RowText(7), Figure("%.1f FT", r.GetDistance60To0() * 3.2808f));
    EXPECT_EQ(RowText(8), fixed) << "the fixed row stays";
    EXPECT_TRUE(Tweak_RunDyno) << "the rig runs on while the screen stays";
    EXPECT_FALSE(Tweak_FullRiredMode) << "at the display's pace once reported";

    cFEng::Get().QueuePackagePop(1);
    cFEng::Get().Service(0);
    EXPECT_EQ(IPlayer::First(PLAYER_LOCAL)->GetSimable(), nullptr) << "the dyno's car goes with the screen";
    EXPECT_FALSE(Tweak_RunDyno);
    Verude::Handler::Destroy(handler);
    gCarCustomizeManager.DeActivate();
    UnloadChunks(static_cast<bChunk*>(bundle), size, "GLOBAL\\InGameHub.bun");
    bFree(bundle);
    UnloadRegionsForExit();
    SYSTEM_runexits();
    std::filesystem::remove_all(save);
}
