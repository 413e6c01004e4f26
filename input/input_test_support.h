// Test helpers of input/: a database holding controller configurations made
// by the tools' writer, the pad layer under a script, and a clean input module
// with its sampling queue for each test.
#pragma once
#include "input/action_queue.h"
#include "input/input_calls.h"
#include "input/io_module.h"
#include "input/kpad_status_queue.h"
#include "platform/pad/pad_host.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <memory>
#include <string>
#include <vector>

namespace InputTest {

struct Config {
    const char* mName;
    std::vector<kltools::ControllerInputSpec> mInputs;
    uint32_t mRequiredMask = 0;
};

inline std::vector<uint8_t> ControllerPack(const std::vector<Config>& configs) {
    kltools::VaultWriter v("db");
    v.AddDatabase(4, {{"float", 4}, {"int", 4}, {"ControllerDataRecord", 20}});
    v.AddClass(kltools::ControllerClassSpec());
    for (const Config& c : configs) v.AddCollection(kltools::ControllerCollectionSpec(c.mName, c.mInputs, c.mRequiredMask));
    return kltools::WriteVaultPack({v.Build()});
}

// Each test: the configurations loaded, a script on the pads (empty until
// Script is called), a fresh sampling queue and input module with its four
// remote devices, updating enabled. Queues made by the test must die first.
class Fixture : public AttribTest::Fixture {
protected:
    void Load(const std::vector<Config>& configs) {
        mPack = std::make_unique<AttribTest::LoadedPack>(ControllerPack(configs), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    // The pad script from text, then the devices.
    void Script(const char* text) {
        PadScript script;
        std::string error;
        ASSERT_TRUE(ParsePadScript(text, strlen(text), "test.pad", script, error)) << error;
        PlatformPadUseScript(script);
        KPADStatusQueue::Shutdown();
        IOModule::GetIOModule()->Reset();
        IOModule::GetIOModule()->Initialize();
        IOModule::GetIOModule()->EnableUpdating(true);
    }
    // Runs input frames up to and including `frame` (the pad layer's count).
    void RunTo(int frame) {
        while (PlatformPadFrameNumber() <= frame) IOModule::GetIOModule()->Update();
    }
    void TearDown() override {
        IOModule::GetIOModule()->Reset();
        KPADStatusQueue::Shutdown();
        PlatformPadShutdown();
        Input::gCalls.mHomeMenuVisible = nullptr;
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// The queue's actions, oldest first, taken out.
inline std::vector<std::pair<int, float>> Drain(ActionQueue& q) {
    std::vector<std::pair<int, float>> out;
    for (; !q.IsEmpty(); q.PopAction()) out.push_back({q.GetAction()->mID, q.GetAction()->mData});
    return out;
}

} // namespace InputTest
