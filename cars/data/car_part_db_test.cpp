/*
 * Builds car-info chunks in memory with the tools' writers, loads them as bundles and checks what
 * the global CarPartDB and the car type functions answer. A LoadedBundle's lifetime is the loading
 * state: its tables are there while it lives and gone once it is destroyed, so inner scopes and
 * resets decide what a lookup can see. The chunk builders near the top feed the database tests,
 * and their values are the source of the expected hashes and indices further down. Reports from
 * the loader go into one shared string, which serves as failure text and as the evidence that
 * damaged chunks were refused.
 */
#include "cars/data/car_part_db.h"

#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using kltools::CarPartPackSpec;
using kltools::CarPartSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSample;
using CarInfoTestKeys::kShared;
const u32 kNameOffset = bStringHash("NAME_OFFSET");
using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
const u32 kBase = bStringHash("PART_NAME_BASE_HASH");
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kModelTable;
using CarInfoTestKeys::kMorphs;
const u32 kLodSelector = bStringHash("LOD_NAME_PREFIX_SELECTOR");
const u32 kLodLetters = bStringHash("LOD_CHARACTERS_OFFSET");
const u32 kLodBase = bStringHash("LOD_BASE_NAME");
const u32 kMaxLod = bStringHash("MAX_LOD");

// The sink is a plain function with no room for state, so the text it receives is collected at
// namespace scope. Reports are appended, and a load that reports several times keeps them
// together.
std::string gPartDbReports;
void CapturePartDbReport(const char* text) { gPartDbReports += text; }

std::vector<uint8_t> CarTypes() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 1, 0, 0, false},
                                    {"SHARED", "sharedcar", 0xABCD0002u, 1, 0, 0, 0, true}});
    return w.Take();
}

// BODY and WHEEL_FRONT are the two slots given a list; the others stay empty, which is why the
// HOOD search below finds nothing. kOwnType stands for the type being asked about and is replaced
// on lookup. The override applies to SAMPLE's front wheel and leaves a gap before entry 5, to show
// that a stored list comes back with its positions unchanged.
std::vector<uint8_t> SlotTypes() {
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    lists[CARSLOTID_BODY] = {CarInfo::kOwnType, kShared};
    lists[CARSLOTID_WHEEL_FRONT] = {CarInfo::kOwnType};
    CarSlotTypeOverride o{};
    o.mCarTypeNameHash = kSample;
    o.mSlot = CARSLOTID_WHEEL_FRONT;
    o.mTypes[0] = kShared;
    o.mTypes[5] = 0x77;
    ChunkWriter w;
    kltools::WriteSlotTypesChunk(w, lists, {o});
    return w.Take();
}

// Two car types; SAMPLE has two bodies and a hood, SHARED one body.
CarPartPackSpec SamplePack() {
    CarPartPackSpec p;
    const u16 kit01 = p.mStrings.Add("KIT01");
    const u16 body = p.mStrings.Add("BODY");
    const u16 letters = p.mStrings.Add("ABCDE");
    const u16 display = p.mStrings.Add("Sample body");
    const u16 a = p.mStrings.Add("A");
    p.mCarTypeNameHashes = {kSample, kShared};
    CarPartModelTable m{};
    // Only set 0 is filled with the empty marker, then one entry is set at [set 0][lod 1][variant
    // 0]. The hood test asks for exactly that entry and for its empty neighbour at lod 2.
    for (auto& lod : m.mEntries[0])
        for (u32& e : lod) e = CarPartModelTable::kEmpty;
    m.mEntries[0][1][0] = 0xC0FFEE;
    p.mModelTables.push_back(m);
    const u32 bodyId = kltools::PartIdUpgradeGroup(CARPARTID_BODY, 2, 5);
    // The first number is an index into mCarTypeNameHashes, so 1 means SHARED. It is added before
    // SAMPLE's parts on purpose: the records end up sorted by car type, which moves this one from
    // position 0 to position 4.
    p.mParts.push_back({1, 0, 0, {{kPartId, bodyId}, {kBase, 0x1234}}}); // SHARED, no selector
    // Selector 0 puts the car type name before the pieces, giving SAMPLE_KIT01_BODY. The model
    // name is hashed on from the type's hash, with the letter picked by lod: lod 1 takes B from
    // ABCDE.
    p.mParts.push_back({0, 0, 0,
                        {{kPartId, bodyId},
                         {kSelector, 0},
                         {kPieces, kltools::TwoPieces(kit01, body)},
                         {kNameOffset, display},
                         {kLodSelector, 0},
                         {kLodLetters, letters},
                         {kLodBase, kltools::TwoPieces(body)},
                         {kMaxLod, 2}}});
    p.mParts.push_back({0, 0, 0, {{kPartId, kltools::PartIdUpgradeGroup(CARPARTID_HOOD, 0, 0)}, {kModelTable, 0}}});
    // Selector 2 starts from the stored base hash 0x99 instead of the car type name and appends
    // _A. The morph count of 4 makes variant 3 a legal request, which the first body, without that
    // attribute, refuses for variant 1.
    p.mParts.push_back({0, 0, 0,
                        {{kPartId, bodyId},
                         {kSelector, 2},
                         {kBase, 0x99},
                         {kPieces, kltools::TwoPieces(a)},
                         {kMorphs, 4},
                         {kLodSelector, 0},
                         {kLodLetters, letters},
                         {kLodBase, kltools::TwoPieces(body, kit01)},
                         {kMaxLod, 4}}});
    // Counts towards the five parts of the pack, yet has no part id that a slot search could
    // match.
    p.mParts.push_back({0, 0, 0, {}}); // no attributes at all
    return p;
}

std::vector<uint8_t> Pack(const CarPartPackSpec& desc) {
    ChunkWriter w;
    kltools::WritePartPackChunk(w, desc);
    return w.Take();
}

// Each writer aligned its payloads as if its bytes began at offset 0, so a chunk may only be moved
// by multiples of 16. A first block of 20 bytes, for example, is padded to 32 before the next one
// is appended.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        while (out.size() % 16 != 0) out.push_back(0); // keeps each writer's alignment
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<uint8_t> Raw(u32 id, size_t bytes) {
    ChunkWriter w;
    w.AlignNextPayload(16);
    w.Chunk(id, std::vector<uint8_t>(bytes, 0x41));
    return w.Take();
}

// A container with one sub-chunk, a zeroed pack header, so the count of sub-chunks is what gets
// reported.
std::vector<uint8_t> OnlyHeader() {
    ChunkWriter w;
    w.AlignNextPayload(4);
    w.Begin(CarInfo::kChunkPartPack);
    w.Chunk(0x00034603, std::vector<uint8_t>(sizeof(CarPartPack), 0));
    w.End();
    return w.Take();
}

TEST(CarSlots, NamesIdsAndTheSlotMap) {
    InitializeCarSlotIDNamesTable();
    EXPECT_EQ(GetNumCarSlotIDNames(), 165);
    // Valid ids run from 0 to 164; 165 and -1 are the nearest values outside on either side.
    EXPECT_EQ(GetCarSlotNameFromID(165), nullptr);
    EXPECT_EQ(GetCarSlotNameFromID(-1), nullptr);
    EXPECT_STREQ(GetCarSlotNameFromID(104), "WINDTUNNEL_TYPE10");
    EXPECT_EQ(GetCarSlotIDFromName("BODY"), 8);
    // Names are matched with their case, so the lower-case spelling is unknown.
    EXPECT_EQ(GetCarSlotIDFromName("body"), -1);
    EXPECT_EQ(GetCarSlotIDFromName("NOT_A_SLOT"), -1);
    EXPECT_EQ(GetCarSlotIDFromHashName(stringhash32("WINDOW_TINT")), 162);
    EXPECT_EQ(GetCarSlotIDFromHashName(0x12345678), -1);
    EXPECT_STREQ(GetCarPartNameFromID(112), "WINDOW_TINT_GROUP");
    EXPECT_EQ(GetCarPartNameFromID(113), nullptr);
    // Several slots share one part id: front and rear, damage and paint variants collapse onto the
    // same part. The invalid slot maps to the invalid part.
    const struct {
        CAR_SLOT_ID slot;
        CAR_PART_ID part;
    } map[] = {{CARSLOTID_BODY, CARPARTID_BODY},
               {CARSLOTID_BRAKE_ROTOR_REAR, CARPARTID_BRAKEROTOR},
               {CARSLOTID_DAMAGE_WIDEBODY_DOOR_REAR_LEFT, CARPARTID_DOOR_REAR_LEFT},
               {CARSLOTID_LICENSE_PLATE, CARPARTID_PLATES},
               {CARSLOTID_WHEEL_FRONT, CARPARTID_WHEEL},
               {CARSLOTID_WINDTUNNEL_TYPE10, CARPARTID_WINDTUNNEL},
               {CARSLOTID_SPOILER_PAINT_GROUP, CARPARTID_BODY_PAINT_GROUP},
               {CARSLOTID_ROLLCAGE_PAINT, CARPARTID_ROLLCAGE_PAINT},
               {CARSLOTID_WINDOW_TINT_SWATCH, CARPARTID_PAINT_SWATCH},
               {CARSLOTID_WHEEL_SPOKE_REAR_PAINT, CARPARTID_RIM_PAINT},
               {CARSLOTID_TIRE_REAR, CARPARTID_TIRE},
               {CARSLOTID_INVALID, CARPARTID_INVALID}};
    for (const auto& m : map) EXPECT_EQ(GetCarPartFromSlot(m.slot), m.part) << m.slot;
    const int groups[][2] = {{1, 1}, {13, 1}, {15, 4}, {16, 3}, {17, 2}, {18, 3}, {2, 0}, {-1, 0}};
    for (const auto& g : groups) EXPECT_EQ(ConvertVinylGroupNumberToVinylType(g[0]), g[1]) << g[0];
}

class CarPartDb : public ::testing::Test {
protected:
    // The sink is swapped before the test body loads anything. TearDown puts the old one back even
    // when an ASSERT leaves the body early, and by then the body's local bundles have been
    // unloaded.
    void SetUp() override { mOld = PlatformSetReportSink(&CapturePartDbReport); gPartDbReports.clear(); }
    void TearDown() override { PlatformSetReportSink(mOld); }
    PlatformReportSink mOld = nullptr;
};

TEST_F(CarPartDb, CarTypesAndSlotLists) {
    {
        LoadedBundle bundle(Concat({CarTypes(), SlotTypes()}), "GLOBAL\\GLOBALB.BUN");
        ASSERT_EQ(GetNumCarTypes(), 2) << gPartDbReports;
        EXPECT_STREQ(GetCarTypeName(1), "SHARED");
        EXPECT_EQ(GetCarTypeInfoFromHash(0xABCD0002u), GetCarTypeInfo(1));
        EXPECT_STREQ(GetCarTypeNameFromHash(0xABCD0001u), "SAMPLE");
        // SHARED is used here because its id is 1. A failed lookup also answers 0, so SAMPLE's id
        // 0 could not be told from a miss.
        EXPECT_EQ(CarPartDB.GetCarType(0xABCD0002u), 1u);
        EXPECT_EQ(CarPartDB.GetCarTypeNameHash(1), bStringHash("sharedcar"));
        EXPECT_EQ(CarPartDB.GetCarTypeNameHash(0), 0u); // type 0 names none
        EXPECT_TRUE(GetCarTypeInfo(1)->TakesCompositeSkin());
        EXPECT_FALSE(ValidCarType(2));

        // A default list lives in a shared buffer, so its entries must be checked before the next
        // GetTypesFromSlot call overwrites them.
        const u32* body = GetTypesFromSlot(CARSLOTID_BODY, 0);
        EXPECT_EQ(body[0], kSample); // the car's own type
        EXPECT_EQ(body[1], kShared);
        EXPECT_EQ(body[2], 0u);
        const u32* wheels = GetTypesFromSlot(CARSLOTID_WHEEL_FRONT, 0);
        EXPECT_EQ(wheels[0], kShared); // the override, as stored
        EXPECT_EQ(wheels[5], 0x77u);
        EXPECT_EQ(GetTypesFromSlot(CARSLOTID_WHEEL_FRONT, 1)[0], kShared); // own type SHARED
        EXPECT_EQ(GetTypesFromSlot(CARSLOTID_BODY, 7)[0], 7u); // no record: the id itself
    }
    // The bundle is gone with the scope above, and the lookups must have dropped their pointers
    // into it.
    EXPECT_EQ(GetCarTypeInfo(0), nullptr);
    EXPECT_EQ(GetCarTypeInfoFromHash(0xABCD0001u), nullptr);
    EXPECT_EQ(CarPartDB.GetCarType(0xABCD0001u), 0u);
}

TEST_F(CarPartDb, PartNamesModelNamesAndTheRawSearch) {
    LoadedBundle bundle(Concat({CarTypes(), SlotTypes(), Pack(SamplePack())}), "GLOBAL\\GLOBALB.BUN");
    ASSERT_EQ(CarPartDB.GetNumPacks(), 1) << gPartDbReports;
    ASSERT_EQ(CarPartDB.GetNumParts(), 5);
    // Name hash 0 and level -1 match any part. The search follows the slot's type list, SAMPLE and
    // then SHARED, so both SAMPLE bodies come before the SHARED one.
    DBCarPart* first = CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_BODY, 0, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(first->GetCarTypeNameHash(), kSample);
    EXPECT_EQ(first->GetPartNameHash(), bStringHash("SAMPLE_KIT01_BODY"));
    EXPECT_STREQ(first->GetName(), "Sample body");
    EXPECT_EQ(first->GetPartID(), CARPARTID_BODY);
    EXPECT_EQ(first->GetUpgradeLevel(), 2);
    EXPECT_EQ(first->GetGroupNumber(), 5);
    // Lod 1 selects the letter B, and the text is hashed with kSample as the starting value.
    EXPECT_EQ(first->GetModelNameHash(0, 1, 0), bStringHash("_BODY_B", kSample));
    EXPECT_EQ(first->GetModelNameHash(0, 3, 0), 0u);  // above MAX_LOD
    EXPECT_EQ(first->GetModelNameHash(0, 1, 1), 0u);  // no morph targets
    EXPECT_EQ(first->GetModelNameHash(0, -1, 0), 0u);
    EXPECT_FALSE(first->IsNotPaintable());

    // The search continues from the database's own record, so the pointer it returned is passed
    // back, not a copy.
    DBCarPart* second = CarPartDB.GetNextCarPart("test", first, 0, CARSLOTID_BODY, 0, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPartNameHash(), bStringHash("_A", 0x99)); // selector 2: the base, then the piece
    // Lod 2 gives the letter C, and variant 3 appears in the name as T2.
    EXPECT_EQ(second->GetModelNameHash(0, 2, 3), bStringHash("_BODY_KIT01_T2_C", kSample));
    // Then SHARED's body, whose part name is its base hash.
    DBCarPart* third = CarPartDB.GetNextCarPart("test", second, 0, CARSLOTID_BODY, 0, -1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetCarTypeNameHash(), kShared);
    EXPECT_EQ(third->GetPartNameHash(), 0x1234u);
    EXPECT_EQ(CarPartDB.GetNextCarPart("test", third, 0, CARSLOTID_BODY, 0, -1), nullptr);
    // By name hash and by level.
    EXPECT_EQ(CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_BODY, 0x1234u, -1), third);
    // The bodies are of upgrade level 2, so asking for level 3 finds none.
    EXPECT_EQ(CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_BODY, 0, 3), nullptr);
    // A part whose type the slot's list does not hold continues nowhere.
    EXPECT_EQ(CarPartDB.GetNextCarPart("test", third, 0, CARSLOTID_WHEEL_FRONT, 0, -1), nullptr);

    // The pack does hold a SAMPLE hood; the search misses it because types are taken from the
    // slot's list and not from the packs.
    const DBCarPart* hood = CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_HOOD, 0, -1);
    ASSERT_EQ(hood, nullptr); // HOOD's list is empty for every type
    // Indices: the database's records only.
    EXPECT_EQ(CarPartDB.GetPartIndex(third), 4);
    // A copy equals its source, since collection, kit and paint bits are compared, but it has no
    // index because that is worked out from the record's place in a pack.
    const DBCarPart copy = *third;
    EXPECT_EQ(CarPartDB.GetPartIndex(&copy), -1);
    EXPECT_TRUE(copy == *third);
    SafeCarPart safe;
    safe = third;
    EXPECT_TRUE(safe.IsValid());
    safe = nullptr;
    EXPECT_FALSE(safe.IsValid());
    // A part without a selector or base hash, and one without a table.
    DBCarPart empty;
    // The result for a part without a name differs from 0, which a search would take as a match
    // for any name.
    EXPECT_EQ(empty.GetPartNameHash(), 0xFFFFFFFFu);
    EXPECT_EQ(empty.GetAttribute(0), nullptr);
}

TEST_F(CarPartDb, TheModelTableAndAttributeWalk) {
    LoadedBundle bundle(Pack(SamplePack()), "GLOBAL\\GLOBALB.BUN");
    ASSERT_EQ(CarPartDB.GetNumPacks(), 1) << gPartDbReports;
    const DBCarPart* records = static_cast<const DBCarPart*>(CarPartDB.GetMasterPack()->mParts.Get());
    // Without slot lists in this bundle the slot search has nothing to go by, so the records are
    // read straight from the master pack. The cast relies on DBCarPart having the same 16-byte
    // layout as the pack's record.
    const DBCarPart& hood = records[1]; // sorted: SAMPLE's four in order, then SHARED's
    EXPECT_EQ(hood.GetPartID(), CARPARTID_HOOD);
    EXPECT_EQ(hood.GetModelNameHash(0, 1, 0), 0xC0FFEEu);
    EXPECT_EQ(hood.GetModelNameHash(0, 2, 0), 0u); // empty entry
    EXPECT_EQ(hood.GetModelNameHash(0, 7, 0), 0u); // beyond the table
    // Walking with key 0 visits every attribute once, in order.
    int n = 0;
    for (const CarPartAttribute* a = records[0].GetAttribute(0); a; a = records[0].GetAttribute(0, a)) ++n;
    EXPECT_EQ(n, 8);
    const CarPartAttribute foreign{0, 0};
    EXPECT_EQ(records[0].GetAttribute(0, &foreign), nullptr);
}

TEST_F(CarPartDb, UnloadingTheMasterPackHandsLookupsToTheLatestLeft) {
    CarPartPackSpec other;
    other.mCarTypeNameHashes = {kShared};
    other.mParts.push_back({0, 0, 0, {{kBase, 0x5555}}});
    // Held by pointer so that it can be unloaded by hand after the second bundle has gone.
    auto a = std::make_unique<LoadedBundle>(Pack(SamplePack()), "A.BUN");
    {
        LoadedBundle b(Pack(other), "B.BUN");
        EXPECT_EQ(CarPartDB.GetNumPacks(), 2);
        EXPECT_EQ(CarPartDB.GetNumParts(), 6);
        EXPECT_EQ(CarPartDB.GetMasterPack()->mNumCarTypeNameHashes, 1u);
        // Global part numbers continue over packs in load order: the first pack holds 0 to 4, so
        // this one starts at 5.
        EXPECT_EQ(CarPartDB.GetMasterPack()->mFirstPart, 5u);
    }
    ASSERT_NE(CarPartDB.GetMasterPack(), nullptr);
    EXPECT_EQ(CarPartDB.GetMasterPack()->mNumCarTypeNameHashes, 2u);
    // SHARED was at index 0 in the pack just unloaded and is at 1 in the one left, so the answer
    // shows which table is read.
    EXPECT_EQ(MapCarTypeNameHashToIndex(kShared), 1);
    EXPECT_EQ(CarPartDB.GetNumParts(), 5);
    a.reset();
    EXPECT_EQ(CarPartDB.GetMasterPack(), nullptr);
    EXPECT_EQ(CarPartDB.GetNumPacks(), 0);
    EXPECT_EQ(CarPartDB.GetNumBytes(), 0u);
    EXPECT_EQ(MapCarTypeNameHashToIndex(kShared), 255);
}

TEST_F(CarPartDb, CorruptChunksAreRefusedNamingFileAndOffset) {
    auto types = CarTypes();
    auto badName = types;
    // The chunk header takes 8 bytes and the padding another 8, so the first type name starts at
    // byte 16. Five bytes are the four characters and their terminator.
    std::memcpy(badName.data() + 8 + (16 - 8 % 16) % 16, "..\\X", 5); // (payload 16-aligned in the bundle)
    auto longName = types;
    std::memset(longName.data() + 16, 'A', 16);
    // Builds a fresh pack for each case, so one case's damage does not reach the next.
    auto packWith = [](auto edit) {
        auto bytes = Pack(SamplePack());
        edit(bytes);
        return bytes;
    };
    // Offsets inside a pack: container header 8, then the 64-byte header's sub-chunk.
    const size_t header = 16;
    struct Case {
        const char* what;
        std::vector<uint8_t> bundle;
        const char* fault;
    } cases[] = {
        {"type name", badName, "not letters, digits and underscores"},
        {"unterminated name", longName, "not letters, digits and underscores"},
        {"type size", Raw(CarInfo::kChunkCarTypes, 100), "whole number"},
        {"slot lists", Raw(CarInfo::kChunkSlotTypes, 21124), "default lists"},
        {"part count", packWith([&](auto& b) { b[header + 0x38] = 0xFF; }), "part records"},
        {"attribute count", packWith([&](auto& b) { b[header + 0x20] = 1; }), "outside the 1 attributes"},
        {"hash count", packWith([&](auto& b) { b[header + 0x29] = 1; }), "exceed"},
        {"one sub-chunk", OnlyHeader(), "holds 1 sub-chunks, not 7"},
    };
    for (Case& c : cases) {
        // Text left from the case before could satisfy the searches below, so it is dropped first.
        gPartDbReports.clear();
        {
            LoadedBundle bundle(c.bundle, "GLOBAL\\GLOBALB.BUN");
            EXPECT_NE(gPartDbReports.find(c.fault), std::string::npos) << c.what << ": " << gPartDbReports;
            EXPECT_NE(gPartDbReports.find("GLOBAL\\GLOBALB.BUN: car-info chunk 0x"), std::string::npos) << c.what;
            EXPECT_NE(gPartDbReports.find("@0x"), std::string::npos) << c.what;
            // A refused chunk must leave nothing registered, neither car types nor a pack.
            EXPECT_EQ(GetNumCarTypes(), 0) << c.what;
            EXPECT_EQ(CarPartDB.GetNumPacks(), 0) << c.what;
        }
    }
}

} // namespace
