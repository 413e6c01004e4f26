// The races the race-day editor offers on the sample disc: a new race day on
// the sample track finds a race of each count kind (laps, heats, a single
// run), and the editor's type filters drop type 8 outside play mode 0 and
// types 19-21 at difficulty 1 and 2. The races only the editor offers are in
// no career race day.
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_race_source.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DALRaceDayCommands;
using Modes = FERaceDayEventManageModeScreenOptions;

// One offered race with the type the race database gives it.
struct OfferedRace {
    int mMode;
    int mType;
    FERaceDayEventData mEvent;
};

// What the editor offers a new race day in slot 0 on the first track.
std::vector<OfferedRace> Offered(int playMode, int difficulty) {
    FERaceDayManageScreenOptions options;
    options.mPlayMode = uint8_t(playMode);
    GetRaceDaySlotOptionsForIndex(0, &options).Execute();
    FERaceDayManageList& level = options.mLists[FERaceDayManageScreenOptions::kDifficulty];
    for (int i = 0; i < level.mCount; ++i)
        if (int(level.mOptions[i].mValue) == difficulty) level.mSelected = i;
    Modes modes;
    GetRaceDayAvailableRaces(&options, &modes).Execute();
    std::vector<OfferedRace> out;
    for (int mode = 0; mode < Modes::kNumModes; ++mode)
        for (const FERaceDayEventManageEventTypes& type : modes.mModes[mode].mTypes)
            for (const FERaceDayEventData& e : type.mRaces) {
                DALEventRace race;
                EXPECT_TRUE(DALRace::GetSource()->RaceFromKey(e.mRaceKey, race)) << std::hex << e.mRaceKey;
                out.push_back({mode, race.mType, e});
            }
    return out;
}

const OfferedRace* Find(const std::vector<OfferedRace>& offered, uint32_t key) {
    for (const OfferedRace& r : offered)
        if (r.mEvent.mRaceKey == key) return &r;
    return nullptr;
}

std::set<int> Types(const std::vector<OfferedRace>& offered) {
    std::set<int> types;
    for (const OfferedRace& r : offered) types.insert(r.mType);
    return types;
}

bool HasHardType(const std::set<int>& types) {
    for (int t = kFirstHardType; t <= kLastHardType; ++t)
        if (types.count(t)) return true;
    return false;
}

} // namespace

TEST(RaceDayRaces, TheSampleTrackOffersEachKindOfRaceAndTheFiltersDropTheirTypes) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    const std::filesystem::path saves = std::filesystem::temp_directory_path() / "kl_race_day_races";
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    ASSERT_TRUE(PlatformHostFilesSetRoot(saves.string().c_str(), err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 0;
    SkipMovies = 1;
    PlatformPadUseScript(kltest::RacePad::Start("race_day_races"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    for (int frames = 0; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";

    // Every kind at the top difficulty in play mode 0.
    const std::vector<OfferedRace> all = Offered(0, 4);
    const struct {
        const char* mRace;
        int mMode;
        uint8_t mKind, mCount, mLimit; // a lap race offers laps 1-5, a heat race its heat count alone
    } kinds[] = {
        {"race_sample", Modes::kGrip, FERaceDayEventData::kLaps, 2, 5},
        {"race_sample_drift_heats", Modes::kDrift, FERaceDayEventData::kHeats, 2, 1},
        {"race_sample_handicap", Modes::kGrip, FERaceDayEventData::kLaps, 2, 5},
        {"race_sample_wheelie", Modes::kDrag, FERaceDayEventData::kSingleRace, 1, 1},
    };
    for (const auto& k : kinds) {
        const OfferedRace* r = Find(all, stringhash32(k.mRace));
        ASSERT_NE(r, nullptr) << k.mRace << " is not offered";
        EXPECT_EQ(r->mMode, k.mMode) << k.mRace;
        EXPECT_EQ(r->mEvent.mCountKind, k.mKind) << k.mRace;
        EXPECT_EQ(r->mEvent.mCount, k.mCount) << k.mRace;
        EXPECT_EQ(r->mEvent.mCountLimit, k.mLimit) << k.mRace;
    }
    EXPECT_EQ(Find(all, stringhash32("race_sample_handicap"))->mType, kPlayModeOnlyType);
    const int wheelie = Find(all, stringhash32("race_sample_wheelie"))->mType;
    EXPECT_TRUE(wheelie >= kFirstHardType && wheelie <= kLastHardType) << wheelie;

    // The editor's own races stand in no career race day, so the career's runs do not meet them.
    constexpr int kCareerRaceDay = 6; // the hub style of a career hub
    DALGameSource* game = DALGame::GetSource();
    ASSERT_NE(game, nullptr);
    bool careerGripRace = false; // the walk saw the career's races
    for (int h = 0; h < game->GetHubCount(); ++h) {
        DALHub_t hub = game->GetHubFromIndex(h);
        if (hub == nullptr || game->HubAttribInt(hub, DALHub::kAttribHubStyle) != kCareerRaceDay) continue;
        for (int e = 0; e < game->HubNumAllEvents(hub); ++e) {
            const uint32_t key = game->HubEventKeyAll(hub, e);
            careerGripRace |= key == stringhash32("race_sample");
            for (const char* own : {"race_sample_drift_heats", "race_sample_handicap"})
                EXPECT_NE(key, stringhash32(own)) << game->HubID(hub) << " holds " << own;
        }
    }
    EXPECT_TRUE(careerGripRace);

    // Type 8 only in play mode 0; types 19-21 only above difficulty 2.
    const struct {
        int mPlayMode, mDifficulty;
        bool mTypeEight, mHard;
    } filters[] = {
        {0, 1, true, false}, {0, 2, true, false}, {0, 3, true, true},  {1, 4, false, true},
        {2, 4, false, true}, {1, 1, false, false}, {2, 2, false, false},
    };
    for (const auto& f : filters) {
        const std::set<int> types = Types(Offered(f.mPlayMode, f.mDifficulty));
        const std::string where = "play mode " + std::to_string(f.mPlayMode) + ", difficulty " + std::to_string(f.mDifficulty);
        EXPECT_EQ(types.count(kPlayModeOnlyType) == 1, f.mTypeEight) << where;
        EXPECT_EQ(HasHardType(types), f.mHard) << where;
        EXPECT_TRUE(types.count(6)) << where << ": the grip circuit is offered whatever the filters";
    }

    UnloadRegionsForExit();
    SYSTEM_runexits();
    std::filesystem::remove_all(saves);
}
