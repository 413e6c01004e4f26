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
std::vector<uint8_t> EngineModuleBank(uint16_t max) {
    using namespace AemsDef;
    struct Inst {
        int32_t mDestructor, mMemberData, mGlobal;
        COUNTERSTATE mCounter;
        RAMPSTATE mRamp;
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
    c.mGraph = WriteModuleGraph(sizeof(Inst),
                                {{kFnClassDestructor, 0, 4, out, 0, 0},
                                 {kFnClassData, 4, 4, uint16_t(out + 4), 0, 0},
                                 {kFnGlobalVariable, 8, 4, uint16_t(out + 8), 0, 0},
                                 {kFnCounter, offsetof(Inst, mCounter), sizeof(COUNTERSTATE), uint16_t(out + 12), 0, 1},
                                 {kFnRamp, offsetof(Inst, mRamp), sizeof(RAMPSTATE), uint16_t(out + 16), 1, 1}},
                                {{1, offsetof(COUNTERSTATE, mInput)}, {2, offsetof(RAMPSTATE, mTarget)}});
    c.mGlobals = {{{"Rpm", 7, 2}, 8}};
    c.mHasDestructor = true;
    c.mMemberDataWords = 1;
    c.mMemberData = 4;
    ModuleBankSpec desc;
    desc.mClasses = {c};
    return WriteModuleBank(desc);
}
} // namespace

bool WriteModuleFuzzSeeds(const std::string& root) {
    CsisSystemSpec sys{7, {{"Hit", 3}, {"Scrape", 4}}, {{"Engine", 1}}, {{"Rpm", 2, 900}}};
    return WriteFileBytes(root + "/fuzz_module_bank/engine", EngineModuleBank(2)) &&
           WriteFileBytes(root + "/fuzz_module_bank/engine_single", EngineModuleBank(1)) &&
           WriteFileBytes(root + "/fuzz_csis_system/every_kind", WriteCsisSystem(sys));
}

} // namespace kltools
