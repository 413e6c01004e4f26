// The player car's sputter and engine damage heard through --audio-out in a
// --skip-fe race driven by a pad script: full throttle up the start straight,
// a lift, full throttle again into the first corner's barrier. Each sound is
// its bank's own tone. The damaged engine sounds from the crash on; in the
// steady drive before, with the damage module playing and the car intact, it
// is not heard, nor is the radiator, which fails only near a wreck. The
// sample disc gives the sputter no sound yet: the trace has the engine
// sputtering from the lift.
#include "tests/heard_tyres.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace heard;

constexpr int kFrames = 900;
constexpr long kLift = 400; // the script's lift off the throttle, which the trace has within a frame or two

struct CarSounds {
    unsigned mFlags = 0;  // the sputter object's: 0x2 sputtering, 0x4 armed
    int mDamage = -1;     // the damage module's damage word, -1 before the module is made
    int mDamageLevel = 0; // its dry level from the mix
    int mRadiator = -1;   // the radiator module's failing flag
};

struct LiftCrashRun {
    HeardRun mHeard;
    std::map<long, CarSounds> mSounds;          // frame -> the player car's sputter and damage
    std::map<long, unsigned long long> mAudio; // frame -> audio frames rendered by its end
};

LiftCrashRun RunRace() {
    const std::string dir = std::string(KL_WORK_DIR) + "/sputter_damage_heard";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    const std::string wav = dir + "/race.wav", log = dir + "/run.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save --skip-fe --frames " +
                            std::to_string(kFrames) + " --pad-script " + KL_PAD_DIR +
                            "/race_lift_crash.pad --trace-engines --trace-audio --audio-out " + wav;
    LiftCrashRun run;
    run.mHeard = RunHeard(cmd, wav, log);
    const std::string& text = run.mHeard.mLog;
    for (size_t at = 0; (at = text.find("audio: frame ", at)) != std::string::npos; ++at) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        long frame = 0;
        CarSounds s;
        if (std::sscanf(line.c_str(), "audio: frame %ld sputter 2:0: flags %u intensity %*d level %*d; damage %d blown %*d level %d; radiator %d",
                        &frame, &s.mFlags, &s.mDamage, &s.mDamageLevel, &s.mRadiator) == 5)
            run.mSounds[frame] = s;
    }
    for (const TraceFrame& f : run.mHeard.mTrace) run.mAudio[f.mFrame] = f.mAudio;
    return run;
}

TEST(SputterDamageHeard, TheDamageFollowsTheCrashNotTheDriveBeforeAndTheLiftSputters) {
    const LiftCrashRun run = RunRace();
    ASSERT_GE(run.mHeard.mTrace.size(), size_t(kFrames) - 20) << run.mHeard.mLog.substr(0, 4000);
    ASSERT_FALSE(run.mSounds.empty()) << "no sputter and damage trace";
    const auto tone = [](kltools::SoundFamily f) { return kltools::kFamilyToneHz[int(f)]; };
    const double damageHz = tone(kltools::SoundFamily::kDamage), radiatorHz = tone(kltools::SoundFamily::kRadiator);
    // The tone's level over frames [from, to), dBFS; 0 where the trace has no such frames.
    const auto level = [&](long from, long to, double hz) {
        if (!run.mAudio.count(from) || !run.mAudio.count(to)) return 0.0;
        return Dbfs(Amplitude(run.mHeard, kFrameSamples * run.mAudio.at(from), kFrameSamples * run.mAudio.at(to), hz));
    };
    const auto sounds = [&](long f) { return run.mSounds.count(f) ? run.mSounds.at(f) : CarSounds{}; };
    const auto sputtering = [&](long f) { return (sounds(f).mFlags & 0x2) != 0; };
    // A tone heard sits some 33 dB under full scale (12 dB under the engine's
    // mix); silent, the other sounds' edges leave less than -50 dBFS of it in
    // a sixth of a second.
    constexpr double kHeardDb = -40.0, kSilentDb = -50.0;
    constexpr long kHeardSpan = 5, kSilentSpan = 10;

    // The run's course: armed by the full throttle before the lift, the
    // damage module made before the crash, the first damaged frame after.
    long damaged = 0, made = 0;
    for (const auto& [f, s] : run.mSounds) {
        if (!made && s.mDamage >= 0) made = f;
        if (!damaged && s.mDamage > 0) damaged = f;
    }
    ASSERT_TRUE(sounds(kLift - 1).mFlags & 0x4) << "no full throttle up to the lift";
    ASSERT_GT(made, 0) << "the damage module was never made";
    ASSERT_GT(damaged, made + 50) << "no stretch with the damage module playing before the crash";
    ASSERT_GT(damaged, kLift + 100);
    EXPECT_GT(sounds(damaged).mDamageLevel, 0) << "the mix gives the damage no level";

    // The sputter: from the lift for as long as the trace has it (it lasts
    // until the throttle is part open again or a gear change lifts it).
    long lift = kLift;
    while (lift < kLift + 3 && !sputtering(lift)) ++lift;
    long sputterEnd = lift;
    while (sputtering(sputterEnd)) ++sputterEnd;
    ASSERT_GE(sputterEnd - lift, 60) << "the lift did not sputter for its second";

    // The drive up to the crash: no damage, though its module plays from its frame on.
    for (long f = 70; f + kSilentSpan < damaged - 2; f += kSilentSpan)
        EXPECT_LT(level(f, f + kSilentSpan, damageHz), kSilentDb) << "damage heard about frame " << f << " before the crash";

    // The damage: from its first frame on, as long as the run lasts.
    for (long f = damaged + 2; f + kHeardSpan < kFrames - 20; f += kHeardSpan)
        EXPECT_GT(level(f, f + kHeardSpan, damageHz), kHeardDb) << "no damage heard about frame " << f;
    // The radiator fails only at nine tenths of a wreck: this crash's damage leaves it off.
    EXPECT_EQ(sounds(kFrames - 30).mRadiator, 0);
    EXPECT_LT(sounds(kFrames - 30).mDamage, 29490);
    for (long f = made; f + kSilentSpan < kFrames - 20; f += kSilentSpan)
        EXPECT_LT(level(f, f + kSilentSpan, radiatorHz), kSilentDb) << "the radiator heard about frame " << f;
    std::printf("sputter from frame %ld to %ld; damage module from frame %ld, damaged from %ld (%d)\n", lift, sputterEnd,
                made, damaged, sounds(damaged).mDamage);
}

} // namespace
