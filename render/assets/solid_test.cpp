// Solid lists in bundles and the handles that follow them: connection as
// solids come and go, duplicates handing handles over, a move keeping
// handles and links, textures re-pointed as packs come and go, markers,
// the loaded table, and corrupt lists refused with the bundle and offset.
#include "render/assets/solid.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "tools/render/light_material_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace solid_test {

using namespace SolidData;
using kltools::SolidDesc;
using kltools::SolidListDesc;

std::string gReports;
void Capture(const char* text) { gReports += text; }

// A bundle in 128-byte aligned arena memory, loaded in place and unloaded when it goes.
class Bundle {
public:
    Bundle(const std::vector<uint8_t>& bytes, const char* name = "TEST.BUN") : mName(name), mSize(int(bytes.size())) {
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(Chunks(), mSize, mName);
    }
    ~Bundle() {
        if (mMemory) UnloadChunks(Chunks(), mSize, mName);
        bFree(mMemory);
    }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mMemory); }
    int Size() const { return mSize; }
    // Moves the loaded bundle into new memory (a relocation).
    void MoveTo(uint8_t* memory) {
        MoveChunks(reinterpret_cast<bChunk*>(memory), Chunks(), mSize, mName);
        bFree(mMemory);
        mMemory = memory;
    }

private:
    const char* mName;
    int mSize;
    uint8_t* mMemory;
};

SolidDesc Solid(const char* name, std::vector<std::string> textures = {"ROAD"}) {
    SolidDesc s;
    s.mName = name;
    s.mTextures = std::move(textures);
    s.mLightMaterials = {"ROADMAT"};
    s.mMin[0] = -1.0f, s.mMin[1] = -2.0f, s.mMin[2] = -3.0f;
    s.mMax[0] = 4.0f, s.mMax[1] = 5.0f, s.mMax[2] = 6.0f;
    s.mPivot[0] = 7.0f, s.mPivot[1] = 8.0f, s.mPivot[2] = 9.0f;
    s.mFlags = kFlagLitB;
    s.mVertexFormat = 2;
    for (int i = 0; i < 4; ++i) {
        kltools::SolidVertexDesc v;
        v.mPosition[0] = float(i & 1), v.mPosition[2] = float(i >> 1);
        v.mUV[0] = float(i & 1);
        s.mVertices.push_back(v);
    }
    s.mStrips = {{.mIndices = {0, 1, 2, 3}, .mTexture0 = 0, .mLightMaterial = 0}};
    s.mMarkers = {{.mName = "FLARE", .mIntParam = 3}, {.mName = "EXHAUST", .mFloatParam = 0.5f}, {.mName = "FLARE"}};
    s.mSelectionSets = {{{1, 2, 0, 4, 5}, {6, 7, 8, 9, 10}}};
    return s;
}

std::vector<uint8_t> ListBundle(const SolidListDesc& list) {
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

std::vector<uint8_t> TextureBundle(const char* name) {
    kltools::TexturePackDesc p;
    p.mName = name;
    p.mFileName = "TEX.BIN";
    p.mDataKey = bStringHash(name);
    p.mTextures = {{.mName = "ROAD", .mFormat = 4, .mWidth = 8, .mHeight = 8, .mImage = std::vector<uint8_t>(128, 1)}};
    return kltools::TexturePackBundle(p);
}

class Solids : public ::testing::Test {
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
        EXPECT_EQ(SolidLoadedTable.mNumLoaded, 0);
        EXPECT_TRUE(MovedModelList.IsEmpty());
    }
    PlatformReportSink mSink = nullptr;
};

const u32 kFirst = bStringHash("FIRST"), kSecond = bStringHash("SECOND");

TEST_F(Solids, AHandleConnectsWhenItsSolidLoadsAndWaitsAgainAfterItLeaves) {
    eModel early(kFirst);
    EXPECT_EQ(early.GetSolid(), nullptr);
    bVector4 lo, hi;
    EXPECT_FALSE(early.GetBoundingBox(&lo, &hi));
    EXPECT_EQ(lo.x, 0.0f);
    {
        Bundle b(ListBundle({{Solid("FIRST"), Solid("SECOND")}}));
        ASSERT_NE(early.GetSolid(), nullptr);
        EXPECT_STREQ(early.GetName(), "FIRST");
        EXPECT_TRUE(early.IsLit());
        ASSERT_TRUE(early.GetBoundingBox(&lo, &hi));
        EXPECT_EQ(lo.z, -3.0f);
        EXPECT_EQ(hi.y, 5.0f);
        EXPECT_EQ(hi.w, 1.0f);
        EXPECT_EQ(early.GetPivotPosition()->z, 9.0f);
        eModel late(kSecond);
        EXPECT_EQ(late.GetSolid(), eFindSolid(kSecond));
        EXPECT_STREQ(eGetSolidName(kSecond), "SECOND");
        // The strip's display list is an address into the vertex data while loaded.
        const eSolidPlatInfo* plat = early.GetSolid()->mPlatInfo.Get();
        ASSERT_NE(plat, nullptr);
        EXPECT_EQ(plat->mStrips.Get()[0].mDisplayList.Get(), plat->mVertexData.Get() + 32 * 4);
        // Missing light materials resolve to the default.
        EXPECT_EQ(early.GetSolid()->GetLightMaterialTable()[0].mMaterial.Get(), elGetDefaultLightMaterial());
    }
    EXPECT_EQ(early.GetSolid(), nullptr);
    EXPECT_EQ(eFindSolid(kFirst), nullptr);
    EXPECT_FALSE(UnattachedModelList.IsEmpty());
    early.UnInit();
    EXPECT_TRUE(UnattachedModelList.IsEmpty());
}

TEST_F(Solids, ADuplicateIsMarkedOnBothAndTakesTheHandlesOfTheOneThatLeaves) {
    Bundle* first = new Bundle(ListBundle({{Solid("FIRST")}}), "A.BUN");
    eModel a(kFirst), b(kFirst);
    eSolid* original = a.GetSolid();
    ASSERT_NE(original, nullptr);
    Bundle second(ListBundle({{Solid("FIRST")}}), "B.BUN");
    eSolid* copy = eFindSolid(kFirst);
    EXPECT_EQ(SolidLoadedTable.mNumLoaded, 2);
    EXPECT_EQ(a.GetSolid(), original);
    EXPECT_NE(copy, nullptr);
    for (eSolid* s : {original, copy}) EXPECT_TRUE(s->mFlags & kFlagDuplicate);
    // The copy found may be either; the one found by the other list is the other solid.
    delete first;
    ASSERT_NE(a.GetSolid(), nullptr);
    EXPECT_NE(a.GetSolid(), original);
    EXPECT_EQ(b.GetSolid(), a.GetSolid());
    EXPECT_TRUE(UnattachedModelList.IsEmpty());
}

TEST_F(Solids, AMoveKeepsHandlesInOrderAndTheTablesLinked) {
    Bundle textures(TextureBundle("TRACKTEX"), "TEX.BUN");
    Bundle b(ListBundle({{Solid("FIRST")}}));
    eModel m1(kFirst), m2(kFirst), m3(kFirst);
    eSolid* before = m1.GetSolid();
    ASSERT_NE(before, nullptr);
    TextureInfo* road = before->GetTextureTable()[0].mInfo.Get();
    ASSERT_EQ(road, GetTextureInfo(bStringHash("ROAD"), false, false));
    uint8_t* target = static_cast<uint8_t*>(bMalloc(b.Size() + 256, bMallocAlignFlags(128)));
    b.MoveTo(target);
    eSolid* after = eFindSolid(kFirst);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_TRUE(UnattachedModelList.IsEmpty());
    for (eModel* m : {&m1, &m2, &m3}) EXPECT_EQ(m->GetSolid(), after);
    // Order: the solid's handle list still reads m1, m2, m3.
    EXPECT_EQ(m1.GetNext(), &m2);
    EXPECT_EQ(m2.GetNext(), &m3);
    EXPECT_EQ(after->GetTextureTable()[0].mInfo.Get(), road);
    EXPECT_EQ(after->GetPostionMarker(nullptr)->mIntParam, 3);
    EXPECT_FALSE(after->mFlags & kFlagDuplicate);
}

TEST_F(Solids, AMissingTextureIsTheDefaultUntilItsPackLoadsAndAfterItLeaves) {
    Bundle b(ListBundle({{Solid("FIRST", {"ROAD", "SIGN"})}}));
    eSolid* s = eFindSolid(kFirst);
    ASSERT_NE(s, nullptr);
    TextureInfo* fallback = GetTextureInfo(0, true, false);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), fallback);
    {
        Bundle textures(TextureBundle("TRACKTEX"), "TEX.BUN");
        TextureInfo* road = GetTextureInfo(bStringHash("ROAD"), false, false);
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), road); // the solid was not reloaded
        EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), fallback);
    }
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false));
}

// A pack holding the default as well as a solid's texture, loaded first: as
// it leaves, the solids' records fall back to a default that outlives the
// pack, never to the pack's own (whose memory goes with it), also in a list
// that met the pack only through its default.
TEST_F(Solids, APackLeavingWithTheDefaultTakesItOutOfTheTablesToo) {
    TextureInfo* builtIn = GetTextureInfo(0, true, false);
    kltools::TexturePackDesc p;
    p.mName = "INGAME";
    p.mFileName = "INGAME.BIN";
    p.mDataKey = bStringHash("INGAME");
    p.mTextures = {{.mName = "ROAD", .mImage = std::vector<uint8_t>(128, 1)},
                   {.mName = "DEFAULT", .mNameHash = TexturePackData::kDefaultTextureHash,
                    .mImage = std::vector<uint8_t>(128, 2)}};
    std::optional<Bundle> textures(std::in_place, kltools::TexturePackBundle(p), "INGAME.BUN");
    TextureInfo* named = GetTextureInfo(0, true, false);
    ASSERT_NE(named, builtIn);
    Bundle b(ListBundle({{Solid("FIRST", {"ROAD", "SIGN"})}}));
    Bundle c(ListBundle({{Solid("SECOND", {"SIGN"})}}), "OTHER.BUN"); // meets the pack only through its default
    eSolid* s = eFindSolid(kFirst);
    eSolid* t = eFindSolid(kSecond);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(bStringHash("ROAD"), false, false));
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), named);
    EXPECT_EQ(t->GetTextureTable()[0].mInfo.Get(), named);
    { Bundle passing(TextureBundle("TRACKTEX"), "TEX.BUN"); } // the lists' records are rebuilt meanwhile
    textures.reset();
    EXPECT_EQ(GetTextureInfo(0, true, false), builtIn);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), builtIn);
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), builtIn);
    EXPECT_EQ(t->GetTextureTable()[0].mInfo.Get(), builtIn);
}

// Records left on a default (the built-in one, or a pack's that a later pack's
// default replaced) still take their own texture from a pack that brings it
// with a default of its own: a model kept from the front end into a race
// wears the race's textures.
TEST_F(Solids, ARecordOnAnEarlierDefaultTakesItsTextureFromAPackWithADefaultOfItsOwn) {
    TextureInfo* builtIn = GetTextureInfo(0, true, false);
    auto pack = [](const char* name, const char* texture) {
        kltools::TexturePackDesc p;
        p.mName = name;
        p.mFileName = "PACK.BIN";
        p.mDataKey = bStringHash(name);
        p.mTextures = {{.mName = texture, .mImage = std::vector<uint8_t>(128, 1)},
                       {.mName = "DEFAULT", .mNameHash = TexturePackData::kDefaultTextureHash,
                        .mImage = std::vector<uint8_t>(128, 2)}};
        return kltools::TexturePackBundle(p);
    };
    Bundle kept(ListBundle({{Solid("FIRST", {"ROAD", "SIGN"})}}));
    eSolid* s = eFindSolid(kFirst);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetTextureTable()[0].mInfo.Get(), builtIn);
    std::optional<Bundle> roads(std::in_place, pack("ROADS", "ROAD"), "ROADS.BUN");
    TextureInfo* roadsDefault = GetTextureInfo(0, true, false);
    ASSERT_NE(roadsDefault, builtIn);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(bStringHash("ROAD"), false, false));
    Bundle later(ListBundle({{Solid("SECOND", {"SIGN"})}}), "OTHER.BUN");
    eSolid* t = eFindSolid(kSecond);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetTextureTable()[0].mInfo.Get(), roadsDefault);
    {
        Bundle signs(pack("SIGNS", "SIGN"), "SIGNS.BUN");
        TextureInfo* sign = GetTextureInfo(bStringHash("SIGN"), false, false);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), sign) << "from the built-in default";
        EXPECT_EQ(t->GetTextureTable()[0].mInfo.Get(), sign) << "from the first pack's default";
    }
    // As the packs leave, nothing points into them.
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), GetTextureInfo(0, true, false));
    EXPECT_EQ(t->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false));
    roads.reset();
    for (eSolid* solid : {s, t})
        for (int i = 0; i < solid->mNumTextures; ++i)
            EXPECT_EQ(solid->GetTextureTable()[i].mInfo.Get(), builtIn) << i;
}

// Streamed textures relocated one at a time in a compaction, which records
// each block only after its owner has moved it: the fixer holds earlier
// blocks alone, and one of those old ranges may be where a texture moved
// just before now lies. Each texture's records follow it exactly once, and
// those of the texture staying put do not move.
TEST_F(Solids, ATextureMovedAloneInACompactionTakesItsRecordsAlongAndNoOthers) {
    kltools::TexturePackDesc p;
    p.mName = "CARTEX";
    p.mFileName = "CARTEX.BIN";
    p.mDataKey = bStringHash("CARTEX");
    p.mTextures = {{.mName = "ROAD", .mImage = std::vector<uint8_t>(128, 1)},
                   {.mName = "SIGN", .mImage = std::vector<uint8_t>(128, 2)}};
    Bundle textures(kltools::TexturePackBundle(p), "CARTEX.BUN");
    Bundle b(ListBundle({{Solid("FIRST", {"ROAD", "SIGN"})}}));
    eSolid* s = eFindSolid(kFirst);
    ASSERT_NE(s, nullptr);
    TextureInfo* road = GetTextureInfo(bStringHash("ROAD"), false, false);
    TextureInfo* sign = GetTextureInfo(bStringHash("SIGN"), false, false);
    ASSERT_NE(road, nullptr);
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(s->GetTextureTable()[0].mInfo.Get(), road);
    ASSERT_EQ(s->GetTextureTable()[1].mInfo.Get(), sign);
    TexturePack* pack = road->mPack.Get();
    void* unrelated = bMalloc(64, 0);
    auto* roadMoved = static_cast<TextureInfo*>(bMalloc(int(sizeof(TextureInfo)), 0));
    auto* signMoved = static_cast<TextureInfo*>(bMalloc(int(sizeof(TextureInfo)), 0));
    std::memset(roadMoved, 0, sizeof(TextureInfo));
    std::memset(signMoved, 0, sizeof(TextureInfo));

    // As a streamed entry moves: its texture leaves and arrives again, its
    // record copied to the new place in between.
    auto move = [&](TextureInfo* from, TextureInfo* to, const void* earlierBlock) {
        u8* image = from->mImageData.Get();
        const u32 offset = from->mImageOffset, size = from->mImageSize;
        TextureInfoPlatInfo* plat = from->mPlatInfo.Get();
        gDefragFixer.Init();
        gDefragFixer.Add(earlierBlock, u32(sizeof(TextureInfo)), -64);
        ChunkMovementOffset = int(reinterpret_cast<u8*>(to) - reinterpret_cast<u8*>(from));
        pack->UnAssignTextureData(offset, size);
        pack->UnattachTextureInfo(from, nullptr);
        std::memcpy(to, from, TextureInfo::StoredSize(u32(from->mNameLength)));
        pack->AttachTextureInfo(to, plat, nullptr);
        pack->AssignTextureData(image, offset, size);
        ChunkMovementOffset = 0;
        gDefragFixer.Init();
    };

    move(road, roadMoved, unrelated);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), roadMoved);
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), sign);
    move(sign, signMoved, roadMoved); // an earlier old range covers the moved road
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), roadMoved);
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), signMoved);
    EXPECT_EQ(GetTextureInfo(bStringHash("SIGN"), false, false), signMoved);

    // Back where the bundle holds them, so that it leaves clean.
    move(roadMoved, road, unrelated);
    move(signMoved, sign, unrelated);
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), road);
    EXPECT_EQ(s->GetTextureTable()[1].mInfo.Get(), sign);
    bFree(signMoved);
    bFree(roadMoved);
    bFree(unrelated);
}

TEST_F(Solids, NamesSharingTheBucketBitsAreAllFoundAndAFullBucketSaturates) {
    // 300 solids in one bucket: a counter that wrapped would hide them all.
    SolidListDesc list;
    for (u32 i = 0; i < 300; ++i) {
        SolidDesc s = Solid(("S" + std::to_string(i)).c_str(), {});
        s.mStrips[0].mTexture0 = kSolidNoTexture;
        s.mNameHash = 0x1234 + i * eSolidLoadedTable::kBuckets;
        s.mMarkers.clear();
        s.mSelectionSets.clear();
        list.mSolids.push_back(s);
    }
    {
        Bundle b(ListBundle(list));
        EXPECT_EQ(SolidLoadedTable.mBuckets[0x1234], 255);
        for (u32 i : {0u, 1u, 255u, 299u}) {
            ASSERT_NE(eFindSolid(0x1234 + i * eSolidLoadedTable::kBuckets), nullptr) << i;
            EXPECT_EQ(eFindSolid(0x1234 + i * eSolidLoadedTable::kBuckets)->mNameHash, 0x1234 + i * eSolidLoadedTable::kBuckets);
        }
        EXPECT_EQ(eFindSolid(0x1234 + 300 * eSolidLoadedTable::kBuckets), nullptr);
    }
    SolidLoadedTable.mBuckets[0x1234] = 0; // the saturated counter stays; clear it for later tests
}

TEST_F(Solids, MarkersWalkInFileOrderAndAForeignPointerGivesNull) {
    Bundle b(ListBundle({{Solid("FIRST")}}));
    eModel m(kFirst);
    std::vector<u32> seen;
    for (ePositionMarker* p = m.GetPostionMarker(nullptr); p; p = m.GetPostionMarker(p)) seen.push_back(p->mNameHash);
    EXPECT_EQ(seen, (std::vector<u32>{bStringHash("FLARE"), bStringHash("EXHAUST"), bStringHash("FLARE")}));
    ePositionMarker foreign{};
    EXPECT_EQ(m.GetPostionMarker(&foreign), nullptr);
    const ePositionMarker* first = m.GetPostionMarker(nullptr);
    EXPECT_EQ(m.GetPostionMarker(reinterpret_cast<const ePositionMarker*>(reinterpret_cast<const u8*>(first) + 4)), nullptr);
    EXPECT_EQ(m.GetPostionMarker(bStringHash("EXHAUST"))->mFloatParam, 0.5f);
    EXPECT_EQ(m.GetPostionMarker(bStringHash("NONE")), nullptr);
    eModel none;
    EXPECT_EQ(none.GetPostionMarker(nullptr), nullptr);
}

TEST_F(Solids, LightMaterialsAreReplacedOnlyByARealMaterialAndReplacementTexturesLieOverTheTable) {
    Bundle b(ListBundle({{Solid("FIRST")}}));
    eModel m(kFirst);
    eSolidLightMaterialEntry& e = m.GetSolid()->GetLightMaterialTable()[0];
    eLightMaterialRecord* before = e.mMaterial.Get();
    m.ReplaceLightMaterial(bStringHash("ROADMAT"), nullptr);
    EXPECT_EQ(e.mMaterial.Get(), before);
    // Arena memory: the record's slot holds a 32-bit address.
    eLightMaterial* other = new (bMalloc(int(sizeof(eLightMaterial)), 0)) eLightMaterial;
    m.ReplaceLightMaterial(bStringHash("ROADMAT"), other);
    EXPECT_EQ(e.mMaterial.Get(), other);
    m.ReplaceLightMaterial(bStringHash("ROADMAT"), before);
    other->~eLightMaterial();
    bFree(other);

    // A run-time material destroyed while the solid still names it: the
    // entry goes back to the material of its own name, not freed memory.
    eLightMaterial* paint = new (bMalloc(int(sizeof(eLightMaterial)), 0)) eLightMaterial;
    m.ReplaceLightMaterial(bStringHash("ROADMAT"), paint);
    ASSERT_EQ(e.mMaterial.Get(), paint);
    paint->~eLightMaterial();
    bFree(paint);
    EXPECT_EQ(e.mMaterial.Get(), elGetLightMaterial(bStringHash("ROADMAT"), 1));

    eReplacementTextureTable<2> table;
    table[0].SetOldNameHash(bStringHash("ROAD"));
    table[0].SetNewNameHash(bStringHash("SIGN"));
    m.AttachReplacementTextureTable(&table);
    eSolidTextureEntry* own = m.GetSolid()->GetTextureTable();
    m.ApplyReplacementTextureTable(true);
    EXPECT_EQ(m.GetSolid()->GetTextureTable(), eReplacementTextures::msReplacementTable);
    EXPECT_EQ(m.GetSolid()->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false));
    m.RestoreReplacementTextureTable();
    EXPECT_EQ(m.GetSolid()->GetTextureTable(), own);
}

TEST_F(Solids, LightMaterialTablesFollowTheirMaterialsAsTheyComeAndGo) {
    Bundle b(ListBundle({{Solid("FIRST")}}));
    eSolidLightMaterialEntry& e = eFindSolid(kFirst)->GetLightMaterialTable()[0];
    EXPECT_EQ(e.mMaterial.Get(), elGetDefaultLightMaterial());
    kltools::ChunkWriter w;
    for (const char* name : {"DEFAULT", "ROADMAT"}) {
        kltools::LightMaterialDesc m;
        m.mName = name;
        kltools::WriteLightMaterial(w, m);
    }
    {
        Bundle materials(w.Take(), "MATERIALS.BUN");
        EXPECT_EQ(e.mMaterial.Get(), elGetLightMaterial(bStringHash("ROADMAT"), 0));
        ASSERT_NE(e.mMaterial.Get(), nullptr);
    }
    // Left with its bundle: the record does not keep the freed material.
    EXPECT_EQ(e.mMaterial.Get(), elGetDefaultLightMaterial());
}

// The list chunk of a bundle made by ListBundle, placed as in the bundle:
// its payload at a 32-byte boundary, 24 bytes into a 128-byte aligned block.
constexpr size_t kListAt = 24;
struct ListImage {
    std::vector<uint8_t> mBytes;
    uint8_t* mMemory;
    explicit ListImage(std::vector<uint8_t> bundle) {
        size_t at = 0;
        while (bundle[at + 3] != 0x80) at += 8 + (bundle[at + 4] | bundle[at + 5] << 8 | bundle[at + 6] << 16);
        EXPECT_EQ(at, kListAt);
        mBytes.assign(bundle.begin() + long(at), bundle.end());
        mMemory = static_cast<uint8_t*>(bMalloc(int(kListAt + mBytes.size()), bMallocAlignFlags(128)));
    }
    ~ListImage() { bFree(mMemory); }
    bChunk* Place(const std::vector<uint8_t>& bytes) {
        std::memcpy(mMemory + kListAt, bytes.data(), bytes.size());
        return reinterpret_cast<bChunk*>(mMemory + kListAt);
    }
};
size_t Find(const std::vector<uint8_t>& v, u32 id) {
    for (size_t i = 0; i + 4 <= v.size(); i += 4) {
        u32 w;
        std::memcpy(&w, &v[i], 4);
        if (w == id) return i;
    }
    return SIZE_MAX;
}
void Poke32(std::vector<uint8_t>& v, size_t at, u32 value) { std::memcpy(&v[at], &value, 4); }
void Poke16(std::vector<uint8_t>& v, size_t at, u16 value) { std::memcpy(&v[at], &value, 2); }

TEST_F(Solids, CorruptListsAreRefusedNamingTheFault) {
    ListImage image(ListBundle({{Solid("FIRST")}}));
    const std::vector<uint8_t>& good = image.mBytes;
    DataFault fault;
    ASSERT_TRUE(CheckSolidListChunk(image.Place(good), &fault)) << fault.mText;
    const size_t plat = Find(good, kChunkPlatInfo) + 8, strips = Find(good, kChunkStrips) + 8, dl = Find(good, kChunkVertexData) + 8;
    const size_t header = Find(good, kChunkSolidHeader) + 8, index = Find(good, kChunkIndex) + 8;
    const size_t block = Find(good, kChunkSelectionBlock) + 8;
    auto rounded = [](size_t at, size_t a) { return (at + kListAt + a - 1) / a * a - kListAt; };
    struct Case {
        const char* mFault;
        std::function<void(std::vector<uint8_t>&)> mBreak;
    } cases[] = {
        {"strips need more", [&](auto& v) { Poke16(v, rounded(plat, 16) + 4, 40); }},
        {"vertex data of", [&](auto& v) { Poke32(v, rounded(plat, 16) + 8, 0x100000); }},
        {"vertex format 9 unknown", [&](auto& v) { v[rounded(plat, 16) + 52] = 9; }},
        {"position array of", [&](auto& v) { Poke16(v, rounded(plat, 16) + 38, 5000); }},
        {"display list runs past", [&](auto& v) { Poke32(v, rounded(strips, 16), 0x7FFFFFF0); }},
        {"strip 0 texture 4 of 1", [&](auto& v) { v[rounded(strips, 16) + 8] = 4; }},
        {"light material 2 of 1", [&](auto& v) { v[rounded(strips, 16) + 11] = 2; }},
        {"display list index 3 of 3", [&](auto& v) { Poke16(v, rounded(plat, 16) + 38, 3); }},
        {"opcode 0x41 is no primitive", [&](auto& v) { v[rounded(dl, 32) + 128] = 0x41; }},
        {"texture table holds", [&](auto& v) { v[rounded(header, 16) + 25] = 9; }},
        {"is not in its list's index", [&](auto& v) { Poke32(v, index, 0x1); }},
        {"names set 7 of 1", [&](auto& v) { Poke16(v, block + 4, 7); }},
        {"solid before any list header", [&](auto& v) { Poke32(v, 8, 0x00ABCDEF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFault);
        std::vector<uint8_t> bad = good;
        c.mBreak(bad);
        DataFault f;
        EXPECT_FALSE(CheckSolidListChunk(image.Place(bad), &f));
        EXPECT_NE(std::string(f.mText).find(c.mFault), std::string::npos) << f.mText;
    }
    // Through a bundle: refused whole, reported with the bundle's name, nothing loaded.
    std::vector<uint8_t> bundle = ListBundle({{Solid("FIRST")}});
    bundle[kListAt + rounded(strips, 16) + 8] = 4;
    {
        Bundle b(bundle, "TRACKS\\BAD.BUN");
        EXPECT_EQ(eFindSolid(kFirst), nullptr);
        EXPECT_EQ(eCountLoadedSolidLists(), 0);
    }
    EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x"), std::string::npos) << gReports;
    EXPECT_NE(gReports.find("solid list refused: strip 0 texture 4 of 1"), std::string::npos) << gReports;
}

TEST_F(Solids, EveryCutAndEveryCorruptWordIsSafe) {
    ListImage image(ListBundle({{Solid("FIRST"), Solid("SECOND")}}));
    const std::vector<uint8_t>& good = image.mBytes;
    // Top-level children end where a cut leaves a shorter, sound list.
    std::vector<size_t> boundaries;
    for (size_t at = 8; at < good.size();) {
        boundaries.push_back(at);
        u32 size;
        std::memcpy(&size, &good[at + 4], 4);
        at += 8 + size;
    }
    for (size_t cut = 8; cut < good.size(); ++cut) {
        // The cut image sits at the end of its own block, so an over-read trips the sanitizer.
        uint8_t* m = static_cast<uint8_t*>(bMalloc(int(kListAt + cut), bMallocAlignFlags(128)));
        std::memcpy(m + kListAt, good.data(), cut);
        const u32 payload = u32(cut - 8);
        std::memcpy(m + kListAt + 4, &payload, 4);
        DataFault f;
        const bool ok = CheckSolidListChunk(reinterpret_cast<bChunk*>(m + kListAt), &f);
        const bool boundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        EXPECT_EQ(ok, boundary) << cut << ": " << f.mText;
        bFree(m);
    }
    for (size_t at = 8; at + 4 <= good.size(); at += 4) {
        std::vector<uint8_t> bad = good;
        Poke32(bad, at, 0xFFFFFFFFu ^ u32(at));
        bChunk* c = image.Place(bad);
        LoaderSolidList(c);
        UnloaderSolidList(c);
    }
}

} // namespace solid_test
