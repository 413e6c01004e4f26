/*
 * Builds a tiny car database in memory and checks that part lookups agree across its two halves: a
 * car-info bundle holding the part records, and an attribute vault listing which parts each slot
 * of the car offers. The first fixture loads both and its tests walk handles, indices, counts and
 * kits, expecting exact results for found, exhausted and unknown inputs. The second fixture loads
 * only a vault, damages one field or string at a time, and expects the load to be refused with a
 * matching fault text. The expected numbers follow directly from the two builder functions, so a
 * change there must be carried into the tests.
 */
#include "cars/data/car_attrib_format.h"
#include "cars/data/car_part_db.h"

#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/vault.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using kltools::CarAttribSpec;
using kltools::CarPartAttribSpec;
using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSample;
const u32 kGeneric = bStringHash("GENERIC");
using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;

using CarInfoTestKeys::kSampleType;

// Keys of the vault's car_part records, compared with a handle's mCollection. They are made with
// stringhash32, while part and car type names are hashed with bStringHash, so the two kinds of key
// can't be swapped.
const u32 kBody = stringhash32("sample_body");
const u32 kBodyNoArt = stringhash32("sample_body_x");
const u32 kWing = stringhash32("generic_wing");
const u32 kExhaust = stringhash32("exhaust_any");

std::vector<uint8_t> PartListsCarInfoBundle() {
    ChunkWriter w;
    // Position in this list is the type number the tests use: SHARED is type 0 and SAMPLE, which
    // alone gets a car record in the vault, is type 1.
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", 0xABCD0001u, 1, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_SPOILER, CARSLOTID_EXHAUST}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});

    // SAMPLE: bodies of kits 0 and 1, two exhausts; GENERIC: a universal wing.
    CarPartPackSpec p;
    const u16 body = p.mStrings.Add("BODY"), wing = p.mStrings.Add("WING"), exhaust = p.mStrings.Add("EXHAUST");
    const u16 kit00 = p.mStrings.Add("KIT00"), kit01 = p.mStrings.Add("KIT01"), kit02 = p.mStrings.Add("KIT02");
    p.mCarTypeNameHashes = {kSample, kGeneric};
    // The first argument is an index into mCarTypeNameHashes, not a car type number: 0 means
    // SAMPLE and 1 means GENERIC. A name is composed from the type, kit and name pieces, so
    // part(0, CARPARTID_BODY, kit01, body) yields SAMPLE_KIT01_BODY.
    auto part = [&](u8 type, int id, u16 kit, u16 name) {
        p.mParts.push_back({type, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit, name)}}});
    };
    part(0, CARPARTID_BODY, kit00, body);
    part(0, CARPARTID_BODY, kit01, body);
    part(0, CARPARTID_EXHAUST, kit00, exhaust);
    // Kit numbers skip from 00 to 02 on purpose for the tests: the second exhaust has index 1 but
    // kit 02, so mixing up index and kit shows.
    part(0, CARPARTID_EXHAUST, kit02, exhaust);
    part(1, CARPARTID_SPOILER, kit00, wing);
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// The numbers after the part name are flags, first kit and last kit: sample_body covers kits 0 to
// 1, sample_body_x only kit 0. With withKit set, base0 also gets an entry of its own whose
// SEAT_LEFT slot refers to sample_body.
kltools::BuiltVault PartListsCarVault(bool withKit = false) {
    std::vector<CarPartAttribSpec> parts = {
        {"sample_body", "", "BODY", 0, 0, 1, true},
        {"sample_body_x", "", "BODY_X", 0, 0, 0, false}, // no geometry of its own
        {"generic_wing", "GENERIC", "WING", kCarPartUniversal, 0, 0, true},
        {"exhaust_any", "", "EXHAUST", kCarPartIndexed, 0, 0, true},
    };
    CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    // The order inside a slot's list matters: sample_body is reference 0 and sample_body_x is
    // reference 1, and both the handle walk and the index checks rely on it.
    car.mSlots = {{"BODY", {"sample_body", "sample_body_x"}}, {"SPOILER", {"generic_wing"}}, {"EXHAUST", {"exhaust_any"}}};
    car.mKits[KIT_TYPE_BASE] = {"base0"};
    car.mKits[KIT_TYPE_WIDEBODY] = {"wide0", "wide1"};
    std::vector<kltools::CarKitSpec> kits;
    if (withKit) kits.push_back({"base0", {{"SEAT_LEFT", "sample_body"}}});
    return kltools::BuildCarAttribVault(parts, kits, {car});
}

} // namespace

class CarPartLists : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(PartListsCarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({PartListsCarVault()}), "db");
    }
    // Releases in the reverse order of SetUp, and before the base fixture tears down. Left to the
    // destructors, the vault and bundle would outlive the base TearDown, because gtest destroys
    // the fixture after it.
    void TearDown() override {
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(CarPartLists, HandlesFollowTheCarsSlotList) {
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    // One for each part() call in the bundle builder: two bodies, two exhausts and the wing.
    ASSERT_EQ(CarPartDB.GetNumParts(), 5);
    DBCarPart out;
    // The first part in its first kit, then the one without geometry, then none.
    ASSERT_TRUE(CarPartDB.GetCarPart(out, "test", kSampleType, CARSLOTID_BODY, -1, nullptr));
    EXPECT_TRUE(out.IsValid());
    EXPECT_EQ(out.mCollection, kBody);
    EXPECT_EQ(out.mKit, 0);
    EXPECT_EQ(out.GetPartNameHash(), bStringHash("SAMPLE_KIT00_BODY"));
    DBCarPart second;
    // Passing the previous handle asks for the entry after it, so a walk starts with nullptr and
    // ends when the call returns false.
    ASSERT_TRUE(CarPartDB.GetCarPart(second, "test", kSampleType, CARSLOTID_BODY, -1, &out));
    EXPECT_TRUE(second.IsValid());
    EXPECT_EQ(second.mCollection, kBodyNoArt);
    EXPECT_EQ(second.mAttributeTable, CarPartRecord::kNoAttributes); // no database record
    EXPECT_FALSE(CarPartDB.GetCarPart(out, "test", kSampleType, CARSLOTID_BODY, -1, &second));
    // A previous handle whose key is not in the slot's list ends the walk instead of restarting it
    // at the first part.
    DBCarPart gone;
    gone.mCollection = 0xDEADu;
    EXPECT_FALSE(CarPartDB.GetCarPart(out, "test", kSampleType, CARSLOTID_BODY, -1, &gone));

    // By record key: another kit; a kit the database lacks leaves the handle empty.
    ASSERT_TRUE(CarPartDB.GetCarPart(out, "test", kSampleType, kBody, 1, CARSLOTID_BODY));
    EXPECT_EQ(out.GetPartNameHash(), bStringHash("SAMPLE_KIT01_BODY"));
    EXPECT_EQ(out.mKit, 1);
    // Emptied first, so the KIT01 record found above can't be what the IsValid check sees. The
    // call returns true because the key and slot are known, so callers must test the handle as
    // well as the result.
    out = DBCarPart();
    EXPECT_TRUE(CarPartDB.GetCarPart(out, "test", kSampleType, kBody, 5, CARSLOTID_BODY));
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(CarPartDB.GetCarPart(out, "test", kSampleType, kBody, 0, -1));
    EXPECT_FALSE(CarPartDB.GetCarPart(out, "test", kSampleType, 0x1234u, 0, CARSLOTID_BODY));

    // A universal part is looked up under its base name's type.
    ASSERT_TRUE(CarPartDB.GetCarPart(out, "test", kSampleType, CARSLOTID_SPOILER, -1, nullptr));
    ASSERT_TRUE(out.IsValid());
    EXPECT_EQ(out.GetCarTypeNameHash(), kGeneric);
    EXPECT_EQ(out.GetPartNameHash(), bStringHash("GENERIC_KIT00_WING"));
    EXPECT_EQ(out.mCollection, kWing);

    // By name hash.
    ASSERT_TRUE(CarPartDB.GetCarPartByNameHash(out, "test", kSampleType, kBody, CARSLOTID_BODY, 1,
                                               bStringHash("SAMPLE_KIT01_BODY")));
    EXPECT_EQ(out.mKit, 1);
    EXPECT_EQ(out.mCollection, kBody);
    // The three refusals differ in cause: a name hash no part has, then an unknown record key,
    // then no slot. The last two pass the hash of an existing part, so the name is not what fails.
    EXPECT_FALSE(CarPartDB.GetCarPartByNameHash(out, "test", kSampleType, kBody, CARSLOTID_BODY, 0, 0x1u));
    EXPECT_FALSE(CarPartDB.GetCarPartByNameHash(out, "test", kSampleType, 0x1234u, CARSLOTID_BODY, 0,
                                                bStringHash("SAMPLE_KIT01_BODY")));
    EXPECT_FALSE(CarPartDB.GetCarPartByNameHash(out, "test", kSampleType, kBody, -1, 0,
                                                bStringHash("SAMPLE_KIT01_BODY")));

    // The raw search tags its records with the slot's first car_part record.
    const DBCarPart* raw = CarPartDB.GetFirstCarPart("test", kSampleType, CARSLOTID_BODY, 0, -1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->mCollection, kBody);
    // Starts non-zero so that the check for 0 below proves the call wrote to it.
    u32 unused = 7;
    // The last argument is the key to continue after: kBody leads to kBodyNoArt, and kBodyNoArt,
    // the last in the list, leads to null.
    EXPECT_EQ(Attrib::GetCollectionKey(CarPartDB.FindPartAttributes(unused, kSampleType, CARSLOTID_BODY, kBody)),
              kBodyNoArt);
    EXPECT_EQ(unused, 0u);
    EXPECT_EQ(CarPartDB.FindPartAttributes(unused, kSampleType, CARSLOTID_BODY, kBodyNoArt), nullptr);
    EXPECT_EQ(CarPartDB.FindPartAttributes(unused, kSampleType, CARSLOTID_HOOD, 0), nullptr);
    EXPECT_EQ(CarPartDB.FindPartAttributes(unused, 0, CARSLOTID_BODY, 0), nullptr); // SHARED has no car record
}

TEST_F(CarPartLists, IndicesCountsAndKits) {
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    const int body = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_BODY);
    const int spoiler = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_SPOILER);
    const int exhaust = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_EXHAUST);
    // The vault's slot order is not assumed, only that the three entries get distinct indices from
    // 0 to 2.
    EXPECT_TRUE(body >= 0 && body < 3 && spoiler >= 0 && spoiler < 3 && exhaust >= 0 && exhaust < 3);
    EXPECT_TRUE(body != spoiler && spoiler != exhaust && body != exhaust);
    EXPECT_EQ(CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_HOOD), -1);
    EXPECT_EQ(CarPartDB.GetSlotIndex(0, CARSLOTID_BODY), -1);
    // Differs from type 0 above, which has a name but no car record and gives -1. A result of 0
    // therefore doesn't prove that the type has a slot list.
    EXPECT_EQ(CarPartDB.GetSlotIndex(9, CARSLOTID_BODY), 0); // a type without a name

    // Index and handle round trip.
    DBCarPart part, back;
    ASSERT_TRUE(CarPartDB.GetCarPart(part, "test", kSampleType, kBodyNoArt, 0, CARSLOTID_BODY));
    // Values no lookup here can return, so each one checked below must have been written by the
    // call.
    unsigned entry = 99, index = 99, kit = 99;
    ASSERT_TRUE(CarPartDB.FindPartIndex(part, kSampleType, entry, index, kit));
    EXPECT_EQ(int(entry), body);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(kit, 0u);
    EXPECT_FALSE(CarPartDB.FindPartIndex(part, 0, entry, index, kit));
    EXPECT_FALSE(CarPartDB.FindPartIndex(DBCarPart(), kSampleType, entry, index, kit));
    // The arguments after the type are slot entry, index in its list, then kit: index 0 with kit 1
    // is sample_body in KIT01. The two refusals below step just past the ends, index 2 of two
    // references and entry 3 of three.
    ASSERT_TRUE(CarPartDB.GetPartByIndex(back, kSampleType, unsigned(body), 0, 1, CARSLOTID_BODY));
    EXPECT_EQ(back.GetPartNameHash(), bStringHash("SAMPLE_KIT01_BODY"));
    EXPECT_FALSE(CarPartDB.GetPartByIndex(back, kSampleType, unsigned(body), 2, 0, CARSLOTID_BODY));
    EXPECT_FALSE(CarPartDB.GetPartByIndex(back, kSampleType, 3, 0, 0, CARSLOTID_BODY));

    // An indexed slot: its choices are the database's parts of the slot.
    EXPECT_EQ(CarPartDB.GetNumCarParts(kSampleType, CARSLOTID_EXHAUST, 0, -1), 2);
    EXPECT_EQ(CarPartDB.GetNumCarKits(kSampleType, CARSLOTID_EXHAUST, 0), 1);
    // For an indexed slot the index picks the database record, so index 1 with kit 0 gives the
    // KIT02 exhaust.
    ASSERT_TRUE(CarPartDB.GetPartByIndex(back, kSampleType, unsigned(exhaust), 1, 0, CARSLOTID_EXHAUST));
    EXPECT_EQ(back.GetPartNameHash(), bStringHash("SAMPLE_KIT02_EXHAUST"));
    EXPECT_EQ(back.mCollection, kExhaust);
    EXPECT_FALSE(CarPartDB.GetPartByIndex(back, kSampleType, unsigned(exhaust), 2, 0, CARSLOTID_EXHAUST));
    EXPECT_EQ(CarPartDB.FindPartIndexInSlot(kSampleType, CARSLOTID_EXHAUST, bStringHash("SAMPLE_KIT02_EXHAUST")), 1);
    EXPECT_EQ(CarPartDB.FindPartIndexInSlot(kSampleType, CARSLOTID_EXHAUST, 0x1u), -1);

    // Listed slots count their references; kits span first to last.
    EXPECT_EQ(CarPartDB.GetNumCarParts(kSampleType, CARSLOTID_BODY, 0, -1), 2);
    EXPECT_EQ(CarPartDB.GetNumCarParts(kSampleType, CARSLOTID_HOOD, 0, -1), 0);
    EXPECT_EQ(CarPartDB.GetNumCarParts(0, CARSLOTID_BODY, 0, -1), 0);
    // The count is last kit minus first kit plus one: 1 - 0 + 1 = 2 for sample_body and 0 - 0 + 1
    // = 1 for sample_body_x. Index 2 is past the list and gives 0.
    EXPECT_EQ(CarPartDB.GetNumCarKits(kSampleType, CARSLOTID_BODY, 0), 2);
    EXPECT_EQ(CarPartDB.GetNumCarKits(kSampleType, CARSLOTID_BODY, 1), 1);
    EXPECT_EQ(CarPartDB.GetNumCarKits(kSampleType, CARSLOTID_BODY, 2), 0);

    // Expected counts equal the number of kit names the builder gave each kind. A kind without a
    // list, or a type without a car record, counts as 0.
    const struct {
        int mType;
        int mKind;
        int mCount;
    } kits[] = {{kSampleType, KIT_TYPE_BASE, 1}, {kSampleType, KIT_TYPE_STOCK, 0}, {kSampleType, KIT_TYPE_WIDEBODY, 2},
                {kSampleType, 7, 0},             {0, KIT_TYPE_BASE, 0}};
    for (const auto& c : kits)
        EXPECT_EQ(CarPartDB.GetNumCarBodyKits(c.mType, KIT_TYPE(c.mKind)), c.mCount) << c.mType << " " << c.mKind;
}

// A slot entry's reference count and slot name come from the vault: a count
// reaching past the vault's data, or a name pointer outside it, refuses the
// pack naming the fault instead of letting the lookups read past the array.
class CarPartListsLoad : public AttribTest::Fixture {};

// Points every data fix-up aimed at the string at the data part's last byte,
// made non-NUL: the string then runs off the end. Returns how many moved.
static int UnterminateString(kltools::BuiltVault& v, const char* text) {
    // The search includes the terminating zero, so a longer string that merely starts with the
    // text doesn't match.
    auto at = std::search(v.mData.begin(), v.mData.end(), text, text + std::strlen(text) + 1);
    if (at == v.mData.end()) return 0;
    const u32 target = u32(at - v.mData.begin());
    int moved = 0;
    u16 base = 0;
    for (size_t f = v.mPtrChunkOffset + 8; f + sizeof(Attrib::PointerFixup) <= v.mDescription.size();
         f += sizeof(Attrib::PointerFixup)) {
        Attrib::PointerFixup fix;
        std::memcpy(&fix, &v.mDescription[f], sizeof fix);
        // A base fix-up sets the block that the pointer fix-ups after it refer to, so it has to be
        // tracked even though it is never changed itself.
        if (fix.mKind == Attrib::kFixupBase) base = fix.mBlock;
        if (fix.mKind != Attrib::kFixupPointer || base != u16(kltools::VaultPart::Data) || fix.mValue != target) continue;
        fix.mValue = u32(v.mData.size() - 1);
        std::memcpy(&v.mDescription[f], &fix, sizeof fix);
        ++moved;
    }
    // Without a zero in the last byte, a string starting there has no terminator inside the data.
    v.mData.back() = 'X';
    return moved;
}

TEST_F(CarPartListsLoad, CorruptSlotAndKitEntriesRefuseThePack) {
    enum Fault { kHugeCount, kCountJustPastTheData, kUnterminatedSlotName, kUnterminatedKitSlotName };
    const struct {
        Fault mFault;
        const char* mText;
    } cases[] = {{kHugeCount, "part references lie outside"},
                 {kCountJustPastTheData, "part references lie outside"},
                 {kUnterminatedSlotName, "slot entry's name is not a string"},
                 {kUnterminatedKitSlotName, "kit entry's slot name is not a string"}};
    {
        // The undamaged pack must load first; otherwise the refusals below could come from the
        // builder's output and not from the planted fault.
        AttribTest::LoadedPack clean(kltools::WriteVaultPack({PartListsCarVault(true)}), "db");
        ASSERT_NE(clean.mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    for (const auto& c : cases) {
        // Built anew for each case, so one case's damage doesn't carry into the next.
        kltools::BuiltVault v = PartListsCarVault(true);
        // The SPOILER entry: the 12-byte entry, its one reference, then its name.
        const char name[] = "SPOILER";
        auto at = std::search(v.mData.begin(), v.mData.end(), name, name + sizeof(name));
        ASSERT_NE(at, v.mData.end());
        // Steps back over one 12-byte reference and the 12-byte entry, 24 bytes in all. The count
        // read at offset 4 must be 1, which confirms the layout before anything is overwritten.
        const size_t entry = size_t(at - v.mData.begin()) - 24;
        u32 count = 0;
        std::memcpy(&count, &v.mData[entry + 4], 4);
        ASSERT_EQ(count, 1u);
        if (c.mFault == kUnterminatedSlotName) {
            ASSERT_EQ(UnterminateString(v, "SPOILER"), 1);
        } else if (c.mFault == kUnterminatedKitSlotName) {
            ASSERT_EQ(UnterminateString(v, "SEAT_LEFT"), 1);
        } else {
            // The second value is the smallest count that doesn't fit: with 100 bytes after the
            // entry, 100 / 12 = 8 whole references fit, so it writes 9, needing 108. The huge
            // count would need 0xC0000000 bytes.
            const u32 value = c.mFault == kHugeCount ? 0x10000000u : u32((v.mData.size() - entry - 12) / 12 + 1);
            std::memcpy(&v.mData[entry + 4], &value, 4);
        }
        AttribTest::LoadedPack pack(kltools::WriteVaultPack({v}), "db");
        EXPECT_EQ(pack.mVault, nullptr) << c.mText;
        // Checking the text as well as the refusal ties each case to its own fault, so a pack
        // rejected for another reason fails the test.
        EXPECT_NE(std::strstr(Attrib::GetVaultLoadFault(), c.mText), nullptr) << Attrib::GetVaultLoadFault();
        EXPECT_NE(std::strstr(Attrib::GetVaultLoadFault(), "GLOBAL\\ATTRIBUTES.BIN"), nullptr);
    }
}
