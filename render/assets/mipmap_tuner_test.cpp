// The mipmap tuner copies the eight biases of its attribute collection in
// its own slot order, and keeps -2.0 while there is none.
#include "render/assets/mipmap_tuner.h"

#include "sim/attrib/attrib_test_support.h"

namespace mipmap_tuner_test {

class MipMapTunerTest : public AttribTest::Fixture {};

TEST_F(MipMapTunerTest, UpdateCopiesTheCollectionsFloatsInSlotOrder) {
    MipMapTuner tuner;
    tuner.Update(); // no database: unchanged
    for (int i = 0; i < MipMapTuner::kNumBiases; ++i) EXPECT_FLOAT_EQ(tuner.GetBias(i), -2.0f);

    using namespace AttribTest;
    kltools::VaultWriter v("db");
    v.AddDatabase(1, {{kFloat, 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = 0x63519000u;
    cls.mLayoutSize = 32;
    v.AddClass(cls);
    kltools::AttribCollectionSpec c;
    c.mKey = 0xEEC2271Au;
    c.mClass = cls.mKey;
    const float layout[8] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}; // byte offset / 8
    c.mLayout.assign(reinterpret_cast<const uint8_t*>(layout), reinterpret_cast<const uint8_t*>(layout) + 32);
    v.AddCollection(c);
    LoadedPack pack(kltools::WriteVaultPack({v.Build()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    tuner.Update();
    const int offsets[8] = {20, 28, 24, 16, 12, 4, 0, 8};
    for (int i = 0; i < MipMapTuner::kNumBiases; ++i) EXPECT_FLOAT_EQ(tuner.GetBias(i), float(offsets[i]) / 8.0f) << i;
}

} // namespace mipmap_tuner_test
