// Effect presets on the FX buses, measured on the mixer's integer output:
// configuration choice, channel maps and copies, stacked presets on one bus,
// switching a bus off, refused graphs and the preset check's faults.
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"
#include "tools/snd/fx_preset_writer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Plays small effect presets through the mixer with no voice started and compares its integer
// output with values worked out by hand. The fixture's Create opens the sound heap on one static
// buffer and the mixer on top of it, Slice fills bus 0's wet buffer and mixes one slice into mOut,
// and TearDown closes mixer and heap in that order. Presets start as specs, are turned into bytes
// by kltools, and go to MIX_initreverb, or to SNDFX_checkpreset where only the bytes matter. Index
// n of a spec array holds configuration n + 1.
alignas(64) u8 sFxHeap[256 * 1024];

using Configs = std::array<kltools::FxConfigSpec, kFxConfigs>;

// A source straight into a gain of `level` (256 = 1.0) on output 1.
kltools::FxConfigSpec Gain(int16_t level, uint8_t output = 1) {
    kltools::FxConfigSpec c;
    c.mModules = {{kFxSource, 0, {}}, {kFxGain, output, {level, 0, 0}}};
    // A connection lists source module, destination module, source output and destination input.
    // Modules count from 0, outputs and inputs from 1, so this one joins the source's output 1 to
    // the gain's input 1.
    c.mConnections = {{0, 1, 1, 1}};
    return c;
}

// mOuts offers four buffers whatever the channel count. The mixer writes only those of the
// channels it was created with, so after Create(2) the last two stay zero.
struct FxBus : ::testing::Test {
    s32 mOut[4][kMixSlice]{};
    s32* mOuts[4] = {mOut[0], mOut[1], mOut[2], mOut[3]};
    // A failed assertion returns from Create alone and the test body still runs, so the first
    // failure in the log is the one to read.
    void Create(int channels) {
        ASSERT_EQ(SNDMEMI_init(sFxHeap, sizeof(sFxHeap)), 1);
        MIXINITPARAMS p{32000, nullptr, 2, static_cast<u8>(channels), 0};
        ASSERT_EQ(MIX_create(&p), 0);
        MIX_reset();
    }
    void TearDown() override {
        MIX_destroy();
        SNDMEMI_restore();
    }
    // One slice with the bus holding `x` in every frame (as the callback writes it).
    void Slice(float x) {
        // Fetched again for each slice, because a bus has a buffer only while a preset is on it.
        float* wet = MIX_getwetbuffer(0);
        ASSERT_NE(wet, nullptr);
        for (int k = 0; k < kMixSlice; ++k) wet[k] = x;
        MIX_audioslice(mOuts, kMixSlice);
    }
};

TEST_F(FxBus, ConfigurationTwoOnFourChannelsFeedsPairs) {
    Create(4);
    kltools::FxConfigSpec c;
    // source -> splitter -> gain 1.0 (output 1) and gain 2.0 (output 2)
    c.mModules = {{kFxSource, 0, {}}, {kFxSplitter, 0, {}}, {kFxGain, 1, {256, 0, 0}}, {kFxGain, 2, {512, 0, 0}}};
    c.mConnections = {{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 2, 1}};
    Configs configs;
    // Only configuration 2 is filled, so the choice has to settle for it although four channels
    // are there.
    configs[1] = c;
    std::vector<uint8_t> preset = kltools::WriteFxPreset(configs);
    EXPECT_EQ(SNDFX_chooseconfig(preset.data(), 4), 2);
    BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, preset.data());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->mConfig, 2);
    EXPECT_EQ(sndmix.mBusMode[0], 1);
    Slice(100.0f);
    // Each gain gets the splitter's full signal, not half of it: 100 x 256 / 256 = 100 on output 1
    // and 100 x 512 / 256 = 200 on output 2.
    for (int k : {0, 50, 95}) {
        EXPECT_EQ(mOut[0][k], 100);
        EXPECT_EQ(mOut[1][k], 100) << "output 1 copied to channel 1";
        EXPECT_EQ(mOut[2][k], 200);
        EXPECT_EQ(mOut[3][k], 200) << "output 2 copied to channel 3";
    }
    MIX_restorereverb(0, in);
}

TEST_F(FxBus, ConfigurationOneOnTwoChannelsFeedsBoth) {
    Create(2);
    Configs configs;
    configs[0] = Gain(256);
    std::vector<uint8_t> preset = kltools::WriteFxPreset(configs);
    BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, preset.data());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->mConfig, 1);
    // A negative level shows that the sign survives the float path and the conversion to integers.
    Slice(-300.0f);
    EXPECT_EQ(mOut[0][10], -300);
    EXPECT_EQ(mOut[1][10], -300);
}

// The sample disc's reverb presets: each hears its input once, a quarter as
// loud, one echo line later (16 samples times the prime at or above
// rate x (ms / 16) / 1000).
TEST_F(FxBus, AnEchoPresetRepeatsItsInputOnceOneLineLaterOnBothChannels) {
    Create(2);
    // At 32000 Hz, 80 ms gives 32000 x 5 / 1000 = 160; the prime at or above it is 163, and 16 x
    // 163 = 2608 samples.
    const struct {
        int mMs, mSamples;
    } cases[] = {{16, 16 * 37}, {80, 16 * 163}, {144, 16 * 293}};
    for (const auto& c : cases) {
        std::vector<uint8_t> preset = kltools::BuildEchoFxPreset(c.mMs);
        DataFault f;
        ASSERT_TRUE(SNDFX_checkpreset(preset.data(), u32(preset.size()), &f)) << f.mText;
        BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, preset.data());
        ASSERT_NE(in, nullptr);
        std::vector<int> heard[2];
        // Runs at least one whole slice past the end of the echo, so that a second repeat directly
        // behind it would be noticed.
        for (int slice = 0; slice * kMixSlice < c.mSamples + 2 * kMixSlice; ++slice) {
            Slice(slice == 0 ? 1000.0f : 0.0f);
            for (int ch = 0; ch < 2; ++ch) heard[ch].insert(heard[ch].end(), mOut[ch], mOut[ch] + kMixSlice);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < int(heard[ch].size()); ++k) {
                const bool echo = k >= c.mSamples && k < c.mSamples + kMixSlice;
                EXPECT_EQ(heard[ch][size_t(k)], echo ? 250 : 0) << c.mMs << " ms, channel " << ch << " sample " << k;
                // The first mismatch ends the scan of this channel; a shifted echo would otherwise
                // report hundreds of failures.
                if (heard[ch][size_t(k)] != (echo ? 250 : 0)) break;
            }
        MIX_restorereverb(0, in);
    }
}

TEST_F(FxBus, ASplittersTwoNibblesAreTwoOutputsOfOneSignal) {
    Create(2);
    Configs configs;
    // 0x21 names outputs 1 and 2 in its two nibbles, and no module follows the splitter. On two
    // channels configuration 2 puts output 1 on channel 0 and output 2 on channel 1.
    configs[1].mModules = {{kFxSource, 0, {}}, {kFxGain, 0, {512, 0, 0}}, {kFxSplitter, 0x21, {}}};
    configs[1].mConnections = {{0, 1, 1, 1}, {1, 2, 1, 1}};
    std::vector<uint8_t> preset = kltools::WriteFxPreset(configs);
    ASSERT_NE(MIX_initreverb(32000, 0, preset.data()), nullptr);
    // Each slice has its own level, so a copy left from the slice before would show: slice 2 must
    // read 4 on both channels, where a stale copy would read 2.
    for (int slice = 1; slice <= 3; ++slice) {
        Slice(float(slice));
        EXPECT_EQ(mOut[0][7], 2 * slice) << "output 1, slice " << slice;
        EXPECT_EQ(mOut[1][7], 2 * slice) << "output 2 gets the kept copy of the same slice";
    }
}

TEST_F(FxBus, StackedPresetsShareTheInputAndTheLastRemovalSwitchesTheBusOff) {
    Create(2);
    Configs a, b;
    a[0] = Gain(256);
    b[0] = Gain(512);
    std::vector<uint8_t> pa = kltools::WriteFxPreset(a), pb = kltools::WriteFxPreset(b);
    BUSNODE_INSTANCE* ia = MIX_initreverb(32000, 0, pa.data());
    BUSNODE_INSTANCE* ib = MIX_initreverb(32000, 0, pb.data());
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    float* wet = MIX_getwetbuffer(0);
    // 10 x 1.0 from the first preset plus 10 x 2.0 from the second makes 30. Clearing the bus
    // between the two would lose one of the parts.
    Slice(10.0f);
    EXPECT_EQ(mOut[0][0], 30) << "both read the same input: the bus is cleared after both";
    EXPECT_EQ(mOut[1][95], 30);
    for (int k = 0; k < kMixSlice; ++k) ASSERT_EQ(wet[k], 0.0f) << "cleared for the next slice";
    // Called directly rather than through Slice, so nothing is written to the bus beforehand and
    // silence must come out.
    MIX_audioslice(mOuts, kMixSlice);
    EXPECT_EQ(mOut[0][0], 0);

    MIX_restorereverb(0, ia);
    EXPECT_EQ(sndmix.mBusMode[0], 1) << "one preset left";
    Slice(10.0f);
    EXPECT_EQ(mOut[0][0], 20);
    MIX_restorereverb(0, ib);
    EXPECT_EQ(sndmix.mBusMode[0], 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr) << "the callback has nothing to write into";
    MIX_restorereverb(0, ib); // not on the bus any more: nothing happens
}

TEST_F(FxBus, RefusedPresetsChangeNothing) {
    Create(2);
    struct Case {
        const char* mWhat;
        Configs mConfigs;
    };
    std::vector<Case> cases;
    {
        Configs c;
        c[3] = Gain(256); // only a 4-channel variant
        cases.push_back({"no configuration up to the channel count", c});
    }
    {
        Configs c;
        c[0] = Gain(256);
        c[0].mConnections[0].mDestination = 2;
        cases.push_back({"connection to a module out of range", c});
    }
    {
        Configs c;
        c[0] = Gain(256);
        c[0].mConnections[0].mSourceOutput = 3;
        cases.push_back({"source output 3", c});
    }
    {
        Configs c;
        c[0].mModules = {{kFxSource, 0, {}}, {kFxMixer, 1, {}}, {kFxGain, 0, {256, 0, 0}}};
        // The gain's output returns to the mixer's input 2 while the mixer feeds the gain, so
        // neither of them can run first.
        c[0].mConnections = {{0, 1, 1, 1}, {2, 1, 1, 2}, {1, 2, 1, 1}};
        cases.push_back({"a cycle through the mixer", c});
    }
    {
        Configs c;
        c[0].mModules = {{kFxSource, 0, {}}, {kFxMixer, 1, {}}};
        c[0].mConnections = {{0, 1, 1, 1}, {0, 1, 1, 2}};
        cases.push_back({"one output read twice", c});
    }
    for (const Case& k : cases) {
        std::vector<uint8_t> preset = kltools::WriteFxPreset(k.mConfigs);
        EXPECT_EQ(MIX_initreverb(32000, 0, preset.data()), nullptr) << k.mWhat;
        EXPECT_EQ(sndmix.mBusMode[0], 0) << k.mWhat;
        EXPECT_EQ(MIX_getwetbuffer(0), nullptr) << k.mWhat;
        DataFault f;
        // The first case is well formed and merely does not fit two channels: the check accepts it
        // and MIX_initreverb refuses it. The other four are faults of the graph itself and must
        // fail both.
        bool structural = std::string(k.mWhat).rfind("no configuration", 0) != 0;
        EXPECT_EQ(SNDFX_checkpreset(preset.data(), static_cast<u32>(preset.size()), &f), !structural) << k.mWhat;
    }
    // A valid preset, so that the bus number is the one reason left for refusing it.
    Configs ok;
    ok[0] = Gain(256);
    std::vector<uint8_t> preset = kltools::WriteFxPreset(ok);
    EXPECT_EQ(MIX_initreverb(32000, 1, preset.data()), nullptr) << "no such bus";
}

TEST_F(FxBus, TheLargestPresetReachesEveryChannelThroughItsSplitterTree) {
    Create(4);
    std::vector<uint8_t> preset = kltools::BuildLargestFxPreset();
    BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, preset.data());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->mConfig, 4);
    int heard[4] = {};
    // One loud slice and 39 silent ones. Counting non-zero samples asks that each channel sounds
    // for more than 100 of them without fixing the exact output of the effects.
    for (int slice = 0; slice < 40; ++slice) {
        Slice(slice == 0 ? 8000.0f : 0.0f);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < kMixSlice; ++k) heard[c] += mOut[c][k] != 0;
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(heard[c], 100) << "channel " << c;
}

TEST(FxPresetCheck, BadCountsAndOffsetsAreNamed) {
    std::vector<uint8_t> good = kltools::BuildLargestFxPreset();
    DataFault f;
    ASSERT_TRUE(SNDFX_checkpreset(good.data(), static_cast<u32>(good.size()), &f)) << f.mText;

    // The buffer is whole but the size passed is 40, so the check has to go by the size and not by
    // the contents.
    ASSERT_FALSE(SNDFX_checkpreset(good.data(), 40, &f));
    EXPECT_STREQ(f.mText, "effect preset: 40 bytes, shorter than its header");

    std::vector<uint8_t> cut(good.begin(), good.end() - 5);
    ASSERT_FALSE(SNDFX_checkpreset(cut.data(), static_cast<u32>(cut.size()), &f));
    EXPECT_GT(f.mOffset, 56u);
    EXPECT_NE(std::string(f.mText).find("past the end"), std::string::npos) << f.mText;

    std::vector<uint8_t> count = good;
    // The module counts are big-endian words from offset 8, one per configuration, so
    // configuration 4 has its count at 8 + 4 x 3 = 20, the offset the fault must name.
    count[8 + 4 * 3] = 0x10; // configuration 4: 0x10000000 modules
    ASSERT_FALSE(SNDFX_checkpreset(count.data(), static_cast<u32>(count.size()), &f));
    EXPECT_EQ(f.mOffset, 20u);

    std::vector<uint8_t> type = good;
    type[56] = 10; // configuration 1 is empty, configuration 2's first record
    ASSERT_FALSE(SNDFX_checkpreset(type.data(), static_cast<u32>(type.size()), &f));
    EXPECT_EQ(f.mOffset, 56u);
    EXPECT_STREQ(f.mText, "effect preset: unknown module type 10");

    // A preset without any configuration is a fault of the data, unlike one whose only
    // configuration needs more channels than the mixer has.
    Configs none;
    std::vector<uint8_t> empty = kltools::WriteFxPreset(none);
    ASSERT_FALSE(SNDFX_checkpreset(empty.data(), static_cast<u32>(empty.size()), &f));
}

TEST(FxPresetTables, MapAndCopyRows) {
    // Outputs and the returned channels count from 1, and 0 means that the output goes nowhere.
    // {2, 4, 2, 3} puts output 2 on the third channel, which is mOut[2] in the four-channel test.
    struct { int config, channels, output, channel; } map[] = {
        {1, 1, 1, 1}, {1, 4, 1, 1}, {2, 2, 2, 2}, {2, 4, 2, 3}, {3, 4, 2, 0}, {3, 5, 1, 2}, {4, 5, 4, 5}, {6, 6, 6, 6},
        {2, 1, 1, 0}, {4, 2, 1, 0}};
    for (auto m : map) EXPECT_EQ(SNDFX_mapchannel(m.config, m.channels, m.output), m.channel) << m.config << m.channels;
    // Here the channel counts from 0 and bit n stands for channel n: {2, 4, 2, 0b1000} copies
    // channel 2 to channel 3.
    struct { int config, channels, c; u32 bits; } copy[] = {
        {1, 2, 0, 0b10}, {1, 6, 0, 0b111110}, {2, 4, 0, 0b10}, {2, 4, 2, 0b1000}, {2, 5, 0, 0b110},
        {2, 6, 3, 0b10000}, {3, 4, 2, 0b1000}, {3, 5, 1, 0b100}, {4, 5, 0, 0b10}, {4, 4, 0, 0}, {5, 6, 0, 0}};
    for (auto c : copy) EXPECT_EQ(SNDFX_copyto(c.config, c.channels, c.c), c.bits) << c.config << c.channels << c.c;
}

} // namespace
