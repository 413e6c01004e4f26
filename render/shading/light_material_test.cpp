// Light materials: the default and the fallback, the per-material
// adjustments, packing and ramps of the platform data, blending, versions
// and a full pool.
#include "render/shading/light_material.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "tools/render/light_material_writer.h"

#include <bit>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace light_material_test {

using kltools::LightMaterialDesc;

// Bundle writes materials as chunks, loads them, and unloads them when it goes out of scope, so a
// test steers what is registered by where a Bundle lives. Records obtained from elGetLightMaterial
// lie in the bundle's own memory and must not be used after it ends. The fixture runs elInit
// before each test, which gives the built-in default its platform data. Material supplies known
// parameters, and a test changes only those it is about. Expected values are then worked out from
// those numbers and compared with the platform data, or with the blended record.
class Bundle {
public:
    explicit Bundle(const std::vector<LightMaterialDesc>& materials) {
        kltools::ChunkWriter w;
        for (const LightMaterialDesc& m : materials) kltools::WriteLightMaterial(w, m);
        std::vector<uint8_t> bytes = w.Take();
        mSize = int(bytes.size());
        // Materials are used in place, so this aligned block must live as long as they are
        // registered; the writer's vector is gone after the constructor.
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(16)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "LIGHTS.BUN");
    }
    ~Bundle() {
        // Unloading comes before the free because the registered records are inside this block.
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "LIGHTS.BUN");
        bFree(mMemory);
    }

private:
    int mSize;
    uint8_t* mMemory;
};

// Offsets are those of the record, so 0x54 is parameter 0 and 0x114 is parameter 48. The low
// diffuse and environment colours differ per channel, so swapped channels show up. The 4.0 at 0x8C
// and the 2.0 at 0xE4 are the specular and environment powers that the ramp test expects.
LightMaterialDesc Material(const char* name) {
    LightMaterialDesc m;
    m.mName = name;
    m.Set(0x54, 1.0f).Set(0x58, 0.8f).Set(0x64, 0.5f).Set(0x68, 1.0f).Set(0x6C, 0.5f).Set(0x70, 0.25f);
    m.Set(0x74, 1.0f).Set(0x78, 1.0f).Set(0x7C, 1.0f).Set(0x80, 1.0f).Set(0x84, 0.5f).Set(0x88, 1.0f);
    m.Set(0x8C, 4.0f).Set(0x98, 1.0f).Set(0x9C, 0.5f).Set(0xA0, 0.5f).Set(0xA4, 0.5f);
    m.Set(0xA8, 1.0f).Set(0xAC, 1.0f).Set(0xB0, 1.0f).Set(0xB4, 1.0f);
    m.Set(0xE4, 2.0f).Set(0xE8, 0.5f).Set(0xF0, 1.0f).Set(0xF4, 0.2f).Set(0xF8, 0.4f).Set(0xFC, 0.6f);
    m.Set(0x100, 1.0f).Set(0x104, 0.8f).Set(0x108, 0.8f).Set(0x10C, 0.8f).Set(0x110, 0.25f).Set(0x114, 0.75f);
    return m;
}

class LightMaterials : public ::testing::Test {
protected:
    void SetUp() override { elInit(); }
};

TEST_F(LightMaterials, ALoadedDefaultIsTheFallbackUntilItLeaves) {
    eLightMaterialRecord* builtIn = elGetDefaultLightMaterial();
    ASSERT_NE(builtIn->mPlatInfo.Get(), nullptr); // derived at start-up
    EXPECT_EQ(builtIn->mNameHash, 0u);
    EXPECT_EQ(elGetLightMaterial(0x1234, 0), nullptr);
    EXPECT_EQ(elGetLightMaterial(0x1234, 1), builtIn);
    LightMaterialDesc old = Material("OLD");
    old.mVersion = 2;
    {
        // The inner scope is the test: the loaded DEFAULT takes over from the built-in one here,
        // and the closing brace must give the role back.
        Bundle b({Material("DEFAULT"), Material("ROAD"), old});
        eLightMaterialRecord* def = elGetDefaultLightMaterial();
        EXPECT_EQ(def->mNameHash, LightMaterialData::kDefaultHash);
        EXPECT_STREQ(def->mName, "DEFAULT");
        EXPECT_EQ(elGetLightMaterial(0x1234, 1), def);
        ASSERT_NE(elGetLightMaterial(bStringHash("ROAD"), 0), nullptr);
        EXPECT_EQ(elGetLightMaterial(bStringHash("OLD"), 0), nullptr); // version 2: invisible
    }
    EXPECT_EQ(elGetDefaultLightMaterial(), builtIn);
    EXPECT_EQ(elGetLightMaterial(bStringHash("ROAD"), 0), nullptr);
}

TEST_F(LightMaterials, PlatformDataFollowsTheMaterialsGroup) {
    struct Case {
        u32 mHash;
        // Expected results for the same input parameters, so any difference between rows comes
        // from the hash alone.
        float mEnvScale, mLowAlpha, mHighAlpha, mDiffuseLimit;
    } cases[] = {
        {0x12345678, 1.0f, 0.5f, 1.0f, 0.8f},   // no group
        {0x0B2EC588, 1.5f, 0.5f, 1.0f, 1.0f},   // A
        {0x34A33006, 1.5f, 0.1f, 1.2f, 1.0f},   // B
        {0xA6348EE3, 1.3f, 0.5f, 1.3f, 0.8f},   // C
    };
    std::vector<LightMaterialDesc> ms;
    for (const Case& c : cases) {
        LightMaterialDesc m = Material("X");
        // All four share the name X; the explicit hash is what the lookup below finds them by.
        m.mNameHash = c.mHash;
        ms.push_back(m);
    }
    LightMaterialDesc carbon = Material("CARBON");
    carbon.mNameHash = LightMaterialData::kCarbonFibreHash;
    ms.push_back(carbon);
    Bundle b(ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mHash);
        const eLightMaterialPlatInfo* p = elGetLightMaterial(c.mHash, 0)->mPlatInfo.Get();
        // For the row marked A this is 1.5 x 0.5 x 0.2 = 0.15.
        EXPECT_FLOAT_EQ(p->mEnvmapLow[0], c.mEnvScale * 0.5f * 0.2f);
        EXPECT_FLOAT_EQ(p->mEnvmapDelta[2], c.mEnvScale * 0.5f * (0.8f - 0.6f));
        EXPECT_FLOAT_EQ(p->mDiffuseLow[3], c.mLowAlpha);
        EXPECT_FLOAT_EQ(p->mDiffuseDelta[3], c.mHighAlpha - c.mLowAlpha);
        EXPECT_FLOAT_EQ(p->mDiffuseLimit, c.mDiffuseLimit);
    }
    const eLightMaterialPlatInfo* p = elGetLightMaterial(LightMaterialData::kCarbonFibreHash, 0)->mPlatInfo.Get();
    EXPECT_FLOAT_EQ(p->mEnvmapLow[1], 0.5f);
    // A delta is high minus low and may be negative: 0.5 - 0.4 leaves a high end of 0.1.
    EXPECT_FLOAT_EQ(p->mEnvmapDelta[1], -0.4f);
    EXPECT_EQ(p->mDiffuseHighRGBA >> 24, 32u); // packed with scale 0.25: 0.25 x 128
    EXPECT_FLOAT_EQ(p->mDiffuseDelta[0], 1.0f - 0.5f); // the float keeps DiffuseHighScale
}

TEST_F(LightMaterials, PackingAndRampsFollowTheirFormulas) {
    LightMaterialDesc m = Material("PACK");
    m.Set(0x64, 1.0f).Set(0x68, 2.0f).Set(0x6C, -0.5f).Set(0x70, 1.0f).Set(0x84, 0.5f);
    Bundle b({m});
    const eLightMaterialPlatInfo* p = elGetLightMaterial(bStringHash("PACK"), 0)->mPlatInfo.Get();
    EXPECT_EQ(p->mDiffuseLowRGBA, 0xFF008040u); // 2.0 -> 255, -0.5 -> 0, 1.0 -> 128, alpha 0.5 -> 64
    for (int i : {0, 1, 64, 128, 200, 255}) {
        SCOPED_TRACE(i);
        float c = float(i) / 255.0f;
        // 1/255 is about 0.0039, so entries 0 to 2 all use 0.01 and entry 3 is the first to
        // differ.
        c = c < 0.01f ? 0.01f : c;
        auto power = [&](float pw) {
            const float f = 1.25f * pw;
            return std::bit_cast<float>(u32(s32(f * float(std::bit_cast<u32>(c)) + 1065353216.0f * (1.0f - f))));
        };
        auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
        // The power is cut at the limit and then stretched back to full range: at i = 255 it is
        // 1.0, cut to 0.8, and 0.8 / 0.8 gives 255. The specular ramp has no such limit.
        const float d = clamp(clamp(power(1.0f), 0.01f, 1.0f), 0.0f, 0.8f) / 0.8f;
        EXPECT_EQ(p->mDiffuseEnvmapRamp[i][0], u8(clamp(255.0f * d, 0.0f, 255.0f)));
        const float e = clamp(clamp(power(2.0f), 0.01f, 1.0f), 0.0f, 0.5f) / 0.5f;
        EXPECT_EQ(p->mDiffuseEnvmapRamp[i][1], u8(clamp(255.0f * e, 0.0f, 255.0f)));
        EXPECT_EQ(p->mSpecularRamp[i], u8(clamp(255.0f * clamp(power(4.0f), 0.01f, 1.0f), 0.0f, 255.0f)));
    }
    // The approximation is exact at 1 and close in between.
    EXPECT_FLOAT_EQ(elFastPower(1.0f, 2.5f, 1065353216.0f * (1.0f - 2.5f)), 1.0f);
    // Here the bits of 0.5, 0x3F000000, doubled less 0x3F800000 give 0x3E800000, which is 0.25.
    EXPECT_NEAR(elFastPower(0.5f, 2.0f, 1065353216.0f * (1.0f - 2.0f)), 0.25f, 0.03f);
}

TEST_F(LightMaterials, InterpolationClampsBlendsAndKeepsTheLastWordOfA) {
    eLightMaterialRecord a{}, b{}, out{};
    // The two ramps differ at each index, so a result shows which material it came from.
    for (int i = 0; i < LightMaterialData::kNumParameters; ++i) a.mParameters[i] = float(i), b.mParameters[i] = float(100 + 2 * i);
    struct Case {
        float mT;
        const eLightMaterialRecord* mFrom;
    } cases[] = {{-1.0f, &a}, {2.0f, &b}};
    for (const Case& c : cases) {
        elInterpolateLightMaterial(&out, &a, &b, c.mT);
        EXPECT_FLOAT_EQ(out.P(0x54), c.mFrom->P(0x54));
        EXPECT_FLOAT_EQ(out.P(0x64), c.mFrom->P(0x64)); // diffuse scale: blended as it is
        // The scale is multiplied into the colour and then set to 1: 0x98 and 0x9C are parameters
        // 17 and 18, so a gives 17 x 18 = 306 and b gives 134 x 136 = 18224.
        EXPECT_FLOAT_EQ(out.P(0x9C), c.mFrom->P(0x98) * c.mFrom->P(0x9C));
        EXPECT_FLOAT_EQ(out.P(0x98), 1.0f);
        EXPECT_FLOAT_EQ(out.P(0x100), 1.0f);
        EXPECT_FLOAT_EQ(out.P(0x114), c.mFrom->P(0x114));
        EXPECT_FLOAT_EQ(out.P(0x118), a.P(0x118));
    }
    elInterpolateLightMaterial(&out, &a, &b, 0.5f);
    EXPECT_FLOAT_EQ(out.P(0x58), 0.5f * (a.P(0x58) + b.P(0x58)));
}

TEST_F(LightMaterials, AFullPoolRefusesTheMaterialAndTheDefaultStandsIn) {
    std::vector<eLightMaterial*> held;
    // Filling until a material gets no platform data avoids counting slots, as the built-in
    // default already holds one.
    while (true) {
        eLightMaterial* m = new eLightMaterial;
        if (!m->GetPlatInfo()) {
            delete m;
            break;
        }
        held.push_back(m);
    }
    {
        Bundle b({Material("LATE")});
        EXPECT_EQ(elGetLightMaterial(bStringHash("LATE"), 0), nullptr);
        EXPECT_EQ(elGetLightMaterial(bStringHash("LATE"), 1), elGetDefaultLightMaterial());
    }
    // Giving the slots back lets the same material load below, and keeps later tests in this
    // process from meeting a full pool.
    for (eLightMaterial* m : held) delete m;
    Bundle b({Material("LATE")});
    EXPECT_NE(elGetLightMaterial(bStringHash("LATE"), 0), nullptr);
}

} // namespace light_material_test
