// The simulation settings from the attribute database: the subsystem array of
// the collection "default" starts the named subsystems in its order and stops
// them in reverse; keys without a record are skipped.
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
// Logs the start and stop of three registered subsystems while settings built in memory are loaded
// into the attribute database. A test calls LoadSettings before StartSim, since the start reads
// the subsystem array, then compares sLog with the expected order. The fixture runs the database
// on a counting allocator and checks at the end that no block is still live.
Log sLog;

const Sim::SubSystem sPhysics("SimSettingsPhysics", [] { sLog.push_back("start physics"); },
                              [] { sLog.push_back("stop physics"); });
const Sim::SubSystem sWorld("SimSettingsWorld", [] { sLog.push_back("start world"); },
                            [] { sLog.push_back("stop world"); });
const Sim::SubSystem sCameras("SimSettingsCameras", [] { sLog.push_back("start cameras"); },
                              [] { sLog.push_back("stop cameras"); });

class SimSettings : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // Empties the database under the previous allocator, so that no block made there is later
        // freed through mAlloc.
        AttribTest::DestroyDatabase();
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
        sLog.clear();
    }
    void TearDown() override {
        SimFixture::TearDown(); // the simulation lets go of its settings first
        // The pack and then the database go while mAlloc is still installed; otherwise their
        // blocks would not be returned to it and the count below would not reach zero.
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPrevious);
        EXPECT_EQ(mAlloc.LiveBlocks(), 0u);
    }
    void LoadSettings(const std::vector<const char*>& subsystems) {
        using namespace AttribTest;
        kltools::VaultWriter w("db");
        w.AddDatabase(2, {{kInt, 4}});
        kltools::AttribClassSpec cls;
        cls.mKey = Sim::Internal::kSimSettingsClassKey;
        cls.mDefinitions.push_back(Def(Sim::Internal::kSubSystemsAttributeKey, kIntType, 0, 4, Attrib::kDefArray));
        w.AddClass(cls);
        kltools::AttribCollectionSpec c;
        c.mKey = Attrib::kDefaultCollectionKey;
        c.mClass = cls.mKey;
        kltools::ByteWriter keys;
        // Four bytes a key, matching the element size given to ArrayOf: four names make 16 bytes
        // and a length of 4.
        for (const char* name : subsystems) keys.U32(stringhash32(name));
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(Sim::Internal::kSubSystemsAttributeKey, kIntType, 4,
                                                               u16(subsystems.size()), keys.Take()));
        w.AddCollection(c);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(SimSettings, SubsystemsStartInTheSettingsOrderAndStopInReverse) {
    // The unknown second key is skipped without ending the list. The order differs from the one
    // the subsystems are declared in, so the log shows which order counts.
    LoadSettings({"SimSettingsCameras", "NotASubSystem", "SimSettingsPhysics", "SimSettingsWorld"});
    StartSim();
    EXPECT_EQ(sLog, (Log{"start cameras", "start physics", "start world"}));
    sLog.clear();
    Sim::Shutdown();
    EXPECT_EQ(sLog, (Log{"stop world", "stop physics", "stop cameras"}));
}

TEST_F(SimSettings, WithoutTheSettingsNoSubsystemStarts) {
    // No LoadSettings call came before, so the collection is missing and names no subsystem.
    StartSim();
    Sim::Shutdown();
    EXPECT_TRUE(sLog.empty());
}

} // namespace
