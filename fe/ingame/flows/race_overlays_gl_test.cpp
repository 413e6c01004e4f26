// The race's own overlays and photo mode's screen as the sample disc carries
// them: the totalled car and the spectator view in the in-game bundle, photo
// mode in the pause bundle, each drawn through the engine from its bundle;
// and the race's English words these flows and the practice menu ask for.
#include "fe/engine/fe_object_api.h"
#include "fe/engine/loc_format.h"
#include "fe/engine/localizer.h"
#include "fe/ingame/flows/postrace_more_flows.h"
#include "fe/ingame/flows/crash_spectator_flows.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/widgets/widgets_gl_test_support.h"
#include "tools/fng/fng_postrace_packages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using FEGlTest::Channel;

// Checks disc content by running it through the real engine and localizer. The fixture cuts the
// front-end packages out of a bundle and loads them; the drawing test then pushes one page at a
// time, services a few frames and compares one pixel of the panel with its expected colour. The
// word test draws nothing: it copies the language file into a static buffer, loads its chunks and
// compares the text behind each key.
class RaceOverlayPixels : public WidgetGlTest::Fixture {
protected:
    // Only the bundle's front-end packages: this binary links no loader of
    // the cars, cameras and animations the in-game bundle also carries.
    void LoadPackagesOf(const char* file) {
        std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/GLOBAL/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file << ": the sample disc is built";
        const std::vector<u8> bundle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<u8> packages;
        int found = 0;
        // A chunk is an 8-byte header, id then size, and size bytes of data. The size leaves out
        // the header, so a chunk at 0 with size 24 puts the next at 32.
        for (size_t at = 0; at + 8 <= bundle.size();) {
            u32 id, size;
            std::memcpy(&id, bundle.data() + at, 4);
            std::memcpy(&size, bundle.data() + at + 4, 4);
            // Ends the walk at a chunk that claims more than is left. The loop condition
            // guarantees the 8 header bytes, so the subtraction can't wrap.
            if (size > bundle.size() - at - 8) break;
            if (id == ChunkIds::kFEngPackage || id == ChunkIds::kFEngPackageB) {
                // The header is copied along with the data, so the result is again a run of whole
                // chunks.
                packages.insert(packages.end(), bundle.begin() + long(at), bundle.begin() + long(at + 8 + size));
                ++found;
            }
            at += 8 + size;
        }
        ASSERT_GT(found, 0) << file;
        LoadOwnChunks(std::move(packages));
    }
    // Each channel may be off by up to 7: for 0x204060, red passes from 25 to 39. Red is shifted
    // but not masked, so the colour must have no bits above the lower 24.
    static bool Near(const std::vector<u8>& px, int x, int y, unsigned rgb) {
        return std::abs(Channel(px, x, y, 0) - int(rgb >> 16)) < 8 && std::abs(Channel(px, x, y, 1) - int((rgb >> 8) & 0xFF)) < 8 &&
               std::abs(Channel(px, x, y, 2) - int(rgb & 0xFF)) < 8;
    }
    static std::string Rgb(const std::vector<u8>& px, int x, int y) {
        char s[32];
        std::snprintf(s, sizeof s, "%d %d %d", Channel(px, x, y, 0), Channel(px, x, y, 1), Channel(px, x, y, 2));
        return s;
    }
};

TEST_F(RaceOverlayPixels, TheOverlaysAndPhotoModeOnTheDiscDrawTheirPanels) {
    KL_NEED_GL();
    LoadPackagesOf("InGameA.bun");
    LoadPackagesOf("InGamePause.bun");
    const struct {
        const char* mPackage;
        float mX, mY; // a point of its panel clear of its texts
        unsigned mColour;
    } pages[] = {
        {FETotaledOverlay::kPackage, -160.0f, -150.0f, kltools::kFngTotaledQuadColour},
        {FESpectatorOverlay::kPackage, -130.0f, 200.0f, kltools::kFngSpectatorQuadColour},
        {FePhotoModeMenuScreen::kPackage, 200.0f, 220.0f, kltools::kFngPhotoModeBarColour},
    };
    for (const auto& p : pages) {
        cFEng::Get().QueuePackagePush(p.mPackage);
        // The push is only queued, so the engine gets four frames to act on it before the screen
        // is looked up and drawn.
        for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
        EXPECT_NE(FEPackageManager::mInstance->FindScreen(p.mPackage), nullptr) << p.mPackage;
        const std::vector<u8> px = Draw();
        EXPECT_TRUE(Near(px, X(p.mX), Y(p.mY), p.mColour)) << p.mPackage << ": " << Rgb(px, X(p.mX), Y(p.mY));
        // Compares pointers, not text, which works because the table entry was filled from this
        // same constant.
        if (p.mPackage == FESpectatorOverlay::kPackage)
            for (int row = 1; row <= 12; ++row) {
                char name[16];
                std::snprintf(name, sizeof name, "RACER_%d", row);
                EXPECT_NE(FE::Object::FindObject(p.mPackage, FEHashUpper(name)), nullptr) << "the leaderboard's " << name;
            }
        // Popped and given its own frames to go, so this page isn't left over the next one's
        // sample point.
        cFEng::Get().QueuePackagePop(1);
        for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    }
}

// String addresses are 32-bit: the file sits in static storage, low.
alignas(16) u8 sRaceWords[16384];

TEST(RaceWordsOnTheDisc, TheInGameFileHoldsTheWordsOfThePracticeMenuTheAidQuestionAndPhotoMode) {
    using Uq::Localizer::LocalizerManager;
    std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/LANGUAGES/ENGLISH_INGAME.BIN", std::ios::binary);
    ASSERT_TRUE(in) << "the sample disc is built";
    const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked ahead of the copy, which would otherwise run past the end of the buffer.
    ASSERT_LE(file.size(), sizeof sRaceWords);
    std::memcpy(sRaceWords, file.data(), file.size());
    bChunk* strings = nullptr;
    bChunk* table = nullptr;
    // Stops at the end of the file's bytes, not of the larger buffer. If a chunk kind occurs
    // twice, the last one is kept.
    for (auto* c = reinterpret_cast<bChunk*>(sRaceWords); reinterpret_cast<u8*>(c) < sRaceWords + file.size(); c = c->GetNext()) {
        if (c->GetID() == LocFormat::kStringChunkId) strings = c;
        if (c->GetID() == LocFormat::kHistogramChunkId) table = c;
    }
    ASSERT_NE(strings, nullptr);
    LocalizerManager::Initialize(5);
    // The histogram is optional, unlike the strings; when present it is loaded ahead of them.
    if (table) {
        ASSERT_TRUE(LocalizerManager::LoadHistogram(table)) << LocalizerManager::LastError();
    }
    ASSERT_TRUE(LocalizerManager::LoadLanguage(strings)) << LocalizerManager::LastError();
    const struct {
        const char* mWhat;
        u32 mKey;
        const char* mEnglish;
    } words[] = {
        {"the practice menu's restart", PracticePostRaceStateManager::kRestartText, "RESTART"},
        {"the practice menu's leave", PracticePostRaceStateManager::kLeaveText, "LEAVE PRACTICE"},
        {"the aid question", FEDemoPostRaceStateManager::kAskAids, "Choose your driving assists"},
        {"its first answer", FEDemoPostRaceStateManager::kAidButtons[0], "FULL"},
        {"its second answer", FEDemoPostRaceStateManager::kAidButtons[1], "SOME"},
        {"its third answer", FEDemoPostRaceStateManager::kAidButtons[2], "NONE"},
        {"photo mode's controls shown", FePhotoModeMenuScreen::kControlsShown, "Stick: orbit  Triggers: focus  B: back  START: hide controls"},
        {"photo mode's controls hidden", FePhotoModeMenuScreen::kControlsHidden, "START: show controls"},
    };
    for (const auto& w : words) {
        // The longest text expected has 60 characters, so it fits with its terminator.
        char text[96];
        // A missing key ends the test, while a wrong text is only recorded and the remaining words
        // are still checked.
        ASSERT_TRUE(LocalizerManager::GetPackedString(text, int(sizeof text), w.mKey, false)) << w.mWhat;
        EXPECT_STREQ(text, w.mEnglish) << w.mWhat;
    }
    LocalizerManager::UnloadLanguage(strings);
    if (table) LocalizerManager::UnloadHistogram(table);
}

} // namespace
