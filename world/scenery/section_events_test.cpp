/*
 * Checks the event queue, the trigger packs and weather regions loaded from bundles built in
 * memory, and the screen effect slots. Small handlers append the ids they receive to gSeen, so
 * comparing that vector proves both which events arrived and in what order. The event tests share
 * global queues and pools, which the fixture empties before and after each of them. The screen
 * effect tests use a database of their own or those of the static player views, and the latter
 * keep their state between tests.
 */
#include "world/scenery/section_events.h"
#include "world/scenery/screen_effects.h"

#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "foundation/base/name_hash.h"
#include "tools/track/event_writer.h"
#include "tools/track/track_scenery.h"
#include "world/scenery/scenery.h"
#include "world/track/visible_sections.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kltools;

namespace {

std::vector<EVENT_ID> gSeen;
std::string gSceneryReports;
void Record(emEvent* e) { gSeen.push_back(e->mID); }
// Answers only id 0x1, so the 0x100 it raises does not raise another.
void RaiseDuringDispatch(emEvent* e) {
    if (e->mID == 0x1) emAddEvent(0x100);
}
void RemoveSelf(emEvent*);
void RemoveSelf(emEvent* e) {
    // The top bit tells this handler's entries in gSeen from those Record makes for the same
    // event.
    gSeen.push_back(e->mID | 0x80000000u);
    emRemoveHandler(&RemoveSelf);
}

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        // The pools must exist before the reset, which may hand slots back to them.
        emEventManagerInit();
        ResetSectionEventsForTests();
        gSeen.clear();
    }
    void TearDown() override { ResetSectionEventsForTests(); }
};

TEST_F(Events, HandlersCountTheirRegistrationsAndMayRemoveThemselves) {
    EXPECT_FALSE(emAddHandler(nullptr, 1));
    EXPECT_FALSE(emAddHandler(&Record, 0));
    // Registered twice on purpose: the count is now 2, yet each event must reach Record once.
    ASSERT_TRUE(emAddHandler(&Record, 0x3));
    ASSERT_TRUE(emAddHandler(&Record, 0x3));
    // Follows Record in the list, so for the first 0x2 event gSeen gets 0x2 and then 0x80000002.
    // Event 0x1 shares no bit with mask 0x2 and passes it by.
    ASSERT_TRUE(emAddHandler(&RemoveSelf, 0x2));
    emAddEvent(0x1);
    emAddEvent(0x2);
    emAddEvent(0x2);
    emProcessAllEvents();
    // The self-removing handler saw only the first 0x2 event.
    EXPECT_EQ(gSeen, (std::vector<EVENT_ID>{0x1, 0x2, 0x80000002u, 0x2}));
    // Lowers the count from 2 to 1, so Record must still be called.
    emRemoveHandler(&Record);
    gSeen.clear();
    emAddEvent(0x1);
    emProcessAllEvents();
    EXPECT_EQ(gSeen, std::vector<EVENT_ID>{0x1}); // one registration left
    emRemoveHandler(&Record);
    gSeen.clear();
    emAddEvent(0x1);
    emProcessAllEvents();
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(Events, EventsRaisedDuringDispatchComeNextFrameAfterTheKeptOnes) {
    ASSERT_TRUE(emAddHandler(&RaiseDuringDispatch, 0x1));
    // The mask 0xFFF also covers 0x100, so the event raised in the first dispatch would show in
    // gSeen if it were handled too early.
    ASSERT_TRUE(emAddHandler(&Record, 0xFFF));
    emAddEvent(0x1);
    // mKeep is set after queueing and still counts, as it is read only once the handlers have run.
    emAddEvent(0x2)->mKeep = 1;
    emProcessAllEvents();
    EXPECT_EQ(gSeen, (std::vector<EVENT_ID>{0x1, 0x2}));
    gSeen.clear();
    emRemoveHandler(&RaiseDuringDispatch);
    // 0x1 was freed by the first dispatch. The kept 0x2 is back in the queue ahead of 0x100, which
    // was raised before 0x2 was even handled.
    emProcessAllEvents();
    EXPECT_EQ(gSeen, (std::vector<EVENT_ID>{0x2, 0x100}));
}

TEST_F(Events, ThePoolRunsOut) {
    // No handler is registered, so the id is of no account; the loop ends at the first null, after
    // 60 events.
    int made = 0;
    while (emAddEvent(7)) ++made;
    EXPECT_EQ(made, kNumEventSlots);
    // Events nobody handles are freed as well, which makes room for the next one.
    emProcessAllEvents(); // frees them
    EXPECT_NE(emAddEvent(7), nullptr);
}

TEST_F(Events, TriggerSpheresRaiseEventsOnlyStrictlyInside) {
    TriggerPackDesc pack;
    pack.mSection = 104;
    pack.mTriggers.push_back({0x10007, 0xABCD, {10, 10, 0}, 5.0f});
    pack.mTriggers.push_back({0x10008, 0xABCE, {18, 10, 0}, 2.0f});
    // 45 spheres in one place, more than the three slots left free further down, so that the pool
    // and not the number of triggers sets the limit.
    for (int i = 0; i < 45; ++i) pack.mTriggers.push_back({0x20000u + unsigned(i), 0, {100, 100, 0}, 3.0f});
    ChunkWriter w;
    WriteTriggerPack(w, pack);
    LoadedBundle bundle(w.Take());
    // The first point is 2 units from the first centre (radius 5) and 6 from the second (radius
    // 2), so only the first sphere raises an event.
    const bVector3 inside(12, 10, 0), onRadius(15, 10, 0), far(500, 500, 0), crowd(100, 100, 0);
    emEvent** raised = emTriggerEventsInSection(&inside, 104);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised[0]->mID, 0x10007u);
    EXPECT_EQ(raised[0]->mTrigger->mTypeHash, 0xABCDu);
    EXPECT_EQ(raised[1], nullptr);
    // Exactly on the first trigger's radius, and outside the second's.
    EXPECT_EQ(emTriggerEventsInSection(&onRadius, 104), nullptr);
    EXPECT_EQ(emTriggerEventsInSection(&far, 104), nullptr);
    // Section 105 has no pack, which gives null just as a miss does.
    EXPECT_EQ(emTriggerEventsInSection(&inside, 105), nullptr);
    // Frees the one event raised above, so that all 60 slots are open before 57 of them are
    // filled.
    emProcessAllEvents();
    // Only the pool's room is raised: the call stops when it runs out.
    for (int i = 0; i < kNumEventSlots - 3; ++i) emAddEvent(1);
    raised = emTriggerEventsInSection(&crowd, 104);
    ASSERT_NE(raised, nullptr);
    int n = 0;
    while (raised[n]) ++n;
    EXPECT_EQ(n, 3);
}

TEST_F(Events, WeatherRegionsAreListedAndUnlistedByType) {
    std::vector<GenericRegion> regions(3);
    std::memset(regions.data(), 0, regions.size() * sizeof regions[0]);
    regions[0].mType = 0; // with value 0.0: counted as type 5
    regions[1].mType = 0;
    regions[1].mValue104 = 2.0f;
    // Lies outside the types 0 to 8, so it is on no list, and unloading must cope with not finding
    // it.
    regions[2].mType = 12; // ignored
    ChunkWriter w;
    WriteWeatherRegions(w, regions);
    {
        // The bundle lives only in this block; the checks after it show that its end took the
        // regions off the lists.
        LoadedBundle bundle(w.Take());
        EXPECT_EQ(GetRegionCount(5), 1);
        EXPECT_EQ(GetRegionCount(0), 1);
        EXPECT_NE(GetFirstRegion(0), nullptr);
    }
    EXPECT_EQ(GetRegionCount(5), 0);
    EXPECT_EQ(GetRegionCount(0), 0);
    EXPECT_EQ(GetFirstRegion(0), nullptr);
}

TEST(ScreenEffects, RequestsBlendAndExpire) {
    ScreenEffectDB db;
    ScreenEffectDef def{};
    def.mData[0] = 1.0f;
    def.mData[4] = 1.0f;
    // Leaves 1.0 in the slot as first component and as intensity. The removal ends the effect but
    // not these values, and the blends below start from them.
    db.AddScreenEffect(SE_TYPE_2, &def, 1, SE_CONTROL_UNTIL_REMOVED);
    db.RemoveScreenEffect(SE_TYPE_2);
    EXPECT_FALSE(db.IsActive(SE_TYPE_2));
    // After the removal: the first request weighs 1/2 against the slot, the second 1/3.
    ScreenEffectDef a{}, b{};
    a.mData[0] = 0.0f, a.mData[4] = 0.6f;
    b.mData[0] = 0.9f, b.mData[4] = 0.3f;
    // Half old and half new: (1.0 + 0.0) / 2 = 0.5 for the component and (1.0 + 0.6) / 2 = 0.8 for
    // the intensity.
    db.AddScreenEffect(SE_TYPE_2, &a, 0, SE_CONTROL_UNTIL_REMOVED);
    EXPECT_FLOAT_EQ(db.GetDef(SE_TYPE_2).mData[0], 0.5f);
    EXPECT_FLOAT_EQ(db.GetDef(SE_TYPE_2).mData[4], 0.8f);
    // Two thirds of the slot plus one third of the request: 0.333 + 0.3 and 0.533 + 0.1, both
    // about 0.633.
    db.AddScreenEffect(SE_TYPE_2, &b, 0, SE_CONTROL_UNTIL_REMOVED);
    EXPECT_FLOAT_EQ(db.GetDef(SE_TYPE_2).mData[0], 2.0f / 3.0f * 0.5f + 0.3f);
    EXPECT_FLOAT_EQ(db.GetDef(SE_TYPE_2).mData[4], 2.0f / 3.0f * 0.8f + 0.1f);
    EXPECT_TRUE(db.IsActive(SE_TYPE_2));
    db.Update(1.0f / 30.0f);
    EXPECT_TRUE(db.IsActive(SE_TYPE_2)); // stays until removed
    EXPECT_EQ(db.GetControl(SE_TYPE_2).mFramesActive, 1);

    // An intensity of 0.005 is under kMinIntensity (0.01), so the request must not make the slot
    // active.
    db.AddScreenEffect(SE_TYPE_0, 0.005f, 1, 1, 1);
    EXPECT_FALSE(db.IsActive(SE_TYPE_0));
    db.AddScreenEffect(SE_TYPE_1, 0.5f, 1, 1, 1); // the short form lasts one update
    EXPECT_TRUE(db.IsActive(SE_TYPE_1));
    db.Update(1.0f / 30.0f);
    EXPECT_FALSE(db.IsActive(SE_TYPE_1));

    FlushAccumulationBuffer();
    EXPECT_TRUE(QueryFlushAccumulationBuffer());
    AccumulationBufferFlushed();
    EXPECT_FALSE(QueryFlushAccumulationBuffer());
}

} // namespace

namespace {
// The sample track's section: its scenery with the mirrored tree, and its drive-by spheres.
TEST_F(Events, SampleSectionSceneryAndDriveBys) {
    std::vector<uint8_t> chunks;
    ChunkWriter resident;
    WriteTrackSceneryResident(resident, 101);
    chunks = resident.Take();
    AppendSectionScenery(&chunks, 101, bVector2(50, 60));
    gSceneryReports.clear();
    // The lambda captures nothing, so the text is gathered in a string at namespace scope. The
    // former sink is kept and put back at the end.
    PlatformReportSink sink = PlatformSetReportSink([](const char* t) { gSceneryReports += t; });
    {
        LoadedBundle bundle(chunks);
        EXPECT_EQ(gSceneryReports, "scenery section A1: 11 model handles, 11 without a solid\n"); // no solids here
        ScenerySectionHeader* h = GetScenerySectionHeader(101);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mNumInstances, 10);
        EXPECT_TRUE(h->mInstances[4].mFlags & SceneryFlags::kMirrored);
        // The mirrored instance has its x axis reversed, so the flag and the matrix must agree.
        EXPECT_FLOAT_EQ(h->mInstances[4].mRow0.x, -1.0f);
        EXPECT_EQ(GetRegionCount(2), 1);
        ASSERT_TRUE(emAddHandler(&Record, kDriveByEventID));
        // 18 and 12 units from the offset (50, 60) given to the section. Exactly one drive-by
        // event is expected here.
        const bVector3 tree(68, 72, 0);
        ASSERT_NE(emTriggerEventsInSection(&tree, 101), nullptr);
        emProcessAllEvents();
        EXPECT_EQ(gSeen, std::vector<EVENT_ID>{kDriveByEventID});
        EnableSceneryGroup(bStringHash("RACE_GRANDSTAND"), false);
        // Room for two, so that a section too many would show in the count.
        short s[2];
        ASSERT_EQ(GetEnabledRaceSpecificSections(s, 2), 1);
        EXPECT_EQ(s[0], kSampleRaceSpecificSection);
    }
    PlatformSetReportSink(sink);
    ResetSceneryForTests();
}
// The view set-up gives each player view a database of its own: an effect of
// one player's screen neither shows on nor expires with the other's.
TEST(ScreenEffects, EachPlayerViewHasADatabaseOfItsOwn) {
    View& p1 = View::sViews[EVIEW_PLAYER1];
    View& p2 = View::sViews[EVIEW_PLAYER2];
    epInitViews();
    ScreenEffectDB* one = p1.mScreenEffects;
    ScreenEffectDB* two = p2.mScreenEffects;
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    // These views must be left without a database.
    for (int id : {int(EVIEW_FLAILER), int(EVIEW_PLAYER1_REFLECTION), int(EVIEW_PLAYER1_SPECULAR), int(EVIEW_PLAYER2_SPECULAR)})
        EXPECT_EQ(View::sViews[id].mScreenEffects, nullptr) << id;
    epInitViews(); // a second set-up keeps them
    EXPECT_EQ(p1.mScreenEffects, one);
    EXPECT_EQ(p2.mScreenEffects, two);

    // Put in player 2's view only; the hook must then report type 4 for that view and not for
    // player 1's.
    two->AddScreenEffect(SE_TYPE_4, 0.5f, 1, 1, 1); // lasts one update of its view
    EXPECT_FALSE(gRenderHooks.mScreenEffectActive(&p1, 4));
    EXPECT_TRUE(gRenderHooks.mScreenEffectActive(&p2, 4));
    one->AddScreenEffect(SE_TYPE_1, 0.5f, 1, 1, 1);
    // The checks after the update rest on this: player 1's view is on and gets updated, player 2's
    // is off and must be passed over.
    ASSERT_TRUE(p1.IsActive());
    ASSERT_FALSE(p2.IsActive()); // player 2's view is off with one player
    UpdateAllScreenEFX();
    EXPECT_FALSE(one->IsActive(SE_TYPE_1));
    EXPECT_TRUE(two->IsActive(SE_TYPE_4));
    // One step of 1/30 second. This holds only if nothing has updated player 1's database before,
    // as the views are static.
    EXPECT_FLOAT_EQ(one->GetTime(), 1.0f / 30.0f);
    EXPECT_EQ(two->GetTime(), 0.0f);
    // Its view was not updated, so the effect has not expired; it is removed by hand to keep it
    // from later tests.
    two->RemoveScreenEffect(SE_TYPE_4);
}

} // namespace
