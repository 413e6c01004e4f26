// The game flow on the sample disc, through whole frames: the state traces of
// loading the front end, starting a race from it, leaving the race, restarting
// it and unloading everything; and the stops the region loader makes when the
// track's files cannot be named or the track bundle is missing.
#include "main/flow/game_flow.h"

#include "audio/game_audio.h"
#include "audio/sound_banks.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "render/assets/texture_pack_format.h"
#include "render/engine/capture.h"
#include "sim/iface/build_region.h"
#include "sim/sim/sim_system.h"
#include "sndlib/bank/snd_bank.h"
#include "world/region_services.h"
#include "world/track/track_streamer.h"
#include "world/track/track_data.h"
#include "world/track/visible_sections.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// The transitions (the track loader sets state 5 a second time, which changes nothing).
std::vector<int> sStates;
int sLast = -1;
void RecordState(GameFlowState s) {
    if (int(s) != sLast) sStates.push_back(int(s));
    sLast = int(s);
}

class FlowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char err[512];
        ASSERT_TRUE(PlatformDiscSetRoot(KL_FLOW_DISC, err, sizeof(err))) << err;
        ASSERT_TRUE(PlatformArenaInit());
        InitializeEverything(0, nullptr);
        GameFlowManager::SetStateListener(&RecordState);
    }
    // As the program does before it returns: reads may still be in flight, and
    // the file-device workers must stop before the statics they use are gone.
    void TearDown() override { SYSTEM_runexits(); }
};
const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new FlowEnvironment);

// Runs frames until the flow settles in `state` with nothing pending or awaited
// (the disc's reads take real time); the states set meanwhile.
std::vector<int> RunUntil(GameFlowState state, int maxFrames = 10000) {
    sStates.clear();
    for (int frame = 0; frame < maxFrames; ++frame) {
        MainLoop(16 << 16);
        if (TheGameFlowManager.GetState() == state && !TheGameFlowManager.IsPending() && !TheGameFlowManager.IsWaiting())
            return sStates;
        bThreadYield(1);
    }
    ADD_FAILURE() << "the flow did not reach state " << state << "; pending " << TheGameFlowManager.GetPendingName()
                  << ", awaiting " << (TheGameFlowManager.GetAwaitedName() ? TheGameFlowManager.GetAwaitedName() : "-");
    return sStates;
}

// Runs frames until `arrived` holds (a texture's read takes real time); false when it never does.
template <class Pred> bool FramesUntil(Pred arrived, int maxFrames = 600) {
    for (int frame = 0; frame < maxFrames && !arrived(); ++frame) {
        MainLoop(16 << 16);
        bThreadYield(1);
    }
    return arrived();
}

// The environment textures the flow holds: the garage's car-select one while
// the front end is loaded, the race track's static one while racing.
void ExpectFrontEndEnvironment(const char* when) {
    EXPECT_TRUE(FramesUntil([] { return pTextureInfoCarSelectEnvMap != nullptr; })) << when;
    if (pTextureInfoCarSelectEnvMap) {
        EXPECT_EQ(pTextureInfoCarSelectEnvMap->mNameHash, bStringHash("QRACE_CARSELECTENVMAPWII")) << when;
    }
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr) << when;
}
void ExpectRaceEnvironment(const char* when) {
    EXPECT_EQ(pTextureInfoCarSelectEnvMap, nullptr) << when;
    EXPECT_EQ(static_2p_envmap_hash, GetStaticEnvmapHash(TheRaceParameters.mTrackNumber)) << when;
    EXPECT_TRUE(FramesUntil([] { return pTextureInfoStaticEnvMap != nullptr; })) << when;
    if (pTextureInfoStaticEnvMap) {
        EXPECT_EQ(pTextureInfoStaticEnvMap->mNameHash, static_2p_envmap_hash) << when;
    }
}

} // namespace

TEST(GameFlowTrace, FrontEndRaceLeaveRestartAndUnloadFollowTheStatesInOrder) {
    TheGameFlowManager.LoadFrontend();
    EXPECT_EQ(RunUntil(GAMEFLOW_STATE_IN_FRONTEND), (std::vector<int>{1, 3}));
    EXPECT_TRUE(Sim::Exists());
    EXPECT_TRUE(FEManager::mInstance->IsRunning());
    EXPECT_EQ(TrackInfo::GetLoadedTrackNumber(), 6500);
    EXPECT_NE(FindResourceFile("TRACKS\\L6R_FE.BUN"), nullptr);
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr) << "no race yet";
    // The resident packages: the disc-error screen from the global bundle, the
    // camera takes' overlay from the first front-end bundle.
    ASSERT_NE(FEPackageManager::mInstance, nullptr);
    EXPECT_NE(FEPackageManager::mInstance->FindFEPackageData("DiscError.fng"), nullptr);
    EXPECT_NE(FEPackageManager::mInstance->FindFEPackageData("FEICEGradient.fng"), nullptr);
    ASSERT_NE(g_pUqXSound, nullptr);
    EXPECT_EQ(g_pUqXSound->GetSndGameMode(), eSND_GAMEMODE_FRONTEND);
    EXPECT_EQ(g_pUqXSound->GetFrontEndCallbacks(), 1);
    // The sample disc's audio settings, English's collection for the host's language.
    ASSERT_NE(g_pUqXSound->GetAudioSettings(), nullptr);
    EXPECT_EQ(g_pUqXSound->GetAudioSettings()->GetCollection(), AudioSystemKeys::kMainCollection);
    ASSERT_NE(g_pUqXSound->GetLanguageSettings(), nullptr);
    EXPECT_EQ(g_pUqXSound->GetLanguageSettings()->GetCollection(),
              stringhash32(AudioSystemKeys::kSampleLanguageCollections[UqXSound::LanguageIndexOf(BuildRegion::CurrentLanguage())]));
    ExpectFrontEndEnvironment("the first front end");

    RaceStarter::StartSkipFERace(); // from the front end: through unloading it
    EXPECT_EQ(RunUntil(GAMEFLOW_STATE_RACING), (std::vector<int>{2, 4, 5, 6}));
    ExpectRaceEnvironment("the first race");
    EXPECT_EQ(TrackInfo::GetLoadedTrackNumber(), SkipFETrackNumber);
    EXPECT_EQ(FindResourceFile(2), nullptr); // every front-end file is gone
    EXPECT_EQ(FEPackageManager::mInstance->FindFEPackageData("FEICEGradient.fng"), nullptr) << "gone with its bundle";
    EXPECT_NE(FEPackageManager::mInstance->FindFEPackageData("DiscError.fng"), nullptr) << "resident for the whole run";
    EXPECT_NE(FindResourceFile("TRACKS\\L6R.BUN"), nullptr);
    EXPECT_NE(FindResourceFile("GLOBAL\\INGAMEB.BUN"), nullptr); // renamed after it was started
    EXPECT_STREQ(TheTrackStreamer.GetRegionFileName(), "TRACKS\\STREAML6R.BUN");
    // The development track's tables came with its bundle.
    EXPECT_NE(TheVisibleSectionManager.FindDrivableSection(101), nullptr);
    EXPECT_EQ(GetNumTrackPositionMarkers(SkipFETrackNumber, bStringHash("SkipFEStartPosition")), 1);
    EXPECT_NE(GetTrackPositionMarker("SkipFEStartPosition", 0), nullptr);
    EXPECT_GT(TheTrackPathManager.GetNumZones(), 0);
    EXPECT_EQ(SNDBANKI_valid(GetInGameSoundBankHandle()), 0) << "the sample bank is registered before the race";
    EXPECT_EQ(g_pUqXSound->GetInGameCallbacks(), 1);
    EXPECT_EQ(g_pUqXSound->GetPhase(), UqXSound::Phase::kInGamePlaying);
    EXPECT_EQ(g_pUqXSound->GetSndGameMode(), eSND_GAMEMODE_NORACE) << "the development race's gameplay has no race";
    const int closes = g_pUqXSound->GetCloses();
    // The race starts at the head of the straight, with the sections around it active before the first tick.
    for (int n : {101, 102, 108, 111, 112, 118, 2400, 2500, 2600})
        EXPECT_EQ(TheTrackStreamer.FindSection(n)->mStatus, SECTION_ACTIVATED) << n;
    EXPECT_EQ(TheTrackStreamer.FindSection(105)->mStatus, SECTION_UNLOADED);
    EXPECT_FALSE(TheTrackStreamer.IsLoadingInProgress());

    sStates.clear();
    TheGameFlowManager.UnloadTrack(); // the unloading runs at once, then the front end loads
    EXPECT_EQ(sStates, (std::vector<int>{7, 8}));
    EXPECT_EQ(GetInGameSoundBankHandle(), -1);
    EXPECT_EQ(g_pUqXSound->GetCloses(), closes + 1) << "the track closed its sound";
    EXPECT_EQ(g_pUqXSound->GetStreamManager(), nullptr);
    EXPECT_EQ(RunUntil(GAMEFLOW_STATE_IN_FRONTEND), (std::vector<int>{1, 3}));
    EXPECT_EQ(TheRaceParameters.mTrackNumber, 7000); // defaults again when the front end loads
    EXPECT_EQ(g_pUqXSound->GetFrontEndCallbacks(), 2) << "once for each front-end load";
    ExpectFrontEndEnvironment("the front end after a race");
    EXPECT_EQ(g_pUqXSound->GetSndGameMode(), eSND_GAMEMODE_FRONTEND);

    RaceStarter::StartSkipFERace();
    EXPECT_EQ(RunUntil(GAMEFLOW_STATE_RACING), (std::vector<int>{2, 4, 5, 6}));
    sStates.clear();
    TheGameFlowManager.ReloadTrack();
    EXPECT_EQ(sStates, (std::vector<int>{7, 8}));
    EXPECT_EQ(RunUntil(GAMEFLOW_STATE_RACING), (std::vector<int>{4, 5, 6}));
    ExpectRaceEnvironment("a restart keeps the track's");

    sStates.clear();
    BeginGameFlowUnloadTrack(2); // everything goes, nothing is scheduled
    EXPECT_EQ(sStates, (std::vector<int>{7, 8}));
    EXPECT_FALSE(TheGameFlowManager.IsPending());
    EXPECT_FALSE(Sim::Exists());
    EXPECT_EQ(FindResourceFile("TRACKS\\L6R.BUN"), nullptr);
    EXPECT_EQ(FindResourceFile("Global\\InGameA.bun"), nullptr);
    // and its tables went with it.
    EXPECT_EQ(TheVisibleSectionManager.FindDrivableSection(101), nullptr);
    EXPECT_EQ(GetNumTrackPositionMarkers(0, bStringHash("SkipFEStartPosition")), 0);
    EXPECT_EQ(TheTrackPathManager.GetNumZones(), 0);
    EXPECT_EQ(TheTrackPathManager.GetNumBarriers(), 0);
    EXPECT_EQ(GetNumTrackOBBs(), 0);
}

TEST(GameFlowTrace, OnThisPlatformTheTimeOfDayLeavesFileNamesUnchanged) {
    char out[32];
    EXPECT_TRUE(GetTODFilename(1, "TRACKS\\STREAML6R.BUN", out, sizeof out));
    EXPECT_STREQ(out, "TRACKS\\STREAML6R.BUN");
    EXPECT_FALSE(GetTODFilename(1, "TRACKS\\STREAMA_VERY_LONG_TRACK_NAME.BUN", out, sizeof out)); // cut, and said so
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
}

namespace {
TrackInfo sFake;
void LoadTrackNamed(const char* name, int nameBytes) {
    std::memset(&sFake, 0, sizeof sFake);
    std::memset(sFake.mRegionName, 'A', size_t(nameBytes));
    if (name) std::memcpy(sFake.mRegionName, name, std::strlen(name) + 1);
    sFake.mTrackNumber = 1337;
    TrackInfo::LoadedTrackInfo = &sFake;
    TheRegionLoader.mSubStep = 1; // the next sub-step opens the track bundle
    RegionLoader::LoadHandler(&TheRegionLoader);
}
} // namespace

TEST(GameFlowTraceDeathTest, TheRegionLoaderStopsWhenTheTrackBundleCannotBeNamedOrFound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LoadTrackNamed("NOSUCH", 0), "TRACKS\\\\NOSUCH\\.BUN: the track bundle is missing");
    EXPECT_DEATH(LoadTrackNamed(nullptr, int(TrackInfo::kRegionNameMax)), "GLOBALB.LZC: track 1337: its region name is not terminated .* so its file TRACKS\\\\<region>\\.BUN cannot");
    EXPECT_DEATH(LoadTrackNamed("..\\SAVE", 0), "track 1337: its region name \"\\.\\.\\\\SAVE\" holds '\\.' \\(only letters, digits and '_' name a file\\)");
    EXPECT_DEATH(LoadTrackNamed("", 0), "track 1337: its region name is empty");
    // 22 characters of name leave "TRACKS\...BUN" one past the 31 the buffer holds.
    EXPECT_DEATH(LoadTrackNamed("ABCDEFGHIJKLMNOPQRSTUV", 0), "track 1337: the file name TRACKS\\\\<region>\\.BUN built with region \"ABCDEFGHIJKLMNOPQRSTUV\" exceeds 31 characters");
    EXPECT_DEATH(
        {
            TrackInfo::LoadedTrackInfo = nullptr;
            TheRegionLoader.mSubStep = 1;
            RegionLoader::LoadHandler(&TheRegionLoader);
        },
        "GLOBALB.LZC: the track table has no record of track [0-9]+, so its file TRACKS\\\\<region>\\.BUN cannot be named");
}
