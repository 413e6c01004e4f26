// The career tree's side screens on their sample packages: the overview's
// bar and kings, the marker shop's cart, checkout and leaving, the event
// records' choices, rows, scrolling and streamed preview, and the general
// statistics' rows.
#include "data/dal_manager.h"
#include "fe/career/career_overview.h"
#include "fe/career/career_stats.h"
#include "fe/career/fe_stats_screen.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/marker_management.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/fe_stats.h"
#include "save/marker_manager.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_car_select_packages.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
// Tests the career tree's side screens by calling their flows' input handlers directly and reading
// back rows, sounds, messages and texture requests. The fixture loads the packages, puts its own
// marker and statistics managers in place of the global ones, and answers the flows' outward calls
// from the variables below. Start hangs a flow under a SideRecorder and pumps it until its screen
// is up. Texture loads don't end by themselves: a test ends one by calling the stored callback,
// which lets it choose what happens while a load is still running.
constexpr int kSideTicksPerSecond = 4000;

std::vector<int> sMemcardEntries;
std::vector<u32> sLoads, sUnloads;
// The callback and parameter of the latest load asked for. A test calls sLoadDone(sLoadParam) to
// let that load end; both are null until a flow has asked for one.
void (*sLoadDone)(void*) = nullptr;
void* sLoadParam = nullptr;
// The races handed to the event records flow. Fill this before Start, since the flow builds its
// choices from it.
std::vector<FEStatsRace> sRaces;
// Saved results by event key, three figures each. An event missing here answers as one without a
// record.
std::map<u32, std::array<u32, 3>> sRecords;

class SideRecorder : public FEStateManager {
public:
    explicit SideRecorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int exitCode) override {
        mDone = true;
        mCode = exitCode;
    }
    // The sign that the flow has ended; mCode can't serve for that, as it is 0 before the end too.
    bool mDone = false;
    int mCode = 0;
};

// The package messages queued while it lives, by package.
class SideMessageLog : public cFEngGameInterface {
public:
    // Takes the host's place in the engine and raises the debug flag so that queued messages are
    // reported here. Logs have to end in reverse order, since each puts back the host it found.
    SideMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        mHost = engine->mGameInterface;
        mDebug = engine->mDebugMessages;
        engine->mGameInterface = this;
        engine->mDebugMessages = 1;
    }
    ~SideMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        engine->mGameInterface = mHost;
        engine->mDebugMessages = mDebug;
    }
    SideMessageLog(const SideMessageLog&) = delete;
    SideMessageLog& operator=(const SideMessageLog&) = delete;
    void DebugMessageQueued(u32 message, FEObject*, FEPackage* package, u32, u32) override {
        // Just the message hash is kept, so counts cover all packages together. A message with no
        // package is ignored.
        if (package) mQueued.push_back(message);
    }
    // Takes the message's name and hashes it as the front end does, so the expected names can be
    // written out in the tests.
    int TimesSent(const char* name) const {
        int n = 0;
        for (u32 m : mQueued) n += m == FEHashUpper(name);
        return n;
    }

private:
    FEGameInterface* mHost;
    u8 mDebug;
    std::vector<u32> mQueued;
};

class SideScreensTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        // The descriptions are compiled with the running engine's type library, so the front end
        // must be started before this loop. One that fails stops SetUp there and shows the
        // writer's error.
        for (const std::string& d :
             {std::string(kltools::kFngBlackScreen), kltools::FngFeDialogDescription(), kltools::FngCareerOverviewDescription(),
              kltools::FngMarkerManagementDescription(), kltools::FngEventRecordsDescription()}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        sMemcardEntries.clear();
        sLoads.clear();
        sUnloads.clear();
        sLoadDone = nullptr;
        sLoadParam = nullptr;
        sRaces.clear();
        sRecords.clear();
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sMemcardEntries.push_back(entry);
            return new FEExitAtOnceFlow(parent, 1, "memcard");
        };
        // Notes the hashes and keeps the callback without calling it, so the load stays open until
        // the test ends it. A second request replaces the stored callback.
        gFEHubCalls.mLoadTextures = [](const u32* hashes, int count, void (*done)(void*), void* param, int, int) {
            for (int i = 0; i < count; ++i) sLoads.push_back(hashes[i]);
            sLoadDone = done;
            sLoadParam = param;
        };
        gFEHubCalls.mUnloadTextures = [](const u32* hashes, int count) {
            for (int i = 0; i < count; ++i) sUnloads.push_back(hashes[i]);
        };
        gFECareerStatsCalls.mStaticRaces = [](std::vector<FEStatsRace>& out) { out = sRaces; };
        // Returns false and leaves best untouched for an event without a record; otherwise copies
        // its three figures.
        gFECareerStatsCalls.mRaceData = [](u32 event, u32 best[3]) {
            auto it = sRecords.find(event);
            if (it == sRecords.end()) return false;
            std::memcpy(best, it->second.data(), sizeof(u32) * 3);
            return true;
        };
        // Every layout has a caption and a preview, named after its key.
        gFECareerStatsCalls.mLocTagForTrackLayout = [](u32 layout) { return int(layout & 0xFF); };
        mSavedMarkers = FEMarkerManager::sInstance;
        // The managers put in place are members of the fixture, so each test begins with markers
        // and statistics of its own. TearDown puts the saved pointers back before these members
        // go.
        FEMarkerManager::sInstance = &mMarkers;
        mSavedStats = FE::Stats::FEStats::sInstance;
        FE::Stats::FEStats::sInstance = &mStats;
    }
    void TearDown() override {
        FEMarkerManager::sInstance = mSavedMarkers;
        FE::Stats::FEStats::sInstance = mSavedStats;
        gFECareerStatsCalls = FECareerStatsCalls{};
        gFEHubCalls = FEHubCalls{};
        gFEFlowCalls = FEFlowCalls{};
        // Waiting events are delivered while the flows still exist; the queues are cleared and the
        // flows dropped after that.
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            // Whole ticks only: 4000 / 60 gives 66 a frame, so six frames make 396.
            sNow += kSideTicksPerSecond / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // F must be the type that create really makes, as the result is cast without a check. The
    // flow's parent is a new SideRecorder, so mRecorder speaks for the latest flow started.
    template <class F>
    F* Start(FEStateManager* (*create)(FEStateManager*, int)) {
        mRecorder = new SideRecorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        F* flow = static_cast<F*>(create(mRecorder, 0));
        mRecorder->PushChildManager(flow, 0);
        Pump();
        // Drops the sounds of opening the screen, so a test's list begins with its own first
        // press.
        sSounds.clear();
        return flow;
    }
    // Presses a dialog's button by its index. The tests use 0 for Cancel and 1 for OK. The pumping
    // afterwards lets the dialog close and the flow react.
    void Answer(FEStateManager* flow, int button) {
        flow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }
    // The screen's rows' values, in order.
    static std::vector<std::string> Values() {
        // Runs until GetDatumAt gives null past the last row. The cast needs the rows to be
        // CareerStatDatum, as they are on the two statistics screens.
        std::vector<std::string> values;
        for (int i = 0;; ++i) {
            auto* d = static_cast<CareerStatDatum*>(FEStatsScreen::sInstance->GetDatumAt(i));
            if (d == nullptr) return values;
            values.push_back(d->GetSubLabel());
        }
    }
    static FEObject* Object(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }

    FEMarkerManager mMarkers;
    FEMarkerManager* mSavedMarkers = nullptr;
    FE::Stats::FEStats mStats;
    FE::Stats::FEStats* mSavedStats = nullptr;
    SideRecorder* mRecorder = nullptr;
};

// ---- The career overview -----------------------------------------------------------------

TEST_F(SideScreensTest, TheOverviewBarGrowsFromItsLeftEdgeWithItsMarkerAtTheFilledEnd) {
    Start<FECareerOverviewStateManager>(&FECareerOverviewStateManager::Create);
    ASSERT_NE(FECareerOverview::sInstance, nullptr);
    const char* package = FECareerOverviewStateManager::kPackage;
    const float left = kltools::kFngOverviewBarLeft, right = kltools::kFngOverviewBarRight;
    const struct {
        int mPercent;
        float mWidth, mMarkerX;
    } cases[] = {{0, 0.0f, left}, {100, right - left, right}, {25, (right - left) * 0.25f, left + (right - left) * 0.25f}};
    for (const auto& c : cases) {
        DALCareerCommands::CalcCareerProgression progression;
        progression.mPercentComplete = c.mPercent;
        FECareerOverview::sInstance->Init(progression);
        // The width starts at -1 so that the 0% case can't pass on a value that was never written.
        float w = -1.0f, h = 0.0f, x0 = 0.0f, y0 = 0.0f, mx = 0.0f, my = 0.0f;
        FE::Object::GetSize(Object(package, FECareerOverview::kBar), w, h);
        FE::Object::GetTopLeft(Object(package, FECareerOverview::kBar), x0, y0);
        FE::Object::GetCenter(Object(package, FECareerOverview::kBarEnd), mx, my);
        EXPECT_FLOAT_EQ(w, c.mWidth) << c.mPercent;
        EXPECT_FLOAT_EQ(x0, left) << c.mPercent << ": the bar keeps its left edge";
        EXPECT_FLOAT_EQ(mx, c.mMarkerX) << c.mPercent;
        // The height stays as it was; only the width follows the percentage.
        EXPECT_FLOAT_EQ(h, 16.0f) << c.mPercent;
    }
}

TEST_F(SideScreensTest, TheOverviewClampsItsCountsAndSendsAllKingsOnlyForEveryKingAndShowdown) {
    Start<FECareerOverviewStateManager>(&FECareerOverviewStateManager::Create);
    ASSERT_NE(FECareerOverview::sInstance, nullptr);
    // The second case holds counts above the limits, such as 200 drift kings and 6 showdowns, and
    // must look just like the first. The next two each fall one short, in the showdowns and in a
    // single discipline, and must not send the message for all kings.
    const struct {
        u8 mSpeed, mDrift, mGrip, mDrag, mShowdowns;
        const char* mMessages[5];
        bool mAll;
    } cases[] = {
        {4, 4, 4, 4, 5, {"RIRED_DEFEATED_4", "DRIFT_DEFEATED_4", "GRIP_DEFEATED_4", "DRAG_DEFEATED_4", "SHOWDOWN_DEFEATED_5"}, true},
        {9, 200, 5, 255, 6, {"RIRED_DEFEATED_4", "DRIFT_DEFEATED_4", "GRIP_DEFEATED_4", "DRAG_DEFEATED_4", "SHOWDOWN_DEFEATED_5"}, true},
        {4, 4, 4, 4, 4, {"RIRED_DEFEATED_4", "DRIFT_DEFEATED_4", "GRIP_DEFEATED_4", "DRAG_DEFEATED_4", "SHOWDOWN_DEFEATED_4"}, false},
        {4, 4, 3, 4, 5, {"RIRED_DEFEATED_4", "DRIFT_DEFEATED_4", "GRIP_DEFEATED_3", "DRAG_DEFEATED_4", "SHOWDOWN_DEFEATED_5"}, false},
        {0, 0, 0, 0, 0, {"RIRED_DEFEATED_0", "DRIFT_DEFEATED_0", "GRIP_DEFEATED_0", "DRAG_DEFEATED_0", "SHOWDOWN_DEFEATED_0"}, false},
    };
    for (const auto& c : cases) {
        DALCareerCommands::CalcCareerProgression progression;
        progression.mSpeedKingsDefeated = c.mSpeed;
        progression.mDriftKingsDefeated = c.mDrift;
        progression.mGripKingsDefeated = c.mGrip;
        progression.mDragKingsDefeated = c.mDrag;
        progression.mShowdownsDefeated = c.mShowdowns;
        // Created anew for each case and after Start, so it hears the messages of this one Init
        // and a count of 1 means sent exactly once.
        SideMessageLog log;
        FECareerOverview::sInstance->Init(progression);
        for (const char* m : c.mMessages) EXPECT_EQ(log.TimesSent(m), 1) << m << " for " << int(c.mSpeed);
        EXPECT_EQ(log.TimesSent("ALL_KINGS_DEFEAT"), c.mAll ? 1 : 0) << int(c.mSpeed) << " " << int(c.mShowdowns);
    }
}

// ---- The marker shop ---------------------------------------------------------------------

TEST_F(SideScreensTest, UpOnRepairMarkersIsRefusedWithoutTheCashOrAtTheMostAKindHolds) {
    // Up is pressed twice in each case, so mSounds has two entries: 6 for a marker put in the
    // cart, 21 for a refusal. With 7000 the first press passes and the second doesn't, because two
    // markers would cost more than that.
    const struct {
        int mCash, mHeld;
        unsigned mCart;
        std::vector<int> mSounds;
    } cases[] = {
        {4999, 0, 0, {21, 21}},   // cash below one marker
        {100000, 24, 1, {6, 21}}, // one more fits beside 24
        {100000, 25, 0, {21, 21}},
        {7000, 0, 1, {6, 21}},    // the cart's total counts against the cash
    };
    for (const auto& c : cases) {
        // The marker manager lives through all the cases, so what the one before added has to go
        // first.
        mMarkers.ClearPlayerMarkers();
        for (int i = 0; i < c.mHeld; ++i) mMarkers.AddPlayerMarker(FEMarkerManager::kFreeRepair, 0, 0, 0);
        gTheDALManager.ServeInt(FEMarkerManagementStateManager::kDalCash, c.mCash);
        auto* shop = Start<FEMarkerManagementStateManager>(&FEMarkerManagementStateManager::Create);
        ASSERT_EQ(shop->GetCurrentState(), FEMarkerManagementStateManager::kStateRepair);
        shop->HandlePadUp();
        shop->HandlePadUp();
        EXPECT_EQ(shop->GetRepairToBuy(), c.mCart) << c.mCash << "/" << c.mHeld;
        EXPECT_EQ(sSounds, c.mSounds) << c.mCash << "/" << c.mHeld;
        // Filling the cart leaves the markers held as they were; they change at checkout.
        EXPECT_EQ(mMarkers.GetNumMarkers(FEMarkerManager::kFreeRepair), c.mHeld);
        // Two presses are enough to empty the cart, which holds one marker at most here. With
        // nothing in it, back ends the flow without the leave dialog.
        shop->HandlePadDown();
        shop->HandlePadDown();
        shop->HandlePadBack();
        Pump();
        ASSERT_TRUE(mRecorder->mDone) << "an emptied cart leaves at once";
    }
}

TEST_F(SideScreensTest, ACheckoutPaysForTheCartAddsRepairsFirstAndSaves) {
    gTheDALManager.ServeInt(FEMarkerManagementStateManager::kDalCash, 50000);
    auto* shop = Start<FEMarkerManagementStateManager>(&FEMarkerManagementStateManager::Create);
    // Right moves to the other kind, where one marker is added; left returns to the repair
    // markers, where two are. The three together come to 20000, which leaves 30000 of the 50000.
    shop->HandlePadRight(0);
    ASSERT_EQ(shop->GetCurrentState(), FEMarkerManagementStateManager::kStateTotalled);
    shop->HandlePadUp();
    shop->HandlePadLeft(0);
    shop->HandlePadUp();
    shop->HandlePadUp();
    EXPECT_EQ(shop->GetPurchaseTotal(), 20000u);
    shop->HandlePadAccept();
    Pump();
    ASSERT_EQ(shop->GetCurrentState(), FEMarkerManagementStateManager::kStateBuyDialog);
    Answer(shop, 1);
    ASSERT_EQ(mMarkers.GetNumPlayerMarkers(), 3);
    // The repair markers come first in the list although the other kind went into the cart first.
    EXPECT_EQ(mMarkers.GetPlayerMarker(0), FEMarkerManager::kFreeRepair);
    EXPECT_EQ(mMarkers.GetPlayerMarker(1), FEMarkerManager::kFreeRepair);
    EXPECT_EQ(mMarkers.GetPlayerMarker(2), FEMarkerManager::kFreeTotalRepair);
    int cash = 0;
    gTheDALManager.GetInt(FEMarkerManagementStateManager::kDalCash, cash);
    EXPECT_EQ(cash, 30000);
    // Saving shows as a single start of the memory card flow, and the replacement ends at once, so
    // the shop is finished too by the time Answer has pumped.
    EXPECT_EQ(sMemcardEntries, std::vector<int>{FEMarkerManagementStateManager::kMemcardSave});
    EXPECT_TRUE(mRecorder->mDone) << "the flow ends once the career is saved";
}

TEST_F(SideScreensTest, BackWithAFilledCartAsksAndOkLeavesWithoutBuyingOrSaving) {
    gTheDALManager.ServeInt(FEMarkerManagementStateManager::kDalCash, 50000);
    auto* shop = Start<FEMarkerManagementStateManager>(&FEMarkerManagementStateManager::Create);
    // One marker in the cart is enough to make back ask before leaving.
    shop->HandlePadUp();
    shop->HandlePadBack();
    Pump();
    ASSERT_EQ(shop->GetCurrentState(), FEMarkerManagementStateManager::kStateLeaveDialog);
    EXPECT_FALSE(mRecorder->mDone);
    Answer(shop, 0); // Cancel: back to the repair markers, the cart kept
    EXPECT_EQ(shop->GetCurrentState(), FEMarkerManagementStateManager::kStateRepair);
    EXPECT_EQ(shop->GetRepairToBuy(), 1u);
    shop->HandlePadBack();
    Pump();
    // This time OK is chosen. The cart is dropped: no marker is added, the cash is still 50000 and
    // the memory card flow never starts.
    Answer(shop, 1);
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mMarkers.GetNumPlayerMarkers(), 0);
    int cash = 0;
    gTheDALManager.GetInt(FEMarkerManagementStateManager::kDalCash, cash);
    EXPECT_EQ(cash, 50000);
    EXPECT_TRUE(sMemcardEntries.empty());
}

// ---- The event records -------------------------------------------------------------------

// Two tracks: the first with race types 6 (layouts 0x11 and 0x12) and 16, the
// second with one race; a tutorial race and a first-day race stay out.
constexpr u32 kTrackA = 0xA0, kTrackB = 0xB0;
// The fields run track, layout, event, race type, then the tutorial and first-day flags. Layout
// 0x12 has two events, so that a best over several can be tested. Tracks 0xC0 and 0xD0 have
// nothing but a flagged race and would show up in the track list if the filter failed.
void TwoTracks() {
    sRaces = {{kTrackA, 0x11, 0x1001, 6}, {kTrackA, 0x12, 0x1002, 6}, {kTrackA, 0x12, 0x1003, 6},
              {kTrackA, 0x21, 0x1004, 16}, {kTrackB, 0x31, 0x1005, 23}, {0xC0, 0x41, 0x1006, 6, true},
              {0xD0, 0x51, 0x1007, 6, false, true}};
}

TEST_F(SideScreensTest, TrackChoiceStopsAtBothEndsAndRaceTypeAndLayoutWrap) {
    TwoTracks();
    gTheDALManager.ServeInt(FECareerStatsStateManager::kDalEventVariant, 4);
    auto* flow = Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
    ASSERT_EQ(flow->GetTracks(), (std::vector<u32>{kTrackA, kTrackB})) << "no tutorial or first-day track";
    EXPECT_EQ(flow->GetRaceTypes(), (std::vector<int>{6, 16}));
    EXPECT_EQ(flow->GetLayouts(), (std::vector<u32>{0x11, 0x12}));
    // Already at the first track, so the press is refused with sound 22 and the index stays 0.
    flow->HandlePadLeft(0);
    EXPECT_EQ(flow->GetCurrentTrackIndex(), 0);
    // Moves to layout 0x12, whose two events are both listed, the first of them being current.
    flow->HandleRTrigger();
    EXPECT_EQ(flow->GetEvents(), (std::vector<u32>{0x1002, 0x1003}));
    EXPECT_EQ(flow->GetCurrentEvent(), 0x1002u);
    // Race type 6 has two layouts here, so a second step comes round to index 0.
    flow->HandleRTrigger();
    EXPECT_EQ(flow->GetCurrentLayoutIndex(), 0) << "the layouts wrap";
    // Goes on to race type 16, and the layout list is built anew with that type's single layout.
    flow->HandleLTrigger();
    EXPECT_EQ(flow->GetLayouts(), std::vector<u32>{0x21});
    flow->HandleLTrigger();
    EXPECT_EQ(flow->GetCurrentRaceTypeIndex(), 0) << "the race types wrap";
    // The second track brings its own race types. Another press to the right is refused, as there
    // is no third track.
    flow->HandlePadRight(0);
    EXPECT_EQ(flow->GetRaceTypes(), std::vector<int>{23});
    flow->HandlePadRight(0);
    EXPECT_EQ(flow->GetCurrentTrackIndex(), 1);
    // One sound a press, in order: refused left 22, two layout steps 10, two race type steps 14, a
    // track move 8, refused right 23.
    EXPECT_EQ(sSounds, (std::vector<int>{22, 10, 10, 14, 14, 8, 23}));
}

TEST_F(SideScreensTest, TheRowsShowTheBestOfTheLayoutsEventsAndZerosWithoutRecords) {
    TwoTracks();
    gTheDALManager.ServeInt(FECareerStatsStateManager::kDalEventVariant, 8);
    sRecords[0x1002] = {3, 9, 1};
    // Read as unsigned, -5 would be 4294967291 and beat the 1 of the other event.
    sRecords[0x1003] = {7, 2, u32(-5)}; // a signed comparison: -5 stays below 1
    auto* flow = Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
    EXPECT_EQ(Values(), (std::vector<std::string>{"0", "0", "0"})) << "layout 0x11 has no saved results";
    flow->HandleRTrigger();
    // Each row takes its best on its own across events 0x1002 and 0x1003: 7 over 3, 9 over 2, 1
    // over -5. The result mixes the two records.
    EXPECT_EQ(Values(), (std::vector<std::string>{"7", "9", "1"}));
}

TEST_F(SideScreensTest, VariantsWithoutRowsLeaveTheListEmpty) {
    TwoTracks();
    // The first layout does have a record, so an empty list comes from the variant and not from
    // missing results.
    sRecords[0x1001] = {3, 9, 1};
    for (int variant : {9, 0, 11, -1}) {
        gTheDALManager.ServeInt(FECareerStatsStateManager::kDalEventVariant, variant);
        auto* flow = Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
        EXPECT_EQ(FEStatsScreen::sInstance->CountData(), 0) << variant;
        // Leaves the flow before the next variant starts a new one.
        flow->HandlePadBack();
        Pump();
    }
}

TEST_F(SideScreensTest, UpOnTheFirstRowAndDownOnTheLastOnlyPlayTheirRefusals) {
    TwoTracks();
    gTheDALManager.ServeInt(FECareerStatsStateManager::kDalEventVariant, 4);
    Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    ASSERT_EQ(screen->CountData(), 3);
    // The keys go straight to the screen as messages, without the flow in between. On the first
    // row the index stays 0 and sound 21 is played.
    screen->NotificationMessage(FEHashUpper("PAD_UP"), nullptr, 0, 0);
    EXPECT_EQ(screen->GetCurrentIndex(), 0);
    EXPECT_EQ(sSounds, std::vector<int>{21});
    sSounds.clear();
    screen->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
    EXPECT_EQ(sSounds, std::vector<int>{5}) << "a move between rows sounds once";
    // Brings the selection to the last of the three rows, index 2. Its sound is cleared so that
    // the next press is heard alone, and that one must be refused with 20.
    screen->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
    sSounds.clear();
    screen->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
    EXPECT_EQ(screen->GetCurrentIndex(), 2);
    EXPECT_EQ(sSounds, std::vector<int>{20});
}

TEST_F(SideScreensTest, ThePreviewShownIsShownAgainWithoutALoadAndOnlyTheLastAskedDuringALoadFollows) {
    TwoTracks();
    auto* flow = Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
    ASSERT_EQ(sLoads.size(), 1u) << "the first layout's preview";
    const u32 first = sLoads[0];
    // Ends the first load by hand; up to this point the preview has been asked for but not shown.
    sLoadDone(sLoadParam);
    EXPECT_EQ(flow->GetShownPreview(), first);
    FEObject* map = Object(FECareerStatsStateManager::kPackage, "TRACK_MAP");
    // The texture is already in, so asking for it again adds no load. The map object must be
    // visible and hold its handle.
    flow->LoadTexturePreview(first);
    EXPECT_EQ(sLoads.size(), 1u);
    EXPECT_FALSE(map->mFlags & FE::kFlagHidden);
    EXPECT_EQ(map->mHandle, first);

    // The first request releases the shown preview and starts its load at once. The next two
    // arrive while that is running, so they wait in a single place where 0x7003 pushes out 0x7002.
    flow->LoadTexturePreview(0x7001);
    flow->LoadTexturePreview(0x7002);
    flow->LoadTexturePreview(0x7003);
    EXPECT_EQ(sLoads, (std::vector<u32>{first, 0x7001})) << "one load at a time";
    EXPECT_EQ(sUnloads, std::vector<u32>{first});
    // When 0x7001 arrives, the load of 0x7003 starts from within this callback and stores a new
    // sLoadDone, which the next call then uses.
    sLoadDone(sLoadParam);
    EXPECT_EQ(sLoads, (std::vector<u32>{first, 0x7001, 0x7003})) << "0x7002 was replaced while waiting";
    sLoadDone(sLoadParam);
    EXPECT_EQ(flow->GetShownPreview(), 0x7003u);
    EXPECT_EQ(map->mHandle, 0x7003u);
    // 0x7001 was loaded though no longer wanted, so it has to be released as well. 0x7002 was
    // never loaded and must not appear here.
    EXPECT_EQ(sUnloads, (std::vector<u32>{first, 0x7001}));
}

TEST_F(SideScreensTest, TheRowCountScriptStopsAtElevenAndTheScrollBarShowsPastIt) {
    Start<FEPersonalStatsStateManager>(&FEPersonalStatsStateManager::Create);
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    FEObject* bar = Object(FECareerStatsStateManager::kPackage, "ScrollBar");
    FEObject* counter = FE::Object::FindObject(FECareerStatsStateManager::kPackage, FEStatsScreen::kSetScriptObject);
    // 11 and 12 are the two sides of the limit: 11 rows fit and hide the scroll bar, while 12 show
    // it and still use SET_11, as do 30.
    const struct {
        int mRows;
        const char* mBar;
        const char* mSet;
    } cases[] = {{3, "HIDE", "SET_3"}, {11, "HIDE", "SET_11"}, {12, "SHOW", "SET_11"}, {30, "SHOW", "SET_11"}};
    for (const auto& c : cases) {
        // A log for each case, since SET_11 is expected in three of them and must be counted once
        // in each.
        SideMessageLog log;
        screen->SetNumSlotsVisible(c.mRows);
        EXPECT_TRUE(FE::Object::IsScriptSet(bar, FEHashUpper(c.mBar))) << c.mRows;
        EXPECT_TRUE(FE::Object::IsScriptSet(counter, FEHashUpper(c.mSet))) << c.mRows;
        EXPECT_EQ(log.TimesSent(c.mSet), 1) << c.mRows;
    }
}

TEST_F(SideScreensTest, EmptyChoiceSetsGiveEmptyCaptionsNoPreviewAndNoRows) {
    // Each race is kept out for a different reason: the tutorial flag, layout 0, race type -1 and
    // event 0. None is left to supply a track.
    sRaces = {{0xC0, 0x41, 0x1006, 6, true}, {kTrackA, 0, 0x1008, 6}, {kTrackA, 0x11, 0x1009, -1}, {kTrackA, 0x11, 0, 6}};
    gTheDALManager.ServeInt(FECareerStatsStateManager::kDalEventVariant, 4);
    auto* flow = Start<FECareerStatsStateManager>(&FECareerStatsStateManager::Create);
    EXPECT_TRUE(flow->GetTracks().empty());
    EXPECT_STREQ(flow->GetCurrentTrackName(), "");
    EXPECT_STREQ(flow->GetCurrentModeName(), "");
    EXPECT_STREQ(flow->GetCurrentConfigName(), "");
    EXPECT_TRUE(sLoads.empty());
    EXPECT_EQ(FEStatsScreen::sInstance->CountData(), 0);
    // With empty lists there is nothing to step or wrap through, so these presses must leave the
    // rows empty and not index into a list.
    flow->HandlePadRight(0);
    flow->HandleLTrigger();
    flow->HandleRTrigger();
    EXPECT_EQ(FEStatsScreen::sInstance->CountData(), 0);
}

TEST(CareerStatDatum, TextsAreCutToFortyNineCharacters) {
    const std::string longText(80, 'x');
    // Both texts are 80 characters long, so the label and the sub label are each cut to 49.
    CareerStatDatum datum(longText.c_str(), longText.c_str(), 0);
    EXPECT_EQ(std::string(datum.GetLabel()), std::string(49, 'x'));
    EXPECT_EQ(std::string(datum.GetSubLabel()), std::string(49, 'x'));
    // A shorter text set later must end where it ends, with nothing of the long one showing after
    // it.
    datum.SetLabel("short");
    EXPECT_STREQ(datum.GetLabel(), "short");
}

TEST_F(SideScreensTest, APreviewArrivingWithoutAScreenIsKeptSoLeavingUnloadsItAndANewRequestLoads) {
    // Built directly and never started, so there is no screen when the texture arrives.
    auto* flow = new FECareerStatsStateManager(nullptr, 0);
    flow->LoadTexturePreview(0x7001);
    sLoadDone(sLoadParam);
    EXPECT_EQ(flow->GetShownPreview(), 0x7001u);
    // The arrival has to clear the pending request even without a screen; otherwise the next
    // request would wait behind a load that has already ended.
    EXPECT_EQ(flow->GetPendingPreview(), FECareerStatsStateManager::kNoPreview);
    flow->LoadTexturePreview(0x7002);
    EXPECT_EQ(sLoads, (std::vector<u32>{0x7001, 0x7002})) << "not held up behind the first load";
    sLoadDone(sLoadParam);
    // 0x7002 has arrived and is the one shown, so the destructor has to release it. 0x7001 makes
    // up the other entry in the list.
    delete flow;
    EXPECT_EQ(sUnloads, (std::vector<u32>{0x7001, 0x7002}));
    // A load that ends after the flow is gone is released at once.
    flow = new FECareerStatsStateManager(nullptr, 0);
    flow->LoadTexturePreview(0x7003);
    delete flow;
    // The callback comes after the flow was deleted, so it must not reach into the flow, and the
    // texture it brings is unloaded on the spot.
    sLoadDone(sLoadParam);
    EXPECT_EQ(sUnloads.back(), 0x7003u);
}

// ---- The general statistics --------------------------------------------------------------

TEST_F(SideScreensTest, TheGeneralStatisticsSkipStatisticOneAndShowEightAndNineBeforeSixAndSeven) {
    // Each statistic gets 100 plus its number, so a value in a row tells which statistic it came
    // from.
    for (int id = 1; id <= 11; ++id) mStats.SetStat(id, float(100 + id));
    Start<FEPersonalStatsStateManager>(&FEPersonalStatsStateManager::Create);
    std::vector<std::string> values = Values();
    ASSERT_EQ(values.size(), 11u);
    // The first row doesn't follow the numbering and is taken out. In the ten left, 101 is missing
    // and 108 and 109 stand before 106 and 107.
    values.erase(values.begin()); // the race time
    EXPECT_EQ(values, (std::vector<std::string>{"102", "103", "104", "105", "108", "109", "106", "107", "110", "111"}));
}

TEST_F(SideScreensTest, AFractionalStatisticShowsItsWholePartTowardZero) {
    auto* flow = Start<FEPersonalStatsStateManager>(&FEPersonalStatsStateManager::Create);
    // -2.9 tells cutting apart from rounding down: toward zero it shows -2, while rounding down
    // would give -3.
    const struct {
        float mValue;
        const char* mShown;
    } cases[] = {{2.9f, "2"}, {-2.9f, "-2"}, {0.5f, "0"}, {7.0f, "7"}};
    for (const auto& c : cases) {
        // Statistic 2 is the second row, hence index 1 below. The new value appears only after the
        // rows are rebuilt.
        mStats.SetStat(2, c.mValue);
        sSounds.clear();
        flow->HandlePadButton(4);
        EXPECT_EQ(Values().at(1), c.mShown) << c.mValue << ": button 4 rebuilds the rows";
        EXPECT_TRUE(sSounds.empty()) << "the only page: no page sound";
    }
}

} // namespace
