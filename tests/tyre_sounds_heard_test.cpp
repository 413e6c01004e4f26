// The skip-fe race driven by a pad script (hard braking, then over the grass
// and the rumble strip inside the first corner) heard through --audio-out
// beside the audio trace: each wheel's squeal sounds while its slip is past
// what its tyre tolerates and not before; the rumble sounds while a wheel is
// on the strip and not before; each side's roll sounds at the tone of the
// surface under it; and each gear change is followed by the shift sample.
#include "tests/heard_tyres.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace heard;

class TyreSoundsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One run for the suite's tests, made once (the ctest fixture shared_run_tyre_sounds) and read by each.
        sRun = new HeardRun(heard::SharedHeardRun(KL_KERBLINE, KL_SAMPLE_DISC, KL_TYRE_SOUNDS_DIR, KL_TYRE_SOUNDS_ARGS));
        sTyres = new std::map<long, Tyres>(ReadTyres(sRun->mLog));
        for (const TraceFrame& f : sRun->mTrace) sAudioAt[f.mFrame] = f.mAudio;
    }
    static void TearDownTestSuite() {
        delete sRun;
        delete sTyres;
        sRun = nullptr;
        sTyres = nullptr;
        sAudioAt.clear();
    }
    // What frame f's sound objects handed on is heard in the next two frames' audio.
    static double HeardAfter(long f, double hz) {
        if (!sAudioAt.count(f) || !sAudioAt.count(f + 2)) return 0.0;
        return Amplitude(*sRun, kFrameSamples * sAudioAt[f], kFrameSamples * sAudioAt[f + 2], hz);
    }
    // Frames whose predicate holds for them, the two before and the two after
    // (a steady state, not an edge, over all the audio heard of it).
    template <class P>
    static std::vector<long> Steady(P holds) {
        std::vector<long> out;
        for (const auto& [f, t] : *sTyres) {
            bool steady = sAudioAt.count(f + 2) != 0;
            for (long k = f - 2; k <= f + 2 && steady; ++k) steady = sTyres->count(k) && holds(sTyres->at(k));
            if (steady) out.push_back(f);
        }
        return out;
    }
    static HeardRun* sRun;
    static std::map<long, Tyres>* sTyres;
    static std::map<long, unsigned long long> sAudioAt;
};
HeardRun* TyreSoundsHeard::sRun = nullptr;
std::map<long, Tyres>* TyreSoundsHeard::sTyres = nullptr;
std::map<long, unsigned long long> TyreSoundsHeard::sAudioAt;


TEST_F(TyreSoundsHeard, EachWheelSquealsWhileItsSlipIsPastItsTyresToleranceAndNotBefore) {
    ASSERT_GE(sRun->mTrace.size(), 1060u) << sRun->mLog.substr(0, 2000);
    ASSERT_GE(sTyres->size(), 960u) << "the tyre trace";
    int squeals = 0, braking = 0;
    for (int w = 0; w < 4; ++w) {
        // "Before" ends where the slip first passes the tolerance itself: a
        // wheel just past it squeals quietly, short of the margin the steady
        // frames below are held to.
        long first = -1;
        for (const auto& [f, t] : *sTyres)
            if (std::fabs(t.mSlip[w]) > t.mTolerated[w]) {
                first = f;
                break;
            }
        for (const auto& [f, t] : *sTyres) {
            if (first >= 0 && f >= first - 2) break;
            EXPECT_LT(HeardAfter(f, SkidHz(w)), kSilent) << "wheel " << w << " frame " << f << ": before its first slip";
        }
        for (long f : Steady([w](const Tyres& t) { return Skids(t, w); })) {
            EXPECT_GT(HeardAfter(f, SkidHz(w)), kHeard) << "wheel " << w << " frame " << f << " slip " << sTyres->at(f).mSlip[w];
            ++squeals;
            if (sTyres->at(f).mSlip[w] < 0.0) ++braking;
        }
        for (long f : Steady([w](const Tyres& t) { return Grips(t, w); }))
            EXPECT_LT(HeardAfter(f, SkidHz(w)), kSilent) << "wheel " << w << " frame " << f << ": gripping";
    }
    EXPECT_GT(squeals, 30) << "the launch and the hard stop squeal";
    EXPECT_GT(braking, 20) << "locked wheels under the brakes squeal too";
}

TEST_F(TyreSoundsHeard, TheRumbleSoundsWhileAWheelIsOnTheStripAndNotBefore) {
    const double hz = kltools::kFamilyToneHz[int(kltools::SoundFamily::kRumble)];
    auto onStrip = [](const Tyres& t) { return t.mSideStrip[0] > 0 || t.mSideStrip[1] > 0; };
    long first = -1;
    for (const auto& [f, t] : *sTyres)
        if (t.mStrip[0] || t.mStrip[1] || t.mStrip[2] || t.mStrip[3]) {
            first = f;
            break;
        }
    ASSERT_GE(first, 0) << "the car never reached the rumble strip";
    for (const auto& [f, t] : *sTyres) {
        if (f >= first - 2) break;
        EXPECT_LT(HeardAfter(f, hz), kSilent) << "frame " << f << ": before the strip";
    }
    const std::vector<long> on = Steady(onStrip);
    EXPECT_GT(on.size(), 15u);
    for (long f : on) EXPECT_GT(HeardAfter(f, hz), kHeard) << "frame " << f << ": on the strip";
    for (long f : Steady([&](const Tyres& t) { return !onStrip(t); })) {
        if (f <= first) continue;
        EXPECT_LT(HeardAfter(f, hz), kSilent) << "frame " << f << ": off the strip";
    }
}

TEST_F(TyreSoundsHeard, EachSideRollsAtTheToneOfItsSurface) {
    int asphalt = 0, grass = 0;
    for (int surface : {1, 3}) {
        const double hz = kltools::RollSurfaceHz(surface);
        for (long f : Steady([surface](const Tyres& t) { return t.mSideSurface[0] == surface && t.mSideSurface[1] == surface; })) {
            if (f < 130) continue; // the car still on the grid or pulling away: the roll waits for speed
            EXPECT_GT(HeardAfter(f, hz), kHeard) << "frame " << f << " on surface " << surface;
            EXPECT_LT(HeardAfter(f, kltools::RollSurfaceHz(4 - surface)), kSilent) << "frame " << f << ": the other surface's tone";
            ++(surface == 1 ? asphalt : grass);
        }
    }
    EXPECT_GT(asphalt, 300);
    EXPECT_GT(grass, 30) << "the run crosses the grass";
}

TEST_F(TyreSoundsHeard, EachGearChangeIsFollowedByTheShiftSample) {
    const double hz = kltools::kFamilyToneHz[int(kltools::SoundFamily::kShifting)];
    // The start's change from neutral into first comes before the car's
    // gear-change bank is in (it loads once every car's sound is): from the
    // first change heard on, every change plays the shift sample.
    int changes = 0, heard = 0, lastGear = -1, lastChanges = 0, lastHeard = 0;
    for (const auto& [f, t] : *sTyres) {
        if (lastGear >= 0 && t.mGear != lastGear) {
            EXPECT_EQ(t.mChanges, lastChanges + 1) << "frame " << f << ": gear " << lastGear << " to " << t.mGear;
            if (heard > 0 || t.mChangesHeard > lastHeard) {
                ++changes;
                EXPECT_EQ(t.mChangesHeard, lastHeard + 1) << "frame " << f << ": gear " << lastGear << " to " << t.mGear;
                double loudest = 0.0;
                for (long k = f; k < f + 4; ++k) loudest = std::max(loudest, HeardAfter(k, hz));
                EXPECT_GT(loudest, kHeard) << "frame " << f << ": gear " << lastGear << " to " << t.mGear;
            }
        }
        heard = t.mChangesHeard;
        lastGear = t.mGear;
        lastChanges = t.mChanges;
        lastHeard = t.mChangesHeard;
    }
    EXPECT_GE(changes, 4) << "up through the gears, down under the brakes";
}

} // namespace
