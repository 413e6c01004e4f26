// Parts whose front-end data and ownership a test sets, a fixture that
// leaves the customisation state, the carts and the hooks as it found them,
// and one that loads the sample car's part database on a fresh heap.
#pragma once
#include "cars/data/car_part_db.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/fe_manager.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap_test_support.h"
#include "render/shading/light_material.h"
#include "save/cardb/car_customization_record.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/sample_cars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GarageTest {

// A standard part reading its front-end data from the test.
class DataPart : public StandardSelectablePart {
public:
    DataPart(const DBCarPart& handle, int slot, const FEPartData& data)
        : StandardSelectablePart(&handle, slot), mData(data) {}
    DataPart(DataPart& o) : StandardSelectablePart(o), mData(o.mData), mLog(o.mLog), mName(o.mName) {}
    const FEPartData* GetFEPartData() override { return &mData; }
    ISelectablePart* CopyPart() override { return new DataPart(*this); }
    // Fitting a record is logged (the record's own packing needs a part database).
    using StandardSelectablePart::Install;
    bool Install(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override {
        if (mLog) mLog->push_back(mName);
        return true;
    }
    FEPartData mData;
    std::vector<std::string>* mLog = nullptr;
    std::string mName;
};

inline DBCarPart Handle(u32 collection, u16 index, u16 flags = 0) {
    DBCarPart h;
    h.mValid = 1;
    h.mCollection = collection;
    h.mKit = index;
    h.mPaintBits = flags;
    return h;
}

inline FEPartData Data(s32 price, u8 tier, u32 name = 0x1234u) {
    FEPartData d{};
    d.mNameHash = name;
    d.mPrice = price;
    d.mTier = tier;
    return d;
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        CarCustomizeManager::ResetForTests();
        sNow = 0;
        gFEManagerCalls.mRealTimer = [] { return sNow; };
    }
    void TearDown() override {
        CarCustomizeManager::ResetForTests();
        gFEManagerCalls.mRealTimer = nullptr;
        GarageCarLoader::Destroy();
        GarageCarLoader::sCalls = GarageCarLoader::Calls{};
        FeGarageMain::sCalls = FeGarageMain::Calls{};
    }
    static inline int sNow = 0; // wall-clock ticks, 1/4000 s
    FECarCustomizationRecord mRecord;
};

// The sample car's part database: its car chunks and light materials in the
// global bundle, the sample attribute vault, and its car type. Each test
// starts on a fresh heap and material pool: an earlier fixture's heap reset
// leaves the pool's slots behind. A fixture over it calls SetUp through
// ASSERT_NO_FATAL_FAILURE and its own TearDown's last step is this one.
class SampleCarFixture : public AttribTest::Fixture {
protected:
    void SetUp() override {
        bMemoryResetForTests();
        ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
        elResetForTests();
        AttribTest::Fixture::SetUp();
        CarCustomizeManager::ResetForTests();
        elInit();
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w, true);
        kltools::WriteSampleCarLightMaterials(w);
        WriteMoreGlobalChunks(w);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) mType = i;
        ASSERT_GT(mType, 0);
    }
    void TearDown() override {
        CarCustomizeManager::ResetForTests();
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
        elResetForTests();
        bMemoryResetForTests();
    }
    // Chunks the global bundle holds besides the car's (the vinyls' tables).
    virtual void WriteMoreGlobalChunks(kltools::ChunkWriter&) {}

    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    int mType = -1; // the sample car's type index
};

// A package of that name that leaves at once, for the screens a flow test
// pushes without their own file.
inline std::string PlainPackage(const char* name) {
    return std::string("package \"") + name + "\" \"" + name + R"("
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
  field Position 0.0 0.0 1.0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";
}

} // namespace GarageTest
