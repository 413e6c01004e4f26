// The display frame over the recording back end: start-up and presenting one
// frame late, the pass order of a race, split screen and the front end, the
// waits on the graphics processor, the bloom counters, the frame scratch
// memory and the table search.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "render/engine/frame_memory.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_target.h"
#include "render/engine/render_test_support.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/render_maths.h"
#include "sim/iface/camera.h"

#include <memory>

#include "render/shading/sun_and_sky.h"

#include <gtest/gtest.h>

namespace display_frame_test {

using RenderTest::Get;

struct Step {
    std::string mStep;
    int mView;
    int mValue;
    bool operator==(const Step&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Step& s) { return os << s.mStep << "@" << s.mView << ":" << s.mValue; }

std::vector<Step> Trace(bool values) {
    std::vector<Step> out;
    for (int i = 0; i < eTraceCount(); ++i) {
        const eTraceStep& s = eTraceSteps()[i];
        out.push_back({s.mStep, s.mView, values ? s.mValue : 0});
    }
    return out;
}

// One frame traced in a game-flow state.
std::vector<Step> TraceFrame(int state, bool values = false) {
    Get().mState = state;
    eTraceEnable(true);
    eDisplayFrame();
    auto t = Trace(values);
    eTraceEnable(false);
    return t;
}

// The frame's sun, as the sun and sky hold it: the visible sun at a heading
// and a longitude from the zenith (degrees), a white sun and this ambient;
// fully visible. The display frame reads them (no sun-and-sky collection is
// loaded here, so its update keeps them).
void SetSun(float heading, float longitude, const bVector4& ambient) {
    SunAndSky& sky = SunAndSky::Get();
    sky.ReleaseSunPositionOverride();
    sky.SetAngles(heading, longitude, longitude);
    sky.SetColours(bVector4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, ambient, 1.0f, 1.0f);
    SunVisibility = 1.0f;
}

class DisplayFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Get();
        mPlayer1Mover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mPlayer2Mover = std::make_unique<TestViewMover>(EVIEW_PLAYER2, Player2Camera);
        // High in the sky ahead along x, fully visible, white with a grey ambient.
        SetSun(0.0f, 36.87f, bVector4(0.5f, 0.5f, 0.5f, 1.0f));
        // As start-up leaves player 2's specular view (a split screen before leaves it on).
        View::sViews[EVIEW_PLAYER2_SPECULAR].mActive = 0;
        eGetRenderTarget(7)->mActive = 0;
        Player1().Enable();
        eDisplayFrame(); // lays the targets out for one player
    }
    void TearDown() override {
        Player1().Disable();
        Player2().Disable();
        Get().mState = 6;
        Get().mStrap = false;
        eSetNoFrameSeen(false);
    }
    // Made once the engine has made the player cameras.
    std::unique_ptr<TestViewMover> mPlayer1Mover, mPlayer2Mover;
    TestViewMover& Player1() { return *mPlayer1Mover; }
    TestViewMover& Player2() { return *mPlayer2Mover; }
};

TEST(DisplayStartUp, TheFirstScenePresentsNothingAndVideoUnblanksOnTheSecondFlip) {
    const RenderTest::Engine& e = Get();
    // Start-up shows three blank retraces; frame 1 copies nothing; frames 2
    // and 3 each copy once, and only the second flip's frame is shown.
    EXPECT_EQ(e.mFirstFrameCopies, (std::vector<int>{0, 1, 1}));
    ASSERT_EQ(e.mFirstFrames.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.mFirstFrames[i], nullptr) << i;
    EXPECT_NE(e.mFirstFrames[5], nullptr);
    EXPECT_EQ(eGetDisplaySystem(), 2);
    EXPECT_EQ(eGetRenderMode().efbHeight, 480);
    EXPECT_EQ(eGetRenderMode().viXOrigin, 8);
}

TEST_F(DisplayFrame, WithTheStrapScreenUpNoGraphicsCallIsMade) {
    Get().mStrap = true;
    GXFlush();
    Get().mRecorder.Clear();
    const int frames = eGetFrameCounter();
    eDisplayFrame();
    GXFlush();
    EXPECT_TRUE(Get().mRecorder.mOps.empty());
    EXPECT_EQ(eGetFrameCounter(), frames);
}

TEST_F(DisplayFrame, OnePlayerRacePasses) {
    const std::vector<Step> expected = {
        {"sun visibility", 1, 0},       {"specular sky", 16, 0},        {"environment map face", 41, 0},
        {"environment map face", 42, 0}, {"environment map face", 43, 0}, {"environment map face", 44, 0},
        {"environment map face", 45, 0}, {"environment map face", 46, 0}, {"world", 1, 0},
        {"motion blur", 1, 0},          {"bloom", 1, 0},                {"objects", 1, 0},
        {"horizon fog", 1, 0},          {"sun", 1, 0},                  {"front end", 0, 0},
    };
    EXPECT_EQ(TraceFrame(6), expected);
    EXPECT_EQ(roadSpecSunInView[0], 1);
    // The next frame's display copy clears the EFB to player 1's target colour.
    Get().mRecorder.Clear();
    eDisplayFrame();
    GXFlush();
    ASSERT_EQ(Get().mRecorder.mDisplayCopies.size(), 1u);
    const u8* want = eGetRenderTarget(1)->mClearColour;
    const u8* got = Get().mRecorder.mDisplayCopies[0].mClear;
    EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}), (std::vector<int>{want[0], want[1], want[2], want[3]}));
    EXPECT_EQ(want[3], 255);
}

// A frame nobody sees still does what the game reads of it: the scenery
// culling (which places the scenery's flares), the cars' drawing (which tells
// each car's simulation whether it was in view, and how near) and the bloom
// counters; it draws no sky, scenery, car flares or screen effects and
// captures nothing. A frame seen after a run of unseen ones makes the same
// graphics calls as one seen after seen ones.
TEST_F(DisplayFrame, AFrameNobodySeesBuildsOnlyWhatTheGameReads) {
    static std::vector<std::string> sCalls;
    const RenderHooks saved = gRenderHooks;
    gRenderHooks.mDoCulling = [] { sCalls.push_back("culling"); };
    gRenderHooks.mStuffScenery = [](View* v, int) { sCalls.push_back("scenery " + std::to_string(v->mID)); };
    gRenderHooks.mRenderCars = [](View* v, int, unsigned) { sCalls.push_back("cars " + std::to_string(v->mID)); };
    gRenderHooks.mRenderVehicleFlares = [](View* v, int, int) { sCalls.push_back("car flares " + std::to_string(v->mID)); };
    std::vector<std::string> seenCalls = {"culling"};
    for (int face = EVIEW_ENVMAP0F; face <= EVIEW_ENVMAP0D; ++face)
        seenCalls.insert(seenCalls.end(), {"scenery " + std::to_string(face), "car flares " + std::to_string(face)});
    seenCalls.insert(seenCalls.end(), {"scenery 1", "cars 1", "car flares 1"});
    const struct {
        bool mUnseen;
        std::vector<Step> mPasses;
        std::vector<std::string> mCalls;
    } cases[] = {
        {false,
         {{"sun visibility", 1, 0}, {"specular sky", 16, 0}, {"environment map face", 41, 0},
          {"environment map face", 42, 0}, {"environment map face", 43, 0}, {"environment map face", 44, 0},
          {"environment map face", 45, 0}, {"environment map face", 46, 0}, {"world", 1, 0}, {"motion blur", 1, 0},
          {"bloom", 1, 0}, {"objects", 1, 0}, {"horizon fog", 1, 0}, {"sun", 1, 0}, {"front end", 0, 0}},
         seenCalls},
        {true, {{"sun visibility", 1, 0}, {"world", 1, 0}, {"objects", 1, 0}, {"front end", 0, 0}}, {"culling", "cars 1"}},
    };
    int counters[2][2];
    for (const auto& c : cases) {
        eSetNoFrameSeen(c.mUnseen);
        sCalls.clear();
        blendFacCounter = 64, worldDarkenFacCounter = 200;
        GXFlush();
        Get().mRecorder.Clear();
        EXPECT_EQ(TraceFrame(6), c.mPasses) << c.mUnseen;
        GXFlush();
        EXPECT_EQ(sCalls, c.mCalls) << c.mUnseen;
        int captures = 0;
        for (GxOp op : Get().mRecorder.mOps) captures += op == GxOp::CopyTex;
        EXPECT_EQ(captures == 0, c.mUnseen);
        counters[c.mUnseen][0] = blendFacCounter, counters[c.mUnseen][1] = worldDarkenFacCounter;
    }
    EXPECT_EQ(counters[1][0], counters[0][0]);
    EXPECT_EQ(counters[1][1], counters[0][1]);
    EXPECT_NE(counters[1][1], 200);

    // The calls of a seen frame, after a seen frame and after three unseen ones.
    std::vector<GxOp> ops[2];
    for (int unseenBefore = 0; unseenBefore < 2; ++unseenBefore) {
        eSetNoFrameSeen(false);
        eDisplayFrame();
        for (int i = 0; i < 3; ++i) {
            eSetNoFrameSeen(unseenBefore != 0);
            eDisplayFrame();
        }
        eSetNoFrameSeen(false);
        GXFlush();
        Get().mRecorder.Clear();
        eDisplayFrame();
        GXFlush();
        ops[unseenBefore] = Get().mRecorder.mOps;
    }
    EXPECT_FALSE(ops[0].empty());
    EXPECT_EQ(ops[1], ops[0]);
    gRenderHooks = saved;
}

TEST_F(DisplayFrame, PoliceCountersArePublishedAndCleared) {
    View::sViews[EVIEW_PLAYER1].mNumCopsCherry = 5;
    View::sViews[EVIEW_PLAYER1].mNumCopsInView = 2;
    eDisplayFrame();
    EXPECT_EQ(Render::NumCopsActiveCherry, 5);
    EXPECT_EQ(Render::NumCopsActiveView, 2);
    EXPECT_EQ(Render::RenderModifier, 0.25f);
    eDisplayFrame();
    EXPECT_EQ(Render::NumCopsActiveCherry, 0);
    EXPECT_EQ(Render::RenderModifier, 1.0f);
}

TEST_F(DisplayFrame, SplitScreenDrawsBothHalvesWithoutTheScreenWideEffects) {
    Player2().Enable();
    const std::vector<Step> expected = {
        {"sun visibility", 1, 0}, {"specular sky", 16, 0}, {"specular sky", 17, 0}, {"world", 1, 0},
        {"world", 2, 0},          {"motion blur", 1, 0},   {"motion blur", 2, 0},   {"objects", 1, 0},
        {"objects", 2, 0},        {"sun", 1, 0},           {"front end", 0, 0},
    };
    EXPECT_EQ(TraceFrame(6), expected);
    const eRenderTarget* t1 = eGetRenderTarget(1);
    const eRenderTarget* t2 = eGetRenderTarget(2);
    EXPECT_EQ((std::vector<int>{t1->mX, t1->mY, t1->mWidth, t1->mHeight}), (std::vector<int>{0, 0, 640, 240}));
    EXPECT_EQ((std::vector<int>{t2->mX, t2->mY, t2->mWidth, t2->mHeight}), (std::vector<int>{0, 240, 640, 240}));
    EXPECT_EQ(EnableEnvMap + BloomEnable + SmokeEnable + RenderHorizonFogEnable, 0);
}

TEST_F(DisplayFrame, FrontEndDrawsThreeJitteredPassesAndBlendsThem) {
    const std::vector<Step> expected = {
        {"specular sky", 16, 0}, {"world", 1, 0},     {"bloom", 1, -1},   {"objects", 1, 0},
        {"anti-alias capture", -1, 0},                {"world", 1, 1},    {"bloom", 1, -1},
        {"objects", 1, 1},       {"anti-alias blend", 1, 128},            {"anti-alias capture", -1, 1},
        {"world", 1, 2},         {"bloom", 1, -1},    {"objects", 1, 2},  {"anti-alias blend", 1, 170},
        {"front end", 0, 0},
    };
    std::vector<Step> t = TraceFrame(3, true);
    for (Step& s : t)
        if (s.mStep == "bloom") s.mValue = -1; // the counter's value is not what this test is about
    EXPECT_EQ(t, expected);
    // The world and object passes' viewports of player 1 carry the pass's sub-pixel shift.
    Get().mRecorder.Clear();
    eDisplayFrame();
    GXFlush();
    std::vector<std::vector<f32>> shifted;
    for (const auto& v : Get().mRecorder.mViewports)
        if (v[2] == 640.0f && v[3] == 480.0f && (v[0] != 0.0f || v[1] != 0.0f)) shifted.push_back({v[0], v[1]});
    const std::vector<std::vector<f32>> want = {{0.1f, 0.3f}, {0.1f, 0.3f}, {0.3f, -0.1f}, {0.3f, -0.1f},
                                                {-0.1f, -0.3f}, {-0.1f, -0.3f}};
    EXPECT_EQ(shifted, want);
}

TEST_F(DisplayFrame, ViewsWithInactiveTargetsAndASunBehindAreSkipped) {
    eGetRenderTarget(6)->mActive = 0; // the specular view stays active
    auto has = [](const std::vector<Step>& t, const char* step) {
        for (const Step& s : t)
            if (s.mStep == step) return true;
        return false;
    };
    EXPECT_FALSE(has(TraceFrame(6), "specular sky"));
    eGetRenderTarget(6)->mActive = 1;
    // The camera looks along x (set here: a test run on its own finds the
    // start-up camera looking along z); the sun behind it, in the horizontal
    // plane's dot product.
    bMatrix4 look;
    eCreateLookAtMatrix(&look, bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 1.0f));
    Player1Camera->SetCameraMatrix(look, 0.0f);
    ASSERT_NEAR(Player1Camera->GetDirection().x, 1.0f, 1e-6f);
    SetSun(180.0f, 14.48f, bVector4(0.5f, 0.5f, 0.5f, 1.0f)); // (-0.25, 0, 0.97)
    EXPECT_FALSE(has(TraceFrame(6), "specular sky"));
    EXPECT_EQ(roadSpecSunInView[0], 0);
    EXPECT_TRUE(has(TraceFrame(3), "specular sky")); // the front end draws it whatever the sun
    SetSun(180.0f, 13.89f, bVector4(0.5f, 0.5f, 0.5f, 1.0f)); // (-0.24, 0, 0.97)
    EXPECT_TRUE(has(TraceFrame(6), "specular sky"));
}

TEST_F(DisplayFrame, SmokeAmbientColourClampsAtFullBrightness) {
    SetSun(0.0f, 36.87f, bVector4(3.0f, 1.0f, -9.0f, 1.0f));
    TraceFrame(6);
    EXPECT_EQ(SmokeAmbientColor[0], 255);
    EXPECT_EQ(SmokeAmbientColor[1], 220);
    EXPECT_EQ(SmokeAmbientColor[2], 0);
    EXPECT_EQ(AmbientColor[0], 255);
}

TEST(DisplayWaits, DrawDoneHeldEndsAfterThePollBudgetWithAResyncOrAKeepAlive) {
    Get();
    const u32 budget = eMAX_ITERATIONS;
    eMAX_ITERATIONS = 16;
    GxTestHoldDrawDone(true);
    eSendDrawDone(true);
    eEmitSync(true); // passed: the sync is valid
    const u32 resyncs = e_resync, keepAlives = e_keepalive;
    eWaitDrawDone();
    EXPECT_EQ(e_resync, resyncs + 1);
    // A token the processor never saw: the sync is not valid, a keep-alive token brings it back.
    ++last_sync_token;
    eWaitDrawDone();
    EXPECT_EQ(e_resync, resyncs + 1);
    EXPECT_EQ(e_keepalive, keepAlives + 1);
    GxTestHoldDrawDone(false);
    EXPECT_TRUE(eIsDrawDone());
    eMAX_ITERATIONS = budget;
}

TEST(DisplayWaits, WaitUntilRenderingDoneReturnsOnlyAtItsToken) {
    Get();
    GxTestHoldDrawSync(true);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        eWaitUntilRenderingDone();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    GxTestHoldDrawSync(false);
    waiter.join();
    EXPECT_TRUE(done.load());
}

TEST(BloomCounters, StepInThreesAndTheDarkeningHoldsWithinFour) {
    blendFacCounter = 64;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        eStepBloomCounters(0.0f, 1.0f); // target 65
        seen.push_back(blendFacCounter);
    }
    EXPECT_EQ(seen, (std::vector<int>{67, 64, 67}));
    // Sun straight ahead and visible: darkening target 30.
    struct Case {
        int from, to;
    } cases[] = {{34, 34}, {26, 26}, {30, 30}, {35, 30}, {25, 30}, {200, 195}};
    for (const Case& c : cases) {
        worldDarkenFacCounter = static_cast<u8>(c.from);
        eStepBloomCounters(1.0f, 1.0f);
        EXPECT_EQ(worldDarkenFacCounter, c.to) << c.from;
        EXPECT_EQ(WorldDarkenScale[0], c.to);
        EXPECT_EQ(WorldLightingMaxColor[0], c.to - 1);
    }
}

TEST(FrameMemory, AnExactFitFailsAndAFramesBlocksSurviveTheNextFrame) {
    Get();
    eAllocateFrameMallocBuffers(2 * 64, 0);
    EXPECT_EQ(eGetCurrentFrameMallocBufferSize(), 128u);
    u8* a = static_cast<u8*>(eFrameMalloc(40)); // rounded to 48
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 40; ++i) a[i] = u8(i);
    EXPECT_EQ(eFrameMalloc(16), nullptr); // would end exactly at the buffer's end
    EXPECT_TRUE(eGetFrameMallocStats().mFailed);
    EXPECT_EQ(eGetFrameMallocStats().mFailAmount, 16u);
    EXPECT_EQ(eFrameMalloc(15), nullptr); // rounds to 16 again
    eSwapFrameMallocBuffers();
    EXPECT_FALSE(eGetFrameMallocStats().mFailed);
    EXPECT_EQ(eGetFrameMallocStats().mMaxFailAmount, 31u);
    u8* b = static_cast<u8*>(eFrameMalloc(48));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    for (int i = 0; i < 48; ++i) b[i] = 0xEE;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(a[i], u8(i));
    eSwapFrameMallocBuffers();
    EXPECT_EQ(eFrameMalloc(16), a); // frame n + 2 reuses frame n's buffer
    EXPECT_EQ(eFrameMallocMatrix(-1), nullptr);
    eFreeFrameMallocBuffers();
    EXPECT_EQ(eFrameMalloc(16), nullptr);
}

TEST(ScanHashTable, FindsTheFirstOfEqualKeysAndRefusesBadShapes) {
    struct Rec {
        u32 pad;
        u32 key;
        u8 small;
        u8 fill[3];
    };
    Rec t[] = {{0, 1, 1, {}}, {1, 5, 5, {}}, {2, 5, 5, {}}, {3, 5, 5, {}}, {4, 9, 9, {}}, {5, 0xFFFFFFF0u, 200, {}}};
    const int n = 6;
    struct Case {
        u32 key;
        int count;
        int offset;
        unsigned stride;
        int want; // index, -1 for null
    } cases[] = {
        {5, n, 4, sizeof(Rec), 1},  {1, n, 4, sizeof(Rec), 0},      {9, n, 4, sizeof(Rec), 4},
        {0xFFFFFFF0u, n, 4, sizeof(Rec), 5},                        {6, n, 4, sizeof(Rec), -1},
        {0, n, 4, sizeof(Rec), -1}, {5, 0, 4, sizeof(Rec), -1},     {5, -3, 4, sizeof(Rec), -1},
        {5, n, 4, 7, -1},           {5, 1, 4, 8, -1},
    };
    for (const Case& c : cases) {
        void* r = ScanHashTableKey32(c.key, t, c.count, c.offset, c.stride);
        EXPECT_EQ(r, c.want < 0 ? nullptr : static_cast<void*>(&t[c.want])) << c.key << " " << c.count;
    }
    EXPECT_EQ(ScanHashTableKey32(5, nullptr, n, 4, sizeof(Rec)), nullptr);
    EXPECT_EQ(ScanHashTableKey8(5, t, n, 8, sizeof(Rec)), &t[1]);
    EXPECT_EQ(ScanHashTableKey8(200, t, n, 8, sizeof(Rec)), &t[5]);
    EXPECT_EQ(ScanHashTableKey8(5, t, n, 8, 8), nullptr); // stride below offset + 1
    EXPECT_EQ(ScanHashTableKey8(5, t, 0, 8, sizeof(Rec)), nullptr);
    u8 bytes[] = {1, 3, 3, 7};
    EXPECT_EQ(ScanHashTableKey8(3, bytes, 4, 0, 1), &bytes[1]); // the smallest stride that holds the key
    EXPECT_EQ(ScanHashTableKey8(3, bytes, 4, 0, 0), nullptr);
    EXPECT_EQ(ScanHashTableKey8(2, bytes, 4, 0, 1), nullptr);
}

} // namespace display_frame_test
