// The race day's assets on the sample disc, with the front end up: the hub
// bundle's packages, the track pictures its events stream, the backdrop's
// pictures and the hub screen's English words.
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_bundle_flow.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "render/assets/stream_pack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool sHubBundleIn = false;

// The name a track's picture streams by: "PREVIEW_" and its layout's key.
u32 HubDiscTrackPicture(const char* layout) {
    char name[32];
    std::snprintf(name, sizeof name, "PREVIEW_%u", unsigned(stringhash32(layout)));
    return bStringHash(name);
}

TEST(HubDiscAssets, TheHubsPackagesTrackPicturesAndEnglishWordsAreOnTheDisc) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    for (int f = 0; f < 600 && !TheGameFlowManager.IsInFrontend(); ++f) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend());
    // The build's region starts in German; English is the player's choice.
    Localize::SetCurrentLanguage(Localize::kEnglish);

    ResourceFile* bundle = LoadResourceFile("GLOBAL\\InGameHub.bun", FEBundleStateManager::kPlainFileType, 0,
                                            [](void*) { sHubBundleIn = true; }, nullptr);
    ASSERT_NE(bundle, nullptr);
    for (int f = 0; f < 300 && !sHubBundleIn; ++f) StepFrame(16.0f);
    ASSERT_TRUE(sHubBundleIn);
    if (!StreamingTexturePackLoader.GetLoadedStreamingPack("FRONTEND\\FEMAPS.BIN")) {
        ASSERT_TRUE(eLoadStreamingTexturePack("FRONTEND\\FEMAPS.BIN", nullptr, nullptr, 0));
    }
    for (int f = 0; f < 300 && StreamingTexturePackLoader.IsLoading("FRONTEND\\FEMAPS.BIN"); ++f) StepFrame(16.0f);

    struct Asset {
        const char* mName;
        const char* mPackage; // a package of the hub bundle, its bytes readable
        u32 mPicture;         // a picture in the map's stream pack
        int mHubPictures;     // the organisation whose 5 x 8 backdrop pictures are in it; 0: none
        u32 mText;            // an English text
        const char* mEnglish;
    } assets[] = {
        {"the backdrop", "FEHubBackdrop.fng", 0, 0, 0, nullptr},
        {"the hub screen", "FEHubOnline.fng", 0, 0, 0, nullptr},
        {"the progress screen", "FEHubProgress.fng", 0, 0, 0, nullptr},
        {"the loop's picture", nullptr, HubDiscTrackPicture("track_l6r_layout"), 0, 0, nullptr},
        {"the strip's picture", nullptr, HubDiscTrackPicture("track_l6r_strip"), 0, 0, nullptr},
        {"the sample hub's backdrop pictures", nullptr, 0, 2, 0, nullptr},
        {"the menu's events", nullptr, 0, 0, 0x2DF74038, "EVENTS"},
        {"the menu's progress", nullptr, 0, 0, 0x194E1269, "HUB PROGRESS"},
        {"the cash", nullptr, 0, 0, 0xE97F5CFC, "${0:d}"},
        {"the wrecked car's dialog", nullptr, 0, 0, 0x5C8F03FF, "Your car is wrecked. Repair it before you race."},
        {"the win's dialog", nullptr, 0, 0, 0x109FBF38, "You won this race day!"},
        {"its stay button", nullptr, 0, 0, 0x263A6E19, "STAY"},
    };
    for (const Asset& a : assets) {
        if (a.mPackage) {
            FEPackageData* data = FEPackageManager::mInstance->FindFEPackageData(a.mPackage);
            EXPECT_TRUE(data && data->GetDataChunk(a.mPackage)) << a.mName;
        }
        if (a.mPicture) {
            EXPECT_NE(StreamingTexturePackLoader.GetStreamingEntry(a.mPicture), nullptr) << a.mName;
        }
        for (int set = 1; a.mHubPictures && set <= 5; ++set)
            for (int r = 1; r <= 2; ++r)
                for (int c = 1; c <= 4; ++c) {
                    char name[32];
                    std::snprintf(name, sizeof name, "HUB_%d_%d_%d_%d", a.mHubPictures, set, r, c);
                    EXPECT_NE(StreamingTexturePackLoader.GetStreamingEntry(bStringHash(name)), nullptr) << a.mName << " " << name;
                }
        if (a.mText == 0) continue;
        const char* text = Localize::GetLocalizedString(a.mText);
        EXPECT_EQ(std::string(text ? text : "(none)"), a.mEnglish) << a.mName;
    }
    UnloadResourceFile(bundle);
    SYSTEM_runexits();
}

} // namespace
