// Stitched one-shots: banks loaded and refused, the choice of a stitch,
// each sample sounding one frame after its request, pruning by priority,
// the start order, randomised volume, wrapped azimuth, the fixed limits of
// the pools, queues and playing lists, and a bank's unloading.
#include "audio/system/stitch_playback.h"

#include "audio/sfx/stitch_test_support.h"
#include "foundation/memory/slot_pool.h"

#include <gtest/gtest.h>

namespace {

using kltools::StitchSpec;

// Gives the tests below a running audio system with the stitch modules registered but no stitch
// bank loaded. A test loads its own bank, wraps a stitch from it and calls Play, which only queues
// requests. The player's Update then starts them, and the wrapper's own Update lets go of samples
// that have ended. Those are two different calls, and several tests depend on making one without
// the other.
class Stitches : public kltest::StitchFixture {};

TEST_F(Stitches, TheSampleBankListsItsStitchesByTypeAndAnIndexOutsideTheListGivesTheFirst) {
    LoadBytes(kltools::BuildSampleStitchBank());
    EXPECT_EQ(cSTICH_PlayBack::GetStichCount(STICH_TYPE_COLLISION), kltools::kSampleCollisionStitches);
    EXPECT_EQ(cSTICH_PlayBack::GetStichCount(STICH_TYPE_WOOSH), kltools::kSampleWooshStitches);
    EXPECT_EQ(cSTICH_PlayBack::GetStich(STICH_TYPE_2, 0), nullptr) << "no bank of the type: null, the callers check";
    const SND_Stich* first = cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, 0);
    ASSERT_NE(first, nullptr);
    // One index below the list and two past its end all fall back to the first stitch. Null is
    // kept for a type that has no stitches at all, as STICH_TYPE_2 shows above.
    for (int index : {-1, 90, 1000}) EXPECT_EQ(cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, index), first) << index;
    const SND_Stich* loud = cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 2);
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->mType, 0);
    const SND_SampleRef* r = cSTICH_PlayBack::GetSampleRefs(*loud);
    EXPECT_EQ(r[0].mVolume, kltools::kSampleImpactLevelVolumes[2]);
    // Index 57 is inside the list, and its first sample carries the id 57, so a fallback to the
    // first stitch would show up here.
    EXPECT_EQ(cSTICH_PlayBack::GetSampleRefs(*cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, 57))[0].mID, 57u);
}

TEST_F(Stitches, ABadRecordIsRefusedAndTheRecordsBeforeItStay) {
    struct Case {
        const char* mWhat;
        StitchSpec mBad;
    };
    // One sample too many: the limit tests further down load stitches of 18 samples and play them.
    StitchSpec tooMany = Stitch(0, std::vector<int>(19, 1));
    StitchSpec badType = Stitch(0, {1});
    badType.mType = 3;
    StitchSpec shortRefs = Stitch(0, {1, 1});
    // Two references are written but three declared, so the reference chunk holds 40 bytes where
    // 20 x 3 = 60 are expected.
    shortRefs.mDeclaredSamples = 3;
    StitchSpec badSample = Stitch(1, {1});
    badSample.mSamples[0].mType = 7;
    const Case cases[] = {{"19 samples", tooMany}, {"type 3", badType}, {"20 x count bytes", shortRefs}, {"sample type 7", badSample}};
    for (const Case& c : cases) {
        // Empties the lists left by the previous case, since the count of 2 below is of everything
        // loaded. The refusal counter is not reset, so it is read before each load and compared as
        // a difference.
        cSTICH_PlayBack::Get()->DestroyAllStichs();
        const int refused = cSTICH_PlayBack::sRecordsRefused;
        // The bad record is third of four. A total of 2 means that loading stops there: the good
        // record after it is not taken either. Load also expects the loader to return 1, so a
        // refused record does not make the whole bank fail.
        Load({Stitch(0, {1}), Stitch(1, {1}), c.mBad, Stitch(0, {1})});
        EXPECT_EQ(cSTICH_PlayBack::sRecordsRefused, refused + 1) << c.mWhat;
        EXPECT_EQ(cSTICH_PlayBack::GetStichCount(STICH_TYPE_COLLISION) + cSTICH_PlayBack::GetStichCount(STICH_TYPE_WOOSH), 2)
            << c.mWhat;
    }
    // A header whose reference chunk would lie past the container's end.
    cSTICH_PlayBack::Get()->DestroyAllStichs();
    std::vector<uint8_t> bytes = kltools::WriteStitchBank({Stitch(0, {1}), Stitch(0, {1})});
    const uint32_t cut = uint32_t(bytes.size() - 8 - 28 - 8); // the second record's header only
    // The container's size field sits at byte 4 and leaves out its own 8-byte header, which is why
    // the buffer is then resized to 8 + cut. Field and buffer have to agree, so that the second
    // record is at fault and not the container.
    std::memcpy(bytes.data() + 4, &cut, 4);
    bytes.resize(8 + cut);
    LoadBytes(bytes);
    EXPECT_EQ(cSTICH_PlayBack::GetStichCount(STICH_TYPE_COLLISION), 1);
    // Other chunks are not the loader's.
    bChunk other{0x8003B600u, 0};
    // Zero means the chunk was not taken; for a stitch bank both functions give 1.
    EXPECT_EQ(LoaderSoundStichs(&other), 0);
    EXPECT_EQ(UnloaderSoundStichs(&other), 0);
}

TEST_F(Stitches, EachSampleSoundsOneFrameAfterItsRequestAndTheStitchEndsWithItsLastSample) {
    Load({Stitch(0, {5, 5, 5})});
    // Made on the heap so that the test can delete it while its samples are still sounding and
    // then look at the playing list.
    cStichWrapper* w = new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0));
    ASSERT_NE(w, nullptr);
    w->Play(32767, 4096, 0);
    // The stitch counts as playing from the request on, a frame before any of its samples has an
    // instance.
    EXPECT_TRUE(w->IsPlaying());
    EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(0), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->GetSample(i)->GetInstance(), nullptr) << "nothing reaches the sound engine yet";
    cSTICH_PlayBack::Get()->Update(0.016f);
    EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(0), 0);
    ASSERT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(w->GetSample(i)->GetInstance(), nullptr) << i;
        EXPECT_EQ(w->GetSample(i)->GetState(), cSampleWarpper::kPlaying) << i;
    }
    SND_Params p;
    w->Update(&p);
    EXPECT_TRUE(w->IsPlaying());
    delete w;
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 0) << "deleting the wrapper ends its samples";
}

TEST_F(Stitches, RequestsStartNewestFirstWithinATypeAndEveryTypeStartsInTheSameFrame) {
    Load({Stitch(0, {5}), Stitch(0, {5}), Stitch(1, {5})});
    // Stitches 0 and 1 share the collision type and so one queue, while the third is a woosh with
    // a queue of its own. The order is therefore only compared between a and b.
    cStichWrapper a(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0)), b(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 1)),
        c(*cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, 0));
    a.Play(32767, 4096, 0);
    b.Play(32767, 4096, 0);
    c.Play(32767, 4096, 0);
    cSTICH_PlayBack::Get()->Update(0.016f);
    ASSERT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 2);
    EXPECT_EQ(cSTICH_PlayBack::GetPlaying(0, 0), b.GetSample(0)) << "the newest request first";
    EXPECT_EQ(cSTICH_PlayBack::GetPlaying(0, 1), a.GetSample(0));
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(1), 1);
}

TEST_F(Stitches, AnExcessIsPrunedLevelByLevelQueuedRequestsOldestFirstThenPlayingSamples) {
    // 24 collision samples playing (eight stitches of three), the first of
    // each stitch of priority 0; then three more asked for.
    Load({Stitch(0, {0, 5, 5}), Stitch(0, {0, 1, 5}), Stitch(0, {5, 5, 5})});
    std::vector<cStichWrapper*> playing;
    for (int i = 0; i < 8; ++i) {
        // One stitch is started per frame, so the playing list follows the order of the wrappers:
        // the priority-0 sample of playing[0] comes before that of playing[1]. The checks on which
        // sample is pruned first depend on this.
        playing.push_back(new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0)));
        playing.back()->Play(32767, 4096, 0);
        cSTICH_PlayBack::Get()->Update(0.016f);
    }
    ASSERT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 24);
    // An excess of 2 at level 0: its own priority-0 request (the queue
    // first), then the first priority-0 sample of the playing list.
    cStichWrapper own(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 1));
    // With 24 playing and 3 requested there are 27 samples for a list that holds 25, hence the
    // excess of 2. One queued request and one playing sample go, which leaves 2 + 23 = 25.
    own.Play(32767, 4096, 0);
    EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(0), 2);
    EXPECT_EQ(own.GetSample(0)->GetState(), cSampleWarpper::kIdle);
    EXPECT_EQ(own.GetSample(1)->GetState(), cSampleWarpper::kQueued) << "priority 1: not reached";
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 23);
    EXPECT_EQ(playing[0]->GetSample(0)->GetState(), cSampleWarpper::kIdle);
    EXPECT_EQ(playing[1]->GetSample(0)->GetState(), cSampleWarpper::kPlaying);
    // Takes back the two requests still queued, so that the next step starts from the 23 playing
    // samples alone.
    own.Destroy();
    // Requests of priority 5 with 23 playing: one excess, the next priority-0 sample.
    cStichWrapper high(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 2));
    // 23 playing and 3 requested make 26, one over the 25. The queue has nothing of priority 0 to
    // give up this time, so the sample comes from the playing list: 22 + 3 = 25.
    high.Play(32767, 4096, 0);
    EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(0), 3);
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 22);
    EXPECT_EQ(playing[1]->GetSample(0)->GetState(), cSampleWarpper::kIdle);
    EXPECT_EQ(playing[2]->GetSample(0)->GetState(), cSampleWarpper::kPlaying);
    SND_Params p;
    // Pruning only turned the sample idle. The wrapper empties the place in its own Update, and
    // the stitch goes on because its two priority-5 samples still sound.
    playing[0]->Update(&p);
    EXPECT_EQ(playing[0]->GetSample(0), nullptr) << "a pruned sample leaves its wrapper at the next update";
    EXPECT_TRUE(playing[0]->IsPlaying());
    for (cStichWrapper* w : playing) delete w;
}

TEST_F(Stitches, AStitchWhoseSamplesAllFailStaysPlayingUntilItsOwnersNextUpdate) {
    Load({Stitch(0, {5, 5})});
    SNDAEMS_removemodulebank(mBank); // no module answers: no instance
    // TearDown removes the bank only for a handle of 0 or more, so this keeps it from being
    // removed a second time.
    mBank = -1;
    cStichWrapper w(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0));
    w.Play(32767, 4096, 0);
    cSTICH_PlayBack::Get()->Update(0.016f);
    // The request has left the queue without getting an instance, and the sample is idle again.
    // The wrapper does not learn of it until its own Update runs.
    EXPECT_EQ(w.GetSample(0)->GetState(), cSampleWarpper::kIdle);
    EXPECT_TRUE(w.IsPlaying());
    SND_Params p;
    w.Update(&p);
    EXPECT_FALSE(w.IsPlaying());
}

TEST_F(Stitches, RandomisedVolumeUsesTheRangesMagnitudeAndAzimuthOffsetsWrap) {
    StitchSpec s = Stitch(0, {5});
    s.mSamples[0].mVolume = 20000;
    s.mSamples[0].mVolumeRange = -200;
    s.mSamples[0].mPitchRange = 100;
    s.mSamples[0].mAzimuth = 10000;
    Load({s});
    // The offsets are random, so the bounds are tried on six draws. Both ranges only lower the
    // value: volume falls in 19801..20000 and pitch in 3997..4096, the full range itself never
    // being reached.
    for (int i = 0; i < 6; ++i) {
        cStichWrapper w(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0));
        SND_Params p;
        p.mAzimuth = 60000;
        w.Play(&p);
        cSTICH_PlayBack::Get()->Update(0.016f);
        const cSampleWarpper* sample = w.GetSample(0);
        ASSERT_NE(sample->GetInstance(), nullptr);
        EXPECT_GT(sample->GetVolume(), 20000 - 200);
        EXPECT_LE(sample->GetVolume(), 20000);
        EXPECT_GT(sample->GetPitch(), 4096 - 100);
        EXPECT_LE(sample->GetPitch(), 4096);
        // 60000 from the caller and 10000 from the sample make 70000, which wraps at 65536 to
        // 4464.
        EXPECT_EQ(sample->GetInstance()->Get(Csis::StitchSampleBinding::Az), 4464);
        // Two full levels multiply to 32766, not 32767, because the shift drops the fraction. A
        // sample volume of 20000 thus reaches the module as 19998. The order of the shifts matters
        // for an exact match.
        EXPECT_EQ(sample->GetInstance()->Get(Csis::StitchSampleBinding::Vol), (sample->GetVolume() * ((32767 * 32767) >> 15)) >> 15);
    }
}

TEST_F(Stitches, TheListsQueuesAndSamplePlayersHoldTheirLimitsAndTheWrappersGrow) {
    // Samples of priority 11 are never pruned: 54 requests of one type.
    Load({Stitch(0, std::vector<int>(18, 11))});
    std::vector<cStichWrapper*> ws;
    for (int i = 0; i < 3; ++i) {
        ws.push_back(new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0)));
        ws.back()->Play(32767, 4096, 0);
    }
    // Three stitches of 18 ask for 54. The first two fill 36 places, and only 7 samples of the
    // third still fit in the 43.
    EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(0), cSTICH_PlayBack::kMaxQueued) << "the 44th request is not queued";
    cSTICH_PlayBack::Get()->Update(0.016f);
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(0), cSTICH_PlayBack::kMaxPlaying) << "the 26th sample is not started";
    for (cStichWrapper* w : ws) delete w;
    ws.clear();
    // 129 requests held in the three queues take every sample player; the
    // pool does not grow, and a further sample is left out of its stitch.
    cSTICH_PlayBack::Get()->DestroyAllStichs();
    Load({Stitch(0, std::vector<int>(18, 11)), Stitch(1, std::vector<int>(18, 11)), Stitch(2, std::vector<int>(18, 11))});
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i) {
            ws.push_back(new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE(t), 0)));
            ws.back()->Play(32767, 4096, 0);
        }
    // Three full queues of 43 hold 129 requests. They are held because no Update runs in between,
    // which would move requests to the playing lists.
    EXPECT_EQ(bCountFreeSlots(cSTICH_PlayBack::mSampleRefSlotPool), 0);
    cStichWrapper more(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0));
    more.Play(32767, 4096, 0);
    // Play goes through without a free sample player; the stitch simply has no sample in that
    // place.
    EXPECT_EQ(more.GetSample(0), nullptr);
    EXPECT_EQ(bCountTotalSlots(cSTICH_PlayBack::mSampleRefSlotPool), cSTICH_PlayBack::kSamplePlayers);
    for (cStichWrapper* w : ws) delete w;
    ws.clear();
    // The wrappers come from a pool of their own, which may grow where that of the sample players
    // may not. None of these 50 is played, so only the wrapper pool is put under pressure.
    for (int i = 0; i < 50; ++i) ws.push_back(new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 0)));
    for (cStichWrapper* w : ws) EXPECT_NE(w, nullptr);
    EXPECT_GT(bCountTotalSlots(cSTICH_PlayBack::mStitchSlotPool), cSTICH_PlayBack::kStitchWrappers);
    for (cStichWrapper* w : ws) delete w;
}

TEST_F(Stitches, UnloadingABankEmptiesEveryQueueAndListAndStopsTheWrappersInIt) {
    bChunk* bank = Load({Stitch(0, {5}), Stitch(1, {5}), Stitch(2, {5})});
    cStichWrapper* ws[3];
    for (int t = 0; t < 3; ++t) {
        ws[t] = new cStichWrapper(*cSTICH_PlayBack::GetStich(STICH_TYPE(t), 0));
        ws[t]->Play(32767, 4096, 0);
    }
    for (int t = 0; t < 3; ++t) EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(t), 1) << t;
    // The bank goes while its three requests are still queued, with no Update since Play.
    EXPECT_EQ(UnloaderSoundStichs(bank), 1);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(cSTICH_PlayBack::GetQueuedCount(t), 0) << t;
        EXPECT_EQ(cSTICH_PlayBack::GetStichCount(STICH_TYPE(t)), 0) << t;
    }
    for (cStichWrapper* w : ws) {
        EXPECT_FALSE(w->IsPlaying());
        EXPECT_EQ(w->GetStitch(), nullptr) << "nothing points into the bank that went";
        // Unloading stops the wrappers but does not delete them; they still belong to whoever made
        // them.
        delete w;
    }
    // A request left behind in a queue would be started here, from a bank that is gone.
    cSTICH_PlayBack::Get()->Update(0.016f);
    EXPECT_EQ(cSTICH_PlayBack::GetPlayingCount(0), 0);
}

} // namespace
