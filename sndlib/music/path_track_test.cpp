// Music tracks on the sound library: sub-bank names, budgets and unloading
// policies, fades and gain, and a stream track whose two segments are heard
// in the mixer's output, switching on the beat after an event.
#include "sndlib/music/path_internal.h"

#include "foundation/syslib/file_system_test_support.h"
#include "platform/ax/ax.h"
#include "platform/os_thread.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/stream/snd_stream.h"
#include "tools/snd/sound_bank_writer.h"
#include "tools/snd/stream_writer.h"
#include "tools/snd/wsd_map_writer.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

alignas(64) u8 sTrackHeap[256 * 1024];

constexpr u32 kTrackTestTrack0 = 1u;
constexpr u32 kTrackTestProject0 = 0x11000000u;
// Names one track: the project's bits together with the bit of the track. The same project with
// bit 2 set instead is used below as a track that does not exist.
constexpr u32 kSel = kTrackTestProject0 | kTrackTestTrack0;

void* TrackAlloc(u32 n) { return std::calloc(1, n); }
void TrackFree(void* p) { std::free(p); }

// The clock and the files of the core binding: loads are recorded and served from `mFiles`.
struct Tovi : Path::PathToTovi {
    u32 mNow = 0;
    std::vector<std::string> mLoads;
    std::vector<std::pair<std::string, std::vector<u8>>> mFiles;
    u32 GetMilliseconds() override { return mNow; }
    // Half a second of the tests' 16-bit tones. The ring a second at the map's
    // rate gives is the reader's smallest, a few of its read units: too few to
    // read a disc ahead of the voice without gaps.
    int GetMinStreamBufferSize(int) override { return 32768; }
    void* LoadFile(const char* name, int* count, u32* size) override {
        mLoads.push_back(name);
        ++*count;
        for (auto& [n, bytes] : mFiles) {
            if (n != name) continue;
            // The copy comes from the music library's own allocator, because the track releases a
            // refused bank with PATHI_memfree.
            void* p = PATHI_memalloc(u32(bytes.size()));
            std::memcpy(p, bytes.data(), bytes.size());
            *size = u32(bytes.size());
            return p;
        }
        return nullptr;
    }
};
Tovi sTovi;

// A host that only keeps levels, for fades and gain.
struct LevelHost : Path::IPathTrack {
    int mVolume = 100, mPitch = 4096;
    float mGain = -1.0f;
    std::vector<int> mSentVolumes;
    void GetPathStatus(PATHSTATUS*) override {}
    bool ReadyForNewRequest() override { return true; }
    s32 TimeRemaining() override { return 100000; }
    int Play(int, u32, int, int, u32) override { return 1; }
    int GetVolume() override { return mVolume; }
    void SetVolume(int v) override {
        mVolume = v;
        mSentVolumes.push_back(v);
    }
    int GetPitchMult() override { return mPitch; }
    void SetGain(float g) override { mGain = g; }
};

// On a disc of its own: stream tracks read their segments from files there.
class PathTracks : public kltest::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        SNDSYSI_resetfortests();
        SNDPKTPLAYI_resetfortests();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
        Snd::System::SetVoices(Snd::kDeviceHardware, 4);
        Snd::System::SetOutputMode(Snd::kOutputStereo);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sTrackHeap, sizeof(sTrackHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        PATH_setmemhooks(TrackAlloc, TrackFree);
        // The object is static and outlives a test, so its clock, files and load record are
        // cleared before the library gets to see it.
        sTovi = Tovi{};
        PATH_settovi(&sTovi);
        PATH_vectortosnd();
    }
    void TearDown() override {
        // The tracks go first, while the sound system and the binding that they use are still
        // there; then the library is shut down and the sound system reset.
        PATH_destroy(0xFFFFFFFFu);
        EXPECT_EQ(PATH_shutdown(), 1);
        SNDSYSI_resetfortests();
        FileSystemFixture::TearDown();
    }
    PATHTRACK* Track() { return PATHI_findtrack(kSel); }
    std::vector<u8> mMap;
};

// One software-voice patch: a sub-bank as the music banks hold them.
std::vector<u8> SubBank() {
    kltools::SoundTimbreSpec t;
    t.mSampleCount = 320;
    t.mSampleData = kltools::Pcm16Bytes(kltools::ToneSamples(1000, 32000, 320, 8000));
    t.mRenderMask = 0x4;
    return kltools::WriteSoundBank({{{t}}});
}

// Each case loads some sub-banks, stamps their use, and then asks for one more. With 10 KB in each
// memory per sub-bank, a budget of 20 holds two and a budget of 30 holds three. The result codes
// -13 and -188 stand for no room and already loaded.
TEST_F(PathTracks, SubBanksLoadByNameWithinTheBudgetAndTheirPolicy) {
    struct Case {
        const char* mName;
        int mPolicy;
        u32 mBudget;
        std::vector<u32> mPriorities; // of sub-banks 0..3, 10 KB + 10 KB each
        std::vector<int> mFirst;      // loaded first, used in this order
        int mLoad, mResult;
        std::vector<int> mLoadedAfter;
    } cases[] = {
        {"no budget: the name drops the extension", 0, 0, {1, 1, 1, 1}, {}, 3, 0, {3}},
        {"lowest priority is the requested one", 2, 20, {5, 9, 5, 1}, {0, 1}, 3, -13, {0, 1}},
        {"lowest priority goes, the older of equals", 2, 30, {5, 9, 5, 7}, {2, 1, 0}, 3, 0, {0, 1, 3}},
        {"the most neglected goes", 1, 20, {1, 1, 1, 1}, {1, 0}, 3, 0, {0, 3}},
        {"no policy: loaded over the budget", 0, 20, {1, 1, 1, 1}, {0, 1}, 2, 0, {0, 1, 2}},
        {"already loaded", 0, 0, {1, 1, 1, 1}, {3}, 3, -188, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        kltools::WsdMap m;
        m.mSegments = {{0, 100}};
        m.mNodes = {kltools::WsdNode{}};
        m.mUnloadPolicy = c.mPolicy;
        m.mBudgetKb = c.mBudget;
        for (u32 p : c.mPriorities) m.mSubBankRecords.push_back({0, p, 10, 10});
        mMap = kltools::WriteWsdMap(m);
        ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
        ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\SONG01.MPF", 100), 0);
        ASSERT_NE(PATH_createbankimp(kSel), nullptr);
        // All four files exist in each case, so a refusal can come only from the budget, the
        // policy or the sub-bank being loaded already.
        for (int s = 0; s < 4; ++s) sTovi.mFiles.push_back({"MUSIC\\SONG01" + std::to_string(s) + ".mus", SubBank()});
        PATHTRACK* t = Track();
        ASSERT_NE(t, nullptr);
        for (size_t i = 0; i < c.mFirst.size(); ++i) {
            ASSERT_EQ(PATHI_loadbank(t, c.mFirst[i]), 0);
            // The clock moves before the stamp is taken, so uses are 10, 20, 30 in the order of
            // mFirst. A stamp of 0 would count as not used yet, and the most neglected policy
            // would pass the sub-bank over.
            sTovi.mNow += 10;
            PATHSUBBANKSLOT* s = nullptr;
            for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k)
                if (t->mHost->GetSubBankSlot(k)->mIndex == c.mFirst[i]) s = t->mHost->GetSubBankSlot(k);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->mReady);
            s->mLastUse = sTovi.mNow; // as a played patch stamps it
        }
        // Drops the loads of the preparation, so that only the load under test is compared.
        sTovi.mLoads.clear();
        EXPECT_EQ(PATHI_loadbank(t, c.mLoad), c.mResult);
        if (c.mResult == 0) EXPECT_EQ(sTovi.mLoads, std::vector<std::string>{"MUSIC\\SONG01" + std::to_string(c.mLoad) + ".mus"});
        else EXPECT_TRUE(sTovi.mLoads.empty()) << "nothing loaded";
        std::vector<int> loaded;
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k)
                if (t->mHost->GetSubBankSlot(k)->mIndex == s) loaded.push_back(s);
        EXPECT_EQ(loaded, c.mLoadedAfter);
        // Holds for refused loads too: the counter must agree with what is still in the slots,
        // whether a sub-bank was added, exchanged or turned away.
        EXPECT_EQ(t->mMemoryUsed[0], 10 * loaded.size());
        EXPECT_EQ(PATH_destroy(0xFFFFFFFFu), 1);
        // The files are added again for each case and the stamps count from zero, so both are
        // cleared along with the tracks.
        sTovi.mFiles.clear();
        sTovi.mNow = 0;
    }
}

TEST_F(PathTracks, SubBankFilesAndPathsAreChecked) {
    kltools::WsdMap m;
    m.mSegments = {{0, 100}};
    m.mNodes = {kltools::WsdNode{}};
    m.mSubBanks = 2;
    mMap = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    // A path of exactly kPathFilePath characters leaves no room for the terminator, so it is one
    // too long.
    EXPECT_EQ(PATH_createstreamtrack(kSel, std::string(kPathFilePath, 'a').c_str(), 100), -8) << "does not fit";
    // Three characters are fewer than the four that are dropped as the extension; the track itself
    // is still created, and only the load is refused.
    ASSERT_EQ(PATH_createstreamtrack(kSel, "M.X", 100), 0);
    ASSERT_NE(PATH_createbankimp(kSel), nullptr);
    EXPECT_EQ(PATHI_loadbank(Track(), 0), -8) << "no extension to drop";
    EXPECT_EQ(PATHI_loadbank(Track(), 2), -8) << "two sub-banks";
    PATH_destroy(0xFFFFFFFFu);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\S.MPF", 100), 0);
    ASSERT_NE(PATH_createbankimp(kSel), nullptr);
    EXPECT_EQ(PATHI_loadbank(Track(), 1), -39) << "no such file";
    // Half a bank can be read as a file but is refused when the host registers it, which exercises
    // the failure after the read, unlike the missing file before it.
    std::vector<u8> bad = SubBank();
    bad.resize(bad.size() / 2);
    sTovi.mFiles.push_back({"MUSIC\\S1.mus", bad});
    EXPECT_EQ(PATHI_loadbank(Track(), 1), -39) << "a damaged bank";
    // A load that fails within the call must leave no memory charged.
    EXPECT_EQ(Track()->mMemoryUsed[0], 0u);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Track()->mHost->GetSubBankSlot(k)->mIndex, -1) << "its slot is free again";
    // Instance 0 comes first, then the file name without its directory, in lower case and with the
    // dot as a space.
    EXPECT_EQ(std::string(Track()->mName), "0s mpf");
}

TEST_F(PathTracks, FadesFollowTheirCurveAndTargetsAreClamped) {
    kltools::WsdMap m;
    m.mSegments = {{0, 100}};
    m.mNodes = {kltools::WsdNode{}};
    mMap = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    auto* host = new LevelHost;
    ASSERT_EQ(PATH_createtrack(kSel, 100, host), 0);
    PATHTRACK* t = Track();
    // A fade from 100 to 20 over 1000 ms. Curve 1 at 500 gives 20 + 80 * 0.5 = 60; curve 2 at 250
    // gives 20 + 80 * (1 - 0.0625) = 95; curve 3 at 500 gives 20 + 80 * 0.08 = 26, and at 10 it
    // lies outside its range, so -1.
    struct Case {
        int mCurve;
        u32 mAt;
        int mValue;
    } cases[] = {{1, 500, 60}, {2, 500, 80}, {1, 0, 100}, {2, 250, 95}, {1, 1000, 20}, {3, 500, 26}, {3, 10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.mCurve << " at " << c.mAt);
        // A fade takes its start from the host, so the level has to be put back before each case.
        host->mVolume = 100;
        gPath.mNow = 5000;
        ASSERT_GE(PATHI_startfade(t, PATHFADE_VOLUME, -1, 20, 1000, c.mCurve), 0);
        EXPECT_EQ(t->mVolume, 20) << "the target is the track's volume at once";
        gPath.mNow = 5000 + c.mAt;
        PATHFADESTATS* f = PATHI_getfadestats(t, PATHFADE_VOLUME, -1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PATHI_calcfade(f), c.mValue);
        // The slot is looked at after the value was calculated, since it is that call which frees
        // a finished fade.
        EXPECT_EQ(f->mKind == 0, c.mAt >= 1000) << "freed once it ends";
        f->Reset();
    }
    // The service pass sends changed values to the host.
    host->mSentVolumes.clear();
    host->mVolume = 100;
    gPath.mNow = 0;
    PATHI_startfade(t, PATHFADE_VOLUME, -1, 20, 1000, 1);
    // The values are 80, 60, 60 and 20. The second 60 equals what the host already has and is not
    // sent, so three volumes are expected; the last step also frees the slot.
    for (u32 ms : {250u, 500u, 500u, 1000u}) {
        gPath.mNow = ms;
        PATHI_servicefades(t);
    }
    EXPECT_EQ(host->mSentVolumes, (std::vector<int>{80, 60, 20}));
    EXPECT_EQ(PATHI_getfadestats(t, PATHFADE_VOLUME, -1), nullptr);
    // Targets beyond a kind's range.
    struct Clamp {
        int mKind, mTarget, mStored;
    } clamps[] = {{PATHFADE_VOLUME, 200, 127}, {PATHFADE_PITCH, 20000, 16384}, {PATHFADE_STRETCH, 100, 2048},
                  {PATHFADE_CHANPOS0, 40000, 32767}, {PATHFADE_CHANPOS3, 16384, 16384}};
    // Each fade is read back by the index that PATHI_startfade returns. The last case lies exactly
    // on its limit and must be kept unchanged.
    for (const Clamp& c : clamps) {
        int i = PATHI_startfade(t, c.mKind, 0, c.mTarget, 100, 1);
        ASSERT_GE(i, 0);
        EXPECT_EQ(t->mFades[i].mTarget, c.mStored) << "kind " << c.mKind;
    }
    PATHI_volume(t, 90);
    EXPECT_EQ(host->mVolume, 90);
    // A kind past the last channel position is refused before any slot is taken.
    EXPECT_EQ(PATHI_startfade(t, 11, -1, 0, 100, 1), -8);
}

TEST_F(PathTracks, GainIsClampedAndPassedOn) {
    kltools::WsdMap m;
    m.mSegments = {{0, 100}};
    m.mNodes = {kltools::WsdNode{}};
    mMap = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    auto* host = new LevelHost;
    ASSERT_EQ(PATH_createtrack(kSel, 100, host), 0);
    struct Case {
        float mGain, mStored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        EXPECT_EQ(PATH_gain(kSel, c.mGain), 0);
        // The limited value has to be both in the track and in the host: the track's copy is what
        // a host created later would be given.
        EXPECT_EQ(Track()->mGain, c.mStored);
        EXPECT_EQ(host->mGain, c.mStored);
    }
    EXPECT_EQ(PATH_gain(0xFFFFFFFFu, 0.5f), 0);
    EXPECT_EQ(gPath.mMasterGain, 0.5f);
    EXPECT_EQ(PATH_gain(kTrackTestProject0 | 2u, 0.5f), -8) << "no such track";
    // The master gain is global and would carry over into the tests that follow.
    gPath.mMasterGain = 1.0f;
}

// ---- a stream track heard ----

constexpr u32 kSegmentSamples = 16000; // 0.5 s: four beats of 125 ms

class PathStreamTrack : public PathTracks {
protected:
    // What is kept of 3 ms of output: the loudest sample and the number of sign changes, both of
    // the left channel only. That is enough to tell silence, the 1000 Hz tone and the 2000 Hz tone
    // apart.
    struct Frame {
        int mPeak = 0, mCrossings = 0;
    };
    // Advances everything by one audio frame. The music service runs first so that its decisions
    // reach the mixer in the same frame, the disc reader is given time to fill its buffer, and
    // only then is the sound rendered.
    Frame Step() {
        s16 buf[AX_FRAME_SAMPLES * 2];
        sTovi.mNow += 3; // 96 samples at 32 kHz
        PATHI_servicetask();
        if (mFromDisc) WaitForTheDisc();
        SNDSYS_service();
        AXRenderFrame(buf);
        PlatformWaitWokenThreads();
        Frame f;
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
            f.mPeak = std::max(f.mPeak, std::abs(int(buf[k * 2])));
            if (k && (buf[k * 2] < 0) != (buf[(k - 1) * 2] < 0)) ++f.mCrossings;
        }
        return f;
    }
    // A tone crosses zero twice per period, and a frame lasts 0.003 s, which gives hz * 0.006: 6
    // crossings at 1000 Hz, 12 at 2000 Hz. One more or less is allowed for where the frame cuts
    // the wave; the peak keeps out silence and fade tails.
    static bool At(const Frame& f, double hz) { return f.mPeak > 1000 && std::abs(f.mCrossings - hz * 0.006) <= 1.0; }
    // A disc that keeps up: the track's reader reads until its ring is full
    // or its sources are read, so the output does not hang on the host's timing.
    void WaitForTheDisc() {
        Path::IPathTrack* host = PATH_gettrackimp(kSel);
        int h = host ? host->GetHandle() : -1;
        // A track without a stream has no reader to wait for.
        if (h < 0 || !sndss[h]) return;
        // Yielding lets the reader's thread run. The limit on the turns ends the wait if the
        // reader does not finish, so the test fails on its output rather than hanging.
        for (int spins = 0; spins < 1000000 && STREAM_state(sndss[h]->mReader) == STREAM_READING; ++spins) OSYieldThread();
    }
    bool mFromDisc = false;
};

// The segments from the track's stream cache, and from its file on the disc
// (each segment at its offset × 128 bytes in it).
TEST_F(PathStreamTrack, TwoSegmentsPlayAThenBOnTheBeatAfterAnEvent) {
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from the cache");
        kltools::SoundStreamSpec a, b;
        a.mChannels = {kltools::ToneSamples(1000, 32000, kSegmentSamples, 8000)};
        b.mChannels = {kltools::ToneSamples(2000, 32000, kSegmentSamples, 8000)};
        std::vector<u8> file = kltools::WriteStream({a});
        // Segment starts are counted in units of 128 bytes, so the first stream is padded to a
        // whole number of them before the second follows; otherwise bAt would point into the
        // padding or the data before it.
        kltools::PadStream(file, 128);
        const u32 bAt = u32(file.size() / 128);
        std::vector<u8> second = kltools::WriteStream({b});
        file.insert(file.end(), second.begin(), second.end());
        kltools::PadStream(file, 128);

        kltools::WsdMap m;
        m.mSegments = {{0, kSegmentSamples}, {bAt, kSegmentSamples}};
        kltools::WsdNode na, nb;
        na.mKind = 1;
        na.mBranches = {{-128, 127, 0}}; // A again and again
        nb.mKind = 2;
        // B leads back to itself, so once it has begun it should be heard up to the last frame.
        nb.mBranches = {{-128, 127, 1}};
        m.mNodes = {na, nb};
        m.mEvents.push_back({1, 0, false, 0, {kltools::WsdActionOf(kTrackTestTrack0, 4, 0, 0, 0u << 16 | 0xFF00)}});
        // On the next beat, B at once (the track is stopped first).
        m.mEvents.push_back(
            {2, 0, false, 0, {kltools::WsdActionOf(kTrackTestTrack0, 3, 0, 0, 1u << 12), kltools::WsdActionOf(kTrackTestTrack0, 4, 0, 0, 1u << 16 | 0xFF80)}});
        mMap = kltools::WriteWsdMap(m);
        ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
        ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\SONG.STR", 200), 0);
        if (fromFile) DiscFile("MUSIC/SONG.STR", std::string(file.begin(), file.end()));
        else ASSERT_EQ(PATH_streamcache(kSel, file.data(), u32(file.size())), 0);
        // The host is created after the cache has been set and receives it then; in the file case
        // there is no cache, and the host has only the track's path.
        ASSERT_NE(PATH_createstreamimp(kSel, 4, 1), nullptr);
        mFromDisc = fromFile;
        sTovi.mNow = 0;

        PATH_event(0xFFFFFFFFu, 1);
        std::vector<Frame> frames;
        // Frame 233 is at 699 ms. A lasts 500 ms, so its second pass is at 199 ms and the next
        // beat is at 250 ms, about 17 frames later. An event in mid-beat shows that the switch
        // waits, and one in the second pass shows that A has repeated.
        const int eventFrame = 233; // 700 ms: 200 ms into A's second time
        for (int i = 0; i < 420; ++i) {
            if (i == eventFrame) PATH_event(0xFFFFFFFFu, 2);
            frames.push_back(Step());
        }
        // The frames where each tone is first and last heard are enough to check the order: all of
        // A must lie before any of B.
        int firstA = -1, lastA = -1, firstB = -1, lastB = -1, gaps = 0;
        for (int i = 0; i < int(frames.size()); ++i) {
            bool isA = At(frames[size_t(i)], 1000), isB = At(frames[size_t(i)], 2000);
            if (isA && firstA < 0) firstA = i;
            if (isA) lastA = i;
            if (isB && firstB < 0) firstB = i;
            if (isB) lastB = i;
            if (firstA >= 0 && i < lastA && !isA) ++gaps;
        }
        ASSERT_GE(firstA, 0);
        ASSERT_GE(firstB, 0);
        EXPECT_LE(firstA, 3) << "A from the start";
        EXPECT_LE(gaps, 1) << "A repeats without a break";
        EXPECT_LT(lastA, firstB) << "A, then B";
        EXPECT_GT(firstB, eventFrame);
        // One beat is 125 ms, or 41 whole frames; three more are allowed for the delay until the
        // new sound comes out of the mixer.
        EXPECT_LE(firstB - eventFrame, 125 / 3 + 3) << "within one beat of the event";
        EXPECT_EQ(lastB, int(frames.size()) - 1) << "B goes on";
        EXPECT_EQ(PATHI_trackcurrentnode(kSel), 1);
        PATHSTATUS st;
        EXPECT_EQ(PATH_status(kSel, &st), 0);
        EXPECT_EQ(st.mWord[0], 1);
        // These are the segment's length and the beat in milliseconds, as given for
        // kSegmentSamples above.
        EXPECT_EQ(st.mWord[6], 500);
        EXPECT_EQ(st.mWord[8], 125);
        EXPECT_EQ(PATH_destroy(0xFFFFFFFFu), 1);
        for (int i = 0; i < 3; ++i) Step(); // the stopped voice's de-click fade
    }
    mFromDisc = false;
}

// A stream track made without a stream of its own is silent until a stream
// made elsewhere is attached; detached, it hands that stream back.
TEST_F(PathStreamTrack, ATrackWithoutItsOwnStreamPlaysThroughAnAttachedOne) {
    kltools::SoundStreamSpec a;
    a.mChannels = {kltools::ToneSamples(1000, 32000, kSegmentSamples, 8000)};
    std::vector<u8> file = kltools::WriteStream({a});
    kltools::PadStream(file, 128);
    kltools::WsdMap m;
    m.mSegments = {{0, kSegmentSamples}};
    kltools::WsdNode n;
    n.mBranches = {{-128, 127, 0}};
    m.mNodes = {n};
    m.mEvents.push_back({1, 0, false, 0, {kltools::WsdActionOf(kTrackTestTrack0, 4, 0, 0, 0xFF00)}});
    mMap = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\SONG.STR", 200), 0);
    ASSERT_EQ(PATH_streamcache(kSel, file.data(), u32(file.size())), 0);
    // Zero seconds of buffer asks for a host without a stream, which is why its handle is -1 and
    // why there is nothing to detach.
    Path::IPathTrack* host = PATH_createstreamimp(kSel, 4, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetHandle(), -1);
    EXPECT_EQ(host->DetachStream(), -1) << "nothing to hand back";
    PATH_event(0xFFFFFFFFu, 1);
    for (int i = 0; i < 30; ++i) EXPECT_LT(Step().mPeak, 50) << "no stream, no sound";

    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    // The extra 32 bytes pay for the alignment: rounding the address up to a multiple of 32 can
    // skip as many as 31 bytes, and the stream must still have its full size behind it.
    std::vector<u8> memory(size_t(SNDSTRM_overhead(4, 16)) + 65536 + 32);
    void* aligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory.data()) + 31) & ~uintptr_t{31});
    const int stream = SNDSTRM_create(&o, 4, SNDSTRM_overhead(4, 16) + 65536, aligned, 16);
    ASSERT_GE(stream, 0);
    host->AttachStream(stream);
    EXPECT_EQ(host->GetHandle(), stream);
    // The first event already started the node while there was no stream. The track is stopped so
    // that the second event begins it anew, through the stream now attached.
    PATH_stop(kSel);
    PATH_event(0xFFFFFFFFu, 1);
    int heard = 0;
    for (int i = 0; i < 120; ++i) heard += At(Step(), 1000);
    // 120 frames are 360 ms, less than the 500 ms segment, so the tone should fill nearly all of
    // them; the margin covers the start.
    EXPECT_GT(heard, 100);
    // Detached while the track still exists, so that destroying the track leaves the stream alone
    // and the test can destroy it itself.
    EXPECT_EQ(host->DetachStream(), stream);
    EXPECT_EQ(host->GetHandle(), -1);
    for (int i = 0; i < 3; ++i) Step(); // the purged voice's de-click fade
    PATH_destroy(0xFFFFFFFFu);
    EXPECT_EQ(SNDSTRM_destroy(stream), 0) << "the track never owned it";
}

// Runs the whole path of a bank track by events alone: the first one loads the sub-bank and starts
// the node, the second fades the volume.
TEST_F(PathStreamTrack, ABankTrackLoadsItsSubBankPlaysThePatchAndFadesOut) {
    kltools::SoundTimbreSpec tone;
    // At 32 kHz this is 750 ms, longer than the 600 ms that the test renders, so silence at the
    // end can come only from the fade and not from the patch running out.
    tone.mSampleCount = 24000;
    tone.mSampleData = kltools::Pcm16Bytes(kltools::ToneSamples(1000, 32000, 24000, 8000));
    tone.mRenderMask = 0x4;
    sTovi.mFiles.push_back({"MUSIC\\SONG0.mus", kltools::WriteSoundBank({{{tone}}})});
    kltools::WsdMap m;
    m.mSegments = {{0u << 16 | 1u, 24000}}; // sub-bank 0, its first patch
    kltools::WsdNode n;
    n.mBranches = {};
    m.mNodes = {n};
    m.mSubBanks = 1;
    m.mEvents.push_back({1, 0, false, 0, {kltools::WsdActionOf(kTrackTestTrack0, 16, 0, 0, 0), kltools::WsdActionOf(kTrackTestTrack0, 4, 0, 0, 0xFF00)}});
    // Volume to 0 over 300 ms, linearly.
    m.mEvents.push_back({2, 0, false, 0, {kltools::WsdActionOf(kTrackTestTrack0, 5, 0, 0, 0u << 24 | 1u << 17 | 300u)}});
    mMap = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(mMap.data(), u32(mMap.size())), 0);
    ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\SONG.MPF", 100), 0);
    ASSERT_NE(PATH_createbankimp(kSel), nullptr);
    PATH_event(0xFFFFFFFFu, 1);
    std::vector<Frame> f;
    for (int i = 0; i < 200; ++i) {
        // The fade starts at frame 50 and lasts 100 frames of 3 ms. Frame 40 is therefore at full
        // level, frame 101 about half way, and frame 160 past the end.
        if (i == 50) PATH_event(0xFFFFFFFFu, 2);
        f.push_back(Step());
    }
    EXPECT_EQ(sTovi.mLoads, std::vector<std::string>{"MUSIC\\SONG0.mus"});
    ASSERT_TRUE(At(f[40], 1000)) << f[40].mPeak << " " << f[40].mCrossings;
    const double full = f[40].mPeak;
    // Compared with the measured full level, not a fixed number, so the host's own scaling of the
    // volume does not matter.
    EXPECT_NEAR(f[101].mPeak / full, 0.5, 0.1) << "half way through the fade";
    EXPECT_LT(f[160].mPeak, full * 0.02) << "faded out";
    EXPECT_TRUE(At(f[101], 1000));
}

// The game's core binding reads a sub-bank from the disc.
class PathDiscTracks : public kltest::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        SNDSYSI_resetfortests();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sTrackHeap, sizeof(sTrackHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        PATH_setmemhooks(TrackAlloc, TrackFree);
        PATH_vectortotovi6();
        PATH_vectortosnd();
    }
    void TearDown() override {
        PATH_destroy(0xFFFFFFFFu);
        EXPECT_EQ(PATH_shutdown(), 1);
        SNDSYSI_resetfortests();
        FileSystemFixture::TearDown();
    }
};

TEST_F(PathDiscTracks, TheGamesBindingLoadsASubBankFromTheDisc) {
    const std::vector<u8> bank = SubBank();
    // The disc's name for what the track will ask for as "MUSIC\RACE2.mus": the binding has to
    // cope with the other path separator.
    DiscFile("MUSIC/RACE2.mus", std::string(bank.begin(), bank.end()));
    kltools::WsdMap m;
    m.mSegments = {{0, 100}};
    m.mNodes = {kltools::WsdNode{}};
    m.mSubBanks = 3;
    std::vector<u8> map = kltools::WriteWsdMap(m);
    ASSERT_EQ(PATH_addmapfile(map.data(), u32(map.size())), 0);
    ASSERT_EQ(PATH_createstreamtrack(kSel, "MUSIC\\RACE.MPF", 100), 0);
    ASSERT_NE(PATH_createbankimp(kSel), nullptr);
    PATHTRACK* t = PATHI_findtrack(kSel);
    EXPECT_EQ(PATHI_loadbank(t, 1), -39) << "no such file";
    EXPECT_EQ(PATHI_loadbank(t, 2), 0);
    // Sub-bank 2 sits in slot 0: slots are filled in order and not by sub-bank number, and the
    // failed load of sub-bank 1 has given its slot back.
    PATHSUBBANKSLOT* s = t->mHost->GetSubBankSlot(0);
    EXPECT_EQ(s->mIndex, 2);
    // Ready as soon as the call returns, with no service pass in between.
    EXPECT_TRUE(s->mReady);
    EXPECT_GE(s->mBank, 0);
    EXPECT_EQ(PATHI_unloadbank(t, 2), 0);
    // The same slot is examined after unloading: it must be free for another sub-bank, and the
    // memory charged for this one must be given back.
    EXPECT_EQ(s->mIndex, -1);
    EXPECT_EQ(t->mMemoryUsed[0], 0u);
}

} // namespace
