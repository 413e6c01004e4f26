// The track streamer: zones and the wanted set, far loading, reads in flight
// and disc bundles, completion of unwanted sections, waits for rendering,
// priorities and backlog, the loading bar, the region's checks of its data,
// bounded tables, and a position driven round the development circuit.
#include "world/track/track_streamer_test_support.h"

#include "foundation/files/queued_file.h"
#include "foundation/math/coord_sys.h"
#include "render/render_startup.h"
#include "render/render_sync.h"
#include "world/collision/collision_mgr.h"
#include "world/track/visible_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

using namespace kltest;
using namespace kltools;

namespace {

// Squares side by side; 101 sees 102, 102 sees 103; 104 is 30 m beyond 101
// and 105 30.01 m beyond 106.
VisibleSectionsSpec Squares() {
    VisibleSectionsSpec v;
    // The gaps that matter are between facing edges: 101 ends at y = 10 and 104 starts at 40,
    // while 106 ends at 10 and 105 starts at 40.01. The pairs sit on either side of the 30 m limit
    // for far loading.
    v.mBoundaries = {{101, Rect(0, 0, 10, 10)},         {102, Rect(20, 0, 30, 10)},  {103, Rect(40, 0, 50, 10)},
                     {104, Rect(0, 40, 10, 50)},        {106, Rect(100, 0, 110, 10)}, {105, Rect(100, 40.01f, 110, 50.01f)}};
    // Each list includes the section itself, since a position wants just what its zone lists, plus
    // the fixed sections.
    v.mDrivable = {{101, {101, 102}}, {102, {102, 103}}, {103, {103}}, {104, {104}}, {105, {105}}, {106, {106}}};
    return v;
}

// Most tests load the squares, put a position somewhere, run the zone switch that works out the
// wanted set, and then either wait for the loading or step it by hand to look at a state in
// between.
class TrackStreamerTest : public StreamerFixture {
protected:
    void LoadSquares(int size = 4096) {
        mVisible = Squares();
        // 2400, 2500 and 2600 are the fixed sections, wanted wherever the position is; they take 1
        // KB each whatever size is passed.
        LoadRegion(&mVisible, SpecFor(mVisible, size, {2400, 2500, 2600}));
    }
    // Waiting to the end also clears the far loading that follows the opening of a region, so a
    // test can look at the next move alone.
    void SettleAt(float x, float y) {
        Place(0, x, y);
        TheTrackStreamer.HandleZoneSwitching();
        Wait();
    }
    VisibleSectionsSpec mVisible;
};

TEST_F(TrackStreamerTest, APositionInNoSectionHasZoneZeroAndTheFixedSectionsStayWanted) {
    LoadDevelopmentTrack();
    SettleAt(5000.0f, 5000.0f);
    // Zone 0 means an enabled position that lies in no section; a disabled position has zone -1.
    EXPECT_EQ(TheTrackStreamer.GetStreamingPositionEntry(0).mCurrentZone, 0);
    std::set<int> wanted;
    for (int i = 0; i < TheTrackStreamer.GetNumCurrentSections(); ++i)
        wanted.insert(TheTrackStreamer.GetCurrentSection(i)->mSectionNumber);
    EXPECT_EQ(wanted, (std::set<int>{2400, 2500, 2600}));
    for (int n : {2400, 2500, 2600}) EXPECT_EQ(State(n), SECTION_ACTIVATED) << n;
    EXPECT_FALSE(TheTrackStreamer.IsLoadingInProgress());
}

TEST_F(TrackStreamerTest, FarLoadingRightAfterTheRegionOpensAndWhenAPositionIsDisabled) {
    LoadSquares();
    Place(0, 5, 5);
    TheTrackStreamer.HandleZoneSwitching();
    // No jump was made here: the first load after the region opens counts as far by itself.
    EXPECT_TRUE(TheTrackStreamer.IsFarLoadingInProgress());
    Wait();
    EXPECT_FALSE(TheTrackStreamer.IsFarLoadingInProgress());
    EXPECT_EQ(TheTrackStreamer.GetStreamingPositionEntry(0).mCurrentZone, 101);
    TheTrackStreamer.ClearStreamingPositions();
    TheTrackStreamer.HandleZoneSwitching();
    EXPECT_EQ(TheTrackStreamer.GetStreamingPositionEntry(0).mCurrentZone, -1);
    EXPECT_TRUE(TheTrackStreamer.IsFarLoading());
}

// The first two cases both move the position by 40 m, yet only the second is far. What counts is
// the gap between the two sections' outlines, 30 m against 30.01 m, and exactly 30 does not
// qualify.
TEST_F(TrackStreamerTest, AJumpBetweenBoundariesFarsLoadingOnlyBeyondThirtyMetres) {
    struct Case {
        float fromX, fromY, toX, toY;
        bool far;
    } cases[] = {{5, 5, 5, 45, false}, {105, 5, 105, 45, true}, {5, 5, 25, 5, false}};
    for (const Case& c : cases) {
        LoadSquares();
        SettleAt(c.fromX, c.fromY);
        // A flag left over from the opening load would make the check after the jump meaningless.
        ASSERT_FALSE(TheTrackStreamer.IsFarLoading());
        Place(0, c.toX, c.toY);
        TheTrackStreamer.HandleZoneSwitching();
        EXPECT_EQ(TheTrackStreamer.IsFarLoading(), c.far) << c.toX << "," << c.toY;
        // This repeats TearDown and SetUp between cases: the region closes before its bundle goes,
        // and the pool is made again after the reset. Each case then starts with nothing loaded.
        TheTrackStreamer.CloseRegion();
        mBundle.reset();
        TheTrackStreamer.ResetForTests();
        TheTrackStreamer.InitMemoryPool(kPoolSize);
    }
}

TEST_F(TrackStreamerTest, ASectionWantedByBothPositionsIsListedOnceWithBothBits) {
    LoadSquares();
    Place(0, 5, 5);
    Place(1, 25, 5);
    TheTrackStreamer.HandleZoneSwitching();
    EXPECT_EQ(CountCurrent(102), 1);
    // Position 0 sets bit 1 and position 1 sets bit 2. 102 is seen from 101 and from itself, so it
    // has 1 + 2 = 3, while 101 and 103 have one bit each.
    EXPECT_EQ(Section(102)->mWantedMask, 3);
    EXPECT_EQ(Section(101)->mWantedMask, 1);
    EXPECT_EQ(Section(103)->mWantedMask, 2);
    // A fixed section is wanted on behalf of both positions.
    EXPECT_EQ(Section(2500)->mWantedMask, 3);
    EXPECT_TRUE(TheTrackStreamer.IsVisibleBitSet(103));
    EXPECT_FALSE(TheTrackStreamer.IsVisibleBitSet(104));
}

// At most two reads are queued at a time. The test stops between passes to see the third section
// waiting with its memory already allocated.
TEST_F(TrackStreamerTest, ThreeAllocatedSectionsQueueTwoReadsAndTheThirdOnACompletion) {
    LoadSquares();
    Place(0, 5000, 5000); // no zone: the three fixed sections
    TheTrackStreamer.HandleZoneSwitching();
    TheTrackStreamer.HandleLoading(); // they are allocated in the first pass and read in the second
    ASSERT_EQ(TheTrackStreamer.GetLoadingPhase(), TrackStreamer::LOADING_TEXTURE_SECTIONS);
    auto count = [](int state) {
        int n = 0;
        for (int i = 0; i < TheTrackStreamer.GetNumCurrentSections(); ++i) n += TheTrackStreamer.GetCurrentSection(i)->mStatus == state;
        return n;
    };
    EXPECT_EQ(TheTrackStreamer.GetNumReadsInFlight(), 2);
    EXPECT_EQ(count(SECTION_LOADING), 2);
    EXPECT_EQ(count(SECTION_ALLOCATED), 1);
    // Only the file queue is serviced here, not HandleLoading, so the streamer gets no new loading
    // pass while the first read completes. The count of tries keeps a lost read from hanging the
    // test.
    for (int i = 0; i < 3000 && TheTrackStreamer.GetNumSectionsActivated() == 0; ++i) {
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    ASSERT_GE(TheTrackStreamer.GetNumSectionsActivated(), 1);
    TheTrackStreamer.HandleLoading();
    // One or both reads may have completed by now, so the sum is checked: 1 activated with 2 in
    // flight, or 2 activated with 1 in flight.
    EXPECT_EQ(TheTrackStreamer.GetNumReadsInFlight() + TheTrackStreamer.GetNumSectionsActivated(), 3);
    EXPECT_EQ(count(SECTION_ALLOCATED), 0);
    Wait();
    EXPECT_EQ(TheTrackStreamer.GetNumSectionsActivated(), 3);
}

TEST_F(TrackStreamerTest, ADiscBundleIsOneReadAndACompressedSectionArrivesWhole) {
    LoadDevelopmentTrack();
    ASSERT_EQ(TheTrackStreamer.GetNumDiscBundles(), 1);
    // With the fixed sections out of the way, the reads counted below can only belong to the
    // sections around 102.
    SettleAt(5000, 5000); // the fixed sections first
    Place(0, Section(102)->mCentre.x, Section(102)->mCentre.y); // in 102: wants 101 to 103 with their detail sections
    TheTrackStreamer.HandleZoneSwitching();
    // Allocation and reading fall in different passes, so the loop steps until a read shows, and
    // gives up after eight passes.
    for (int i = 0; i < 8 && TheTrackStreamer.GetNumReadsInFlight() == 0; ++i) TheTrackStreamer.HandleLoading();
    ASSERT_EQ(State(102), SECTION_LOADING);
    EXPECT_EQ(State(103), SECTION_LOADING);
    EXPECT_NE(Section(102)->mDiscBundle.Get(), nullptr);
    int loading = 0;
    for (int n : {101, 111, 112, 113}) loading += State(n) == SECTION_LOADING;
    // Three sections are loading on two reads: 102 and 103 share the bundle's read, and one of the
    // four others has the second.
    EXPECT_EQ(loading, 1); // the bundle went first, as one read of the two
    EXPECT_EQ(TheTrackStreamer.GetNumReadsInFlight(), 2);
    Wait();
    for (int n : {101, 102, 103, 111, 112, 113}) {
        ASSERT_EQ(State(n), SECTION_ACTIVATED) << n;
        u32 tag;
        std::memcpy(&tag, Section(n)->mMemory.Get() + 8, 4); // the first chunk carries the section's number
        EXPECT_EQ(tag, u32(n));
    }
    // Differing sizes show that 113 is stored compressed, so its tag check above also covered the
    // unpacking.
    EXPECT_NE(Section(113)->mCompressedSize, Section(113)->mSize);
}

TEST_F(TrackStreamerTest, ASectionUnwantedWhenItsReadCompletesStaysLoadedAndGoesFirst) {
    LoadSquares();
    Place(0, 5, 5);
    TheTrackStreamer.HandleZoneSwitching();
    for (int i = 0; i < 4 && TheTrackStreamer.GetNumReadsInFlight() == 0; ++i) TheTrackStreamer.HandleLoading();
    TrackStreamingSection* reading = nullptr;
    // The pointer has to be taken now, because the list searched here is emptied before the read
    // completes.
    for (int i = 0; i < TheTrackStreamer.GetNumCurrentSections() && !reading; ++i)
        if (TheTrackStreamer.GetCurrentSection(i)->mStatus == SECTION_LOADING) reading = TheTrackStreamer.GetCurrentSection(i);
    ASSERT_NE(reading, nullptr);
    reading->mLastNeededTimestamp = -5; // older than anything else
    // The section stops being wanted while its read is still in flight; the read is not cancelled
    // and has to be left to finish.
    TheTrackStreamer.RemoveCurrentStreamingSections();
    for (int i = 0; i < 3000 && reading->mStatus == SECTION_LOADING; ++i) {
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    // The data has arrived, but an unwanted section stops at loaded and is not activated.
    EXPECT_EQ(reading->mStatus, SECTION_LOADED);
    EXPECT_GT(TheTrackStreamer.UnloadLeastRecentlyUsedSection(), 0);
    EXPECT_EQ(reading->mStatus, SECTION_UNLOADED);
}

TEST_F(TrackStreamerTest, TwoDeactivationsInOneRenderFrameCostOneWait) {
    LoadSquares();
    SettleAt(5, 5);
    // A new frame starts before the count is taken, so waits during the settling do not affect the
    // differences below.
    eDisplayFrame();
    const int before = eGetNumRenderingWaits();
    TheTrackStreamer.UnloadSection(Section(101));
    TheTrackStreamer.UnloadSection(Section(102));
    EXPECT_EQ(eGetNumRenderingWaits() - before, 1);
    EXPECT_EQ(State(101), SECTION_UNLOADED);
    eDisplayFrame();
    // The new frame ends the effect of the earlier wait, so this unload needs its own and the
    // total goes from 1 to 2.
    TheTrackStreamer.UnloadSection(Section(2500));
    EXPECT_EQ(eGetNumRenderingWaits() - before, 2);
}

TEST_F(TrackStreamerTest, AtSpeedZeroTheBasePriorityAloneOrdersTheReads) {
    mVisible = Squares();
    StreamRegionSpec desc = SpecFor(mVisible, 4096);
    // Lower numbers are read first. The table order 2400, 2500, 2600 has priorities 30, 10, 20, so
    // neither table order nor section number gives the expected result. Two reads fit at once:
    // 2500 and 2600 go, and 2400 waits.
    desc.mSections.push_back({2400, 1024, false, 30, {0, 0}});
    desc.mSections.push_back({2500, 1024, false, 10, {0, 0}});
    desc.mSections.push_back({2600, 1024, false, 20, {0, 0}});
    LoadRegion(&mVisible, desc);
    Place(0, 5000, 5000); // no zone: only the fixed sections
    TheTrackStreamer.HandleZoneSwitching();
    // Place supplies no velocity, so nothing is added to the base priority.
    for (int n : {2400, 2500, 2600}) EXPECT_EQ(Section(n)->mLoadingPriority, Section(n)->mBaseLoadingPriority);
    for (int i = 0; i < 8 && TheTrackStreamer.GetNumReadsInFlight() == 0; ++i) TheTrackStreamer.HandleLoading();
    EXPECT_EQ(State(2500), SECTION_LOADING);
    EXPECT_EQ(State(2600), SECTION_LOADING);
    EXPECT_EQ(State(2400), SECTION_ALLOCATED);
}

TEST_F(TrackStreamerTest, PriorityAndBacklogMatchHandComputedCases) {
    VisibleSectionsSpec v;
    v.mBoundaries = {{101, Rect(-5, -5, 5, 5)}, {102, Rect(250, -5, 260, 5)}, {103, Rect(25, 250, 35, 260)}, {104, Rect(40, -5, 50, 5)}};
    v.mDrivable = {{101, {101, 102, 103, 104}}};
    StreamRegionSpec desc = SpecFor(v, 102400);
    LoadRegion(&v, desc);
    // From (0, 0) at 30 m/s along x the point a second ahead is (30, 0), s = 0.5.
    TrackStreamer::StreamingPositionEntry e{};
    e.mVelocity = bVector3(30, 0, 0);
    e.mVelocity2 = bVector2(30, 0);
    e.mEnabled = true;
    struct Case {
        int section, priority;
    } cases[] = {
        {102, 1}, // ahead: 220 m x (1 - 0.67 x 0.5) / 75 = 1.95
        {103, 2}, // abeam: 250 m x 1 / 75, clamped to 2
        {104, 0}, // 10 m ahead
    };
    // Distances run from the point ahead to the nearest edge, not the centre: 102 starts at x =
    // 250, giving 250 - 30 = 220. The result is cut to a whole number, so 1.95 gives 1, and 250 /
    // 75 = 3.33 is held to 2.
    for (const Case& c : cases) EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(c.section), e, false), c.priority) << c.section;
    e.mVelocity = bVector3(0.5f, 0, 0);
    e.mVelocity2 = bVector2(0.5f, 0);
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(102), e, false), 0); // under 1 m/s

    Place(0, 0, 0);
    // Each section adds 0.15 plus its size in KB over 7950. 102400 bytes are 100 KB, which makes
    // about 0.1626 a section and 0.650 for the four.
    TheTrackStreamer.HandleZoneSwitching();
    // Four sections of 100 KB wanted, none loaded (the fixed ones are not in this table).
    EXPECT_NEAR(TheTrackStreamer.GetLoadingBacklog(), 4 * (0.15f + 100.0f / 7950.0f), 1e-5f);
}

// The bar depends on how far the position will be from a missing section 0.2 s from now. 103
// starts at x = 40, so from x = 28 the distance is 12 m less a fifth of the speed; 2 m raises the
// bar and 8 m does not.
TEST_F(TrackStreamerTest, TheLoadingBarRisesForASectionAboutToBeReachedByPositionZeroAlone) {
    static bool sRacing = true;
    gTrackStreamerHooks.IsRacing = [] { return sRacing; };
    struct Case {
        float x, speed;
        bool disable0;
        bool up;
    } cases[] = {
        {28, 50, false, true},  // 12 m out, closing at 50 m/s: 2 m in 0.2 s
        {28, 20, false, false}, // 8 m in 0.2 s
        {28, 50, true, false},  // racing with position 0 disabled
    };
    for (const Case& c : cases) {
        LoadSquares();
        SettleAt(5, 5); // 101 and 102 active, far loading over
        // Moving from 101 into 102 crosses a gap of only 10 m, so the load of 103 is not a far
        // one, as the assertions below require.
        Predict(0, bVector3(c.x, 5, 0), bVector3(c.speed, 0, 0)); // in 102, towards 103
        TheTrackStreamer.HandleZoneSwitching();
        ASSERT_FALSE(TheTrackStreamer.IsFarLoading());
        ASSERT_TRUE(TheTrackStreamer.IsLoadingInProgress());
        // There is no zone switch after this, so 103 is still loading and the disabled position is
        // the only difference from the first case.
        if (c.disable0) TheTrackStreamer.ClearStreamingPositions();
        EXPECT_EQ(TheTrackStreamer.CheckLoadingBar(), c.up) << c.x << " " << c.speed;
        Wait();
        TheTrackStreamer.CloseRegion();
        mBundle.reset();
        TheTrackStreamer.ResetForTests();
        TheTrackStreamer.InitMemoryPool(kPoolSize);
    }
    // The hooks are global and would otherwise still answer for whatever runs next.
    gTrackStreamerHooks.IsRacing = nullptr;
}

// Each case builds a good region, damages one of its two checked chunks and expects the loader to
// report the fault and keep no disc bundle.
TEST_F(TrackStreamerTest, ADamagedTableOrBundleIsRefusedNamingItsOffset) {
    // One capture serves all cases. Each case looks for a text of its own, so an earlier report
    // cannot satisfy a later one.
    ReportCapture reports;
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>& table, std::vector<uint8_t>& bundles);
        const char* text;
    } cases[] = {
        {"cut table", [](std::vector<uint8_t>& t, std::vector<uint8_t>&) { t.resize(t.size() - 4); }, "whole number of 92-byte"},
        {"bad number", [](std::vector<uint8_t>& t, std::vector<uint8_t>&) { t[8] = 0; t[9] = 0x80; }, "section number outside"},
        {"count past payload", [](std::vector<uint8_t>&, std::vector<uint8_t>& b) { b[19] = 9; }, "member count runs past"},
        {"unknown member", [](std::vector<uint8_t>&, std::vector<uint8_t>& b) { b[20] = 0x77; }, "names no section"},
        {"gap", [](std::vector<uint8_t>&, std::vector<uint8_t>& b) { b[30] += 1; }, "does not follow"},
        {"size", [](std::vector<uint8_t>&, std::vector<uint8_t>& b) { b[6] = 0x10; }, "size does not lie within"},
    };
    for (const Case& c : cases) {
        mVisible = Squares();
        StreamRegionSpec desc = SpecFor(mVisible, 4096);
        desc.mDiscBundles = {{101, 102}};
        const StreamRegion region = BuildStreamRegion(desc);
        ChunkWriter w;
        WriteStreamRegionChunks(w, desc, region);
        std::vector<uint8_t> bytes = w.Take();
        // Split into the table and bundle payloads, damage, and reassemble.
        std::vector<uint8_t> table, info, barriers, bundles;
        // The order has to match the order in which the writer emits its chunks, since the loop
        // goes by position and does not look at chunk ids.
        std::vector<uint8_t>* parts[] = {&table, &info, &barriers, &bundles};
        size_t at = 0;
        for (std::vector<uint8_t>* p : parts) {
            u32 size;
            // The size is the second word of the 8-byte chunk header and does not count the
            // header, so the next chunk starts 8 + size further on.
            std::memcpy(&size, &bytes[at + 4], 4);
            p->assign(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size));
            at += 8 + size;
        }
        c.damage(table, bundles);
        ChunkWriter out;
        // Only the two chunks under test are written back; info and barriers were split off just
        // to reach the bundles behind them.
        out.Chunk(TrackStreamerData::kChunkSections, table);
        out.Chunk(TrackStreamerData::kChunkDiscBundles, bundles);
        LoadedBundle loaded(out.Take());
        EXPECT_NE(reports.Get().find(c.text), std::string::npos) << c.what << ": " << reports.Get();
        EXPECT_NE(reports.Get().find("TRACKS\\TEST.BUN: track streamer chunk"), std::string::npos) << c.what;
        EXPECT_EQ(TheTrackStreamer.GetNumDiscBundles(), 0) << c.what;
    }
}

TEST_F(TrackStreamerTest, SectionsOutsideTheStreamFileOrInSlotZeroGoWithoutMemory) {
    ReportCapture reports;
    mVisible = Squares();
    StreamRegionSpec desc = SpecFor(mVisible, 4096, {2400, 2500, 2600});
    // The sections follow the order of the boundaries in Squares, so index 1 is 102.
    desc.mSections[1].mFileSlot = 0; // 102
    LoadRegion(&mVisible, desc);
    std::vector<uint8_t> cut = mRegion.mStreamFile;
    // 2600 was added last and lies at the end of the file, so keeping 100 of its 1024 bytes leaves
    // every other section whole.
    cut.resize(Section(2600)->mFileOffset + 100); // the last section runs past the end
    WriteStreamFile(cut);
    // LoadRegion already opened the uncut file, so the region is opened again to have the sections
    // checked against the short one.
    TheTrackStreamer.InitRegion(kStreamFile, false);
    EXPECT_NE(reports.Get().find("section Z0 of 1024 bytes runs past the end of the file"), std::string::npos) << reports.Get();
    SettleAt(5, 5);
    EXPECT_EQ(State(101), SECTION_ACTIVATED);
    EXPECT_EQ(State(102), SECTION_UNLOADED);
    EXPECT_EQ(State(2600), SECTION_UNLOADED);
    // The two are 102, with slot 0, and 2600, cut off. They count as out of memory and do not hold
    // the loading open.
    EXPECT_EQ(TheTrackStreamer.GetNumSectionsOutOfMemory(), 2);
    EXPECT_FALSE(TheTrackStreamer.IsLoadingInProgress());

    char longName[80];
    // The name has 79 characters, well past the limit of 63.
    std::memset(longName, 'A', sizeof longName - 1);
    longName[sizeof longName - 1] = 0;
    TheTrackStreamer.InitRegion(longName, false);
    EXPECT_NE(reports.Get().find("does not fit 63 characters; refused"), std::string::npos);
    // The refused name is neither shortened nor replaced by the earlier one; the region is left
    // without a file name.
    EXPECT_STREQ(TheTrackStreamer.GetRegionFileName(), "");
}

TEST_F(TrackStreamerTest, FullTablesRefuseAnOverflowAndCountIt) {
    // 300 sections all wanted at once: the list keeps 256.
    VisibleSectionsSpec v;
    v.mBoundaries = {{101, Rect(0, 0, 10, 10)}};
    StreamRegionSpec desc;
    std::vector<short> numbers;
    for (int i = 0; i < 300; ++i) {
        // Numbers run in blocks of 90 from each hundred: i = 89 gives 1189, i = 90 gives 1200 and
        // i = 299 gives 1429, all different.
        const int n = 1100 + (i / 90) * 100 + i % 90; // K0.. and on
        desc.mSections.push_back({n, 64, false, 0, {0, 0}});
        numbers.push_back(short(n));
    }
    LoadRegion(&v, desc);
    // The call returns false although part of the list was taken: 256 entries are kept and the
    // other 44 are counted as refused.
    EXPECT_FALSE(TheTrackStreamer.AddCurrentStreamingSections(numbers.data(), int(numbers.size()), 0));
    EXPECT_EQ(TheTrackStreamer.GetNumCurrentSections(), TrackStreamer::kMaxCurrentSections);
    EXPECT_EQ(TheTrackStreamer.GetNumRefusedWanted(), 300 - TrackStreamer::kMaxCurrentSections);

    // Six loading callbacks may be pending; a seventh is refused.
    for (int i = 0; i < TrackStreamer::kNumCallbackRecords; ++i) EXPECT_NE(TheTrackStreamer.SetLoadingCallback([](void*) {}, nullptr), nullptr);
    EXPECT_EQ(TheTrackStreamer.SetLoadingCallback([](void*) {}, nullptr), nullptr);
    EXPECT_EQ(TheTrackStreamer.GetNumRefusedCallbacks(), 1);

    // Sixty-four jettisoned sections are remembered; the next is kept.
    for (int i = 0; i < TrackStreamer::kMaxJettisoned; ++i) EXPECT_TRUE(TheTrackStreamer.JettisonSection(TheTrackStreamer.GetCurrentSection(0)));
    TrackStreamingSection* kept = TheTrackStreamer.GetCurrentSection(0);
    EXPECT_FALSE(TheTrackStreamer.JettisonSection(kept));
    // A refused jettison must leave the list as it was, because a section dropped without a record
    // could not be brought back.
    EXPECT_EQ(TheTrackStreamer.GetCurrentSection(0), kept);
    EXPECT_EQ(TheTrackStreamer.GetNumRefusedJettisons(), 1);
}

// The position goes round twice at quarter steps between circuit points, loading to the end at
// every step. The sets gather what was ever activated, unloaded or registered, and are checked
// after the laps.
TEST_F(TrackStreamerTest, APositionDrivenRoundTheCircuitStreamsEverySectionInAndOut) {
    LoadDevelopmentTrack();
    std::ifstream in(DevelopmentCircuitPath());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CircuitPoint> points;
    std::string error;
    ASSERT_TRUE(ParseCircuit(text.str(), &points, &error)) << error;

    std::set<int> activated, unloaded;
    // The callback cannot capture, so it reaches the local set through a static pointer.
    static std::set<int>* sActivated;
    sActivated = &activated;
    TheTrackStreamer.AddSectionActivateCallback([](int s, bool on) {
        if (on) sActivated->insert(s);
    });
    // The sections' collision comes and goes with them, over the grid the map and the island (2400) make.
    std::set<int> packs;
    bool grounded = false;
    const WCollisionMgr query(0, 3);
    const int n = int(points.size());
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 0; i < n; ++i)
            for (float t = 0; t < 1.0f; t += 0.25f) {
                const CircuitPoint& a = points[size_t(i)];
                // The modulo joins the last point to the first, which closes the lap.
                const CircuitPoint& b = points[size_t((i + 1) % n)];
                bVector3 r, v;
                // Circuit points hold height apart from x and z, in simulation axes, while the
                // streamer takes render axes, so position and velocity are both converted.
                CoordSys::SimToRender(r, bVector3(a.mX + t * (b.mX - a.mX), a.mHeight + 1, a.mZ + t * (b.mZ - a.mZ)));
                CoordSys::SimToRender(v, bVector3((b.mX - a.mX) * 0.6f, 0, (b.mZ - a.mZ) * 0.6f)); // 30 m/s
                Predict(0, r, v);
                TheTrackStreamer.ServiceGameState();
                Wait();
                // Sections start out unloaded, so one counts as streamed out only if it was
                // activated before.
                for (int k = 0; k < TheTrackStreamer.GetNumSections(); ++k)
                    if (TheTrackStreamer.GetSection(k)->mStatus == SECTION_UNLOADED &&
                        activated.count(TheTrackStreamer.GetSection(k)->mSectionNumber))
                        unloaded.insert(TheTrackStreamer.GetSection(k)->mSectionNumber);
                // Checked at every step, so a shortage that lasts only briefly still fails the
                // test.
                ASSERT_EQ(TheTrackStreamer.GetNumSectionsOutOfMemory(), 0);
                ASSERT_EQ(TheTrackStreamer.GetNumJettisoned(), 0);
                // The collision assets may not exist yet, so the pointer is tested before a pack
                // is looked up.
                for (int s = 101; s <= 108; ++s)
                    if (WCollisionAssets::sWCollisionAssets && WCollisionAssets::sWCollisionAssets->Pack(unsigned(s)))
                        packs.insert(s);
                float h = 0.0f;
                const UMath::Vector3 at{a.mX + t * (b.mX - a.mX), a.mHeight + 1.0f, a.mZ + t * (b.mZ - a.mZ)};
                // h is compared only when a height was found. The 3 m tolerance allows for the
                // road rising towards the next point, since a.mHeight is not interpolated. One hit
                // in the whole drive is enough.
                grounded |= query.GetWorldHeightAtPoint(at, h, nullptr) && std::fabs(h - a.mHeight) < 3.0f;
            }
    EXPECT_EQ(packs.size(), 8u) << "every drivable section's pack was registered while it was loaded";
    EXPECT_TRUE(grounded) << "the road under the position was found";
    for (int s = 101; s <= 108; ++s) {
        EXPECT_EQ(activated.count(s), 1u) << s;
        // The detail section that goes with each drivable one is numbered ten higher: 111 for 101,
        // up to 118 for 108.
        EXPECT_EQ(activated.count(s + 10), 1u) << s + 10;
        EXPECT_EQ(unloaded.count(s), 1u) << s;
    }
    EXPECT_LE(TheTrackStreamer.GetMemoryPoolSize(), kPoolSize);
}

} // namespace
