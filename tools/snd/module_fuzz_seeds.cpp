// Seeds of the module bank and Csis system block fuzz targets: an engine
// class (class data into a counter, a global, the class destructor) in the
// system 7 the target registers, and a system block with every entry kind.
#include "tools/snd/module_fuzz_seeds.h"

#include "tools/common/byte_writer.h"
#include "tools/snd/csis_system_writer.h"
#include "tools/snd/module_bank_writer.h"

#include <cstring>

namespace kltools {

namespace {
// Builds byte images of module banks and a system block and writes them as fuzz seeds. Both bank
// builders follow one path: fill a zeroed instance struct, copy it into the class template,
// describe the blocks as a graph over that struct's offsets, then hand the spec to the bank
// writer. Because graph, pointers and handles all address the template by offset, the struct's
// field order is part of the data. The system, names and ids in the banks agree with those in the
// system block.
std::vector<uint8_t> EngineModuleBank(uint16_t max) {
    using namespace AemsDef;
    struct Inst {
        int32_t mDestructor, mMemberData, mGlobal;
        COUNTERSTATE mCounter;
        RAMPSTATE mRamp;
        // One output word for each graph row, in row order; a new row needs another word here.
        int32_t mOutputs[5];
    } t{};
    t.mCounter = {0, 3, 0, 1, {}, 1, -1};
    t.mRamp.mRate = 4096;
    t.mRamp.mTime = 100;
    ModuleClassSpec c;
    c.mClass = {"Engine", 7, 1};
    c.mMaxInstances = max;
    c.mTemplate.resize(sizeof t);
    std::memcpy(c.mTemplate.data(), &t, sizeof t);
    uint16_t out = offsetof(Inst, mOutputs);
    // A row gives function, state offset, state size, output offset, first link and link count. A
    // link names the source row and the byte offset inside the receiving state. The counter's 0, 1
    // takes link 0, so row 1 (class data) feeds mInput; the ramp's 1, 1 takes link 1, so row 2
    // (the global) feeds mTarget.
    c.mGraph = WriteModuleGraph(sizeof(Inst),
                                {{kFnClassDestructor, 0, 4, out, 0, 0},
                                 {kFnClassData, 4, 4, uint16_t(out + 4), 0, 0},
                                 {kFnGlobalVariable, 8, 4, uint16_t(out + 8), 0, 0},
                                 {kFnCounter, offsetof(Inst, mCounter), sizeof(COUNTERSTATE), uint16_t(out + 12), 0, 1},
                                 {kFnRamp, offsetof(Inst, mRamp), sizeof(RAMPSTATE), uint16_t(out + 16), 1, 1}},
                                {{1, offsetof(COUNTERSTATE, mInput)}, {2, offsetof(RAMPSTATE, mTarget)}});
    // The 8 is the offset of mGlobal, the same word the global's graph row uses as its state.
    c.mGlobals = {{{"Rpm", 7, 2}, 8}};
    c.mHasDestructor = true;
    c.mMemberDataWords = 1;
    // Offset of mMemberData, one word long as set above.
    c.mMemberData = 4;
    ModuleBankSpec desc;
    desc.mClasses = {c};
    return WriteModuleBank(desc);
}
// Blocks reaching outside their records: a player over a sample table (no
// embedded bank: its plays fail), weighted random over its weights, an
// oscillator into a multiplexer, and the Csis blocks bound to Rpm and Hit
// (calling it, and hearing it called).
std::vector<uint8_t> EveryReachBank() {
    using namespace AemsDef;
    struct Inst {
        int32_t mDestructor, mMemberData;
        RANDOMWEIGHTEDSTATE mWeighted;
        OSCILLATORSTATE mOsc;
        MUXSTATE mMux;
        int32_t mMuxInputs[2];
        // The input and position words must directly follow the player: its graph row sizes the
        // state as everything up to mSet, and one link reaches mInputs at sizeof(PLAYERSTATE).
        PLAYERSTATE mPlayer;
        PLAYERINPUT mInputs[1];
        int32_t mPosition[2];
        SETGLOBALSTATE mSet;
        CALLFUNCTIONSTATE mCall;
        int32_t mCallTrigger, mCallParam;
        FUNCTIONSTATE mHeard;
        int32_t mHeardParams[2];
        int32_t mOutputs[9];
    } t{};
    t.mWeighted = {{}, 0, 3, 0, 1};
    t.mOsc = {3, {}, 0.0f, 100, 1000};
    t.mMux.mCount = 2;
    t.mMux.mIndex = 1;
    t.mPlayer.mKind = kPlayerNone;
    t.mPlayer.mVoice = -1;
    t.mPlayer.mInputCount = 1;
    t.mPlayer.mHasPosition = 1;
    t.mInputs[0] = {kInPitch, {}, 4096, 4096};
    t.mSet.mMax = 100000;
    t.mCall.mParamCount = 1;
    // Matches the two words of mHeardParams that follow the state.
    t.mHeard.mParamWords = 2;
    std::vector<uint8_t> weights(kWeightsAt + 3, 0);
    // Three weights that sum to 100.
    weights[kWeightsAt] = 30, weights[kWeightsAt + 1] = 30, weights[kWeightsAt + 2] = 40;
    std::vector<uint8_t> samples(4 + sizeof(AEMSSAMPLE), 0);
    samples[0] = 1;
    ModuleClassSpec c;
    c.mClass = {"Engine", 7, 1};
    c.mMaxInstances = 2;
    c.mTemplate.resize(sizeof t);
    std::memcpy(c.mTemplate.data(), &t, sizeof t);
    // Narrows offsets to the graph's 16 bits, so the struct must stay below 65,536 bytes.
    auto at = [](size_t off) { return uint16_t(off); };
    uint16_t out = at(offsetof(Inst, mOutputs));
    // The player's 1, 2 takes links 1 and 2: class data into its state input, and row 4 (the
    // multiplexer) into its first input's value. The literal sizes 16 and 20 do not follow the
    // struct, so they need changing by hand along with those states or their trailing words.
    c.mGraph = WriteModuleGraph(
        sizeof(Inst),
        {{kFnClassDestructor, 0, 4, out, 0, 0},
         {kFnClassData, 4, 4, uint16_t(out + 4), 0, 0},
         {kFnRandomWeighted, at(offsetof(Inst, mWeighted)), sizeof(RANDOMWEIGHTEDSTATE), uint16_t(out + 8), 0, 0},
         {kFnOscillator, at(offsetof(Inst, mOsc)), sizeof(OSCILLATORSTATE), uint16_t(out + 12), 0, 0},
         {kFnMux, at(offsetof(Inst, mMux)), 16, uint16_t(out + 16), 0, 1},
         {kFnPlayer, at(offsetof(Inst, mPlayer)), at(offsetof(Inst, mSet) - offsetof(Inst, mPlayer)), uint16_t(out + 20), 1, 2},
         {kFnSetGlobalVariable, at(offsetof(Inst, mSet)), sizeof(SETGLOBALSTATE), uint16_t(out + 24), 3, 1},
         {kFnCallFunction, at(offsetof(Inst, mCall)), 20, uint16_t(out + 28), 4, 1},
         {kFnFunction, at(offsetof(Inst, mHeard)), 20, uint16_t(out + 32), 0, 0}},
        {{3, 8},
         {1, offsetof(PLAYERSTATE, mStateInput)},
         {4, at(sizeof(PLAYERSTATE) + offsetof(PLAYERINPUT, mValue))},
         {1, offsetof(SETGLOBALSTATE, mInput)},
         {2, 12}});
    c.mPointers = {{offsetof(Inst, mWeighted), 0},
                   {offsetof(Inst, mPlayer) + offsetof(PLAYERSTATE, mBank), ModulePointerSpec::kBankItself},
                   {offsetof(Inst, mPlayer) + offsetof(PLAYERSTATE, mSamples), 1}};
    // Call and listener name the same function, Hit with id 3, which is what ties them together.
    c.mHandles = {{at(offsetof(Inst, mSet)), kBindGlobalVariable, {"Rpm", 7, 2}},
                  {at(offsetof(Inst, mCall)), 2, {"Hit", 7, 3}},
                  {at(offsetof(Inst, mHeard)), 2, {"Hit", 7, 3}}};
    c.mHasDestructor = true;
    c.mMemberDataWords = 1;
    c.mMemberData = 4;
    ModuleBankSpec desc;
    desc.mClasses = {c};
    // The order matters: mPointers refers to the weights as 0 and the samples as 1.
    desc.mBlobs = {weights, samples};
    return WriteModuleBank(desc);
}
} // namespace

bool WriteModuleFuzzSeeds(const std::string& root) {
    // These ids must stay equal to the banks' own: Engine 1, Rpm 2, Hit 3, all in system 7.
    CsisSystemSpec sys{7, {{"Hit", 3}, {"Scrape", 4}}, {{"Engine", 1}}, {{"Rpm", 2, 900}}};
    // The first failed write ends the chain, leaving the later seeds unwritten and returning
    // false.
    return WriteFileBytes(root + "/fuzz_module_bank/engine", EngineModuleBank(2)) &&
           WriteFileBytes(root + "/fuzz_module_bank/engine_single", EngineModuleBank(1)) &&
           WriteFileBytes(root + "/fuzz_module_bank/every_reach", EveryReachBank()) &&
           WriteFileBytes(root + "/fuzz_csis_system/every_kind", WriteCsisSystem(sys));
}

} // namespace kltools
