// The cut-scene stream object over a scripted stream: each scene's settings,
// the item held until the scene starts, the volume from the mix, the
// language's offset table, the loop and the audio that keeps playing.
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_test_support.h"
#include "audio/system/nis_stream_format.h"
#include "audio/system/stream_channels.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/build_region.h"
#include "tools/attrib/nis_audio_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stands in for the channel behind NISStreamIO: it records what the object asks for and answers
// from fields a test sets. Time does not pass in it, so requests neither play out nor gain data
// until a test changes mQueued or mBufferedMs.
class ScriptedNISStream : public NISStreamIO {
public:
    int AddToStrmReq(const char*, long position, int hold) override {
        // Refuses before recording anything, so mHolds and mPositions count accepted requests
        // only.
        if (mRefuse) return -1;
        mPositions.push_back(position);
        mHolds.push_back(hold);
        ++mQueued;
        return mNextId++;
    }
    // Logs the pair without touching mQueued: a released item still counts as a request on the
    // channel.
    int ModifyHold(int request, int hold) override {
        mReleased.push_back({request, hold});
        return 0;
    }
    void PurgeStream() override {
        ++mPurges;
        mQueued = 0;
    }
    int GetTimeBuffered() override { return mBufferedMs; }
    void SetVol(int volume, bool ramp) override {
        mVolume = volume;
        mRamped = ramp;
    }
    void SetLowPass(int value) override { mLowPass = value; }
    // The loop reads this count and queues a follower while it is below 2.
    int GetFirstStatusValue() override { return mQueued; }

    std::vector<long> mPositions;
    std::vector<int> mHolds;
    std::vector<std::pair<int, int>> mReleased;
    // Ids start at 10, so a request id cannot be mistaken for a count or for a stream index the
    // scenes use.
    int mNextId = 10, mQueued = 0, mPurges = 0, mBufferedMs = 0, mVolume = -1, mLowPass = 0;
    bool mRamped = false;
    bool mRefuse = false; // as the game's channel answers a language without a stream file
};

// At namespace scope because the captureless lambda installed in SetUp has to read it.
int gLanguage = BuildRegion::kEnglish;

class CutSceneStream : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        AttribTest::DestroyDatabase();
        // Installed before the pack is loaded and put back only after the pack and database are
        // gone, so both live entirely under this allocator.
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAttribAlloc);
        std::vector<kltools::NISAudioDesc> scenes(5);
        // After name and index come volume, looping, keep playing, mute player car and mute AI
        // cars. An empty volume leaves the object's default of 32767.
        scenes[0] = {"Quiet", 3, 16384, {}, {}, {}, {}};
        scenes[1] = {"Loud", 9, {}, {}, {}, {}, true};
        scenes[2] = {"Loop", 4, {}, true, {}, true, {}};
        scenes[3] = {"Keep", 5, {}, {}, true, {}, {}};
        // 60 is the first index past the tables, which end at 59.
        scenes[4] = {"Outside", 60, {}, {}, {}, {}, {}};
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::NISAudioVault(scenes)}), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        mIO.SetDMixInputPtr(mInputs);
        mIO.SetDMixOutputPtr(mOutputs);
        mObject.SetDMixIOPtr(&mIO);
        mObject.SetStreamIO(&mStream);
        mOutputs[0] = 32767; // output 0, the mix's level
        gLanguage = BuildRegion::kEnglish;
        BuildRegion::gCurrentLanguage = [] { return gLanguage; };
    }
    void TearDown() override {
        BuildRegion::gCurrentLanguage = nullptr;
        mObject.SetStreamIO(nullptr);
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        AudioSystemFixture::TearDown();
    }
    // Queueing only notes the stream index as pending; the stream is asked for the item in the
    // next UpdateParams.
    void Queue(const char* scene) { mObject.QueueNISStream(stringhash32(scene), 0, nullptr); }

    AttribTest::CountingAllocator mAttribAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    ScriptedNISStream mStream;
    Velmoro::DMixIO mIO{SndID::kNISStreamObject};
    int mInputs[Velmoro::DMixIO::kInputs] = {};
    u32 mOutputs[16] = {};
    // Declared last so that it is destroyed first: its destructor calls StopStream, which still
    // writes input 0 through mIO.
    SFXObj_NISStream mObject;
};

TEST_F(CutSceneStream, AnItemIsQueuedHeldAndReleasedWhenTheSceneStarts) {
    EXPECT_TRUE(mObject.HasBufferedData()) << "nothing queued yet";
    EXPECT_FALSE(mObject.IsQueueRequestPending());
    Queue("Loud");
    EXPECT_TRUE(mObject.IsQueueRequestPending());
    EXPECT_EQ(mInputs[1], 32767) << "the other cars muted";
    EXPECT_EQ(mInputs[2], 0);
    mObject.UpdateParams(0.016f);
    ASSERT_EQ(mStream.mHolds.size(), 1u);
    EXPECT_EQ(mStream.mHolds[0], -1) << "held";
    EXPECT_FALSE(mObject.HasBufferedData()) << "not ready until the stream holds data";
    mStream.mBufferedMs = 200;
    mObject.UpdateParams(0.016f);
    EXPECT_TRUE(mObject.HasBufferedData());
    mObject.StartNIS();
    // One release only: without a loop mHeldRequest stays -1, and just the current request, id 10,
    // is let go.
    ASSERT_EQ(mStream.mReleased.size(), 1u);
    EXPECT_EQ(mStream.mReleased[0], std::make_pair(10, 0));
    EXPECT_EQ(mInputs[0], 32767);
    mObject.NISActivityDone();
    EXPECT_EQ(mStream.mPurges, 1);
    EXPECT_EQ(mInputs[0], 0);
    EXPECT_EQ(mInputs[1], 0);
    // A scene without settings, or with an index outside the tables, changes and queues nothing.
    Queue("NoSuchScene");
    Queue("Outside");
    mObject.UpdateParams(0.016f);
    EXPECT_EQ(mStream.mHolds.size(), 1u);
}

TEST_F(CutSceneStream, AStreamThatTakesNothingLeavesTheSceneSilentAndWaitedForByNothing) {
    for (const char* scene : {"Loud", "Loop"}) {
        Queue("Quiet"); // a scene heard before, its request and the wait for it left behind
        mObject.UpdateParams(0.016f);
        // The unbuffered state left here survives NISActivityDone, so the later true result must
        // come from the refusal itself.
        ASSERT_FALSE(mObject.HasBufferedData()) << scene;
        mObject.NISActivityDone();
        mStream.mRefuse = true;
        Queue(scene);
        mObject.UpdateParams(0.016f);
        EXPECT_FALSE(mObject.IsQueueRequestPending()) << scene;
        EXPECT_TRUE(mObject.HasBufferedData()) << scene << ": the cinematic need not wait";
        for (int f = 0; f < 3; ++f) mObject.UpdateParams(0.016f);
        // The one hold is Quiet's. For Loop the count of 0 would invite a follower, but the
        // refusal set the current index to -1, which blocks it.
        EXPECT_EQ(mStream.mHolds.size(), 1u) << scene << ": nothing asked again, a loop neither";
        mObject.StartNIS();
        EXPECT_TRUE(mStream.mReleased.empty()) << scene << ": no request to let go";
        mObject.NISActivityDone();
        mStream = ScriptedNISStream();
        mObject.SetStreamIO(&mStream);
    }
}

TEST_F(CutSceneStream, TheVolumeIsTheScenesShareOfTheMix) {
    const struct {
        const char* scene;
        int mix, sent;
    } cases[] = {{"Quiet", 32767, 63}, {"Loud", 32767, 127}, {"Quiet", 0, 0}};
    for (const auto& c : cases) {
        mOutputs[0] = u32(c.mix);
        Queue(c.scene);
        mObject.UpdateParams(0.016f);
        EXPECT_EQ(mStream.mVolume, c.sent) << c.scene << " at " << c.mix;
        EXPECT_TRUE(mStream.mRamped);
        EXPECT_EQ(mStream.mLowPass, 65535);
    }
    // The ramped form takes a percentage: 127, like any value from 100 up, is full.
    SndStrmWrapper w;
    for (int v : {63, 100, 127}) {
        w.SetVol(v, true);
        EXPECT_EQ(w.GetVolume(), v < 100 ? v : 100);
    }
}

TEST_F(CutSceneStream, EachLanguageReadsItsOwnTable) {
    const struct {
        int language, table;
    } cases[] = {{BuildRegion::kEnglish, 0}, {BuildRegion::kFrench, 1}, {BuildRegion::kGerman, 2},
                 {BuildRegion::kItalian, 3}, {BuildRegion::kSpanish, 4}, {BuildRegion::kJapanese, 5},
                 {BuildRegion::kRussian, 6}, {7, 0}, {BuildRegion::kPolish, 0}};
    for (const auto& c : cases) {
        gLanguage = c.language;
        // Emptied on each pass so that entry 0 is this language's request.
        mStream.mPositions.clear();
        Queue("Loud"); // index 9: the tenth entry
        mObject.UpdateParams(0.016f);
        ASSERT_EQ(mStream.mPositions.size(), 1u);
        EXPECT_EQ(mStream.mPositions[0], long(NISAudio::Offset(c.table, 9))) << "language " << c.language;
    }
    // Guards the loop above against tables that are all alike: index 9 is 1756672 in table 0 and
    // 1756672 + 2 * 16384 = 1789440 in table 2. Below index 7 the table plays no part, hence 3072
    // for all seven.
    EXPECT_NE(NISAudio::Offset(2, 9), NISAudio::Offset(0, 9));
    for (int t = 0; t < NISAudio::kTables; ++t) EXPECT_EQ(NISAudio::Offset(t, 6), 3072u);
}

TEST_F(CutSceneStream, ALoopReQueuesUntilTheSceneEnds) {
    Queue("Loop");
    EXPECT_EQ(mInputs[2], 32767) << "the player's car muted";
    // The follower is queued unheld, while the first item's id moves to mHeldRequest so that
    // StartNIS can still release it.
    mObject.UpdateParams(0.016f); // held, then at once a follower (one request queued)
    ASSERT_EQ(mStream.mHolds.size(), 2u);
    EXPECT_EQ(mStream.mHolds[1], 0);
    mObject.UpdateParams(0.016f);
    EXPECT_EQ(mStream.mHolds.size(), 2u) << "two queued: no more";
    mStream.mQueued = 1; // the first ran out
    mObject.UpdateParams(0.016f);
    EXPECT_EQ(mStream.mHolds.size(), 3u);
    EXPECT_EQ(mStream.mPositions[2], long(NISAudio::Offset(0, 4)));
    mObject.NISActivityDone();
    // The purge leaves the count at 0, below the loop's threshold of 2, so only the cleared loop
    // flag and index keep these frames from queueing again.
    for (int f = 0; f < 3; ++f) mObject.UpdateParams(0.016f);
    EXPECT_EQ(mStream.mHolds.size(), 3u) << "the purge ends the loop";
}

TEST_F(CutSceneStream, AudioThatKeepsPlayingEndsAtTheNextStop) {
    Queue("Keep");
    mObject.UpdateParams(0.016f);
    mObject.StartNIS();
    // With the keep flag set, this skips StopStream and only lifts the two car mutes.
    mObject.NISActivityDone();
    EXPECT_EQ(mStream.mPurges, 0) << "it sounds on after the scene";
    EXPECT_TRUE(mObject.KeepsPlaying());
    // An explicit stop ignores the keep flag, purges, and returns flag and volume to their
    // defaults, so the next scene inherits neither.
    mObject.StopStream();
    EXPECT_EQ(mStream.mPurges, 1);
    EXPECT_FALSE(mObject.KeepsPlaying());
    EXPECT_EQ(mObject.GetVolume(), 32767);
}

} // namespace
