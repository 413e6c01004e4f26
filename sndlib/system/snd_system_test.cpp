// The sound library's heap, utilities, options, start-up, clocks and client tables.
#include "platform/ax/audio_device.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"
#include "sndlib/voice/chanpub.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Exercises the library through its public calls and its global state, on top of the platform
// layer. The heap and utility tests stand alone; the rest use a fixture that returns the library
// to its load state before and after each test, so no setting leaks from one to the next. Its
// Start hands over this block and initialises the library. Callbacks report through two shared
// records, sCalls for client runs and sPass for the driver's passes, which the tests clear before
// counting.
alignas(64) u8 sHeapBlock[64 * 1024];

} // namespace

// Named, not anonymous: the tests' classes derive from the fixture.
namespace snd_system_test {

class SndSystem : public ::testing::Test {
protected:
    void SetUp() override { SNDSYSI_resetfortests(); }
    void TearDown() override { SNDSYSI_resetfortests(); }
    // Hands the block over on each call, because a shut-down forgets it; a test can therefore
    // start the library more than once.
    int Start() {
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sHeapBlock, sizeof(sHeapBlock));
        return Snd::System::Init(0);
    }
};

} // namespace snd_system_test
using snd_system_test::SndSystem;

namespace {

// Slots 0 to 6 belong to Count<N>, slot 7 to RemovesItself.
int sCalls[8];
template <int N>
void Count() { ++sCalls[N]; }
// Leaves the table during its own call, which moves the next client into the slot being served.
void RemovesItself() {
    ++sCalls[7];
    SNDSYS_remove100hzclient(RemovesItself);
}

} // namespace

TEST(SndHeap, FirstFitBlocksOfSixteenAndTheHighWaterMarkSurvivesFrees) {
    alignas(16) static u8 block[4096];
    ASSERT_EQ(SNDMEMI_init(block, sizeof(block)), 1);
    const int left = SNDMEMI_header()->mLeft;
    // For this block the starting space is 4096 - 47 = 4049 bytes.
    EXPECT_EQ(left, static_cast<int>(sizeof(block)) - 47);
    u8* a = static_cast<u8*>(SNDMEMI_allocz(1));
    u8* b = static_cast<u8*>(SNDMEMI_allocz(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b - a, 16) << "1 byte uses 16";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    SNDMEMI_free(b);
    SNDMEMI_free(a);
    EXPECT_EQ(SNDMEMI_header()->mLeft, left) << "freeing restores the space";

    u8* big = static_cast<u8*>(SNDMEMI_allocz(2000));
    ASSERT_TRUE(big);
    int peak = SNDMEM_gethighwater();
    // The lower bound is 204800 / 4096 = 48 percent after integer division; the header and the
    // record table can raise the real figure.
    EXPECT_GE(peak, 2000 * 100 / 4096);
    SNDMEMI_free(big);
    EXPECT_EQ(SNDMEM_gethighwater(), peak) << "the peak stays after the free";

    // A freed gap between two blocks is taken first; a block too big for any gap is refused.
    u8* x = static_cast<u8*>(SNDMEMI_allocz(100));
    u8* y = static_cast<u8*>(SNDMEMI_allocz(100));
    u8* z = static_cast<u8*>(SNDMEMI_allocz(100));
    SNDMEMI_free(y);
    // 100 bytes take a block of 112, and 50 need 64, so the gap left by y is the first that fits.
    EXPECT_EQ(SNDMEMI_allocz(50), y);
    // x, y and z span 3 * 112 = 336 bytes, which leaves less than 4000 of the 4096.
    EXPECT_EQ(SNDMEMI_allocz(4000), nullptr);
    u8 stray;
    int before = SNDMEMI_header()->mCount;
    SNDMEMI_free(&stray);
    EXPECT_EQ(SNDMEMI_header()->mCount, before) << "an unknown address changes nothing";
    // Nothing handed out reaches the record table.
    u8* last = nullptr;
    while (void* p = SNDMEMI_allocz(16)) last = static_cast<u8*>(p);
    ASSERT_TRUE(last);
    // mCount is negative, so adding 8 bytes a record steps back from the block's end to the lowest
    // record: ten records put the limit 80 bytes below it. First fit fills the gaps before it
    // moves upwards, so the last block handed out is the highest.
    EXPECT_LE(last + 16, block + sizeof(block) + 8 * SNDMEMI_header()->mCount);
    (void)x;
    (void)z;
    // The heap is global and this test has no fixture, so it must be given up here.
    SNDMEMI_restore();
}

TEST(SndUtil, RandomRangesSineTableAndMaths) {
    SNDI_randomseed(7);
    bool sawNegative = false;
    for (int i = 0; i < 100000; ++i) {
        EXPECT_EQ(randrange(0), 0);
        int r = randrange(100);
        // The range is half open: -100 can occur, 100 cannot.
        ASSERT_GE(r, -100);
        ASSERT_LT(r, 100);
        sawNegative |= r < 0;
    }
    EXPECT_TRUE(sawNegative);
    SNDI_randomseed(7);
    u32 first = iSNDrandom();
    SNDI_randomseed(7);
    EXPECT_EQ(iSNDrandom(), first) << "seeding restarts the sequence";

    struct {
        // A full turn is 1024 steps and full scale is 65535. Step 128 is an eighth of a turn,
        // about 0.7071 of full scale.
        int mAngle, mSin;
    } sines[] = {{0, 0}, {256, 65535}, {512, 0}, {768, -65535}, {1024, 0}, {128, 46341}};
    for (const auto& c : sines) EXPECT_EQ(iSNDsin(c.mAngle), c.mSin) << c.mAngle;

    EXPECT_EQ(SNDI_findprime(1000, 8), 11);
    EXPECT_EQ(SNDI_findprime(0, 0), 3);
    EXPECT_EQ(SNDI_findmult16(1000, 160), 16 * 11);
    EXPECT_NEAR(SNDI_sin(1.0f), 0.841471f, 1e-5f);
    // 7.0 is more than one full turn, so this also covers bringing the angle back into range.
    EXPECT_NEAR(SNDI_cos(7.0f), 0.753902f, 1e-4f);
    // The argument is the part above one: the root of 1.21 is 1.1.
    EXPECT_NEAR(SNDI_rootof1plusx(0.21f), 1.1f, 1e-5f);
    // Halves round away from zero on both sides.
    EXPECT_EQ(SNDI_ftoiround(-2.5f), -3);
    EXPECT_EQ(SNDI_ftoiround(2.5f), 3);

    const u8 bytes[] = {0x80, 0x01, 0x7F, 0xFF};
    struct {
        // The first byte is the most significant and carries the sign: the two-byte read is
        // 0x8001, which is -32767.
        int mLen, mValue;
    } reads[] = {{1, -128}, {2, -32767}, {3, -8388225}, {4, -2147385345}};
    for (const auto& c : reads) EXPECT_EQ(SNDI_getb(bytes, c.mLen), c.mValue) << c.mLen;
}

TEST_F(SndSystem, OptionsAreClampedAndTheSetUpCallsRefuseOtherDevicesAndModes) {
    SNDSYSOPTS o;
    ASSERT_EQ(SNDSYS_getopts(&o), 0);
    EXPECT_EQ(o.mSet.mMaxBanks, 16);
    EXPECT_EQ(o.mSet.mVoices[0], 8);
    EXPECT_EQ(o.mSet.mVoices[2], 96);
    EXPECT_EQ(o.mSet.mHeapThreshold, 90);
    EXPECT_EQ(o.mSet.mVariableTimerMs, -1.0f);
    // Each value lies above what the platform accepts, so the read after SNDSYS_setopts shows the
    // limits: 9 channels become 4 and 200 software voices become 32.
    o.mSet.mOutputChannels = 9;
    o.mSet.mVoices[0] = 200;
    o.mSet.mVoices[2] = 200;
    o.mSet.mMaxStreams = 99;
    o.mSet.mSampleRate = 44100;
    SNDSYS_setopts(&o);
    SNDSYS_getopts(&o);
    EXPECT_EQ(o.mSet.mOutputChannels, 4);
    EXPECT_EQ(o.mSet.mVoices[0], 32);
    EXPECT_EQ(o.mSet.mVoices[2], 96);
    EXPECT_EQ(o.mSet.mMaxStreams, 32);
    EXPECT_EQ(o.mSet.mSampleRate, 32000);
    // 32 software and 96 hardware voices after clamping.
    EXPECT_EQ(sndgs.mNumVoices, 128);
    // The lower limit: no channels at all becomes one.
    o.mSet.mOutputChannels = 0;
    SNDSYS_setopts(&o);
    EXPECT_EQ(sndgs.mOpts.mSet.mOutputChannels, 1);

    struct {
        const char* mWhat;
        int mResult;
    } calls[] = {
        {"SetVoices(1, n)", Snd::System::SetVoices(Snd::kDeviceUnused, 4)},
        {"SetHeapThreshold(2, t)", Snd::Memory::SetHeapThreshold(Snd::kDeviceHardware, 0.5f)},
        {"SetOutputSampleRate(2, r)", Snd::System::SetOutputSampleRate(Snd::kDeviceHardware, 32000)},
        {"SetHeap(1, ...)", Snd::Memory::SetHeap(Snd::kDeviceUnused, sHeapBlock, 100)},
        {"SetOutputMode(3)", Snd::System::SetOutputMode(static_cast<Snd::OutputMode>(3))},
    };
    // -5 is kSndResultRefused, returned before any option is written.
    for (const auto& c : calls) EXPECT_EQ(c.mResult, -5) << c.mWhat;
    // The library is stopped, so the mode changes at once instead of waiting as a pending value.
    EXPECT_EQ(Snd::System::SetOutputMode(Snd::kOutputStereo), 0) << "the capability allows 2 channels";
    EXPECT_EQ(outputmode, Snd::kOutputStereo);
    EXPECT_EQ(Snd::Memory::SetHeapThreshold(Snd::kDeviceSoftware, 0.755f), 0);
    // 75.5 percent with its fraction dropped.
    EXPECT_EQ(sndgs.mOpts.mSet.mHeapThreshold, 75);
}

TEST_F(SndSystem, VoicesSetWhileRunningWaitForReInitWhichRefusesWhileAVoicePlays) {
    Snd::System::SetOutputMode(Snd::kOutputStereo);
    Snd::System::SetVoices(Snd::kDeviceSoftware, 16);
    Snd::System::SetVoices(Snd::kDeviceHardware, 64);
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(Snd::System::IsInited());
    // 16 software and 64 hardware voices.
    EXPECT_EQ(sndgs.mNumVoices, 80);
    EXPECT_EQ(gTotalOutputChannels, 2);
    EXPECT_EQ(gVariableTimerPeriod, 20.0f);
    ASSERT_NE(sndgs.mVoices, nullptr);
    // gMaxFxBuses is 1, so each voice owns one float and the next voice's level follows directly.
    EXPECT_EQ(sndgs.mVoices[1].mSends, sndgs.mVoices[0].mSends + 1);

    EXPECT_EQ(Snd::System::SetVoices(Snd::kDeviceSoftware, 4), 0);
    EXPECT_EQ(sndgs.mOpts.mSet.mVoices[0], 16) << "pending until ReInit";
    EXPECT_EQ(sndgs.mNumVoices, 80);
    sndgs.mVoices[70].mState = kVoicePlaying; // a software voice in use
    EXPECT_EQ(Snd::System::ReInit(), -5);
    // ReInit refuses before it takes up the pending values, so the old count stands and the
    // request is still waiting.
    EXPECT_EQ(sndgs.mOpts.mSet.mVoices[0], 16);
    sndgs.mVoices[70].mState = kVoiceFree;
    EXPECT_EQ(Snd::System::ReInit(), 0);
    EXPECT_EQ(sndgs.mOpts.mSet.mVoices[0], 4);
    // The 4 pending software voices plus the unchanged 64 hardware voices.
    EXPECT_EQ(sndgs.mNumVoices, 68);
    EXPECT_TRUE(Snd::System::IsInited());

    Snd::System::Restore();
    // SNDSYS_restore reports that the library is already stopped, while Snd::System::Restore
    // returns 0 in that case too.
    EXPECT_EQ(SNDSYS_restore(), -14);
    EXPECT_EQ(Snd::System::ReInit(), -5);
}

TEST_F(SndSystem, StartFailuresReachTheCallerAndLeaveTheLibraryStopped) {
    // The fixture's reset cleared pheap, so SNDSYSI_init refuses before it touches anything.
    EXPECT_LT(Snd::System::Init(0), 0) << "no heap";
    EXPECT_FALSE(Snd::System::IsInited());
    SNDPLATFORM_failnextinit(-1);
    EXPECT_LT(Start(), 0) << "the driver's failure";
    EXPECT_FALSE(Snd::System::IsInited());
    // A null header shows that the heap, already built when the driver failed, was given up again.
    EXPECT_EQ(SNDMEMI_header(), nullptr);
    // The forced failure held for one start; the same block works on the next.
    EXPECT_EQ(Start(), 0);
}

TEST_F(SndSystem, TimerServiceRunsAHundredTicksPerSecondOfCalls) {
    ASSERT_EQ(Start(), 0);
    SNDSYSI_timerservice(111);
    EXPECT_EQ(sndgs.mTicks, 1u) << "the first call runs one tick";
    for (int i = 1; i < 111; ++i) SNDSYSI_timerservice(111);
    // 111 calls give target 111 * 100 / 111 = 100, and ticks 0 to 100 make 101 runs.
    EXPECT_EQ(sndgs.mTicks, 101u);
    SNDSYSI_timerservice(50);
    EXPECT_EQ(sndgs.mTicks, 3u) << "a new rate restarts the count: ticks 0 to 100 / 50";
    EXPECT_EQ(sndgs.mTimerCalls, 1u);

    // The driver's clock: 333 audio frames of 96 samples run the service 111 times.
    SNDSYSI_timerservice(111);
    // The call above has set the rate to 111, so clearing the counters by hand gives a clean count
    // without another rate change.
    sndgs.mTicks = 0;
    sndgs.mTimerCalls = 0;
    u32 before = sndgs.mTimerCalls;
    // Three frames, 288 samples, make one service call: 333 / 3 = 111.
    for (int f = 0; f < 333; ++f) SNDPLATFORM_advanceclock(96);
    EXPECT_EQ(sndgs.mTimerCalls - before, 111u);
}

namespace {
struct PassLog {
    OSThread* mCaller;
    int mPre, mPost;
    int mOnCaller, mOnAnother; // passes by the thread that ran them
    bool mInOrder;
} sPass;
// A pass that began before the last one ended would find mPre one ahead of mPost, and mInOrder
// would stay false from then on.
void PassPre() {
    PassLog& p = sPass;
    p.mInOrder = p.mInOrder && p.mPre == p.mPost;
    ++p.mPre;
    ++(OSGetCurrentThread() == p.mCaller ? p.mOnCaller : p.mOnAnother);
}
void PassPost() {
    sPass.mInOrder = sPass.mInOrder && sPass.mPre == sPass.mPost + 1;
    ++sPass.mPost;
}
} // namespace

// Frames the main loop hands to a sink of no device, on the thread that drives
// the virtual clock: the driver's pass for each frame runs on that thread as
// the frame ends, once a frame and whole, and no thread is woken for it, as the
// driver thread would have run it while that thread waited. While another
// thread holds the library's lock, or with no clock driver, the driver thread
// takes it as before: the held lock delays it until it is let go.
TEST_F(SndSystem, TheDriversPassRunsOnTheThreadThatPacesTheFrames) {
    enum Setup { kPaced, kLockHeld, kNoDriver };
    const struct {
        const char* mName;
        Setup mSetup;
    } cases[] = {{"paced by the clock's driver", kPaced}, {"the lock held by another thread", kLockHeld},
                 {"no clock driver", kNoDriver}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case starts the library afresh, so the loop resets it as the fixture does between
        // tests.
        SNDSYSI_resetfortests();
        PlatformClockUseVirtual(true, 0);
        if (c.mSetup != kNoDriver) PlatformClockSetDriver(OSGetCurrentThread());
        ASSERT_EQ(Start(), 0);
        char error[256];
        ASSERT_TRUE(PlatformAudioOpen(AudioSinkKind::kNull, nullptr, error, sizeof(error))) << error;
        sPass = PassLog{OSGetCurrentThread(), 0, 0, 0, 0, true};
        sndgs.mPreMix = PassPre;
        sndgs.mPostMix = PassPost;

        // The thread's stack and queue live in this local, so the thread must have ended before
        // the loop body does; the wait for its termination below sees to that.
        struct Holder {
            OSThread mThread;
            alignas(16) u8 mStack[8192];
            OSMessage mSlot;
            OSMessageQueue mGo;
        } holder;
        if (c.mSetup == kLockHeld) {
            OSInitMessageQueue(&holder.mGo, &holder.mSlot, 1);
            ASSERT_TRUE(OSCreateThread(&holder.mThread, [](void* p) -> void* {
                // Takes the library's lock and then sleeps on the queue, so the lock stays held
                // until the test sends its message.
                SNDSYS_entercritical();
                OSReceiveMessage(&static_cast<Holder*>(p)->mGo, nullptr, OS_MESSAGE_BLOCK);
                SNDSYS_leavecritical();
                return nullptr;
            }, &holder, holder.mStack + sizeof(holder.mStack), sizeof(holder.mStack), 16, OS_THREAD_ATTR_DETACH));
            OSResumeThread(&holder.mThread);
            // Lets the holder reach its wait, so that the lock is taken before the frame below is
            // played.
            ASSERT_TRUE(PlatformThreadsSettle());
            PlatformAudioAdvance(3, 1000); // 96 samples: one frame
            EXPECT_EQ(sPass.mPre, 0) << "the driver thread waits for the lock";
            OSSendMessage(&holder.mGo, nullptr, OS_MESSAGE_BLOCK);
            while (!OSIsThreadTerminated(&holder.mThread)) OSYieldThread();
            ASSERT_TRUE(PlatformThreadsSettle());
            EXPECT_EQ(sPass.mOnAnother, 1) << "then takes its pass";
        }
        // 1 after the case with the held lock, whose first frame has already had its pass, and 0
        // in the others; the six frames are counted from here.
        const int before = sPass.mPre;
        const u64 wakeUps = PlatformThreadWakeUps();
        for (int frame = 1; frame <= 6; ++frame) {
            PlatformAudioAdvance(3, 1000);
            ASSERT_EQ(sPass.mPre - before, frame) << "the frame's pass, done as the frame ends";
            ASSERT_EQ(sPass.mPost, sPass.mPre);
        }
        EXPECT_TRUE(sPass.mInOrder);
        // Holds for the held frame as well: every rendered frame has had one pass, on whichever
        // thread.
        EXPECT_EQ(PlatformAudioFramesRendered(), u64(sPass.mPre));
        if (c.mSetup == kNoDriver) {
            EXPECT_EQ(sPass.mOnCaller, 0);
            EXPECT_GT(PlatformThreadWakeUps(), wakeUps);
        } else {
            // In the case with the held lock the earlier pass was counted under mOnAnother, so
            // both paced cases give exactly 6 here.
            EXPECT_EQ(sPass.mOnCaller, 6);
            EXPECT_EQ(PlatformThreadWakeUps(), wakeUps) << "no thread woken";
        }
        PlatformAudioClose();
        SNDSYSI_resetfortests();
        PlatformClockSetDriver(nullptr);
        PlatformClockUseVirtual(false);
    }
}

TEST_F(SndSystem, ClientTablesHoldSixAndRemovalKeepsTheOrder) {
    EXPECT_EQ(SNDSYS_add100hzclient(Count<0>), -14) << "stopped";
    ASSERT_EQ(Start(), 0);
    std::memset(sCalls, 0, sizeof(sCalls));
    SNDCLIENTFN fns[] = {Count<0>, Count<1>, Count<2>, Count<3>, Count<4>, Count<5>};
    for (SNDCLIENTFN f : fns) ASSERT_EQ(SNDSYS_add100hzclient(f), 0);
    // The server table follows the 100 Hz table in the state, so a seventh entry written past the
    // end would show up here.
    SNDCLIENTFN serverBefore = sndgs.mServerClients[0];
    EXPECT_EQ(SNDSYS_add100hzclient(Count<6>), -13);
    EXPECT_EQ(sndgs.mNum100HzClients, 6);
    EXPECT_EQ(sndgs.mServerClients[0], serverBefore) << "nothing written past the table";

    SNDSYS_remove100hzclient(Count<6>); // absent
    EXPECT_EQ(sndgs.mNum100HzClients, 6);
    SNDSYS_remove100hzclient(Count<2>);
    ASSERT_EQ(sndgs.mNum100HzClients, 5);
    SNDCLIENTFN order[] = {Count<0>, Count<1>, Count<3>, Count<4>, Count<5>};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sndgs.m100HzClients[i], order[i]) << i;

    // A client that leaves while it runs does not make the next one miss its turn.
    SNDSYS_remove100hzclient(Count<0>);
    SNDSYS_add100hzclient(RemovesItself);
    SNDSYS_remove100hzclient(Count<1>);
    SNDSYS_remove100hzclient(Count<3>);
    // Count<3> is added again to stand directly behind RemovesItself: the table is now Count<4>,
    // Count<5>, RemovesItself, Count<3>. When RemovesItself leaves, Count<3> moves into its slot
    // and would be skipped if the index simply went on.
    SNDSYS_add100hzclient(Count<3>);
    std::memset(sCalls, 0, sizeof(sCalls));
    SNDSYSI_100hzserver();
    EXPECT_EQ(sCalls[7], 1);
    EXPECT_EQ(sCalls[3], 1);
    EXPECT_EQ(sCalls[4], 1);

    for (SNDCLIENTFN f : fns) ASSERT_EQ(iSNDserveraddclient(f), 0);
    EXPECT_EQ(iSNDserveraddclient(Count<6>), -13);
    std::memset(sCalls, 0, sizeof(sCalls));
    SNDSYS_service();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sCalls[i], 1) << i;
    // The refused seventh client was not stored, so it does not run.
    EXPECT_EQ(sCalls[6], 0);
}

TEST_F(SndSystem, CriticalSectionNestsAndVariableTimerClientsMayLeave) {
    ASSERT_EQ(Start(), 0);
    SNDSYS_entercritical();
    // The same thread enters twice, so the default lock must allow nesting; each entry needs its
    // own leave.
    SNDSYS_entercritical();
    EXPECT_EQ(sndgs.mCritDepth, 2);
    SNDSYS_leavecritical();
    SNDSYS_leavecritical();
    EXPECT_EQ(sndgs.mCritDepth, 0);

    struct Client : Snd::VariableTimerClient {
        int mRuns = 0;
    } a, b;
    // Without captures the lambda converts to the plain function pointer mCallback needs, and the
    // object comes in through mContext.
    auto run = [](void* self) {
        auto* c = static_cast<Client*>(self);
        ++c->mRuns;
        Snd::Util::RemoveVariableTimerClient(c);
    };
    a.mCallback = b.mCallback = run;
    a.mContext = &a;
    b.mContext = &b;
    gVariableTimerList.Push(&a);
    gVariableTimerList.Push(&b);
    // Any value other than the last served tick would do; a start leaves that at -1.
    gVariableTimerTick = 5;
    SNDSYSI_variabletimerservice();
    SNDSYSI_variabletimerservice(); // same tick: nothing
    EXPECT_EQ(a.mRuns, 1);
    EXPECT_EQ(b.mRuns, 1);
    // Both clients removed themselves during the walk, which works because the next node is read
    // before each callback.
    EXPECT_EQ(gVariableTimerList.mHead, nullptr);
}

TEST_F(SndSystem, EffectsProcessorsComeFromTheLibraryHeapAndOnlyValidOnesAreReleased) {
    ASSERT_EQ(Start(), 0);
    // The count before creation is the mark for telling whether the processor's block has been
    // returned.
    int records = SNDMEMI_header()->mCount;
    Snd::GlobalFxProcessor* fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceSoftware, 0, &fx), 0);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->mMagic, Snd::GlobalFxProcessor::kMagic);
    EXPECT_EQ(fx->mResetFlag, 1);
    EXPECT_EQ(fx->mParams[5], 1.0f);
    u8 preset[56] = {}; // a preset without modules: refused, nothing installed
    fx->SetCustom(preset);
    // The flag drops even though the platform installed nothing, so a later Reset still goes
    // through to it.
    EXPECT_EQ(fx->mResetFlag, 0);
    fx->mMagic = 0x12345678; // not a processor: left untouched
    fx->Release();
    EXPECT_EQ(fx->mResetFlag, 0);
    // Release returned at the magic check, so the block is still allocated.
    EXPECT_NE(SNDMEMI_header()->mCount, records);
    // The second accepted magic makes the same object releasable again.
    fx->mMagic = Snd::GlobalFxProcessor::kMagicAlt;
    fx->Release();
    EXPECT_EQ(SNDMEMI_header()->mCount, records);
    // The platform's kSndErrNotSupported comes through unchanged while the library runs; a stopped
    // library would give 0.
    EXPECT_EQ(SNDPROFILE_outputlatency(), -15);
}
