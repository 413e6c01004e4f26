/*
 * Turns one module graph per configuration into big-endian preset bytes, and builds two kinds of
 * preset, a reverb and a single echo. Connections name modules by their index in the
 * configuration's module list, so the order in which modules are appended decides the numbers the
 * connections use. The builders fill the configurations they need, leave the rest empty, and both
 * finish in the one serializer.
 */
#include "tools/snd/fx_preset_writer.h"
#include "tools/common/byte_writer.h"

namespace kltools {

std::vector<uint8_t> WriteFxPreset(const std::array<FxConfigSpec, kFxConfigs>& configs) {
    ByteWriter w(Endian::Big);
    for (int i = 0; i < 8; ++i) w.U8(0);
    for (const FxConfigSpec& c : configs) w.U32(static_cast<uint32_t>(c.mModules.size()));
    for (const FxConfigSpec& c : configs) w.U32(static_cast<uint32_t>(c.mConnections.size()));
    for (const FxConfigSpec& c : configs) {
        for (const FxModuleSpec& m : c.mModules) {
            w.U8(m.mType);
            w.U8(m.mOutput);
            // The type and output take 2 of the record's bytes, and the rest are 16-bit fields. An
            // 8-byte record has 3, the most mFields holds.
            int fields = (SNDFX_modulesize(m.mType) - 2) / 2;
            for (int f = 0; f < fields; ++f) w.U16(static_cast<uint16_t>(m.mFields[static_cast<size_t>(f)]));
        }
        for (const FxConnectionSpec& e : c.mConnections) {
            w.U32(e.mSource);
            w.U32(e.mDestination);
            w.U8(e.mSourceOutput);
            w.U8(e.mDestinationInput);
            w.U16(0);
        }
    }
    return w.Take();
}

namespace {

// One reverb arm: low-pass, three all-pass delays (prime-ish lengths) and a gain.
void Arm(FxConfigSpec& c, uint32_t from, uint8_t fromOutput, uint8_t output, int16_t base) {
    // Taken before the arm's modules are appended, so it is the low-pass's index and first + 4 is
    // the gain's.
    uint32_t first = static_cast<uint32_t>(c.mModules.size());
    c.mModules.push_back({kFxLowPassRC, 0, {0, 6000, 256}});
    c.mModules.push_back({kFxAllPass, 0, {180, int16_t(base), 0}});
    c.mModules.push_back({kFxAllPass, 0, {160, int16_t(base + 7), 0}});
    c.mModules.push_back({kFxAllPass, 0, {140, int16_t(base + 17), 0}});
    c.mModules.push_back({kFxGain, output, {200, 0, 0}});
    c.mConnections.push_back({from, first, fromOutput, 1});
    for (uint32_t k = 0; k < 4; ++k) c.mConnections.push_back({first + k, first + k + 1, 1, 1});
}

FxConfigSpec Reverb(int outputs) {
    FxConfigSpec c;
    c.mModules.push_back({kFxSource, 0, {}});
    c.mModules.push_back({kFxHighPassFir, 0, {120, 0, 0}});
    c.mConnections.push_back({0, 1, 1, 1});
    // A tree of splitters hands the filtered input to every arm.
    uint32_t feed = 1;
    uint8_t feedOut = 1;
    for (int o = 1; o <= outputs; ++o) {
        // Each output but the last costs a splitter: its output 1 feeds this arm and its output 2
        // carries on, to the next splitter or the last arm.
        if (o < outputs) {
            uint32_t split = static_cast<uint32_t>(c.mModules.size());
            c.mModules.push_back({kFxSplitter, 0, {}});
            c.mConnections.push_back({feed, split, feedOut, 1});
            Arm(c, split, 1, static_cast<uint8_t>(o), static_cast<int16_t>(23 + 11 * o));
            feed = split;
            feedOut = 2;
        } else {
            Arm(c, feed, feedOut, static_cast<uint8_t>(o), static_cast<int16_t>(23 + 11 * o));
        }
    }
    return c;
}

} // namespace

std::vector<uint8_t> BuildLargestFxPreset() {
    std::array<FxConfigSpec, kFxConfigs> configs;
    configs[1] = Reverb(2);
    // Four outputs make 25 modules: source, high-pass, 3 splitters and 4 arms of 5.
    configs[3] = Reverb(4);
    return WriteFxPreset(configs);
}

std::vector<uint8_t> BuildEchoFxPreset(int delayMs) {
    std::array<FxConfigSpec, kFxConfigs> configs;
    const FxModuleSpec echo{kFxAllPass, 0, {0, int16_t(delayMs), 0}}; // amount 0: the line's output alone
    const FxModuleSpec level{kFxGain, 0, {kEchoFxLevel, 0, 0}};
    configs[0].mModules = {{kFxSource, 0, {}}, echo, level};
    // In mono the gain ends the chain and carries the output number; in stereo it stays 0 and the
    // splitter's nibbles name outputs 1 and 2.
    configs[0].mModules[2].mOutput = 1;
    configs[0].mConnections = {{0, 1, 1, 1}, {1, 2, 1, 1}};
    configs[1].mModules = {{kFxSource, 0, {}}, echo, level, {kFxSplitter, 0x21, {}}};
    configs[1].mConnections = {{0, 1, 1, 1}, {1, 2, 1, 1}, {2, 3, 1, 1}};
    return WriteFxPreset(configs);
}

} // namespace kltools
