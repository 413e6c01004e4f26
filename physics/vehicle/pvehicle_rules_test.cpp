// The car's choices: behaviour classes per mechanic over driver and vehicle
// classes, rigid-body flags, effects rates, list membership, and which cars
// room-making removes.
#include "physics/vehicle/pvehicle_rules.h"

#include "physics/behavior.h"

#include <gtest/gtest.h>

#include <vector>

namespace PVehicleRulesTests {

namespace {

using namespace PVehicleRules;

// Lets a table write nullptr where no signature is expected.
UCrc32 Sig(const char* name) { return name == nullptr ? UCrc32::kNull : UCrc32(name); }

// mAttributes stays null in each context, so a mechanic that no rule decides comes out as kNull
// instead of a name from car data.
TEST(PVehicleRules, SignaturesOverDriverAndVehicleClasses) {
    // One expected signature per mechanic, nullptr for none. Damage physics has no column because
    // it depends on the vehicle class alone and is worked out in the loop.
    struct Row {
        int mDriver;
        const UCrc32* mClass;
        const char* mRigid;
        const char* mSuspension;
        const char* mAI;
        const char* mEffects;
        const char* mAudio;
    };
    // Without attribute signatures: what the rules decide by themselves.
    const Row rows[] = {
        {0, &VehicleClass::CAR, nullptr, nullptr, "AIVehicleHuman", "EffectsPlayer", nullptr},
        {1, &VehicleClass::CAR, nullptr, nullptr, "AIVehicleTraffic", nullptr, nullptr},
        {2, &VehicleClass::CAR, nullptr, nullptr, "AIVehicleCopCar", nullptr, nullptr},
        {2, &VehicleClass::CHOPPER, nullptr, nullptr, "AIVehicleHelicopter", nullptr, nullptr},
        {3, &VehicleClass::CAR, nullptr, "ChassisHuman", "AIVehicleRacecar", nullptr, nullptr},
        {4, &VehicleClass::CAR, nullptr, "ChassisHuman", "AIVehicleEmpty", nullptr, nullptr},
        {5, &VehicleClass::CAR, nullptr, "ChassisHuman", "AIVehicleEmpty", nullptr, nullptr},
        {6, &VehicleClass::CAR, nullptr, "ChassisHuman", "AIVehicleHuman", nullptr, nullptr},
        {7, &VehicleClass::CAR, nullptr, "ChassisHuman", "AIVehicleGhost", nullptr, nullptr},
        {8, &VehicleClass::CAR, "RBGhost", "ChassisHuman", "AIVehicleGhost", nullptr, nullptr},
        {8, &VehicleClass::CHOPPER, "RBGhost", nullptr, "AIVehicleGhost", nullptr, nullptr},
        {9, &VehicleClass::CAR, nullptr, nullptr, "AIVehicleEmpty", nullptr, nullptr},
        {3, &VehicleClass::CHOPPER, nullptr, nullptr, "AIVehicleRacecar", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // A fresh context for each row, with the defaults of a managed car with sound, no
        // override, no animation and no player. "EffectsPlayer" for class 0 therefore comes from
        // the driver class and not from mHasPlayer.
        SignatureContext c;
        c.mDriverClass = row.mDriver;
        c.mVehicleClass = *row.mClass;
        SCOPED_TRACE(row.mDriver);
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_RIGIDBODY), Sig(row.mRigid));
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_SUSPENSION), Sig(row.mSuspension));
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_AI), Sig(row.mAI));
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_EFFECTS), Sig(row.mEffects));
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_AUDIO), Sig(row.mAudio));
        EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_DAMAGEPHYSICS),
                  *row.mClass == VehicleClass::CAR ? Sig("DamagePhysics") : UCrc32::kNull);
    }
}

// The first context is changed step by step and its settings pile up, so the order of the checks
// matters: sound is still off and the override still held when the car becomes unmanaged.
TEST(PVehicleRules, OverridesAnimationSoundAndUnmanaged) {
    SignatureContext c;
    c.mDriverClass = 0;
    c.mVehicleClass = VehicleClass::CAR;
    c.mHasPlayer = true;
    c.mHasOverride = true;
    c.mOverride = UCrc32("Special");
    // An override wins over the rules below it, but not over the audio and unmanaged rules.
    EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_AI), UCrc32("Special"));
    // The override is still in place, so a null answer shows that the sound rule is asked before
    // it.
    c.mSoundEnabled = false;
    EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_AUDIO), UCrc32::kNull);
    c.mUnmanaged = true;
    // Audio is left out, as the disabled sound would already make it null and prove nothing about
    // the unmanaged rule.
    for (const UCrc32& m : {BEHAVIOR_MECHANIC_DRAW, BEHAVIOR_MECHANIC_EFFECTS, BEHAVIOR_MECHANIC_DAMAGE})
        EXPECT_EQ(LookupBehaviorSignature(c, m), UCrc32::kNull);
    // The engine is not one of the four mechanics an unmanaged car goes without, so the override
    // still decides.
    EXPECT_EQ(LookupBehaviorSignature(c, BEHAVIOR_MECHANIC_ENGINE), UCrc32("Special"));

    // A second context without an override, which would otherwise answer before the animation
    // rules.
    SignatureContext a;
    // Class 1 lies outside the 3 to 8 range of "ChassisHuman", so without animation the suspension
    // would be null here.
    a.mDriverClass = 1;
    a.mAnimating = true;
    a.mVehicleClass = VehicleClass::CAR;
    EXPECT_EQ(LookupBehaviorSignature(a, BEHAVIOR_MECHANIC_SUSPENSION), UCrc32("ChassisSpline"));
    EXPECT_EQ(LookupBehaviorSignature(a, BEHAVIOR_MECHANIC_ENGINE), UCrc32("Engine"));
    EXPECT_EQ(LookupBehaviorSignature(a, BEHAVIOR_MECHANIC_RESET), UCrc32::kNull);
    // A chopper is not given the plain "Engine"; it falls through to the absent attributes and
    // ends as null.
    a.mVehicleClass = VehicleClass::CHOPPER;
    EXPECT_EQ(LookupBehaviorSignature(a, BEHAVIOR_MECHANIC_ENGINE), UCrc32::kNull);
}

TEST(PVehicleRules, FlagsRatesAndLists) {
    // Indexed by driver class. Entry 9 has no case of its own and checks the default branch.
    const u32 flags[10] = {0, 0x40, 0xC0, 0, 0x40, 0x40, 0, 0, 0x40, 0x40};
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(RigidBodyFlags(d, true), flags[d]) << d;
        // 0x20 shares no bit with 0x40 or 0xC0, so it adds to the class flags: class 2 goes from
        // 0xC0 to 0xE0.
        EXPECT_EQ(RigidBodyFlags(d, false), flags[d] | 0x20) << d;
    }
    // These rates are exact in binary, so comparing floats for equality is sound.
    EXPECT_EQ(EffectsTaskRate(0), 1.0f);
    EXPECT_EQ(EffectsTaskRate(1), 0.25f);
    EXPECT_EQ(EffectsTaskRate(3), 0.5f);
    EXPECT_EQ(EffectsTaskRate(8), 0.5f);

    // Between this line and the next only the active argument changes, which swaps list 10 for
    // list 8.
    EXPECT_EQ(ListMask(0, true, VehicleClass::CAR), (1u << 1) | (1u << 6) | (1u << 10));
    EXPECT_EQ(ListMask(0, false, VehicleClass::CAR), (1u << 1) | (1u << 6) | (1u << 8));
    EXPECT_EQ(ListMask(3, true, VehicleClass::CAR), (1u << 2) | (1u << 3) | (1u << 6) | (1u << 10));
    EXPECT_EQ(ListMask(7, true, VehicleClass::CAR), (1u << 6) | (1u << 7) | (1u << 10));
    // Class 8 is not among the classes that join list 10, so being active adds nothing; list 9
    // comes from the vehicle class.
    EXPECT_EQ(ListMask(8, true, VehicleClass::TRAILER), (1u << 9) | (1u << 11));
    EXPECT_EQ(ListMask(2, true, VehicleClass::CAR), (1u << 2) | (1u << 4));
}

using namespace PVehicleRoom;

// The id travels in mCar as a pointer value. ChooseRemovals passes the node along without
// following mCar, so the number need not be a real address. mCount stays 0, since the call fills
// it in.
ManageNode Node(int id, int type, u32 cost, int removable = 1) {
    ManageNode n;
    n.mCar = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    n.mResource.mType = type;
    n.mResource.mCost = cost;
    n.mResource.mFlags = VehicleResource::kValid;
    n.mRemovable = removable;
    return n;
}

// Turns the pointers back into ids in the order they were chosen, so a comparison also checks the
// order of removal.
std::vector<int> Taken(ManageNode** taken, unsigned n) {
    std::vector<int> ids;
    for (unsigned i = 0; i < n; ++i) ids.push_back(static_cast<int>(reinterpret_cast<uintptr_t>(taken[i]->mCar)));
    return ids;
}

bool NeverShare(int) { return false; }

TEST(PVehicleRoom, SixCarsPlusOneRemovesOneByInstances) {
    // Types 1 (three cars), 2 and 3 (one each, 3 dearer), 4: the type with
    // most cars goes first.
    ManageNode nodes[6] = {Node(1, 2, 100), Node(2, 1, 100), Node(3, 3, 300),
                           Node(4, 1, 100), Node(5, 1, 100), Node(6, 4, 100)};
    // No live car has type 9, so nothing is kept for the request and all six nodes stay removable.
    VehicleResource want{9, 100, VehicleResource::kValid};
    ManageNode* taken[6];
    unsigned n = 0;
    // No pool shortfall and one car short, so only the instance ordering is at work: type 1 counts
    // three cars, the others one each.
    ASSERT_TRUE(ChooseRemovals(nodes, 6, &want, 1, 0, 1, &NeverShare, taken, &n));
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(taken[0]->mResource.mType, 1);

    // One of the requested type is kept for it.
    ManageNode again[6] = {Node(1, 2, 100), Node(2, 1, 100), Node(3, 3, 300),
                           Node(4, 1, 100), Node(5, 1, 100), Node(6, 4, 100)};
    // The nodes are built anew because the first call wrote into the old ones. Cars 2, 4 and 5 are
    // of type 1; car 2 comes first and is kept, the count falls to two, and car 4 is taken.
    VehicleResource same{1, 100, VehicleResource::kValid};
    ASSERT_TRUE(ChooseRemovals(again, 6, &same, 1, 0, 1, &NeverShare, taken, &n));
    ASSERT_EQ(n, 1u);
    // Of type 1 two stay removable; that still makes it the most numerous.
    EXPECT_EQ(taken[0]->mResource.mType, 1);
    EXPECT_NE(Taken(taken, n)[0], 2); // the first of the type, kept for the request
}

TEST(PVehicleRoom, RefusedCarsStayAndAFailedRequestTakesNothing) {
    ManageNode nodes[2] = {Node(1, 1, 100, 0), Node(2, 2, 100, 0)};
    VehicleResource want{3, 100, VehicleResource::kValid};
    ManageNode* taken[6];
    // Starts away from zero so that the check below proves the call resets it on failure.
    unsigned n = 7;
    EXPECT_FALSE(ChooseRemovals(nodes, 2, &want, 1, 0, 1, &NeverShare, taken, &n));
    EXPECT_EQ(n, 0u);

    // Two cars short, one removable: nothing is taken.
    ManageNode some[2] = {Node(1, 1, 100, 0), Node(2, 2, 100)};
    // This fails later than the case above: car 2 is chosen, one is still fewer than two, and the
    // partial choice is dropped.
    EXPECT_FALSE(ChooseRemovals(some, 2, &want, 1, 0, 2, &NeverShare, taken, &n));
    EXPECT_EQ(n, 0u);
}

TEST(PVehicleRoom, APoolShortfallTakesWholeTypes) {
    // Type 5's two cars share one cost of 400 bytes: they free it only together.
    ManageNode* taken[6];
    unsigned n = 0;
    // Only the type of a request is read. Its cost plays no part, as the shortfall is passed
    // separately.
    VehicleResource want{9, 300, VehicleResource::kValid};
    ManageNode small[3] = {Node(1, 5, 400), Node(2, 5, 400), Node(3, 7, 100)};
    // Type 7 has one car against two of type 5, so it goes first; its 100 bytes cover the 50 and
    // the search stops.
    ASSERT_TRUE(ChooseRemovals(small, 3, &want, 1, 50, 0, &NeverShare, taken, &n));
    EXPECT_EQ(Taken(taken, n), std::vector<int>{3}); // the type with fewer cars first

    ManageNode big[3] = {Node(1, 5, 400), Node(2, 5, 400), Node(3, 7, 100)};
    // Now 100 is short of 350, so type 5 follows with both cars, its 400 counted once: 500 in all.
    ASSERT_TRUE(ChooseRemovals(big, 3, &want, 1, 350, 0, &NeverShare, taken, &n));
    EXPECT_EQ(Taken(taken, n), (std::vector<int>{3, 1, 2}));

    // One of the pair refused by a cache: neither goes, and type 7 alone is too little.
    ManageNode held[3] = {Node(1, 5, 400, 0), Node(2, 5, 400), Node(3, 7, 100)};
    // The refusal of car 1 spreads to car 2 because the pool is short, which leaves the 100 bytes
    // of type 7 against 350.
    EXPECT_FALSE(ChooseRemovals(held, 3, &want, 1, 350, 0, &NeverShare, taken, &n));
    EXPECT_EQ(n, 0u);
}

} // namespace

} // namespace PVehicleRulesTests
