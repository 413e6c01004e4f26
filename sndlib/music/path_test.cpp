// The music engine on maps from our writer and a fake host track that records
// what it is asked to play and reports beats from a test clock.
#include "sndlib/music/path.h"
#include "sndlib/music/path_format.h"
#include "tools/snd/wsd_map_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace kltools;

namespace {

// Time moves only when a test changes mNow, so waits and beats can be checked to the millisecond.
struct Clock : Path::PathToTovi {
    u32 mNow = 1000;
    u32 GetMilliseconds() override { return mNow; }
};
Clock sClock;

// What a fake track shares with its test. The fixture owns it apart from the track, so a test can
// set the answers and read the plays without holding the track.
struct Host {
    std::vector<int> mPlays;
    u32 mStart = 0;
    int mRemaining = 100000; // ms: large, so no segment is due unless a test says so
    bool mReady = true;
    bool mPaused = false;
};

// Segments of 2,000 ms: four beats of 500 ms in one bar, from the last Play.
struct FakeTrack : Path::IPathTrack {
    explicit FakeTrack(Host* h) : mHost(h) {}
    Host* mHost;
    int mNode = -1;
    void Pause(bool p) override { mHost->mPaused = p; }
    void GetPathStatus(PATHSTATUS* s) override {
        // Milliseconds since the last Play on the test clock. After 1,300 ms two beats have
        // passed, 2000 - 300 % 2000 style remainders leave 700 ms to the bar's end and 200 to the
        // next beat. At an exact boundary the remainder is a full bar or beat, not 0.
        int played = int(sClock.mNow - mHost->mStart);
        s->mWord[0] = mNode;
        s->mWord[2] = played / 500;
        s->mWord[5] = mHost->mReady;
        s->mWord[6] = 2000;
        s->mWord[7] = 2000;
        s->mWord[8] = 500;
        s->mWord[9] = 2000 - played % 2000;
        s->mWord[10] = 2000 - played % 2000;
        s->mWord[11] = 500 - played % 500;
        // Independent of the clock, so a test decides by itself when the next segment falls due.
        s->mWord[13] = mHost->mRemaining;
    }
    bool ReadyForNewRequest() override { return mHost->mReady; }
    s32 TimeRemaining() override { return mHost->mRemaining; }
    int Play(int node, u32, int, int, u32) override {
        mHost->mPlays.push_back(node);
        // Restarting here puts every beat and bar position relative to the latest segment.
        mHost->mStart = sClock.mNow;
        mNode = node;
        return 1;
    }
};

std::vector<std::pair<int, int>> sReleases; // (event id, result)
std::vector<int> sActions;
// The event id is the upper 24 bits of the big-endian word at byte 12, so 0x00000500 is event 5.
void OnRelease(const u8* e, int result) { sReleases.push_back({int(PathMap::Be32(e + 12) >> 8), result}); }
// Each callback adds two entries, so sActions grows to twice the number of callbacks. The third
// argument is ignored.
void OnAction(int a, int b, int) {
    sActions.push_back(a);
    sActions.push_back(b);
}

void* Alloc(u32 n) { return std::calloc(1, n); }
void Free(void* p) { std::free(p); }

// Tracks are selected by bit: 1 is the first track, 2 the second, and the project bits are joined
// with OR.
constexpr u32 kTrack0 = 1u;
constexpr u32 kProject0 = 0x11000000u; // instance 0 of project 0

// Node 0 plays segment 1, then marker 1 (group 2) picks by the user value.
WsdMap BaseMap() {
    WsdMap m;
    m.mSegments = {{0, 2000}, {2000, 2000}, {4000, 2000}};
    WsdNode play;
    play.mKind = 1;
    // A branch is a low bound, a high bound and a target node. This range takes in the whole
    // signed byte, so it leads to node 1 whatever the value is.
    play.mBranches = {{-128, 127, 1}};
    WsdNode marker;
    marker.mKind = 0;
    marker.mGroup = 2;
    // The gap from 4 to 7 is deliberate room for the nearest-range cases in the branch test.
    marker.mBranches = {{0, 3, 2}, {8, 10, 3}};
    WsdNode two, three;
    two.mKind = 2;
    two.mBranches = {{-128, 127, 0}};
    three.mKind = 3;
    three.mBranches = {{-128, 127, 0}};
    m.mNodes = {play, marker, two, three};
    // The second name is exactly 16 characters long and fills the name field with no terminator,
    // which the name comparison test needs.
    m.mNamed = {{"speed_level", 0}, {"abcdefghijklmnop", 0}};
    return m;
}

// The source goes into the upper 16 bits and the destination into bits 8 to 15: SetValue(1, 1, 0,
// 9) carries 0x00090100. The casts keep a negative source to its own 16 bits.
WsdAction SetValue(int destKind, int dest, int srcKind, int16_t src) {
    return WsdActionOf(kTrack0, 8, destKind, srcKind, u32(u16(src)) << 16 | u32(dest & 0xFF) << 8);
}
WsdAction PlayNode(int node) { return WsdActionOf(kTrack0, 4, 0, 0, u32(node) << 16 | 0xFF00); }
// The first value is in the low half and the second in the high half, so Callback(5, 6) carries
// 0x00060005.
WsdAction Callback(int16_t a, int16_t b) { return WsdActionOf(0, 13, 0, 0, u32(u16(b)) << 16 | u16(a)); }

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks go in before a test loads anything, so allocations and frees go through the
        // same pair.
        PATH_setmemhooks(Alloc, Free);
        PATH_settovi(&sClock);
        PATH_callbacks(nullptr, OnRelease, OnAction);
        // The generator is global to the engine. Restarting it gives each test the same sequence
        // whatever ran before.
        PATHI_resetrandom();
        sClock.mNow = 1000;
        sReleases.clear();
        sActions.clear();
    }
    void TearDown() override {
        // Shutdown refuses while tracks exist, so everything is destroyed first. The check on 1
        // then shows that no test leaves the engine in use.
        PATH_destroy(0xFFFFFFFFu);
        EXPECT_EQ(PATH_shutdown(), 1);
    }
    // The engine works on the buffer it is given: named values are written into it, which is why
    // tests can read them back from the same vector. Hence the non-const reference.
    int Load(std::vector<u8>& bytes, DataFault* fault = nullptr) {
        return PATH_addmapfile(bytes.data(), u32(bytes.size()), "music/test.map", fault);
    }
    Host* AddTrack(u32 selector = kProject0 | kTrack0, int queueAhead = 100) {
        mHosts.push_back(std::make_unique<Host>());
        // The Host is allocated separately, so this pointer stays good when mHosts grows for
        // another track.
        Host* h = mHosts.back().get();
        EXPECT_EQ(PATH_createtrack(selector, queueAhead, new FakeTrack(h)), 0);
        return h;
    }
    void Pass(u32 ms = 0) {
        // The clock moves before the pass, so Pass(100) means one pass at 100 ms later, and Pass()
        // one more pass at the same moment.
        sClock.mNow += ms;
        PATHI_servicetask();
    }
    std::vector<std::unique_ptr<Host>> mHosts;
};

TEST_F(PathTest, MapsLoadOncePerIdentityIntoFourSlots) {
    std::vector<u8> a = WriteWsdMap(BaseMap());
    ASSERT_EQ(Load(a), 0);
    // Same content at another address: the refusal must come from the identity in the map, not
    // from the pointer.
    std::vector<u8> copy = a;
    DataFault fault;
    EXPECT_EQ(Load(copy, &fault), -1);
    EXPECT_NE(std::strstr(fault.mText, "music/test.map"), nullptr) << fault.mText;
    PATHPROJECTVIEW v;
    ASSERT_TRUE(PATHI_projectview(0, &v));
    EXPECT_EQ(v.mIdMask, 0x11000000u);
    EXPECT_FALSE(PATHI_projectview(1, &v));

    WsdMap other = BaseMap();
    // Same project, different identity. It loads as a second instance, so Load still returns
    // project 0 while the view is found in slot 1.
    other.mIdentity = 2;
    std::vector<u8> b = WriteWsdMap(other);
    EXPECT_EQ(Load(b), 0);
    ASSERT_TRUE(PATHI_projectview(1, &v));
    EXPECT_EQ(v.mIdMask, 0x21000000u); // instance 1: bit 29

    std::vector<std::vector<u8>> more;
    for (int p : {1, 2, 3}) {
        WsdMap m = BaseMap();
        m.mProject = u8(p);
        more.push_back(WriteWsdMap(m));
    }
    // Load returns the project number. With two instances of project 0 and then projects 1 and 2,
    // four slots are taken.
    EXPECT_EQ(Load(more[0]), 1);
    EXPECT_EQ(Load(more[1]), 2);
    EXPECT_EQ(Load(more[2]), -1); // a fifth map
    // One version below and one above the accepted 5.3, so neither direction is let through.
    for (u8 minor : {u8(2), u8(4)}) {
        // The slots are emptied first, otherwise the load could fail for want of room instead of
        // for its version.
        PATH_destroy(0xFFFFFFFFu);
        WsdMap m = BaseMap();
        m.mMinor = minor;
        std::vector<u8> bytes = WriteWsdMap(m);
        EXPECT_EQ(Load(bytes, &fault), -1);
        EXPECT_NE(std::strstr(fault.mText, "is not 5.3"), nullptr) << fault.mText;
    }
}

TEST_F(PathTest, NamedValuesFoldLettersOnlyAndCompareSixteenCharacters) {
    std::vector<u8> map = WriteWsdMap(BaseMap());
    ASSERT_EQ(Load(map), 0);
    // The word at 0x24 gives the table's offset. Each entry has 20 bytes, 16 of name and then a
    // big-endian value, so value 1 lies 36 bytes into the table.
    auto value = [&](int i) { return s32(PathMap::Be32(map.data() + PathMap::Be32(map.data() + 0x24) + 20 * u32(i) + 16)); };
    EXPECT_EQ(PATH_setnamedvalue(0xFFFFFFFFu, "SPEED_Level", 7), 0);
    EXPECT_EQ(value(0), 7);
    // Twenty characters match because only the first 16 are compared. The 15-character name below
    // differs at the sixteenth and is not found.
    EXPECT_EQ(PATH_setnamedvalue(0xFFFFFFFFu, "ABCDEFGHIJKLMNOPQRST", 9), 0);
    EXPECT_EQ(value(1), 9);
    EXPECT_EQ(PATH_setnamedvalue(0xFFFFFFFFu, "abcdefghijklmno", 1), -8);
    EXPECT_EQ(PATH_setnamedvalue(0x02000000u, "speed_level", 1), -8); // another project
}

TEST_F(PathTest, DestroyingSomeTracksKeepsTheProject) {
    WsdMap m = BaseMap();
    m.mTrackCount = 2;
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    AddTrack(kProject0 | 1);
    AddTrack(kProject0 | 2);
    // The track bit is already taken in this project, so the second create is refused and the
    // count stays at 2.
    EXPECT_EQ(PATH_createtrack(kProject0 | 1, 100, new FakeTrack(nullptr)), -13);
    EXPECT_EQ(PATH_numtracks(0x01000000), 2);
    EXPECT_EQ(PATH_destroy(kProject0 | 1), 1);
    PATHPROJECTVIEW v;
    EXPECT_TRUE(PATHI_projectview(0, &v));
    EXPECT_EQ(v.mTrackCount, 1);
    // With tracks left shutdown refuses and the engine still works.
    EXPECT_EQ(PATH_shutdown(), 0);
    EXPECT_EQ(PATH_setnamedvalue(0xFFFFFFFFu, "speed_level", 3), 0);
    // Removing the last track takes the project with it, unlike the earlier destroy that left one
    // track behind.
    EXPECT_EQ(PATH_destroy(kProject0 | 2), 1);
    EXPECT_FALSE(PATHI_projectview(0, &v));
}

TEST_F(PathTest, BadMapsAreRefusedNamingFileAndOffset) {
    // mEdit changes the description before the writer runs, and mPoke changes the finished bytes,
    // for faults the writer would not produce by itself. Either may be null.
    struct Case {
        const char* mName;
        void (*mEdit)(WsdMap&);
        void (*mPoke)(std::vector<u8>&);
        const char* mText;
    };
    const Case cases[] = {
        {"section offset", nullptr, [](std::vector<u8>& b) { PathMap::SetBe32(b.data() + 0x34, 0x7FFFFFF0); }, "section offset"},
        {"node index", nullptr, [](std::vector<u8>& b) { b[0x12] = 0x40; }, "node index"},
        {"track 24", [](WsdMap& m) { m.mNodes[2].mTrack = 24; m.mTrackCount = 24; }, nullptr, "node track 24"},
        {"track count", [](WsdMap& m) { m.mNodes[2].mTrack = 1; }, nullptr, "node track 1"},
        {"25 tracks", [](WsdMap& m) { m.mTrackCount = 25; }, nullptr, "track count 25"},
        {"branch", [](WsdMap& m) { m.mNodes[1].mBranches[0].mTarget = 9; }, nullptr, "branch target 9"},
        {"segment", [](WsdMap& m) { m.mNodes[0].mKind = 7; }, nullptr, "segment 7"},
        {"route set", [](WsdMap& m) { m.mNodes[0].mRouteSet = 3; }, nullptr, "route set 3"},
        {"route node", [](WsdMap& m) {
             m.mNodes[0].mRouteSet = 1;
             // A route is a pair of nodes, from and to. Node 40 is outside a map with nodes 0 to
             // 3.
             m.mRouteSets = {{{1, 40}}};
         }, nullptr, "outside 4 nodes"},
        {"magic", nullptr, [](std::vector<u8>& b) { b[0] = 'X'; }, "magic"},
        {"event actions", [](WsdMap& m) { m.mEvents.push_back({5, 0, false, 0, {Callback(1, 2)}}); },
         [](std::vector<u8>& b) {
             // The word at 0x1C leads to the event index, whose 16-bit entries count 4-byte units:
             // an entry of 0x50 means byte 0x140. Byte 15 of the event is its action count.
             u32 at = 4 * PathMap::Be16(b.data() + PathMap::Be32(b.data() + 0x1C));
             // Claims 200 actions where the event was written with one.
             b[at + 15] = 200;
         }, "event actions"},
        // The engine writes named values into the map as it plays: one laid over
        // the event index would let a script rewrite where events are found.
        {"named over events", [](WsdMap& m) { m.mEvents.push_back({5, 0, false, 0, {Callback(1, 2)}}); },
         [](std::vector<u8>& b) {
             u32 events = PathMap::Be32(b.data() + 0x1C);
             // The table now starts one name length before the event index, so the first entry's
             // name ends where the index begins and its value falls on the index.
             PathMap::SetBe32(b.data() + 0x24, events - PathMap::kNamedNameSize);
         }, "named value 0 lies over"},
    };
    for (const Case& c : cases) {
        WsdMap m = BaseMap();
        if (c.mEdit) c.mEdit(m);
        std::vector<u8> bytes = WriteWsdMap(m);
        if (c.mPoke) c.mPoke(bytes);
        DataFault fault;
        EXPECT_EQ(Load(bytes, &fault), -1) << c.mName;
        // The fault must give both the file name passed to Load and a hexadecimal position,
        // whatever the kind of damage.
        EXPECT_NE(std::strstr(fault.mText, "music/test.map @0x"), nullptr) << c.mName << ": " << fault.mText;
        EXPECT_NE(std::strstr(fault.mText, c.mText), nullptr) << c.mName << ": " << fault.mText;
    }
    // Every cut of a good map, at the end of its own block.
    WsdMap m = BaseMap();
    m.mNodes[0].mRouteSet = 1;
    // Routes and an event are added so that cuts also fall within those sections.
    m.mRouteSets = {{{1, 2}}};
    m.mEvents.push_back({5, 0, false, 0, {Callback(1, 2)}});
    std::vector<u8> good = WriteWsdMap(m);
    // Covers each length from empty to one byte short of the whole map, and each must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<u8> cut(good.begin(), good.begin() + long(n));
        cut.shrink_to_fit();
        EXPECT_EQ(Load(cut), -1) << n;
    }
}

TEST_F(PathTest, EventsFinishLoopAndCompute) {
    WsdMap m = BaseMap();
    // Event 1: no actions. Event 2: while (1 == 2) { callback 9 } end; callback 4;
    // named value 0 += 5 and /= 0.
    m.mEvents.push_back({1, 0, false, 0, {}});
    // The loop's condition is false at the start, so the pass has to find the matching end and go
    // on behind it. Callback 9 must therefore not appear.
    m.mEvents.push_back({2, 0, false, 0,
                         {WsdCondition(0, 0, 1, 0, 1, 0, 2), Callback(9, 9), WsdCondition(0, 4, 0, 0, 0, 0, 0), Callback(4, 4),
                          WsdActionOf(0, 14, 2, 0, 0u << 24 | 1u << 16 | 5u), WsdActionOf(0, 14, 2, 0, 0u << 24 | 4u << 16 | 0u)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    ASSERT_EQ(PATH_event(0xFFFFFFFFu, 1), 0);
    ASSERT_EQ(PATH_event(0xFFFFFFFFu, 2), 0);
    EXPECT_EQ(PATH_event(0xFFFFFFFFu, 77), -8);
    Pass();
    // Both callbacks are in one list, so the lone {4, 4} shows that the loop body was skipped and
    // the event still went on.
    EXPECT_EQ((std::vector<int>{4, 4}), sActions);
    u32 named = PathMap::Be32(map.data() + 0x24);
    EXPECT_EQ(s32(PathMap::Be32(map.data() + named + 16)), 5); // the division by 0 left it
    Pass();
    // Result 3 is what an event that ran to its end reports. The event without actions gets it as
    // well, and they are released in the order they were queued.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}), sReleases);
}

TEST_F(PathTest, QueueLimitsAndTimeOuts) {
    WsdMap m = BaseMap();
    WsdAction wait = WsdActionOf(0, 2, 0, 0, 1000u << 16);
    // A wait of 1,000 ms with a time-out of 100, so the event cannot finish before it expires.
    m.mEvents.push_back({1, 0, false, 100, {wait}});
    m.mEvents.push_back({2, 0, true, 0, {wait}});
    // 200 actions: 2,420 bytes, so a second copy no longer fits the 4,096-byte pool.
    m.mEvents.push_back({3, 0, false, 0, std::vector<WsdAction>(200, wait)});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    EXPECT_EQ(PATH_event(0xFFFFFFFFu, 2), -8); // disabled
    ASSERT_EQ(PATH_event(0xFFFFFFFFu, 3), 0);
    EXPECT_EQ(PATH_event(0xFFFFFFFFu, 3), -8);
    // With the large event already waiting, these fill the queue to 16 entries. The next one gets
    // -13, a different code from the -8 of an exhausted pool.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(PATH_event(0xFFFFFFFFu, 1), 0) << i;
    EXPECT_EQ(PATH_event(0xFFFFFFFFu, 1), -13);
    // One millisecond past the time-out. The 15 events end with result 1, while event 3 has a
    // time-out of 0 and stays in the queue.
    Pass(101);
    EXPECT_EQ(sReleases.size(), 15u);
    for (auto [id, result] : sReleases) EXPECT_EQ((std::pair<int, int>{1, 1}), (std::pair<int, int>{id, result}));
    PATHPROJECTVIEW v;
    ASSERT_TRUE(PATHI_projectview(0, &v));
    EXPECT_EQ(v.mQueueCount, 1);
    EXPECT_EQ(PATH_clearallevents(0xFFFFFFFFu), 0);
    ASSERT_TRUE(PATHI_projectview(0, &v));
    EXPECT_EQ(v.mQueueCount, 0);
    // An event removed by clearing is still reported to the release callback, with result 2.
    EXPECT_EQ((std::pair<int, int>{3, 2}), sReleases.back());
}

TEST_F(PathTest, LoopRepeatsItsBodyWhileTrue) {
    WsdMap m = BaseMap();
    // named 0 = 0; while (named0 < 3) { named0 += 1; callback } end
    m.mEvents.push_back({3, 0, false, 0,
                         {WsdCondition(0, 0, 4, 2, 0, 0, 3), WsdActionOf(0, 14, 2, 0, 1u << 16 | 1u), Callback(7, 7),
                          WsdCondition(0, 4, 0, 0, 0, 0, 0)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    ASSERT_EQ(PATH_event(0xFFFFFFFFu, 3), 0);
    // Six short passes leave enough turns for three rounds of the loop and the release, without
    // assuming how many actions run in one pass.
    for (int i = 0; i < 6; ++i) Pass(1);
    // Three rounds with values 0, 1 and 2, each adding two entries. At 3 the condition fails and
    // the event ends.
    EXPECT_EQ(sActions.size(), 6u);
    ASSERT_EQ(sReleases.size(), 1u);
    EXPECT_EQ(sReleases[0].second, 3);
}

TEST_F(PathTest, PrioritiesSupersedeByMagnitudeAndSign) {
    struct Case {
        int mFirst, mSecond;
        std::vector<std::pair<int, int>> mReleases; // after one pass, before any finishes
    };
    // Each event waits 1,000 ms, so only priority releases show in one pass.
    const Case cases[] = {
        {2, 2, {}},
        {3, 3, {{11, 2}}},
        {2, 1, {{11, 2}}},
        {-3, 1, {}},
        {-3, -3, {{10, 2}}},
        {-3, 3, {}},
        {-3, 4, {{10, 2}}},
        {3, -3, {{11, 2}}},
    };
    for (const Case& c : cases) {
        WsdMap m = BaseMap();
        WsdAction wait = WsdActionOf(0, 2, 0, 0, 1000u << 16);
        m.mEvents.push_back({10, c.mFirst, false, 0, {wait}});
        m.mEvents.push_back({11, c.mSecond, false, 0, {wait}});
        std::vector<u8> map = WriteWsdMap(m);
        ASSERT_EQ(Load(map), 0);
        // The list is shared by all cases, so whatever earlier rounds reported has to go before
        // this one is compared.
        sReleases.clear();
        PATH_event(0xFFFFFFFFu, 10);
        PATH_event(0xFFFFFFFFu, 11);
        Pass();
        EXPECT_EQ(c.mReleases, sReleases) << c.mFirst << " then " << c.mSecond;
        PATH_destroy(0xFFFFFFFFu);
    }
}

TEST_F(PathTest, BranchesAndRoutesChooseTheNextSegment) {
    struct Case {
        int mValue;
        std::vector<WsdBranch> mBranches;
        int mNode;
    };
    // A value inside no range goes to the nearest one. For 5, the ranges 0..3 and 8..10 are 2 and
    // 3 away, so node 2 wins. With 7..10 both are 2 away and the first wins. For 6 the second is
    // only 1 away.
    const Case cases[] = {
        {5, {{0, 3, 2}, {8, 10, 3}}, 2},
        {5, {{0, 3, 2}, {7, 10, 3}}, 2},
        {6, {{0, 3, 2}, {7, 10, 3}}, 3},
        {9, {{0, 3, 2}, {7, 10, 3}}, 3},
        {127, {{-128, -128, 3}, {-120, -120, 2}}, 3}, // both 127 or more away: the first
    };
    for (const Case& c : cases) {
        WsdMap m = BaseMap();
        m.mNodes[1].mBranches = c.mBranches;
        m.mEvents.push_back({1, 0, false, 0, {SetValue(1, 1, 0, int16_t(c.mValue)), PlayNode(0)}});
        std::vector<u8> map = WriteWsdMap(m);
        ASSERT_EQ(Load(map), 0);
        Host* h = AddTrack();
        PATH_event(0xFFFFFFFFu, 1);
        // The first pass sets the value and starts node 0. The next segment is chosen in the
        // following pass, once the remaining time is short enough.
        Pass();
        h->mRemaining = 50; // below the queue-ahead time of 100 ms
        Pass();
        EXPECT_EQ((std::vector<int>{0, c.mNode}), h->mPlays) << c.mValue;
        // The next case loads a map of the same identity, which would be refused while this one is
        // still loaded.
        PATH_destroy(0xFFFFFFFFu);
    }
    // Node 0 routes through set 1 (1→2, 2→3); set 2 (3→0) follows it and is not read.
    WsdMap m = BaseMap();
    m.mNodes[0].mRouteSet = 1;
    m.mNodes[0].mBranches = {{-128, 127, 1}};
    m.mNodes[1].mKind = 1; // playable, so routing alone decides
    m.mRouteSets = {{{1, 2}, {2, 3}}, {{3, 0}}};
    m.mEvents.push_back({1, 0, false, 0, {PlayNode(0)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    Host* h = AddTrack();
    PATH_event(0xFFFFFFFFu, 1);
    Pass();
    h->mRemaining = 50;
    Pass();
    // Routes chain: the branch gives node 1, the set turns it into 2 and then 2 into 3. Set 2
    // would have led on to node 0, so a 3 shows that reading stopped at the end of set 1.
    EXPECT_EQ((std::vector<int>{0, 3}), h->mPlays);
}

TEST_F(PathTest, EventNodesQueueTheirEventOnTheWay) {
    WsdMap m = BaseMap();
    m.mNodes[1].mKind = -3; // node 0 → event node 1 (event 5) → node 2
    m.mNodes[1].mEventId = 5;
    m.mNodes[1].mBranches = {{-128, 127, 2}};
    m.mEvents.push_back({1, 0, false, 0, {PlayNode(0)}});
    m.mEvents.push_back({5, 0, false, 0, {Callback(5, 6)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    Host* h = AddTrack();
    PATH_event(0xFFFFFFFFu, 1);
    Pass();
    // Starting node 0 must not touch the event node yet. It is reached only when the follower of
    // node 0 is chosen.
    EXPECT_TRUE(sActions.empty());
    h->mRemaining = 50;
    Pass();
    // The event node itself is never handed to the track. The walk passes through it to node 2 and
    // queues event 5 on the way.
    EXPECT_EQ((std::vector<int>{0, 2}), h->mPlays);
    EXPECT_EQ((std::vector<int>{5, 6}), sActions);
    EXPECT_EQ(PATHI_trackcurrentnode(kProject0 | kTrack0), 2);
}

TEST_F(PathTest, WaitForBeatResumesOnTheNextBeat) {
    WsdMap m = BaseMap();
    m.mEvents.push_back({1, 0, false, 0, {PlayNode(0)}});
    // Wait for one beat (count 1, divisor 1 << 0, offset 0), then tell.
    m.mEvents.push_back({2, 0, false, 0, {WsdActionOf(kTrack0, 3, 0, 0, 1u << 12), Callback(1, 1)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    Host* h = AddTrack();
    PATH_event(0xFFFFFFFFu, 1);
    Pass();
    ASSERT_EQ(h->mPlays.size(), 1u);
    sClock.mNow += 700; // 200 ms into the second beat
    PATH_event(0xFFFFFFFFu, 2);
    // This pass begins the wait at 700 ms. The next beat is at 1,000, so 299 ms more is just too
    // early.
    Pass();
    Pass(299);
    EXPECT_TRUE(sActions.empty());
    Pass(1); // the third beat starts 1,000 ms into the bar
    EXPECT_EQ((std::vector<int>{1, 1}), sActions);

    PATHBEATINFO info = {};
    info.mWord[0] = 1 << 24; // grouping 1
    info.mWord[1] = 500;
    info.mWord[2] = 2000;
    info.mWord[5] = 100; // 1,900 played
    // Word 5 is the time left in the bar, and played time is the bar length minus it. At 1,900 ms
    // the next 500 ms beat is the bar's end, 100 ms away.
    EXPECT_EQ(PATHI_calcwaitbeat(1, 1, 0, &info), 100);
    info.mWord[5] = 1700; // 300 played
    // The third argument shifts the grid by two beats, to 1,000 ms, which is 700 away from 300.
    EXPECT_EQ(PATHI_calcwaitbeat(1, 1, 2, &info), 700); // the third beat
    info.mWord[5] = 900;  // 1,100 played
    EXPECT_EQ(PATHI_calcwaitbeat(2, 1, 0, &info), 900); // every second beat: the bar's end
    // A divisor of 2 makes steps of 250 ms. From 1,100 the next one is at 1,250.
    EXPECT_EQ(PATHI_calcwaitbeat(1, 2, 0, &info), 150); // half beats
    info.mWord[0] = 0;                                         // no grouping: never a step
    EXPECT_LT(PATHI_calcwaitbeat(1, 1, 0, &info), 0); // behind: the action ends at once
}

TEST_F(PathTest, RandomRepeatsFromItsInitialWords) {
    std::vector<u32> a, b;
    for (int i = 0; i < 8; ++i) a.push_back(PATHI_random());
    // SetUp has already reset the generator once, so both runs start from the same state.
    PATHI_resetrandom();
    for (int i = 0; i < 8; ++i) b.push_back(PATHI_random());
    EXPECT_EQ(a, b);
    // Guards against a generator that returns a constant, which would pass the comparison above.
    EXPECT_NE(a[0], a[1]);
}

TEST_F(PathTest, PauseStopsBothPassesAndResumeContinues) {
    WsdMap m = BaseMap();
    m.mEvents.push_back({1, 0, false, 0, {WsdActionOf(0, 2, 0, 0, 100u << 16), Callback(2, 2)}});
    std::vector<u8> map = WriteWsdMap(m);
    ASSERT_EQ(Load(map), 0);
    PATH_event(0xFFFFFFFFu, 1);
    Pass();
    ASSERT_EQ(PATH_pause(0xFFFFFFFFu, 1), 0);
    // Read after the pause has taken hold, so the counts below show passes that were skipped and
    // not the ones before it.
    u32 normal = PATHI_passcount(' '), timer = PATHI_passcount('B');
    // Far beyond the 100 ms wait, so only the pause can be holding the callback back.
    Pass(500);
    PATHI_servicetimer();
    EXPECT_EQ(PATHI_passcount(' '), normal);
    EXPECT_EQ(PATHI_passcount('B'), timer);
    EXPECT_TRUE(sActions.empty());
    ASSERT_EQ(PATH_pause(0xFFFFFFFFu, 0), 0);
    // The clock is not moved again: the 500 ms that went by during the pause already cover the
    // wait.
    Pass();
    EXPECT_EQ((std::vector<int>{2, 2}), sActions);
}

TEST_F(PathTest, PassesOnlyTryTheLock) {
    std::vector<u8> map = WriteWsdMap(BaseMap());
    ASSERT_EQ(Load(map), 0);
    ASSERT_EQ(PATHI_lock("test", 0x7FFFFFFF), 1);
    EXPECT_EQ(PATHI_lock("again", 0), 0); // even the holder: the count is tested first
    // With a time to wait, the holding thread may lock again, and each such lock needs its own
    // unlock.
    EXPECT_EQ(PATHI_lock("nested", 0x7FFFFFFF), 1);
    PATHI_unlock();
    u32 before = PATHI_passcount('B');
    // The timer pass needs a different thread, since this one holds the lock. If the pass waited
    // for the lock instead of giving up, join would never return.
    std::thread([] { PATHI_servicetimer(); }).join();
    EXPECT_EQ(PATHI_passcount('B'), before);
    // This is the unlock for the first lock. After it the lock is free and the same timer pass
    // goes through and is counted.
    PATHI_unlock();
    std::thread([] { PATHI_servicetimer(); }).join();
    EXPECT_EQ(PATHI_passcount('B'), before + 1);
}

} // namespace
