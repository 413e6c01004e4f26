// The career map's rules without a package: moving the selection by the
// stick over a small synthetic map, stepping tiers, the pan and zoom targets,
// the hubs' state scripts, and the backing streamer's pan, zoom and loading.
#include "fe/career/career_map_screen.h"
#include "fe/career/map_backing_streamer.h"
#include "fe/career/map_hub_objects.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_sound.h"
#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- A synthetic map ------------------------------------------------------------------

// Hubs by map index: where each stands, and which have package objects.
std::map<u32, bVector2> sMapCentres;
// Filled by the sound hook in SetUp. Tests clear it just before the step under test, so a
// comparison sees that step's sounds alone, in the order they were asked for.
std::vector<int> sMapSounds;
// The clock the selection reads through mNow. After SetUp only Wait moves it, so the timing cases
// don't depend on how fast the test runs.
int sMapTicks = 0;
// Must agree with FEMapSelection::kSecondsPerTick: 1 / 4000 = 0.00025. Wait(0.3f) adds 1200 ticks,
// which read back as 0.3 s.
constexpr int kMapTicksPerSecond = 4000;
const char kPackage[] = "Synthetic.fng";
const char kObject = 0; // any non-null address stands for the hub's object

// Builds tiers and hubs in memory and answers the map's lookups from sMapCentres. One entry there
// decides both whether a hub has package objects and where it stands.
class MapFixture : public HeapFixture {
protected:
    void SetUp() override {
        HeapFixture::SetUp();
        sMapCentres.clear();
        sMapSounds.clear();
        // Ten seconds in, not zero: a new selection has 0.0 as its last selection time, so the
        // first push is already well past the 0.25 s repeat delay.
        sMapTicks = 10 * kMapTicksPerSecond;
        // The package name is ignored and only the index counts. The hooks are plain function
        // pointers, so these lambdas can't capture and have to work on the file's static data.
        gFEMapHubCalls.mFindHubObject = [](const char*, u32 index) -> const void* {
            return sMapCentres.count(index) ? &kObject : nullptr;
        };
        gFEMapScreenCalls.mNow = [] { return sMapTicks; };
        gFEMapScreenCalls.mSelectionCenter = [](const FEMapHub& hub, bVector2& out) {
            // Looked up by the hub's mLocation, while Hub files the spot under its index argument;
            // the two have to be the same number for a placed hub to be found.
            auto it = sMapCentres.find(hub.mData.mLocation);
            if (it == sMapCentres.end()) return false;
            out = it->second;
            return true;
        };
        FESound::sRequestedId = [](int id) { sMapSounds.push_back(id); };
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: tiers, then hooks, then the base fixture.
        // The hooks are globals that outlive the fixture, so leaving them set would feed this map
        // to later tests in the same process.
        for (FEMapTier* t : mTiers) FEMapTier::Kill(t);
        mTiers.clear();
        gFEMapHubCalls = FEMapHubCalls{};
        gFEMapScreenCalls = FEMapScreenCalls{};
        FESound::sRequestedId = nullptr;
        HeapFixture::TearDown();
    }
    // The key hub is given by key and need not exist. Tests pass 0xDEAD, which no hub uses, when a
    // tier should have no key hub. Tiers are added in rising number, so list order and tier number
    // agree.
    FEMapTier* Tier(uint8_t number, u32 keyHub) {
        FEMapTier* t = FEMapTier::Create(0x100u + number, keyHub, number, false, false);
        mTiers.push_back(t);
        return t;
    }
    // A hub at a spot (no spot: it has no package objects).
    FEMapHub* Hub(FEMapTier* tier, u32 index, u32 key, u32 flags, bool placed, float x = 0.0f, float y = 0.0f) {
        // Spots are kept by index for the whole test: reusing an index overwrites its spot, and an
        // unplaced hub counts as missing only if no earlier hub placed that index.
        if (placed) sMapCentres[index] = bVector2(x, y);
        FEMapHubData data("hub", index, key, 0);
        FEMapHub* hub = FEMapHub::Create(kPackage, flags, data);
        tier->mHubs.push_back(hub);
        return hub;
    }
    void Use(bool careerMap, FEMapHub* selected) {
        // The tiers go in before the selection, because Select also sets the tier the hub belongs
        // to and needs the list to find it.
        mSelection.SetTiers(&mTiers, careerMap);
        mSelection.Select(selected);
    }
    void Wait(float seconds) { sMapTicks += int(seconds * kMapTicksPerSecond); }

    std::vector<FEMapTier*> mTiers;
    FEMapSelection mSelection;
};

constexpr u32 kOpen = FEMapHub::kUnlocked;

// The tier's key hub is 0xDEAD, so the start is a plain hub with a reach of 92.5, and the target
// 50 away straight along the push always qualifies. Only push strength and waiting time can change
// the result.
TEST_F(MapFixture, APushMovesTheSelectionOnlyWhenStrongEnoughAndNotTooSoon) {
    FEMapTier* t = Tier(1, 0xDEAD);
    FEMapHub* from = Hub(t, 1, 11, kOpen, true, 0.0f, 0.0f);
    FEMapHub* right = Hub(t, 2, 12, kOpen, true, 50.0f, 0.0f);
    struct Case {
        const char* what;
        bVector2 push;
        float waited; // seconds since the last selection
        bool moves;
    } cases[] = {
        {"a push under 0.95 is no push", {0.94f, 0.0f}, 1.0f, false},
        {"within 0.25 s of the last move nothing moves", {1.0f, 0.0f}, 0.2f, false},
        {"a full push after 0.25 s moves", {1.0f, 0.0f}, 0.3f, true},
        {"the push's length, not its size, counts: 2 is a full push", {2.0f, 0.0f}, 0.3f, true},
    };
    for (const Case& c : cases) {
        Use(true, from);
        // Stamps the current time as the last selection, so each case's wait is measured from here
        // and not from whatever the case before it did. 0.2 s falls inside the 0.25 s delay, 0.3 s
        // outside.
        mSelection.MarkSelectionTime();
        Wait(c.waited);
        sMapSounds.clear();
        // A push that is too weak or too early is turned away before any search, which is why
        // those cases expect silence rather than the blocked sound.
        EXPECT_EQ(mSelection.SelectHubGivenDirection(c.push), c.moves) << c.what;
        EXPECT_EQ(mSelection.GetSelectedHub(), c.moves ? right : from) << c.what;
        // Only a push that looked and found something, or nothing, makes a sound.
        if (c.moves) EXPECT_EQ(sMapSounds, std::vector<int>{FEMapSelection::kSoundMove}) << c.what;
        else EXPECT_TRUE(sMapSounds.empty()) << c.what;
    }
}

// The target lies exactly along the push, with dot 1 and no vertical offset, so reach alone
// decides each case.
TEST_F(MapFixture, TheReachIsLongerFromAKeyHubAndShorterOnTheRaceDayMap) {
    struct Case {
        const char* what;
        bool careerMap;
        bool fromKeyHub;
        float distance;
        bool moves;
    } cases[] = {
        {"from a plain hub the reach is 92.5", true, false, 92.0f, true},
        {"a hub at 93 is out of a plain hub's reach", true, false, 93.0f, false},
        {"from a key hub on the career map the reach is 600", true, true, 590.0f, true},
        {"not 92.5 for a key hub on the career map", true, true, 200.0f, true},
        {"a key hub's career reach ends at 600", true, true, 610.0f, false},
        {"from a key hub on the race-day map the reach is 150", false, true, 140.0f, true},
        {"a key hub's race-day reach ends at 150", false, true, 160.0f, false},
    };
    for (const Case& c : cases) {
        // mSelection still points at a hub of the killed tier until Use selects the new one, so
        // nothing may read the selection in between.
        for (FEMapTier* t : mTiers) FEMapTier::Kill(t);
        mTiers.clear();
        // The start hub's key is 21; giving the tier the same key is what makes it a key hub.
        FEMapTier* t = Tier(1, c.fromKeyHub ? 21 : 0xDEAD);
        FEMapHub* from = Hub(t, 1, 21, kOpen, true, 0.0f, 0.0f);
        FEMapHub* far = Hub(t, 2, 22, kOpen, true, c.distance, 0.0f);
        Use(c.careerMap, from);
        // Clears the repeat delay, whether or not the previous case moved the selection.
        Wait(1.0f);
        sMapSounds.clear();
        EXPECT_EQ(mSelection.SelectHubGivenDirection(bVector2(1.0f, 0.0f)), c.moves) << c.what;
        EXPECT_EQ(mSelection.GetSelectedHub(), c.moves ? far : from) << c.what;
        // Unlike a weak or early push, a push that finds every hub out of reach has searched, so
        // it plays kSoundNoMove.
        EXPECT_EQ(sMapSounds, std::vector<int>{c.moves ? FEMapSelection::kSoundMove : FEMapSelection::kSoundNoMove}) << c.what;
    }
}

TEST_F(MapFixture, AmongCandidatesTheNearerWinsAndAFartherBetterAimIsNotTaken) {
    // Listed farther first, so the rule and not the order picks.
    FEMapTier* t = Tier(1, 0xDEAD);
    FEMapHub* from = Hub(t, 1, 1, kOpen, true, 0.0f, 0.0f);
    FEMapHub* farSameLine = Hub(t, 2, 2, kOpen, true, 80.0f, 0.0f);
    FEMapHub* nearSameLine = Hub(t, 3, 3, kOpen, true, 40.0f, 0.0f);
    Use(true, from);
    Wait(1.0f);
    // Both hubs lie on the x axis, so their dots are equal at 1 and only the distances, 80 and 40,
    // differ.
    ASSERT_TRUE(mSelection.SelectHubGivenDirection(bVector2(1.0f, 0.0f)));
    EXPECT_EQ(mSelection.GetSelectedHub(), nearSameLine) << "equal dot: the nearer wins";
    (void)farSameLine;

    // A hub aimed at a little off the line, near, accepted first; then one
    // dead ahead but farther: the farther one cannot beat the accepted distance.
    for (FEMapTier* old : mTiers) FEMapTier::Kill(old);
    // The list has to be emptied after the kills, or TearDown would kill the same tiers a second
    // time.
    mTiers.clear();
    sMapCentres.clear();
    t = Tier(1, 0xDEAD);
    from = Hub(t, 1, 1, kOpen, true, 0.0f, 0.0f);
    // Its distance is sqrt(40 * 40 + 8 * 8) = 40.8, so the dot is 40 / 40.8 = 0.98. That passes
    // the career minimum of 0.95, and the offset of 8 is under the 40 allowed.
    FEMapHub* nearOff = Hub(t, 2, 2, kOpen, true, 40.0f, 8.0f); // dot 0.98
    Hub(t, 3, 3, kOpen, true, 70.0f, 0.0f);                       // dot 1.0, farther
    Use(true, from);
    Wait(1.0f);
    ASSERT_TRUE(mSelection.SelectHubGivenDirection(bVector2(1.0f, 0.0f)));
    EXPECT_EQ(mSelection.GetSelectedHub(), nearOff);
}

TEST_F(MapFixture, PushesSkipHubsThatCannotBeSelectedAndFindingNothingPlaysTheBlockedSound) {
    FEMapTier* t = Tier(1, 0xDEAD);
    FEMapHub* from = Hub(t, 1, 1, kOpen, true, 0.0f, 0.0f);
    // 30 away and dead ahead, so it would be the best choice if its flags let it be selected.
    Hub(t, 2, 2, 0, true, 30.0f, 0.0f);              // locked: no state bit that selects
    Hub(t, 7, 7, kOpen, false);                      // its package lacks HUB_07
    // About 60.2 away, so within the 92.5 reach. It fails on the vertical offset, 45 against 40,
    // and its dot of 0.66 is under 0.95 as well.
    Hub(t, 4, 4, kOpen, true, 40.0f, 45.0f);         // too far off the line vertically (40)
    // Near enough at 40, but its dot with the push is -1.
    Hub(t, 5, 5, kOpen, true, -40.0f, 0.0f);         // behind
    Use(true, from);
    Wait(1.0f);
    sMapSounds.clear();
    EXPECT_FALSE(mSelection.SelectHubGivenDirection(bVector2(1.0f, 0.0f)));
    EXPECT_EQ(mSelection.GetSelectedHub(), from);
    EXPECT_EQ(sMapSounds, std::vector<int>{FEMapSelection::kSoundNoMove});
    // Nothing selected: no move and no sound.
    mSelection.Select(nullptr);
    sMapSounds.clear();
    EXPECT_FALSE(mSelection.SelectHubGivenDirection(bVector2(1.0f, 0.0f)));
    EXPECT_TRUE(sMapSounds.empty());
}

// Stepping goes by key hub and flags, not by position: all these hubs stand at 0, 0.
TEST_F(MapFixture, TierSteppingLandsOnTheNextSelectableKeyHubAndSkipsTiersWithout) {
    FEMapTier* t1 = Tier(1, 101);
    FEMapHub* start = Hub(t1, 1, 101, kOpen, true);
    FEMapTier* t2 = Tier(2, 202);
    Hub(t2, 2, 202, 0, true);                           // key hub locked: tier skipped
    FEMapTier* t3 = Tier(3, 303);
    Hub(t3, 3, 399, kOpen, true);                       // its key hub is missing: skipped
    FEMapTier* t4 = Tier(4, 404);
    // Selectable and listed first in its tier, but not the key hub, so landing on key4 shows that
    // the key decides and not the order.
    Hub(t4, 4, 401, kOpen, true);
    FEMapHub* key4 = Hub(t4, 5, 404, FEMapHub::kPreviewOnly, true); // preview only still selects
    Use(true, start);
    sMapSounds.clear();
    EXPECT_EQ(mSelection.StepTier(true), key4);
    EXPECT_EQ(mSelection.GetSelectedTier(), t4);
    EXPECT_EQ(mSelection.StepTier(true), nullptr) << "no tier after the last";
    EXPECT_EQ(mSelection.GetSelectedHub(), key4) << "a failed step keeps the selection";
    // Going back passes over tiers 3 and 2 for the same reasons as going forward, and lands on
    // tier 1.
    EXPECT_EQ(mSelection.StepTier(false), start);
    EXPECT_EQ(mSelection.StepTier(false), nullptr) << "no tier before the first";
    // One sound per step, in the order of the four calls above: ids 8, 23, 7, 22. A failed step is
    // heard too.
    EXPECT_EQ(sMapSounds, (std::vector<int>{FEMapSelection::kSoundNextTier, FEMapSelection::kSoundNoNextTier,
                                         FEMapSelection::kSoundPrevTier, FEMapSelection::kSoundNoPrevTier}));
}

TEST_F(MapFixture, AHubKeepsEightEventsAndDropsANinth) {
    FEMapTier* t = Tier(1, 0);
    FEMapHub* hub = Hub(t, 1, 1, kOpen, true);
    for (u32 i = 0; i < 9; ++i) {
        EventDisplayData d;
        d.mEventHash = 100 + i;
        hub->AddEvent(i, d);
    }
    // An ASSERT rather than an EXPECT, so the test stops before reading slot 7 if the count is
    // wrong.
    ASSERT_EQ(hub->mEventCount, FEMapHub::kMaxEvents);
    // The eighth event added has i = 7, hash 107. Finding it in the last slot shows that the
    // ninth, 108, was dropped and did not overwrite it.
    EXPECT_EQ(hub->mEvents[7]->mData.mEventHash, 107u);
}

// ---- Targets and scripts --------------------------------------------------------------------

TEST(MapPanZoom, TheTargetsComeFromTheSelectedHubsPanGroup) {
    struct Case {
        int group;
        bool career;
        bVector2 pan;
        float zoom;
    } cases[] = {
        {1, true, {1.36f, 0.5f}, 1.0f},     {4, true, {0.32f, 0.5f}, 0.96f},   {8, true, {-0.5f, 0.55f}, 0.93f},
        {11, true, {-0.75f, 0.55f}, 0.93f}, {0, true, {1.36f, 0.5f}, 1.0f},    {12, true, {1.36f, 0.5f}, 1.0f},
        {-1, true, {1.36f, 0.5f}, 1.0f},    {5, false, {-0.24f, 0.505f}, 1.1f}, {6, false, {1.15f, 0.505f}, 1.1f},
        {2, false, {0.89f, 0.505f}, 1.1f},
    };
    for (const Case& c : cases) {
        bVector2 pan;
        float zoom = 0.0f;
        FEMapScreen::GetDesiredPanZoom(c.group, c.career, pan, zoom);
        EXPECT_FLOAT_EQ(pan.x, c.pan.x) << c.group << (c.career ? " career" : " race day");
        EXPECT_FLOAT_EQ(pan.y, c.pan.y) << c.group;
        EXPECT_FLOAT_EQ(zoom, c.zoom) << c.group;
    }
}

// The cases fix the order of precedence: dominated beats won, and both a win and the garage flag
// beat the locked look of a preview-only hub.
TEST(MapHubScripts, TheHighlightShowsWhatTheHubHasWon) {
    using H = FEMapHub;
    struct Case {
        u32 flags;
        const char* highlight;
        const char* plain;
    } cases[] = {
        {H::kUnlocked, "UNLOCK_SEL", "UNLOCK"},
        {H::kUnlocked | H::kWon, "WIN_SEL", "WIN"},
        {H::kUnlocked | H::kWon | H::kDominated, "DOMINATE_SEL", "DOMINATE"},
        {H::kPreviewOnly, "LOCK_SEL", "LOCK"},
        // The garage is preview only but never looks locked.
        {H::kGarage | H::kPreviewOnly | H::kUnlocked, "UNLOCK_SEL", "UNLOCK"},
        // A beaten once-only hub is preview only and shows its win.
        {H::kOnceOnly | H::kPreviewOnly | H::kWon, "WIN_SEL", "WIN"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FEMapHubs::HighlightScript(c.flags), c.highlight) << std::hex << c.flags;
        EXPECT_STREQ(FEMapHubs::UnHighlightScript(c.flags), c.plain) << std::hex << c.flags;
    }
}

// ---- The backing streamer -------------------------------------------------------------------

struct StreamerLog {
    // One entry per hook call, in call order, so a test can check the sequence as well as the
    // calls.
    std::vector<std::string> calls;
    // The ready and done callbacks are kept and not run by the hooks. The test runs them itself,
    // and so chooses when the pool answers and when a texture arrives.
    void (*poolReady)(void*) = nullptr;
    void* poolParam = nullptr;
    void (*textureDone)(void*) = nullptr;
    void* textureParam = nullptr;
    int shown = 0;
};
StreamerLog sStreamerLog;

class StreamerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sStreamerLog = StreamerLog{};
        // Saved before the hooks are replaced, so TearDown can put back the exact set that was
        // there.
        mSaved = gFEMapStreamerCalls;
        FEMapStreamerCalls& c = gFEMapStreamerCalls;
        c.mDisableZoneSwitching = [](const char* reason) { sStreamerLog.calls.push_back(std::string("freeze ") + reason); };
        c.mEnableZoneSwitching = [] { sStreamerLog.calls.push_back("thaw"); };
        c.mMakeSpaceInPool = [](int bytes, void (*ready)(void*), void* param) {
            sStreamerLog.calls.push_back("pool " + std::to_string(bytes));
            sStreamerLog.poolReady = ready;
            sStreamerLog.poolParam = param;
        };
        c.mWaitForCurrentLoadingToComplete = [] { sStreamerLog.calls.push_back("wait"); };
        c.mRefreshLoading = [] { sStreamerLog.calls.push_back("refresh"); };
        c.mLoadTexture = [](u32 hash, void (*done)(void*), void* param, int priority) {
            sStreamerLog.calls.push_back("load " + std::to_string(hash) + " at " + std::to_string(priority));
            sStreamerLog.textureDone = done;
            sStreamerLog.textureParam = param;
        };
        c.mUnloadTexture = [](u32 hash) { sStreamerLog.calls.push_back("unload " + std::to_string(hash)); };
    }
    void TearDown() override { gFEMapStreamerCalls = mSaved; }
    static void Shown(void*) { ++sStreamerLog.shown; }
    FEMapStreamerCalls mSaved;
};

TEST_F(StreamerFixture, SetPanReadsBackAtOnceAndPanToArrivesAfterHalfASecond) {
    FEMapStreamer s(nullptr, nullptr, 1, &Shown, nullptr);
    // The value set here is subtracted from the pan on reading: 0.32 reads back as 0.32 - 0.5 =
    // -0.18, and 0.5 as 0. Zoom reads back as given, as the 0.96 at the end shows.
    s.SetPanRired(0.5f);
    s.SetZoomRired(0.5f);
    s.SetPan(bVector2(0.32f, 0.5f));
    bVector2 pan;
    s.GetPan(pan);
    EXPECT_FLOAT_EQ(pan.x, 0.32f - 0.5f);
    EXPECT_FLOAT_EQ(pan.y, 0.0f);
    EXPECT_FALSE(s.IsMoving());

    s.PanTo(bVector2(1.36f, 0.55f));
    s.ZoomTo(bVector2(0.96f, 0.96f));
    // 15 frames of 1/60 s make 0.25 s, half of the half-second move.
    for (int frame = 0; frame < 15; ++frame) s.UpdateAnimation(1.0f / 60.0f);
    s.GetPan(pan);
    EXPECT_GT(pan.x, 0.32f - 0.5f);
    EXPECT_LT(pan.x, 1.36f - 0.5f - 0.01f) << "a quarter second in, still on the way";
    EXPECT_TRUE(s.IsMoving());
    // 31 frames in all, about 0.517 s: one frame more than needed, so rounding in the summed frame
    // times can't leave the move just short of its end.
    for (int frame = 0; frame < 16; ++frame) s.UpdateAnimation(1.0f / 60.0f);
    s.GetPan(pan);
    bVector2 zoom;
    s.GetZoom(zoom);
    EXPECT_FLOAT_EQ(pan.x, 1.36f - 0.5f);
    EXPECT_FLOAT_EQ(pan.y, 0.55f - 0.5f);
    EXPECT_FLOAT_EQ(zoom.x, 0.96f);
    EXPECT_FALSE(s.IsMoving());
}

TEST_F(StreamerFixture, ThePictureLoadsInBorrowedPoolSpaceAndAWrongTextureIsLoadedAgain) {
    // The map's slide group (the hubs ride on it) and its picture.
    FEGroup slide;
    FEImage background;
    // The flag is read from the slide group and not from the picture, since hiding the group hides
    // the hubs along with it.
    auto hidden = [&] { return (slide.mFlags & FE::kFlagHidden) != 0; };
    {
        // The inner block ends the streamer's life before the last check, which looks at what its
        // destructor calls.
        FEMapStreamer s(&slide, &background, 77, &Shown, nullptr);
        EXPECT_EQ(sStreamerLog.calls, (std::vector<std::string>{"freeze FEMapStreamer", "pool 196608"}))
            << "nothing loads before the pool has room";
        EXPECT_TRUE(hidden());
        ASSERT_NE(sStreamerLog.poolReady, nullptr);
        // The load starts from the pool's answer, not from the constructor.
        sStreamerLog.poolReady(sStreamerLog.poolParam);
        EXPECT_EQ(sStreamerLog.calls.back(), "load 77 at 7");
        EXPECT_TRUE(s.IsLoading());
        EXPECT_EQ(sStreamerLog.shown, 0);
        // A picture asked for earlier arrives: it goes, and the right one is asked for again.
        FEMapStreamer::MapLoadCallback(reinterpret_cast<void*>(uintptr_t(55)));
        EXPECT_EQ(sStreamerLog.calls[sStreamerLog.calls.size() - 2], "unload 55");
        EXPECT_EQ(sStreamerLog.calls.back(), "load 77 at 7");
        EXPECT_EQ(sStreamerLog.shown, 0);
        EXPECT_TRUE(hidden()) << "the map waits for its own picture";
        EXPECT_NE(background.mHandle, 55u);
        // Now the callback carries the parameter given with the real request, so the hash matches:
        // the picture is set, the group is shown and Shown runs once.
        sStreamerLog.textureDone(sStreamerLog.textureParam);
        EXPECT_FALSE(s.IsLoading());
        EXPECT_EQ(sStreamerLog.shown, 1);
        EXPECT_FALSE(hidden());
        EXPECT_EQ(background.mHandle, 77u);
        sStreamerLog.calls.clear();
    }
    // The wait comes before the unload, so the picture is not dropped while its load is still
    // running.
    EXPECT_EQ(sStreamerLog.calls, (std::vector<std::string>{"wait", "thaw", "refresh", "unload 77"}));
}

TEST_F(StreamerFixture, ClosedBeforeThePictureArrivesItWaitsUnloadsAndNeverCallsBack) {
    void (*done)(void*) = nullptr;
    void* param = nullptr;
    {
        FEMapStreamer s(nullptr, nullptr, 77, &Shown, nullptr);
        sStreamerLog.poolReady(sStreamerLog.poolParam);
        // The texture request is already out, so closing here leaves a load under way whose
        // callback can still come.
        done = sStreamerLog.textureDone;
        param = sStreamerLog.textureParam;
        sStreamerLog.calls.clear();
    }
    // The same sequence as closing after the picture arrived: the texture is unloaded even though
    // its callback never ran.
    EXPECT_EQ(sStreamerLog.calls, (std::vector<std::string>{"wait", "thaw", "refresh", "unload 77"}));
    // The load's callback after the screen went, and a pool answer for a gone streamer.
    done(param);
    sStreamerLog.poolReady(sStreamerLog.poolParam);
    EXPECT_EQ(sStreamerLog.shown, 0);
    // The destructor clears sInstance, and neither late callback may set it again or reach Shown.
    EXPECT_EQ(FEMapStreamer::sInstance, nullptr);
}

} // namespace
