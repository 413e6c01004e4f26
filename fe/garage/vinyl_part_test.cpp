// The vinyl layer part over a car of test vinyls: what each group lets the
// player change, placement steps of a vinyl that keeps its shape, layers made
// on a ride, a decal's one colour, colour-area names, the offered list and
// the layer of the car as shown.
#include "fe/garage/vinyl_part.h"

#include "cars/data/ride_info.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/vinyl_test_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using GarageTest::VinylSpec;

// The values only have to differ from each other and avoid 0 and all ones, which the list filter
// treats specially.
constexpr u32 kMaker = 0x11110000u, kOtherMaker = 0x22220000u, kCarHash = 0x33330000u, kOtherCar = 0x44440000u;

// Built anew on each call, and Listed uses it to turn hashes back into names, so every name must
// be unique.
std::vector<VinylSpec> VinylPartSpecs() {
    auto described = [](const char* name, u32 groupText, int areas) {
        VinylSpec v;
        v.mName = name;
        v.mGroupText = groupText;
        v.mColourAreas = areas;
        return v;
    };
    // The first rows pair group rights with and without colour areas, so that each half of the
    // colourable test can fail on its own.
    std::vector<VinylSpec> out = {
        described("FIXED", VinylSelectablePart::kGroupFixed, 2),
        described("COLOURONLY_BARE", VinylSelectablePart::kGroupColourOnly, 0),
        described("COLOURONLY", VinylSelectablePart::kGroupColourOnly, 2),
        described("SHAPE_BARE", 0xB231A087u, 2),
        described("SHAPE_FLAT", 0xBDF0E6D0u, 0),
        described("SHAPE", 0xBDF0E6D0u, 1),
        described("FREE", 0xCAFE0001u, 4),
    };
    // Shares its group with FREE, so only the decal flag can keep it out of the vinyl list.
    VinylSpec decal = described("DECAL", 0xCAFE0001u, 1);
    decal.mDecal = true;
    out.push_back(decal);
    VinylSpec generic = described("GENERIC_ONE", 0xCAFE0001u, 0);
    generic.mMaker = VinylSelectablePart::GenericManufacturerHash();
    out.push_back(generic);
    VinylSpec maker = described("MAKERS", 0xCAFE0001u, 0);
    maker.mMaker = kMaker;
    out.push_back(maker);
    VinylSpec otherMaker = described("OTHER_MAKERS", 0xCAFE0001u, 0);
    otherMaker.mMaker = kOtherMaker;
    out.push_back(otherMaker);
    VinylSpec mine = described("FOR_THIS_CAR", 0xCAFE0001u, 0);
    mine.mCar = kCarHash;
    out.push_back(mine);
    VinylSpec other = described("FOR_OTHER_CAR", 0xCAFE0001u, 0);
    other.mCar = kOtherCar;
    out.push_back(other);
    // These two differ from an ordinary free vinyl only in their group number, which must be
    // enough to hide them.
    for (int g : {VinylSelectablePart::kHiddenGroupA, VinylSelectablePart::kHiddenGroupB}) {
        VinylSpec hidden = described(g == 19 ? "GROUP19" : "GROUP20", 0xCAFE0001u, 0);
        hidden.mGroup = g;
        out.push_back(hidden);
    }
    return out;
}

bool SameTransform(const VinylSystem::VinylTransformPacked& a, const VinylSystem::VinylTransformPacked& b) {
    // Compares the packed bytes, so a change in any field shows, including one the test did not
    // expect.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class VinylParts : public GarageTest::Fixture {
protected:
    void SetUp() override {
        GarageTest::Fixture::SetUp();
        mCar = std::make_unique<GarageTest::VinylCar>(VinylPartSpecs());
        ASSERT_GT(mCar->Type(), 0);
        // Needs the type of the test car made above; regions and the parts list are looked up
        // through the manager's car type.
        gCarCustomizeManager.ActivateForRecord(&mRecord, mCar->Type(), BLUEPRINT_0);
        // The counter is static and would otherwise carry over from the previous test.
        sRebuilds = 0;
        CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
        CarCustomizeManager::sCalls.mShowRide = [](RideInfo*) { ++sRebuilds; };
    }
    void TearDown() override {
        // Both hooks are global, so a leftover one would change the behaviour of the tests that
        // follow.
        VinylSelectablePart::sSetRecordColour = nullptr;
        gVinylScreenCalls = VinylScreenCalls{};
        GarageTest::Fixture::TearDown();
        // Released after the base teardown, so the test car's data is still there while the
        // fixture is being taken down.
        mCar.reset();
    }
    VinylSelectablePart Vinyl(const char* name, int layer = 0) { return VinylSelectablePart(layer, mCar->Part(name)); }
    std::vector<std::string> Listed(u32 maker, bool decal) {
        bTList<VinylSelectablePart> list;
        VinylSelectablePart::GetPartsList(0, list, maker, kCarHash, decal, -1);
        std::vector<std::string> names;
        // RemoveHead hands over one entry at a time and ends the loop with null; each part is
        // deleted here because GetPartsList leaves ownership to its caller.
        while (VinylSelectablePart* p = list.RemoveHead()) {
            for (const VinylSpec& s : VinylPartSpecs())
                if (p->GetUniquePartID() == bStringHash(s.mName.c_str())) names.push_back(s.mName);
            delete p;
        }
        return names;
    }
    // Static because the hook is a lambda without captures and cannot reach the fixture object.
    static inline int sRebuilds = 0;
    std::unique_ptr<GarageTest::VinylCar> mCar;
};

TEST_F(VinylParts, WhatAVinylMayChangeFollowsItsGroup) {
    const struct {
        const char* mName;
        bool mTransformable, mNonDeformable, mColourable, mEditable;
    } cases[] = {
        {"FIXED", false, false, false, false},           // colour areas do not help
        {"COLOURONLY_BARE", false, false, false, false}, // colour only, and it has no areas
        {"COLOURONLY", false, false, true, true},
        {"SHAPE_BARE", true, true, false, true}, // never coloured, areas or not
        {"SHAPE_FLAT", true, true, false, true},
        {"SHAPE", true, true, true, true},
        {"FREE", true, false, true, true},
    };
    // Editable is expected wherever colouring or transforming is allowed, so COLOURONLY is
    // editable although it cannot be moved.
    for (const auto& c : cases) {
        VinylSelectablePart v = Vinyl(c.mName);
        EXPECT_EQ(v.IsTransformable(), c.mTransformable) << c.mName;
        EXPECT_EQ(v.IsNonDeformable(), c.mNonDeformable) << c.mName;
        EXPECT_EQ(v.IsVinylColourable(), c.mColourable) << c.mName;
        EXPECT_EQ(v.IsVinylEditable(), c.mEditable) << c.mName;
    }
}

TEST_F(VinylParts, AVinylThatKeepsItsShapeIgnoresShearButScalesWhole) {
    // Each request on a vinyl that keeps its shape and on a free one, against
    // the packed transform's own step; every request refreshes the car.
    const struct {
        // The packed step expected for this request on each kind of vinyl; null means no single
        // step is expected.
        int mType;
        void (VinylSystem::VinylTransformPacked::*mKept)(int);
        void (VinylSystem::VinylTransformPacked::*mFree)(int);
    } cases[] = {
        {3, nullptr, &VinylSystem::VinylTransformPacked::StepShear},
        {4, nullptr, nullptr}, // turn and shear: checked below for the free vinyl
        {5, &VinylSystem::VinylTransformPacked::StepScaleProportional, &VinylSystem::VinylTransformPacked::StepScaleX},
        {6, &VinylSystem::VinylTransformPacked::StepScaleProportional, &VinylSystem::VinylTransformPacked::StepScaleY},
    };
    for (const auto& c : cases) {
        for (const char* name : {"SHAPE", "FREE"}) {
            VinylSelectablePart v = Vinyl(name);
            // Taken before the request, so both transforms start from the same fit and only the
            // step can make them differ.
            VinylSystem::VinylTransformPacked expected = v.GetTransform();
            const bool kept = std::string(name) == "SHAPE";
            if (kept && c.mKept) (expected.*c.mKept)(2);
            if (!kept && c.mFree) (expected.*c.mFree)(2);
            // The free vinyl takes two steps for type 4, which one member pointer cannot express.
            if (!kept && c.mType == 4) {
                expected.StepRotation(2);
                expected.StepShear(2);
            }
            const int before = sRebuilds;
            v.SetTransformData(c.mType, 2);
            EXPECT_TRUE(SameTransform(v.GetTransform(), expected)) << name << " type " << c.mType;
            // Also holds for the kept shape's ignored shear: the request changes nothing but still
            // rebuilds the car once.
            EXPECT_EQ(sRebuilds, before + 1) << name << " type " << c.mType;
        }
    }
    // A shear request changes nothing at all on the kept shape.
    VinylSelectablePart v = Vinyl("SHAPE");
    const VinylSystem::VinylTransformPacked start = v.GetTransform();
    // The amounts differ in size and sign, so two shears wrongly applied could not cancel out and
    // pass.
    v.SetTransformData(3, 5);
    v.SetTransformData(4, -3);
    EXPECT_TRUE(SameTransform(v.GetTransform(), start));
}

TEST_F(VinylParts, FittingALayerMakesTheMissingLayersAndRefusesPastTheLast) {
    RideInfo ride;
    // Starts with one layer so that installing into layer 3 has to add exactly three: 1 + 3 = 4.
    ride.InsertVinylLayer(0);
    EXPECT_TRUE(Vinyl("FREE", 3).Install(&ride));
    EXPECT_EQ(ride.GetNumVinylLayers(), 4);
    EXPECT_EQ(ride.GetVinylPart(3)->GetPartNameHash(), bStringHash("FREE"));
    // kMaxLayers is 20 and layers run from 0 to 19, so this is the first index past the end.
    EXPECT_FALSE(Vinyl("FREE", VinylSelectablePart::kMaxLayers).Install(&ride));
    EXPECT_FALSE(Vinyl("FREE", -1).Install(&ride));
    // The refused installs must not have added layers before failing.
    EXPECT_EQ(ride.GetNumVinylLayers(), 4);
    EXPECT_EQ(ride.GetNumDecalLayers(), 0);
}

TEST_F(VinylParts, ADecalTakesOneColourOnTheCarAndAllFourInTheRecord) {
    VinylSelectablePart decal = Vinyl("DECAL", 0);
    ASSERT_TRUE(decal.IsDecal());
    // Any valid part can serve as a hue here; vinyls with different names make it visible which
    // area's hue was used.
    const char* hues[4] = {"FREE", "SHAPE", "FIXED", "COLOURONLY"};
    for (int a = 0; a < 4; ++a) {
        FeCust::ColourPartData c;
        c.mPart = *mCar->Part(hues[a]);
        // Every area gets its own pair, from 1 and 5 for area 0 to 4 and 8 for area 3, so a
        // mixed-up area is noticed.
        c.mSaturation = u8(a + 1);
        c.mBrightness = u8(a + 5);
        decal.SetColorData(a, c);
    }
    RideInfo ride;
    ASSERT_TRUE(decal.Install(&ride));
    ASSERT_EQ(ride.GetNumDecalLayers(), 1);
    EXPECT_EQ(ride.GetDecalColorHuePart(0)->GetPartNameHash(), bStringHash("FREE"));
    u8 saturation = 0, brightness = 0;
    // The expected values go through the same conversion as the install, so this checks that area
    // 0 was chosen, not the conversion itself.
    FeCust::ColourPartData::ConvertFromFEToRendering(1, 5, saturation, brightness);
    EXPECT_EQ(ride.GetDecalColorSaturation(0), saturation);
    EXPECT_EQ(ride.GetDecalColorBrightness(0), brightness);
    EXPECT_EQ(ride.GetNumVinylLayers(), 0);

    static std::vector<int> sAreas;
    sAreas.clear();
    VinylSelectablePart::sSetRecordColour = [](FECarCustomizationRecord*, BLUEPRINT_NUMBER, int, int area,
                                               const FeCust::ColourPartData& c, bool isDecal) {
        // An area is noted only if its saturation is still the grid index set above, which also
        // shows that the hook gets unconverted values.
        if (isDecal && c.mSaturation == area + 1) sAreas.push_back(area);
        return true;
    };
    EXPECT_TRUE(decal.Install(&mRecord, BLUEPRINT_0));
    EXPECT_EQ(sAreas, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(VinylParts, APartWithNoVinylWritesNothingAndSaysSo) {
    // Layer 2 is within range, so the refusals below can only come from the missing vinyl.
    VinylSelectablePart empty(2, static_cast<const DBCarPart*>(nullptr));
    static int sWrites;
    sWrites = 0;
    VinylSelectablePart::sSetRecordColour = [](FECarCustomizationRecord*, BLUEPRINT_NUMBER, int, int,
                                               const FeCust::ColourPartData&, bool) { return ++sWrites, true; };
    EXPECT_FALSE(empty.Install(&mRecord, BLUEPRINT_0));
    EXPECT_EQ(sWrites, 0);
    // The record must not have grown either: the check for an empty part comes before the loop
    // that adds layers.
    EXPECT_EQ(mRecord.GetBlueprint(0)->GetNumVinyls(), 0);
    RideInfo ride;
    EXPECT_FALSE(empty.Install(&ride));
    EXPECT_EQ(empty.GetLabelNameHash(), GarageKeys::kUnnamedPart);
}

TEST_F(VinylParts, ColourAreaNamesStopOutsideTheAreas) {
    VinylSelectablePart free = Vinyl("FREE");
    EXPECT_EQ(free.GetColourHash(-1), 0u);
    EXPECT_EQ(free.GetColourHash(5), 0u);
    // Area 3 is the last colour area, and its text must come back unchanged from the test data.
    EXPECT_EQ(free.GetColourHash(3), GarageTest::VinylAreaText(3));
    EXPECT_EQ(free.GetNumberOfColourAreas(), 4);
    EXPECT_EQ(Vinyl("SHAPE").GetNumberOfColourAreas(), 1);
    EXPECT_EQ(Vinyl("SHAPE_FLAT").GetNumberOfColourAreas(), 0);
}

TEST_F(VinylParts, TheOfferedListFollowsMakerCarGroupAndKind) {
    using Names = std::vector<std::string>;
    // Asked with group -1, so the groups missing from the result are the hidden ones and not ones
    // filtered by number.
    const Names forMaker = Listed(kMaker, false);
    auto has = [](const Names& names, const char* name) {
        for (const std::string& n : names)
            if (n == name) return true;
        return false;
    };
    EXPECT_TRUE(has(forMaker, "GENERIC_ONE"));
    EXPECT_TRUE(has(forMaker, "MAKERS"));
    EXPECT_TRUE(has(forMaker, "FOR_THIS_CAR"));
    EXPECT_TRUE(has(forMaker, "FREE"));
    for (const char* never : {"OTHER_MAKERS", "FOR_OTHER_CAR", "GROUP19", "GROUP20", "DECAL"})
        EXPECT_FALSE(has(forMaker, never)) << never;
    // Same car, different maker: the generic vinyl stays while the two maker-bound ones change
    // places.
    const Names forOther = Listed(kOtherMaker, false);
    EXPECT_TRUE(has(forOther, "GENERIC_ONE"));
    EXPECT_TRUE(has(forOther, "OTHER_MAKERS"));
    EXPECT_FALSE(has(forOther, "MAKERS"));
    // Compares the whole list, so any plain vinyl slipping in among the decals would fail it.
    EXPECT_EQ(Listed(kMaker, true), Names{"DECAL"});
}

TEST_F(VinylParts, PreviewingTheTopPartKeepsIt) {
    gCarCustomizeManager.PushPart(new VinylSelectablePart(Vinyl("FREE")), 0);
    auto* top = static_cast<VinylSelectablePart*>(gCarCustomizeManager.GetTopPart(0));
    // The part is already on top, so the step edits it in place and Preview makes no copy.
    top->SetTransformData(0, 3);
    EXPECT_EQ(gCarCustomizeManager.GetTopPart(0), top);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    // This temporary is not the top part, so a copy takes the top's place: the pointer changes
    // while the stack keeps its size of one.
    Vinyl("SHAPE").Preview(false);
    EXPECT_NE(gCarCustomizeManager.GetTopPart(0), top);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
}

TEST_F(VinylParts, ALayerOfTheShownCarComesBackWithItsPlacementAndColours) {
    VinylSelectablePart v = Vinyl("FREE", 0);
    v.SetMirror(true);
    // This already previews and puts a copy on the stack, but that copy predates the colour set
    // below. The stack is therefore cleared and the finished part pushed.
    v.SetTransformData(0, 7);
    FeCust::ColourPartData c;
    c.mPart = *mCar->Part("SHAPE");
    c.mSaturation = 4;
    c.mBrightness = 2;
    v.SetColorData(2, c);
    gCarCustomizeManager.ClearPreviewPartStack(0);
    gCarCustomizeManager.PushPart(v.CopyPart(), 0);
    // The returned part belongs to the caller, hence the unique pointer.
    std::unique_ptr<VinylSelectablePart> back(gCarCustomizeManager.GetPreviewCarVinylPart(0, false));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetMirror());
    EXPECT_TRUE(SameTransform(back->GetTransform(), v.GetTransform()));
    FeCust::ColourPartData got;
    back->GetColorData(2, &got);
    EXPECT_EQ(got.mPart, c.mPart);
    // The saturation went from grid index to rendering value on the ride and back again, and must
    // still be 4.
    EXPECT_EQ(got.mSaturation, 4);
    // Area 1 had no colour, so reading it replaces the previous result with an invalid part.
    back->GetColorData(1, &got);
    EXPECT_FALSE(got.mPart.IsValid());
    // Layer 1 was not filled, and layer 0 holds a vinyl but no decal; both must give null rather
    // than an empty part.
    EXPECT_EQ(gCarCustomizeManager.GetPreviewCarVinylPart(1, false), nullptr);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewCarVinylPart(0, true), nullptr);
}

} // namespace
