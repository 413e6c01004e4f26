// Morphing a loaded solid between its base shape and targets (the drawing
// arrays and markers it ends with), smoothing normals across solids, and
// damaged morph tables refused with the bundle, offset and fault.
#include "render/assets/solid.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/shading/light_material.h"
#include "tools/render/solid_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace solid_morph_test {

using namespace SolidData;
using kltools::SolidDesc;

std::string gReports;
void Capture(const char* text) { gReports += text; }

class Bundle {
public:
    explicit Bundle(const std::vector<uint8_t>& bytes, const char* name = "MORPH.BUN")
        : mName(name), mSize(int(bytes.size())) {
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, mName);
    }
    ~Bundle() {
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }

private:
    const char* mName;
    int mSize;
    uint8_t* mMemory;
};

constexpr int kVertices = 4;
const u32 kBody = bStringHash("BUMPER"), kBase = bStringHash("BUMPER_T0"), kTarget1 = bStringHash("BUMPER_T1"),
          kTarget2 = bStringHash("BUMPER_T2");

// A shape: vertex i at x = 0.25 + i, moved by (dx, dy, dz); its uv and normal moved too.
std::vector<kltools::SolidMorphVertexDesc> Shape(float dx, float dy, float dz) {
    std::vector<kltools::SolidMorphVertexDesc> v(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        v[size_t(i)].mPosition[0] = 0.25f + float(i) + dx;
        v[size_t(i)].mPosition[1] = dy;
        v[size_t(i)].mPosition[2] = dz;
        v[size_t(i)].mUV[0] = 0.5f + dx * 0.125f;
        v[size_t(i)].mNormal[2] = dz != 0.0f ? 0.0f : 1.0f;
        v[size_t(i)].mNormal[0] = dz != 0.0f ? 1.0f : 0.0f;
    }
    return v;
}

SolidDesc Drawn(const char* name) {
    SolidDesc s;
    s.mName = name;
    s.mVertexFormat = 2; // xyz s16, xyz s8, st s16: the morphed integers' own form
    s.mVertices.resize(kVertices);
    s.mStrips = {{.mIndices = {0, 1, 2, 3}, .mTexture0 = kSolidNoTexture}};
    return s;
}

// The sculpted solid names its base and two targets; the base carries the
// index table that maps drawing vertices to morph vertices (reversed here).
std::vector<uint8_t> MorphBundle(bool withTarget2 = true) {
    SolidDesc body = Drawn("BUMPER");
    body.mMorphTargets = {kBase, kTarget1, kTarget2};
    body.mMorphVertices = Shape(0, 0, 0);
    body.mMorphIndex = {0, 1, 2, 3};
    body.mMarkers = {{.mName = "EXHAUST"}};
    SolidDesc base = Drawn("BUMPER_T0");
    base.mMorphVertices = Shape(0, 0, 0);
    base.mMorphIndex = {3, 2, 1, 0};
    base.mMarkers = {{.mName = "EXHAUST_T0", .mPosition = {1.0f, 0.0f, 0.0f}}};
    SolidDesc t1 = Drawn("BUMPER_T1");
    t1.mMorphVertices = Shape(1.0f, 2.0f, -1.0f);
    t1.mMarkers = {{.mName = "EXHAUST_T1", .mPosition = {3.0f, 0.0f, 0.0f}}};
    SolidDesc t2 = Drawn("BUMPER_T2");
    t2.mMorphVertices = Shape(-2.0f, 0.0f, 0.0f);
    kltools::SolidListDesc list;
    list.mSolids = {body, base, t1};
    if (withTarget2) list.mSolids.push_back(t2);
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

const s16* Positions(const eSolid* s) {
    const eSolidPlatInfo* p = s->mPlatInfo.Get();
    return reinterpret_cast<const s16*>(p->mVertexData.Get() + p->mPositionOffset);
}

class SolidMorph : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        mSink = PlatformSetReportSink(Capture);
        elInit();
        eInitModels();
    }
    void TearDown() override {
        PlatformSetReportSink(mSink);
        EXPECT_EQ(eCountLoadedSolidLists(), 0);
    }
    PlatformReportSink mSink = nullptr;
};

// Weights 0 give the base shape; 0.5 on one target moves each position
// halfway (before truncation to 1/2048); a negative weight counts as 0;
// drawing vertex i takes the morph vertex the base's index names.
TEST_F(SolidMorph, WeightsBlendTheBaseTowardsItsTargets) {
    Bundle b(MorphBundle());
    eSolid* body = eFindSolid(kBody);
    ASSERT_NE(body, nullptr) << gReports;
    body->InitMorph();
    EXPECT_TRUE(body->mFlags & kFlagMorphed);
    const eSolid* base = eFindSolid(kBase);
    const struct {
        float mW1, mW2;
        float mDx, mDy, mDz; // the expected offset from the base
    } cases[] = {
        {0.0f, 0.0f, 0, 0, 0},
        {0.5f, 0.0f, 0.5f, 1.0f, -0.5f},
        {-0.5f, 0.0f, 0, 0, 0},
        {0.5f, 0.25f, 0.0f, 1.0f, -0.5f},
        {-1.0f, 1.0f, -2.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mW1 << " " << c.mW2);
        body->GetMorphTargets()[1].mWeight = c.mW1;
        body->GetMorphTargets()[2].mWeight = c.mW2;
        body->PoseMorph();
        const s16* drawn = Positions(body);
        for (int i = 0; i < kVertices; ++i) {
            const int m = 3 - i; // the base's index table
            eMorphVertex morphed;
            eSolidPlatInterface::ReadMorphedVertex(base, 0, m, &morphed);
            EXPECT_FLOAT_EQ(morphed.mPosition[0], 0.25f + float(m) + c.mDx);
            EXPECT_FLOAT_EQ(morphed.mPosition[1], c.mDy);
            EXPECT_FLOAT_EQ(morphed.mPosition[2], c.mDz);
            EXPECT_EQ(drawn[3 * i + 0], s16(std::trunc((0.25f + float(m) + c.mDx) * 2048.0f)));
            EXPECT_EQ(drawn[3 * i + 1], s16(c.mDy * 2048.0f));
            EXPECT_EQ(drawn[3 * i + 2], s16(c.mDz * 2048.0f));
        }
    }
    // The marker: base marker's matrix plus the weighted target difference.
    body->GetMorphTargets()[1].mWeight = 0.5f;
    body->GetMorphTargets()[2].mWeight = 0.0f;
    body->PosePositionMarkers();
    const ePositionMarker* exhaust = body->GetPostionMarker(bStringHash("EXHAUST"));
    ASSERT_NE(exhaust, nullptr);
    EXPECT_FLOAT_EQ(exhaust->mMatrix[12], 1.0f + 0.5f * (3.0f - 1.0f));
}

// A target that is not loaded is left out, and the flag is set only when one
// of the table's solids is loaded; an unload forgets the table.
TEST_F(SolidMorph, MissingTargetsAreSkipped) {
    Bundle b(MorphBundle(false));
    eSolid* body = eFindSolid(kBody);
    ASSERT_NE(body, nullptr);
    body->InitMorph();
    body->GetMorphTargets()[2].mWeight = 1.0f; // not loaded
    body->PoseMorph();
    eMorphVertex v;
    eSolidPlatInterface::ReadMorphedVertex(eFindSolid(kBase), 0, 0, &v);
    EXPECT_FLOAT_EQ(v.mPosition[0], 0.25f);
    eSolidPlatInterface::ReadMorphedVertex(eFindSolid(kBase), 0, kVertices, &v); // past the mesh: zeros
    EXPECT_EQ(v.mPosition[0], 0.0f);
    body->DeInitMorph();
    EXPECT_FALSE(body->mFlags & kFlagMorphed);
    EXPECT_EQ(body->GetMorphTargets(), nullptr);
    body->PoseMorph(); // no table: nothing
}

// Writing truncates toward zero into the stored widths.
TEST_F(SolidMorph, WrittenVerticesTruncateTowardZero) {
    Bundle b(MorphBundle());
    eSolid* base = eFindSolid(kBase);
    const struct {
        float mIn, mPosition, mUV, mNormal;
    } cases[] = {{0.00073f, 1.0f / 2048, 2.0f / 4096.5f, 0.0f}, {-0.00073f, -1.0f / 2048, -2.0f / 4096.5f, 0.0f},
                 {0.5f, 0.5f, 2048.0f / 4096.5f, 32.0f / 64.5f}};
    for (const auto& c : cases) {
        eMorphVertex in{{c.mIn, 0, 0}, {c.mIn, 0}, {c.mIn, 0, 0}}, out;
        eSolidPlatInterface::WriteMorphVertex(base, 0, 1, in);
        eSolidPlatInterface::ReadMorphedVertex(base, 0, 1, &out);
        EXPECT_FLOAT_EQ(out.mPosition[0], c.mPosition) << c.mIn;
        EXPECT_FLOAT_EQ(out.mUV[0], c.mUV) << c.mIn;
        EXPECT_FLOAT_EQ(out.mNormal[0], c.mNormal) << c.mIn;
    }
}

// A solid with smoothing keys at key 7 (groups 0 and 1) and the vertices given.
SolidDesc Smoothed(const char* name, std::vector<eSmoothVertex> vertices) {
    SolidDesc s = Drawn(name);
    s.mSmoothKeys = {{.mKey = 7, .mGroup = 0, .mNormal = {1, 0, 0}}, {.mKey = 7, .mGroup = 1, .mNormal = {0, 1, 0}},
                     {.mKey = 3, .mGroup = 40, .mNormal = {0, 0, 1}}};
    s.mSmoothVertices = std::move(vertices);
    return s;
}

// Smoothing hands on every vertex whose key is known and whose place is in
// the strip table; a name that is not loaded is skipped; no solids: true at once.
TEST_F(SolidMorph, SmoothingWorksOnTheLoadedSolids) {
    kltools::SolidListDesc list;
    list.mSolids = {Smoothed("PANEL_A", {{7, 3, 0x00010000}, {9, 1, 0}, {7, 1, 0x00000005}, {3, ~0u, 0}}),
                    Smoothed("PANEL_B", {{7, 2, 0x00030000}})};
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    Bundle b(w.Take());
    const u32 a = bStringHash("PANEL_A"), bb = bStringHash("PANEL_B"), missing = bStringHash("PANEL_GONE");
    const struct {
        std::vector<u32> mNames;
        int mHanded;
    } cases[] = {{{a, missing, bb}, 3}, {{missing}, 0}, {{a}, 2}, {{bb}, 1}};
    for (const auto& c : cases) EXPECT_EQ(eSmoothNormals(c.mNames.data(), int(c.mNames.size())), c.mHanded);
    eSolid* none[1] = {};
    EXPECT_TRUE(eSmoothNormals(none, 0));
    EXPECT_FALSE(eSmoothNormals(static_cast<eSolid* const*>(nullptr), 0));
    eSolid* one = eFindSolid(a);
    EXPECT_FALSE(eSmoothNormals(&one, -1));
    EXPECT_TRUE(eSmoothNormals(&one, 1));
}

// Damaged morph tables: refused whole with the bundle, offset and fault.
TEST_F(SolidMorph, DamagedMorphTablesAreRefused) {
    const std::vector<uint8_t> good = MorphBundle();
    auto find = [&](u32 id, int nth) {
        for (size_t at = 0; at + 8 <= good.size(); at += 4) {
            u32 v;
            std::memcpy(&v, &good[at], 4);
            if (v == id && nth-- == 0) return at + 8;
        }
        return size_t(0);
    };
    auto rounded = [&](size_t at) { return (at + 15) / 16 * 16; }; // bundles load at 128 bytes
    const struct {
        const char* mFault;
        size_t mAt;
        u16 mValue;
    } cases[] = {
        {"morph index 0 names morph vertex 9 of 4", rounded(find(kChunkMorphIndex, 0)), 9},
        {"morphable vertices need more than the morph tables hold", rounded(find(kChunkPlatInfo, 0)) + 36, 400},
    };
    for (const auto& c : cases) {
        gReports.clear();
        std::vector<uint8_t> bad = good;
        ASSERT_GT(c.mAt, 8u) << c.mFault;
        std::memcpy(&bad[c.mAt], &c.mValue, 2);
        {
            Bundle b(bad, "CARS\\SAMPLECAR\\GEOMETRY.BIN");
            EXPECT_EQ(eFindSolid(kBody), nullptr) << c.mFault;
        }
        EXPECT_NE(gReports.find("CARS\\SAMPLECAR\\GEOMETRY.BIN @0x"), std::string::npos) << gReports;
        EXPECT_NE(gReports.find(c.mFault), std::string::npos) << gReports;
    }
}

} // namespace solid_morph_test
