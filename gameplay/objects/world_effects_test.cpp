// The particle effects marking icons and triggers, over a fake emitter
// system: made with their icon's spawn or their trigger's enabling, shown and
// hidden with them, put on the ground when a section's collision loads, and
// forgotten when the emitter system deletes them on its own.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/objects/world_effects.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/effect_calls.h"

#include <cmath>
#include <memory>

namespace {

using namespace GameplayTest;

// A live effect of the fake emitter system.
struct Effect {
    // The key and creation flags are kept exactly as passed to the create call, so a test can
    // compare them with what the owner should have asked for.
    u32 mKey = 0;
    u32 mCreationFlags = 0;
    u32 mFlags = 0;
    bool mEnabled = true; // made running: the owner must disable it
    bool mAdded = false;
    // Deletion only sets this mark. The record stays allocated, so a test may still read an effect
    // through an old pointer after it is gone.
    bool mDeleted = false;
    UMath::Matrix4 mLocalWorld = UMath::Matrix4::kIdentity;
    void* mUser = nullptr;
    void (*mOnDelete)(void*, ZorbEffect*) = nullptr;
};
// Each record has its own allocation, so the handles given out stay valid when the vector grows.
std::vector<std::unique_ptr<Effect>> sEffects;
// A ZorbEffect pointer here is really the address of an Effect; E and Z cast between the two, and
// the handle is never read as a ZorbEffect.
Effect* E(ZorbEffect* e) { return reinterpret_cast<Effect*>(e); }
ZorbEffect* Z(Effect* e) { return reinterpret_cast<ZorbEffect*>(e); }
unsigned LiveEffects() {
    unsigned n = 0;
    for (const auto& e : sEffects) n += !e->mDeleted;
    return n;
}
// The emitter system deleting an effect on its own.
void DeleteBySystem(ZorbEffect* z) {
    // The owner is told first and the record marked afterwards. After an unsubscribe the callback
    // is null, so nobody is called.
    Effect* e = E(z);
    if (e->mOnDelete) e->mOnDelete(e->mUser, z);
    e->mDeleted = true;
}

// What the ground query in SetUp answers: the height, and whether any ground was found. Tests
// change them before loading a section's collision.
float sGround = 0.0f;
bool sGroundFound = true;

class EffectTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The previous test's records are dropped here and not in TearDown, which still counts
        // them after the owners are gone.
        sEffects.clear();
        Sim::EffectCalls& c = Sim::gEffectCalls;
        // The lambdas capture nothing; they share state through the file's globals and through the
        // record behind each handle.
        c.mCreateZorbEffect = [](u32 key, u32 flags) {
            sEffects.push_back(std::make_unique<Effect>());
            sEffects.back()->mKey = key;
            sEffects.back()->mCreationFlags = flags;
            return Z(sEffects.back().get());
        };
        c.mAddZorbEffect = [](ZorbEffect* e) { E(e)->mAdded = true; };
        c.mDeleteZorbEffect = [](ZorbEffect* e) {
            // A second delete of one handle fails the test, which catches an owner that kept its
            // pointer after being told of the deletion.
            ASSERT_FALSE(E(e)->mDeleted) << "deleted twice";
            E(e)->mDeleted = true;
        };
        c.mEnable = [](ZorbEffect* e) { E(e)->mEnabled = true; };
        c.mDisable = [](ZorbEffect* e) { E(e)->mEnabled = false; };
        // Bits are added to those already set and none are cleared, so a test checks a single bit
        // with a mask.
        c.mSetFlags = [](ZorbEffect* e, u32 bits) { E(e)->mFlags |= bits; };
        c.mSetLocalWorld = [](ZorbEffect* e, const UMath::Matrix4& m) { E(e)->mLocalWorld = m; };
        c.mGetLocalWorld = [](const ZorbEffect* e, UMath::Matrix4& m) {
            m = reinterpret_cast<const Effect*>(e)->mLocalWorld;
        };
        c.mSubscribeToDeletion = [](ZorbEffect* e, void* user, void (*cb)(void*, ZorbEffect*)) {
            E(e)->mUser = user;
            E(e)->mOnDelete = cb;
        };
        // Only the callback is cleared, which is enough to silence DeleteBySystem for this effect.
        c.mUnSubscribe = [](ZorbEffect* e) { E(e)->mOnDelete = nullptr; };
        sGround = 0.0f;
        sGroundFound = true;
        // The height is written even when no ground is found; the return value alone tells the
        // caller whether to use it.
        gTriggerWorldCalls.mGetWorldHeight = [](const UMath::Vector3&, float& h) {
            h = sGround;
            return sGroundFound;
        };
        // Every icon lies in section 1.
        gIconWorldCalls.mFindDrivableSection = [](float, float) { return 1; };

        using Kind = kltools::GameplayAttributeDef::Kind;
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        // The two attributes the triggers below fill in are declared with their types: a text
        // naming the flare's effect collection, and a float giving each flare's distance from the
        // centre.
        core.mExtraDefinitions = {{"0x5EF34802", Kind::Text}, {"0x394ABBC6", Kind::Float}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        // Both templates hang under the trigger template, and the instances below refer to them by
        // these same keys.
        for (const auto& [name, key] : {std::pair{"raceline", 0x45E28759u}, std::pair{"checkpoint", 0x76720F56u}}) {
            GameplayCollectionSpec t;
            t.mKey = key;
            t.mName = name;
            t.mParent = Gameplay::kTriggerTemplateKey;
            t.mIsTemplate = true;
            core.mCollections.push_back(t);
        }
        // A start line facing a quarter turn round, a flare either side 4 m off;
        // a checkpoint's flares lie on the ground.
        GameplayCollectionSpec gate = Instance("gate", 0x45E28759u, TemplateBinding::Trigger);
        gate.mPosition[0] = 100.0f, gate.mPosition[1] = -20.0f, gate.mPosition[2] = 3.0f;
        gate.mRotation = 90.0f;
        gate.mTexts = {{"0x5EF34802", "flare"}};
        gate.mFloats = {{"0x394ABBC6", 4.0f}};
        GameplayCollectionSpec cp = Instance("cp", 0x76720F56u, TemplateBinding::Trigger);
        // This trigger gets no position or rotation of its own, and its flares are 2 m off centre
        // where the gate's are 4 m.
        cp.mTexts = {{"0x5EF34802", "flare"}};
        cp.mFloats = {{"0x394ABBC6", 2.0f}};
        core.mCollections.insert(core.mCollections.end(), {gate, cp});
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // The manager is made current before the vault creates its objects, and instances are
        // connected only once that has succeeded, as the assertion leaves SetUp on failure.
        GManager::mObj = &mManager;
        ASSERT_TRUE(Vault(0).CreateGameplayObjects());
        mManager.ConnectRuntimeInstances();
    }
    void TearDown() override {
        // Triggers and icons must go while the fake calls are still installed, since releasing an
        // effect runs through them. The live count is checked next, and only then are the call
        // tables put back to their defaults.
        mVaults.clear();
        mManager.FreeAllIcons();
        GManager::mObj = nullptr;
        EXPECT_EQ(LiveEffects(), 0u) << "an effect outlived its owner";
        Sim::gEffectCalls = Sim::EffectCalls();
        gTriggerWorldCalls = GTriggerWorldCalls();
        gIconWorldCalls = GIconWorldCalls();
        Fixture::TearDown();
    }
    static GTrigger* T(const char* name) { return GRuntimeInstance::FindObject<GTrigger>(K(name)); }
    // An effect's point back in simulation axes.
    static UMath::Vector3 SimPoint(ZorbEffect* e) {
        const UMath::Vector4& p = E(e)->mLocalWorld.v3;
        // Undoes AtSimPoint: render (3, -1, 2) gives back simulation (1, 2, 3).
        return UMath::Vector3{-p.y, p.z, p.x};
    }
};

TEST_F(EffectTest, AnIconsEffectComesWithItsSpawnAndFollowsItsVisibility) {
    // The icon's coordinates reach the effect's matrix unchanged, as the checks on v3 below show;
    // unlike a trigger's flares, they go through no swap of axes.
    GIcon* safehouse = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{10, 20, 5}, false, 90.0f);
    GIcon* checkpoint = mManager.AllocIcon(GIcon::kType_Checkpoint, UMath::Vector3{}, false, 0.0f);
    EXPECT_EQ(safehouse->GetSectionNumber(), 1) << "the section is looked for at once";
    safehouse->Spawn();
    checkpoint->Spawn();
    EXPECT_EQ(checkpoint->GetEffect(), nullptr) << "its type has no effect";
    // Two icons were spawned but only one record exists, so the checkpoint icon asked for no
    // effect at all.
    ASSERT_EQ(sEffects.size(), 1u);
    Effect* e = E(safehouse->GetEffect());
    ASSERT_EQ(e, sEffects[0].get());
    EXPECT_EQ(e->mKey, 0x6D018122u);
    EXPECT_EQ(e->mCreationFlags, 0x8040000u);
    EXPECT_EQ(e->mFlags & 1u, 1u);
    EXPECT_TRUE(e->mAdded);
    EXPECT_FALSE(e->mEnabled) << "made hidden";

    safehouse->Enable();
    EXPECT_TRUE(e->mEnabled);
    // Placed at the icon, its heading a quarter turn about Z.
    EXPECT_FLOAT_EQ(e->mLocalWorld.v3.x, 10.0f);
    EXPECT_FLOAT_EQ(e->mLocalWorld.v3.y, 20.0f);
    EXPECT_FLOAT_EQ(e->mLocalWorld.v3.z, 5.0f);
    EXPECT_NEAR(e->mLocalWorld.v0.x, 0.0f, 1e-6f);
    // Only the size of the component is checked, so the test accepts a quarter turn in either
    // direction.
    EXPECT_NEAR(std::fabs(e->mLocalWorld.v0.y), 1.0f, 1e-6f);
    safehouse->Disable();
    EXPECT_FALSE(e->mEnabled);

    // Refreshed while shown: released now, made again at the next spawn.
    safehouse->Enable();
    // Refreshing drops the effect but leaves the icon enabled; the effect returns only with the
    // next Spawn.
    safehouse->RefreshEffects();
    EXPECT_TRUE(e->mDeleted);
    EXPECT_EQ(safehouse->GetEffect(), nullptr);
    EXPECT_TRUE(safehouse->IsEnabled());
    safehouse->Spawn();
    ASSERT_NE(safehouse->GetEffect(), nullptr);

    // The emitter system deletes it on its own: the icon forgets it and never
    // touches it again (the fake refuses a second delete).
    DeleteBySystem(safehouse->GetEffect());
    EXPECT_EQ(safehouse->GetEffect(), nullptr);
    safehouse->Unspawn();
    safehouse->Spawn();
    // Three effects have been made by now: one released by the refresh, one deleted by the system,
    // and the one from this last spawn, which alone is live.
    EXPECT_EQ(LiveEffects(), 1u);
    mManager.FreeIcon(safehouse);
    EXPECT_EQ(LiveEffects(), 0u) << "freed with its icon";
}

TEST_F(EffectTest, ALinesFlaresStandEitherSideAndHideWhileACarIsInside) {
    GTrigger* gate = T("gate");
    ASSERT_NE(gate, nullptr);
    // The flares are made by Enable(true), not when the trigger is created.
    EXPECT_EQ(gate->GetEffect(0), nullptr) << "none while disabled";
    gate->Enable(true);
    ZorbEffect* a = gate->GetEffect(0);
    ZorbEffect* b = gate->GetEffect(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(E(a)->mKey, Attrib::StringToKey("flare"));
    EXPECT_TRUE(E(a)->mEnabled && E(b)->mEnabled);
    // 8 m apart across the facing, centred on the line.
    const UMath::Vector3 pa = SimPoint(a), pb = SimPoint(b), p = gate->GetPosition(), d = gate->GetDirection();
    const UMath::Vector3 across{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
    // Each flare stands 4 m from the centre, so the two are 2 * 4 = 8 m apart.
    EXPECT_NEAR(std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z), 8.0f, 1e-4f);
    // A zero dot product in the ground plane means the line between the flares is at right angles
    // to the trigger's facing.
    EXPECT_NEAR(across.x * d.x + across.z * d.z, 0.0f, 1e-4f);
    EXPECT_NEAR((pa.x + pb.x) / 2, p.x, 1e-4f);
    EXPECT_NEAR((pa.z + pb.z) / 2, p.z, 1e-4f);
    EXPECT_FLOAT_EQ(pa.y, p.y);

    // Hidden from the first car in until the last one is out.
    HSIMABLE car1 = reinterpret_cast<HSIMABLE>(0x10), car2 = reinterpret_cast<HSIMABLE>(0x20);
    gate->NotifySimableTrigger(car1, GTrigger::kReportInside);
    EXPECT_FALSE(E(a)->mEnabled || E(b)->mEnabled);
    gate->NotifySimableTrigger(car2, GTrigger::kReportInside);
    // The first car leaves while the second is still inside, so a trigger that showed its flares
    // on any exit would fail the next check.
    gate->NotifySimableTrigger(car1, GTrigger::kReportLeft);
    EXPECT_FALSE(E(a)->mEnabled) << "a car is still inside";
    gate->NotifySimableTrigger(car2, GTrigger::kReportLeft);
    EXPECT_TRUE(E(a)->mEnabled && E(b)->mEnabled);

    // One deleted by the emitter system is forgotten; disabling clears the other.
    DeleteBySystem(a);
    EXPECT_EQ(gate->GetEffect(0), nullptr);
    EXPECT_EQ(gate->GetEffect(1), b);
    // With one slot already emptied by the callback, disabling must release only the remaining
    // flare; deleting the first again would trip the fake's check.
    gate->Enable(false);
    EXPECT_EQ(gate->GetEffect(1), nullptr);
    EXPECT_EQ(LiveEffects(), 0u);
}

TEST_F(EffectTest, ARaceKeepsFlaresOnlyOnItsFinishLine) {
    GTrigger* gate = T("gate");
    gate->Enable(true);
    gate->RefreshParticleEffects();
    EXPECT_EQ(LiveEffects(), 2u) << "no race: a line keeps its flares";
    {
        GRaceStatus status;
        GRaceIndexData index{};
        // Declared after status, so it is destroyed first; the race is therefore taken back from
        // status before the block ends.
        GRaceParameters race(0, &index); // a race without a finish line
        status.SetRaceParameters(&race);
        gate->RefreshParticleEffects();
        EXPECT_EQ(LiveEffects(), 0u) << "not this race's finish";
        status.SetRaceParameters(nullptr);
    }
    // With the race gone, the refresh makes the pair again, so a refresh can create flares as well
    // as remove them.
    gate->RefreshParticleEffects();
    EXPECT_EQ(LiveEffects(), 2u);
    // Static, so it clears the flares without being given a trigger, and it leaves the trigger
    // enabled.
    GTrigger::RemoveAllRaceEffects();
    EXPECT_EQ(LiveEffects(), 0u);
    EXPECT_TRUE(gate->IsEnabled()) << "the trigger itself stays";
}

TEST_F(EffectTest, RefreshingTheWorldsEffectsMakesTriggersAgainAndIconsAtTheirNextSpawn) {
    GTrigger* gate = T("gate");
    gate->Enable(true);
    GIcon* safehouse = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{}, false, 0.0f);
    safehouse->Spawn();
    safehouse->Enable();
    // The old handles are saved because the refresh replaces or empties the slots; their records
    // can still be read afterwards.
    ZorbEffect* before[3] = {gate->GetEffect(0), gate->GetEffect(1), safehouse->GetEffect()};
    mManager.RefreshWorldParticleEffects();
    for (ZorbEffect* e : before) EXPECT_TRUE(E(e)->mDeleted);
    ASSERT_NE(gate->GetEffect(0), nullptr);
    EXPECT_TRUE(E(gate->GetEffect(0))->mEnabled) << "as enabled as its trigger";
    EXPECT_EQ(safehouse->GetEffect(), nullptr);
    safehouse->Spawn();
    EXPECT_NE(safehouse->GetEffect(), nullptr);
    // The disabled checkpoint's flares are made too, on the ground, but hidden.
    ASSERT_NE(T("cp")->GetEffect(1), nullptr);
    EXPECT_FALSE(E(T("cp")->GetEffect(0))->mEnabled);
    // Two flares for the gate, two for the checkpoint and one for the safehouse icon.
    EXPECT_EQ(LiveEffects(), 5u);
    mManager.FreeIcon(safehouse);
}

TEST_F(EffectTest, GroundFlaresComeWithTheirSectionsCollision) {
    GTrigger* cp = T("cp");
    ASSERT_NE(cp->GetIcon(), nullptr);
    // Enabling is enough for the gate's flares, but a checkpoint's also need the collision of the
    // section its icon lies in.
    cp->Enable(true);
    EXPECT_EQ(LiveEffects(), 0u) << "ground flares wait for the collision";

    // No ground found: made but left hidden, the icon as it was.
    sGroundFound = false;
    // The arguments are the section's number and whether its collision was loaded (true) or
    // unloaded (false). Section 1 is the one the fixture gives every icon.
    GManager::NotifyCollisionPackLoaded(1, true);
    ASSERT_NE(cp->GetEffect(1), nullptr);
    EXPECT_FALSE(E(cp->GetEffect(0))->mEnabled);
    EXPECT_FALSE(cp->GetIcon()->IsFlagSet(GIcon::kFlag_Shown));
    // Unloading releases the flares even though they were never shown.
    GManager::NotifyCollisionPackLoaded(1, false);
    EXPECT_EQ(LiveEffects(), 0u);

    sGroundFound = true;
    sGround = -2.5f;
    GManager::NotifyCollisionPackLoaded(2, true); // another section: nothing
    EXPECT_EQ(LiveEffects(), 0u);
    GManager::NotifyCollisionPackLoaded(1, true);
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_NE(cp->GetEffect(i), nullptr) << i;
        EXPECT_TRUE(E(cp->GetEffect(i))->mEnabled) << i;
        // SimPoint turns the render matrix back, so y is the height here and must equal the
        // ground's -2.5.
        EXPECT_FLOAT_EQ(SimPoint(cp->GetEffect(i)).y, -2.5f) << "moved onto the ground";
    }
    EXPECT_TRUE(cp->GetIcon()->IsFlagSet(GIcon::kFlag_Shown));
    UMath::Vector3 first, second;
    // Returns true for the checkpoint, with positions already at ground height, and false for a
    // line, whose flares need no ground.
    EXPECT_TRUE(cp->GetParticlePositions(first, second));
    EXPECT_FLOAT_EQ(first.y, -2.5f);
    EXPECT_FALSE(T("gate")->GetParticlePositions(first, second)) << "a line's flares stand at its height";

    // The trigger is still enabled, yet unloading its section removes both flares and clears the
    // icon's shown flag.
    GManager::NotifyCollisionPackLoaded(1, false);
    EXPECT_EQ(LiveEffects(), 0u);
    EXPECT_FALSE(cp->GetIcon()->IsFlagSet(GIcon::kFlag_Shown));
}

} // namespace
