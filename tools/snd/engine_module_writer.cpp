// The sample engine module: class data (rpm) -> table (pitch multiplier) ->
// the player's pitch input; the player's state input stays 1 (play).
#include "tools/snd/engine_module_writer.h"

#include "tools/snd/csis_system_writer.h"
#include "tools/snd/module_bank_writer.h"
#include "tools/snd/sound_bank_writer.h"

#include <cstddef>
#include <cstring>

namespace kltools {

namespace {
using namespace AemsDef;

constexpr int kEntries = kEngineModuleMaxRpm / 1000 + 1; // one per 1,000 rpm

// Offsets into this struct go into the graph and the pointer list. mInputs must directly follow
// mPlayer, as the player's node takes both as one record.
struct EngineInstance {
    s32 mReleased;   // class-destructor block: set when the game releases its instance
    s32 mRpm;        // class-data block: the member data's first word
    TABLESTATE mPitch;
    PLAYERSTATE mPlayer;
    PLAYERINPUT mInputs[2]; // pitch, volume
    s32 mOutputs[4];
};

struct PitchTable {
    AEMSTABLE mHead;
    s32 mEntries[kEntries];
};

} // namespace

std::vector<uint8_t> BuildEngineModuleBank() {
    PitchTable table{};
    table.mHead = {4, 0, uint16_t(kEntries), 0, kEngineModuleMaxRpm, 0.001f};
    // Adding half the divisor rounds to nearest: entry 3 is 4096, entry 1 is 1365 and entry 8 is
    // 10923.
    for (int i = 0; i < kEntries; ++i) table.mEntries[i] = (4096 * i * 1000 + 1500) / 3000;
    OneSampleTable samples{1, {0, {}, kPlayerBank}};

    EngineInstance t{};
    t.mPitch.mLastInput = -1; // the first rpm is always looked up
    t.mPlayer.mVoice = -1;
    t.mPlayer.mKind = kPlayerNone;
    t.mPlayer.mInputCount = 2;
    t.mPlayer.mStateInput = 1;
    t.mInputs[0] = {kInPitch, {}, 4096, 4096};
    // No wire reaches the volume input, so it stays at this start value.
    t.mInputs[1] = {kInVolume, {}, 0x7FFF, 0x7FFF};

    ModuleClassSpec c;
    c.mClass = {kEngineModuleClassName, uint16_t(kEngineModuleSystem), kEngineModuleClass};
    c.mMaxInstances = 4;
    c.mTemplate = RecordBytes(t);
    constexpr auto at = [](size_t off) { return uint16_t(off); };
    constexpr uint16_t out = at(offsetof(EngineInstance, mOutputs));
    // Nodes 0 to 3 write successive 4-byte outputs. The last two numbers of a node are its first
    // wire and its wire count: the table takes wire 0, the rpm from node 1, and the player takes
    // wire 1, the pitch from node 2.
    c.mGraph = WriteModuleGraph(
        sizeof(EngineInstance),
        {{kFnClassDestructor, 0, 4, out, 0, 0},
         {kFnClassData, 4, 4, uint16_t(out + 4), 0, 0},
         {kFnTable, at(offsetof(EngineInstance, mPitch)), sizeof(TABLESTATE), uint16_t(out + 8), 0, 1},
         {kFnPlayer, at(offsetof(EngineInstance, mPlayer)), sizeof(PLAYERSTATE) + 2 * sizeof(PLAYERINPUT),
          uint16_t(out + 12), 1, 1}},
        {{1, offsetof(TABLESTATE, mInput)},
         {2, at(sizeof(PLAYERSTATE) + offsetof(PLAYERINPUT, mValue))}});
    // The 0 and 1 are indexes into mBlobs below, so the order there, table then samples, must
    // match.
    c.mPointers = {{offsetof(EngineInstance, mPitch) + offsetof(TABLESTATE, mTable), 0},
                   {offsetof(EngineInstance, mPlayer) + offsetof(PLAYERSTATE, mBank), ModulePointerSpec::kBankItself},
                   {offsetof(EngineInstance, mPlayer) + offsetof(PLAYERSTATE, mSamples), 1}};
    c.mHasDestructor = true;
    c.mDestructorFlag = 0;
    c.mMemberDataWords = 1;
    // Offset of mRpm, just past mReleased; the class-data node uses the same 4.
    c.mMemberData = 4;

    ModuleBankSpec desc;
    desc.mClasses = {c};
    desc.mBlobs = {RecordBytes(table), RecordBytes(samples)};
    desc.mPatchBank = BuildSampleSoundBank();
    return WriteModuleBank(desc);
}

std::vector<uint8_t> BuildEngineModuleSystem() {
    return WriteCsisSystem({kEngineModuleSystem, {}, {{kEngineModuleClassName, kEngineModuleClass}}, {}});
}

} // namespace kltools
