// Triggers built from their collections: shapes, kinds with their icons, the
// reports of cars inside, and the activities that hold them active; the icon
// registry's visible prefix and classes.
#include "data/dal_manager.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/milestones.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/racer_info.h"
#include "gameplay/race_status.h"

#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_test_support.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace GameplayTest;

// The trigger templates the kinds derive from.
constexpr u32 kKindTemplates[9] = {0xF05931ABu, 0x73049919u, 0x4698966Bu, 0x326427BBu, 0xB05871D3u,
                                   0x45E28759u, 0xE8A74DDCu, 0x76720F56u, 0xA3E939E9u};

// Fixture with one vault of triggers: an instance k0 to k8 for each kind template, plus a sphere,
// a line and a plain trigger that derive straight from the trigger template and so match no kind.
// The activity "act" references the sphere and the line.
class TriggerTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        // The collections below may only use attributes declared here or known already. "Exit" is
        // declared but set on no collection, so these triggers send no exit message.
        core.mExtraDefinitions = {{"Radius", kltools::GameplayAttributeDef::Kind::Float},
                                  {"Width", kltools::GameplayAttributeDef::Kind::Float},
                                  {"Exit", kltools::GameplayAttributeDef::Kind::Byte},
                                  {"Targets", kltools::GameplayAttributeDef::Kind::ReferenceArray}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        // Each template is added just before its instance, and the number in the name is the index
        // into kKindTemplates, which the kind test uses to match its own table.
        for (unsigned i = 0; i < 9; ++i) {
            GameplayCollectionSpec t;
            t.mKey = kKindTemplates[i];
            t.mName = "kind" + std::to_string(i);
            t.mParent = Gameplay::kTriggerTemplateKey;
            t.mIsTemplate = true;
            core.mCollections.push_back(t);
            core.mCollections.push_back(Instance(("k" + std::to_string(i)).c_str(), kKindTemplates[i], TemplateBinding::Trigger));
        }
        GameplayCollectionSpec sphere = Instance("sphere", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        sphere.mFloats = {{"Radius", 5.0f}};
        GameplayCollectionSpec line = Instance("line", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        line.mFloats = {{"Width", 8.0f}};
        // A quarter turn, so the direction test does not pass with an unrotated facing.
        line.mRotation = 90.0f;
        GameplayCollectionSpec plain = Instance("plain", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        GameplayCollectionSpec act = Instance("act", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        act.mReferences = {{"Targets", {K("sphere"), K("line")}, true}};
        core.mCollections.insert(core.mCollections.end(), {sphere, line, plain, act});
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // Must come before the objects are created: a trigger's constructor allocates its icon
        // only if there is a manager.
        GManager::mObj = &mManager;
        ASSERT_TRUE(Vault(0).CreateGameplayObjects());
        mManager.ConnectRuntimeInstances();
    }
    void TearDown() override {
        // The order matters here. Once the manager pointer is null, a trigger's destructor can no
        // longer give its icon back.
        mVaults.clear(); // the triggers free their icons into the manager
        mManager.FreeAllIcons();
        GManager::mObj = nullptr;
        Fixture::TearDown();
    }
    static GTrigger* T(const char* name) { return GRuntimeInstance::FindObject<GTrigger>(K(name)); }
};

// Checks the world record of each shape as the constructor leaves it, before any activity has
// touched the triggers.
TEST_F(TriggerTest, ShapesSizesAndDirections) {
    GTrigger* sphere = T("sphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetShape(), GTrigger::kShapeSphere);
    // A radius of 5 gives a size of 10 on each axis, while the bounding radius stays 5.
    EXPECT_FLOAT_EQ(sphere->GetDimensions().x, 10.0f);
    EXPECT_FLOAT_EQ(sphere->GetDimensions().y, 10.0f);
    EXPECT_FLOAT_EQ(sphere->GetDimensions().z, 10.0f);
    EXPECT_FLOAT_EQ(sphere->GetBoundingRadius(), 5.0f);
    // The top four bits hold the constant 1; the shape lies just below them, in bits 24 to 27.
    EXPECT_EQ(sphere->GetWorldTrigger().mFlags >> 28, 1u);
    // The low 24 bits equal the body classes exactly, so neither the enabled nor the one-shot bit
    // is set.
    EXPECT_EQ(sphere->GetWorldTrigger().mFlags & 0xFFFFFFu, GTrigger::kWorldBodyClasses) << "made disabled";

    GTrigger* line = T("line");
    EXPECT_EQ(line->GetShape(), GTrigger::kShapeBox);
    EXPECT_FLOAT_EQ(line->GetDimensions().x, 8.0f);
    EXPECT_FLOAT_EQ(line->GetDimensions().y, 50.0f);
    EXPECT_FLOAT_EQ(line->GetDimensions().z, 1.0f);
    // The line is 8 wide and 1 deep: 8 * 8 / 4 + 0.25 = 16.25. Its height of 50 does not count.
    EXPECT_FLOAT_EQ(line->GetBoundingRadius(), std::sqrt(16.25f));
    UMath::Matrix4 turn;
    UMath::Vector3 expected;
    // The stored 90 degrees, negated and divided by 360. The expected facing is built with the
    // same calls, so the test does not depend on the rotation's handedness.
    UMath::fpu::MultYRot(UMath::Matrix4::kIdentity, -0.25f, turn);
    UMath::fpu::Rotate(UMath::Vector3{0.0f, 0.0f, 1.0f}, turn, expected);
    EXPECT_FLOAT_EQ(line->GetDirection().x, expected.x);
    EXPECT_FLOAT_EQ(line->GetDirection().z, expected.z);
    // The event data is two words: the event kind, then the key by which FireTriggerInternal finds
    // the trigger again.
    const u32* event = static_cast<const u32*>(line->GetWorldTrigger().mEvent.Get());
    EXPECT_EQ(event[0], GTrigger::kEventKind);
    EXPECT_EQ(event[1], K("line"));
}

// The expected values are written out as numbers rather than taken from the constants, so
// renumbering a flag or an icon type makes the test fail. The rows are in the order of
// kKindTemplates.
TEST_F(TriggerTest, EachKindGetsItsFlagsAndIcon) {
    const struct {
        u16 mFlags;
        int mIcon; // -1 none
        u32 mColour;
        const char* mTexture;
    } kinds[9] = {
        {0x200, -1, 0, nullptr},
        {0x2000, 11, 0xFF00A0C6u, "MINIMAP_ICON_CAR_LOT"},
        {0x4000, 12, 0xFFF0C000u, "MINIMAP_ICON_CHOP_SHOP"},
        {0x8000, 10, 0xFF66BA44u, "SAFEHOUSE_ICON"},
        {0x100, 16, 0xFFF29010u, "MINIMAP_ICON_SPEEDTRAP"},
        {0x400, -1, 0, nullptr},
        {0x400, -1, 0, nullptr},
        {0x810, 18, 0xFFF29010u, "MINIMAP_ICON_CHECKPOINT"},
        {0x1000, -1, 0, nullptr},
    };
    for (unsigned i = 0; i < 9; ++i) {
        GTrigger* t = T(("k" + std::to_string(i)).c_str());
        ASSERT_NE(t, nullptr) << i;
        // The mask drops the low four bits, among them the hidden-effects flag, and keeps the
        // ground effects bit: a checkpoint reads 0x800 | 0x10 = 0x810.
        EXPECT_EQ(t->GetFlags() & 0xFFF0, kinds[i].mFlags) << i;
        if (kinds[i].mIcon < 0) {
            EXPECT_EQ(t->GetIcon(), nullptr) << i;
            continue;
        }
        ASSERT_NE(t->GetIcon(), nullptr) << i;
        EXPECT_EQ(t->GetIcon()->GetType(), kinds[i].mIcon) << i;
        EXPECT_EQ(t->GetIcon()->mColour, kinds[i].mColour) << i;
        EXPECT_EQ(t->GetIcon()->mTextureHash, bStringHash(kinds[i].mTexture)) << i;
    }
    // k4 does not set the variant attribute, so it keeps the race speed trap type.
    EXPECT_TRUE(T("k4")->GetIcon()->IsFlagSet(GIcon::kFlag_ShowAtSpawn)) << "a race speed trap shows at its spawn";
    // k1, k2, k3, k4 and k7 have icons; the sphere, the line and the plain trigger match no kind
    // and add none.
    EXPECT_EQ(mManager.GetNumIcons(), 5u);
}

// Chop shops and variant speed traps show their icons up to a career bin.
class IconBinTest : public Fixture {};

// Builds its own small vault because the career bin is read in the trigger's constructor and has
// to be served before the objects are created.
TEST_F(IconBinTest, ChopShopAndSpeedTrapIconsShowUpToTheCareersBin) {
    kltools::GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithDatabase = core.mWithClass = true;
    // These two attributes are named by their hexadecimal keys, the same values the trigger code
    // looks up.
    core.mExtraDefinitions = {{"0x6CE23062", kltools::GameplayAttributeDef::Kind::Int},
                              {"0x1BB16F14", kltools::GameplayAttributeDef::Kind::Byte}};
    core.mCollections = kltools::GameplayTemplateSpecs();
    for (const auto& [name, key] : {std::pair{"chopshop", 0x4698966Bu}, std::pair{"speedtrap", 0xB05871D3u}}) {
        GameplayCollectionSpec t;
        t.mKey = key;
        t.mName = name;
        t.mParent = Gameplay::kTriggerTemplateKey;
        t.mIsTemplate = true;
        core.mCollections.push_back(t);
    }
    // The career is in bin 5. A limit of 3 fails 5 <= 3, limits of 5, 7 and 9 pass, and a limit of
    // 0 never turns the icon on because the limit must be above 0.
    const struct {
        const char* mName;
        u32 mTemplate;
        int mUpToBin;
        bool mShown; // in career bin 5
    } cases[] = {
        {"shop_bin3", 0x4698966Bu, 3, false}, {"shop_bin5", 0x4698966Bu, 5, true}, {"shop_bin9", 0x4698966Bu, 9, true},
        {"shop_any", 0x4698966Bu, 0, false},  {"trap_bin7", 0xB05871D3u, 7, true},
    };
    for (const auto& c : cases) {
        GameplayCollectionSpec t = Instance(c.mName, c.mTemplate, TemplateBinding::Trigger);
        t.mInts = {{"0x6CE23062", c.mUpToBin}};
        // Without the variant the trap would be a race speed trap, whose icon starts hidden and is
        // not subject to the bin.
        if (c.mTemplate == 0xB05871D3u) t.mBytes = {{"0x1BB16F14", 1}}; // the variant with a shown icon
        core.mCollections.push_back(t);
    }
    Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
    GManager::mObj = &mManager;
    // 6004 is the number the trigger code asks for; served after creation it would come too late,
    // as the icon flags are already decided.
    gTheDALManager.ServeInt(6004, 5);
    ASSERT_TRUE(Vault(0).CreateGameplayObjects());
    for (const auto& c : cases) {
        const GTrigger* t = GRuntimeInstance::FindObject<GTrigger>(K(c.mName));
        ASSERT_NE(t, nullptr) << c.mName;
        ASSERT_NE(t->GetIcon(), nullptr) << c.mName;
        EXPECT_EQ(t->GetIcon()->IsFlagSet(GIcon::kFlag_Shown | GIcon::kFlag_Shown2), c.mShown) << c.mName;
    }
    // The data manager is global, so a bin left served would reach the tests that run later.
    gTheDALManager.UnserveAll();
    // Same order as in TriggerTest: triggers first, then their icons, then the manager pointer.
    mVaults.clear();
    mManager.FreeAllIcons();
    GManager::mObj = nullptr;
}

// Message handlers here are plain functions, so the counts live at file level and each test using
// them resets them first.
int sEnter = 0, sInside = 0, sExit = 0;
void OnEnter(const MTriggerEnter&) { ++sEnter; }
void OnInside(const MTriggerInside&) { ++sInside; }
void OnExit(const MTriggerExit&) { ++sExit; }

// Walks one car through enter, a second inside report, leaving and entering again, counting the
// messages after each flush.
TEST_F(TriggerTest, ReportsOfACarInsideAndLeaving) {
    SimTest::StartEvents();
    Verude::Init();
    Verude::HHANDLER h[3] = {Verude::Handler::Create<MTriggerEnter>(&OnEnter, Verude::kPortGameplay, 0),
                             Verude::Handler::Create<MTriggerInside>(&OnInside, Verude::kPortGameplay, 0),
                             Verude::Handler::Create<MTriggerExit>(&OnExit, Verude::kPortGameplay, 0)};
    sEnter = sInside = sExit = 0;
    // The plain trigger has no kind flags, so its reports touch neither effects nor icon.
    GTrigger* t = T("plain");
    // A made-up handle is enough: for a trigger without race flags the report code only compares
    // it and passes it on in messages.
    HSIMABLE car = reinterpret_cast<HSIMABLE>(0x10);
    t->NotifySimableTrigger(car, GTrigger::kReportInside);
    t->NotifySimableTrigger(car, GTrigger::kReportInside);
    // Reports only queue their messages; the counters move when the queue is flushed.
    EventSys::Flush(0);
    EXPECT_EQ(sEnter, 1);
    EXPECT_EQ(sInside, 2) << "a second report for one car is only an inside";
    EXPECT_TRUE(t->IsInside(car));
    t->NotifySimableTrigger(car, GTrigger::kReportLeft);
    EventSys::Flush(0);
    EXPECT_EQ(sExit, 0) << "no exit attribute: nothing told";
    EXPECT_FALSE(t->IsAnythingInside()) << "but the list follows";
    // A null car and a key that names an activity are both dropped, so the inside count below is
    // still 2.
    t->NotifySimableTrigger(nullptr, GTrigger::kReportInside);
    GTrigger::NotifyFromWorld(K("act"), car, GTrigger::kReportInside); // an activity, no trigger
    EventSys::Flush(0);
    EXPECT_EQ(sInside, 2);
    // The car left earlier, so this report makes it enter a second time.
    GTrigger::NotifyFromWorld(K("plain"), car, GTrigger::kReportInside); // the world's event
    EventSys::Flush(0);
    EXPECT_EQ(sEnter, 2);
    // The handlers have to go, or later messages would still change these counters.
    for (auto x : h) Verude::Handler::Destroy(x);
    EventSys::ClearQueues(-1);
}

namespace {
// A car crossing a trigger box; a traffic car when it has its traffic AI.
class CrossingCar : public Sim::Object, public ISimable {
public:
    // Registers the car as an ISimable, which is how FireTriggerInternal finds it again from its
    // handle.
    CrossingCar() : Sim::Object(2), ISimable(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
};
// The traffic interface is the only difference from CrossingCar, so a different outcome can only
// come from the event's traffic test.
class TrafficCar : public CrossingCar, public ITrafficAI {
public:
    TrafficCar() : ITrafficAI(this) {}
    void StartDriving(float) override {}
};
} // namespace

// Fires the registered event itself, with a hand-built record and context, instead of calling the
// trigger directly.
TEST_F(TriggerTest, TheWorldsEventIgnoresTrafficAndReportsALeavingCarAsAnExit) {
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(0xC34649C0u));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->mName, "EGTriggerInternal");
    EXPECT_EQ(d->mFlags, EventSys::kEventFireable); // data only: scripts have no gameplay keys
    // Two 32-bit words, the kind and the key, the same size as the trigger's own event data.
    EXPECT_EQ(d->mRecordSize, 8u);
    SimTest::StartEvents();
    GTrigger* t = T("plain");
    // Stands in for the world: the record has the layout of a trigger's event data, and the car
    // goes into the context as a key, not as a handle. Both can live on the stack because the
    // event tells the trigger before it returns.
    const auto cross = [](HSIMABLE car, u32 kind) {
        const u32 record[2] = {0xC34649C0u, K("plain")};
        EventSys::DynamicData context;
        context.mUser.SetWord(eventsys_user_dynamicdata::kSimable, UTL::HandleToKey(car));
        context.mUser.SetWord(eventsys_user_dynamicdata::kCrossing, kind);
        EventSys::FireEvent(reinterpret_cast<const EventSys::StaticData*>(record), &context, false);
    };
    TrafficCar traffic;
    // The event finds the traffic interface and returns before the trigger hears of the car.
    cross(traffic.GetInstanceHandle(), GTrigger::kReportInside);
    EXPECT_FALSE(t->IsAnythingInside());
    CrossingCar car;
    cross(car.GetInstanceHandle(), GTrigger::kReportInside);
    EXPECT_TRUE(t->IsInside(car.GetInstanceHandle()));
    // 2 is the code for a car that has left, so the trigger's list empties again.
    cross(car.GetInstanceHandle(), 2);
    EXPECT_FALSE(t->IsAnythingInside());
    EventSys::ClearQueues(-1);
}

// Stands for the world's trigger list. It is at file level because the world calls are plain
// function pointers, and a lambda that captures cannot be turned into one.
std::vector<const GWorldTriggerRecord*> sWorld;

// Follows the reference count from an activity down to the world record: running registers both
// targets, suspending removes them.
TEST_F(TriggerTest, ActivitiesHoldTheirTriggersActive) {
    sWorld.clear();
    gTriggerWorldCalls.mAddTrigger = [](GWorldTriggerRecord* r) { sWorld.push_back(r); };
    gTriggerWorldCalls.mRemoveTrigger = [](GWorldTriggerRecord* r) { std::erase(sWorld, r); };
    GActivity* act = GRuntimeInstance::FindObject<GActivity>(K("act"));
    GTrigger* sphere = T("sphere");
    act->Run();
    // A second reference here would leave the count at 1 after the single suspend, and the trigger
    // would stay enabled.
    act->Run(); // once running, again changes nothing
    EXPECT_EQ(sphere->GetActivationCount(), 1);
    EXPECT_TRUE(sphere->IsEnabled());
    EXPECT_TRUE(T("line")->IsInWorld());
    // The sphere and the line are registered; the plain trigger is referenced by no activity.
    EXPECT_EQ(sWorld.size(), 2u);
    EXPECT_TRUE(sphere->GetWorldTrigger().mFlags & GTrigger::kWorldEnabled);
    // The count goes from 1 to 0, which disables the trigger and takes its record out of the
    // world.
    act->Suspend();
    EXPECT_EQ(sphere->GetActivationCount(), 0);
    EXPECT_FALSE(sphere->IsEnabled());
    EXPECT_TRUE(sWorld.empty());

    // Lowering a count already at 0 disables the trigger.
    sphere->Enable(true);
    // Enabled directly, the trigger has a count of 0. The count does not go below that, yet the
    // trigger is still disabled.
    sphere->RemoveActivationReference();
    EXPECT_FALSE(sphere->IsEnabled());
    EXPECT_EQ(sphere->GetActivationCount(), 0);
    // The call table is global; emptied, it makes the triggers destroyed later skip the world
    // calls.
    gTriggerWorldCalls = GTriggerWorldCalls();
}

// The manager keeps visible icons at the front of its array, and freeing one from the middle must
// not let an invisible icon slip in among them.
TEST_F(TriggerTest, FreeingAVisibleIconKeepsTheVisiblePrefix) {
    // Drops the icons that the fixture's triggers made, so the counts below concern only this
    // test's icons.
    mManager.FreeAllIcons();
    GIcon* icons[6];
    for (unsigned i = 0; i < 6; ++i) {
        icons[i] = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{float(i), 0, 0}, false, 90.0f);
        // Icons 0, 2 and 4 are always shown and 1, 3 and 5 have no shown flag, so visible and
        // invisible ones alternate at first.
        if (i % 2 == 0) icons[i]->SetFlag(GIcon::kFlag_AlwaysShown);
        icons[i]->Spawn();
    }
    // Headings are 16-bit angles with 65536 to the turn: 90 / 360 * 65536 = 16384.
    EXPECT_EQ(icons[0]->GetHeading(), 16384u);
    mManager.UpdateIconVisibility();
    ASSERT_EQ(mManager.GetNumVisibleIcons(), 3u);
    // Frees one of the three visible icons, leaving 2 visible out of 5 in all.
    mManager.FreeIcon(icons[2]);
    ASSERT_EQ(mManager.GetNumVisibleIcons(), 2u);
    ASSERT_EQ(mManager.GetNumIcons(), 5u);
    for (unsigned i = 0; i < 2; ++i) EXPECT_TRUE(mManager.GetIconAt(i)->IsFlagSet(GIcon::kFlag_AlwaysShown)) << i;
    for (unsigned i = 2; i < 5; ++i) EXPECT_FALSE(mManager.GetIconAt(i)->IsFlagSet(GIcon::kFlag_AlwaysShown)) << i;
    EXPECT_TRUE(mManager.GetIsIconVisible(icons[4]));
    EXPECT_FALSE(mManager.GetIsIconVisible(icons[1]));
    // Comes from behind the visible part, so the total drops to 4 while the visible count stays at
    // 2.
    mManager.FreeIcon(icons[5]); // an invisible one
    EXPECT_EQ(mManager.GetNumVisibleIcons(), 2u);
    EXPECT_EQ(mManager.GetNumIcons(), 4u);
}

// A cinematic moment that is playing, for as long as it lives.
class PlayingCinematic : public NISTest::Cinematic {
public:
    PlayingCinematic() : NISTest::Cinematic(true, NIS::kMoment) {}
};

// What the tweak, a cinematic and the classes show, over one icon of every
// type shown by class and a few that are not.
TEST_F(TriggerTest, TheTweakShowsEveryClassAndACinematicHidesAllButTheAlwaysShown) {
    mManager.FreeAllIcons();
    std::vector<GIcon*> byClass, hidden;
    // Two icons per type, one with the shown flag and one without, so the effect of the class can
    // be told from the effect of the flag.
    for (u8 type = 0; type < GIcon::kType_Count; ++type) {
        GIcon* shown = mManager.AllocIcon(type, UMath::Vector3{}, false, 0.0f);
        shown->SetFlag(GIcon::kFlag_Shown);
        byClass.push_back(shown);
        hidden.push_back(mManager.AllocIcon(type, UMath::Vector3{}, false, 0.0f));
    }
    // Carries only the always-shown flag, so that it is still visible when the cinematic plays.
    GIcon* always = mManager.AllocIcon(GIcon::kType_Checkpoint, UMath::Vector3{}, false, 0.0f);
    always->SetFlag(GIcon::kFlag_AlwaysShown);
    // Every icon is spawned first, so that being unspawned cannot be what keeps one hidden.
    for (unsigned i = 0; i < mManager.GetNumIcons(); ++i) mManager.GetIconAt(i)->Spawn();

    // A global switch; it is turned off again below, before the class rules are tested.
    TWEAK_ShowAllGameplayIcons = true;
    mManager.UpdateIconVisibility();
    for (u8 type = 0; type < GIcon::kType_Count; ++type) {
        EXPECT_TRUE(byClass[type]->IsEnabled()) << "type " << int(type);
        EXPECT_FALSE(hidden[type]->IsEnabled()) << "neither shown nor always shown: type " << int(type);
    }
    // One shown icon for each type plus the always-shown one; the icons without a flag stay out
    // even with the tweak on.
    EXPECT_EQ(mManager.GetNumVisibleIcons(), GIcon::kType_Count + 1u);
    TWEAK_ShowAllGameplayIcons = false;

    // Roaming allows the classes of engage events, menu gates and safehouses.
    GRaceStatus status;
    mManager.UpdateTriggerAvailability();
    mManager.UpdateIconVisibility();
    for (u8 type = 0; type < GIcon::kType_Count; ++type) {
        // Types 1 to 8, 10 to 12 and 15 are allowed. Type 9, for instance, stays disabled although
        // its icon has the shown flag.
        const bool allowed = (type >= 1 && type <= 8) || (type >= 10 && type <= 12) || type == 15;
        EXPECT_EQ(byClass[type]->IsEnabled(), allowed) << "type " << int(type);
    }
    {
        // The cinematic plays until the end of this block, so the update after the block runs
        // without it.
        PlayingCinematic cinematic;
        mManager.UpdateIconVisibility();
        for (GIcon* i : byClass) EXPECT_FALSE(i->IsEnabled()) << "type " << int(i->GetType());
        EXPECT_TRUE(always->IsEnabled());
        EXPECT_EQ(mManager.GetNumVisibleIcons(), 1u);
        EXPECT_EQ(mManager.GetIconAt(0), always) << "the visible one leads the array";
    }
    mManager.UpdateIconVisibility();
    EXPECT_TRUE(byClass[GIcon::kType_Safehouse]->IsEnabled()) << "back once the cinematic is over";
}

// Takes one safehouse and one race speed trap through no status, roaming, a speed race and another
// race, checking which of the two is visible.
TEST_F(TriggerTest, IconClassesFollowGameplay) {
    mManager.FreeAllIcons();
    GIcon* safehouse = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{}, false, 0.0f);
    GIcon* trap = mManager.AllocIcon(GIcon::kType_SpeedTrapRace, UMath::Vector3{}, false, 0.0f);
    // Both icons are flagged as shown and spawned, so only their classes decide below.
    for (GIcon* i : {safehouse, trap}) {
        i->SetFlag(GIcon::kFlag_Shown);
        i->Spawn();
    }
    mManager.UpdateTriggerAvailability();
    mManager.UpdateIconVisibility();
    EXPECT_EQ(mManager.GetNumVisibleIcons(), 0u) << "no race status: nothing is allowed";

    GRaceStatus status;
    mManager.UpdateTriggerAvailability();
    mManager.UpdateIconVisibility();
    EXPECT_TRUE(mManager.GetIsIconVisible(safehouse)) << "roaming allows the safehouse";
    EXPECT_TRUE(safehouse->IsEnabled());
    EXPECT_FALSE(mManager.GetIsIconVisible(trap));

    // A speed race (code 3..5) while racing shows the race speed traps.
    GRaceIndexData index{};
    GRaceParameters race(0, &index); // fills the record
    // Set after the race object is built, because its constructor fills the record and would
    // overwrite the type.
    index.mRaceType = 4;
    status.SetRaceParameters(&race);
    mManager.UpdateTriggerAvailability();
    mManager.UpdateIconVisibility();
    EXPECT_TRUE(mManager.GetIsIconVisible(trap));
    // The two classes swap: the race allows the trap and no longer the safehouse.
    EXPECT_FALSE(mManager.GetIsIconVisible(safehouse));
    EXPECT_FALSE(safehouse->IsEnabled());
    // Availability is not updated after this change, so the trap can disappear only because the
    // visibility update itself looks at the race type.
    index.mRaceType = 6;
    mManager.UpdateIconVisibility();
    EXPECT_FALSE(mManager.GetIsIconVisible(trap));

    TWEAK_ShowAllGameplayIcons = true;
    mManager.UpdateIconVisibility();
    TWEAK_ShowAllGameplayIcons = false;
    // The tweak shows both icons, whatever the race allows.
    EXPECT_EQ(mManager.GetNumVisibleIcons(), 2u);
    // The race is declared after the status and so is destroyed first; the status must not be left
    // pointing to it.
    status.SetRaceParameters(nullptr);
}

using namespace GameplayTest;

class MilestoneTest : public Fixture {};

// Loads milestones and a speed trap from child lists and checks their order, their fields and the
// trap's speed unit.
TEST_F(MilestoneTest, MilestonesSortByNameThenLargerGoalAndTrapsReadMetresPerSecond) {
    using Kind = kltools::GameplayAttributeDef::Kind;
    kltools::GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithDatabase = core.mWithClass = true;
    core.mExtraDefinitions = {{"MilestoneName", Kind::Text}, {"GoalEasy", Kind::Float}, {"BinIndex", Kind::Int},
                              {"0xC3710777", Kind::Float}};
    core.mCollections = kltools::GameplayTemplateSpecs();
    // These templates exist only so the instances below have parents to name.
    for (const char* t : {"milestone", "speedtrap"}) {
        GameplayCollectionSpec c;
        c.mName = t;
        c.mIsTemplate = true;
        core.mCollections.push_back(c);
    }
    // Three share a name, and two of those have goals only 0.5 apart, which tests both sorting
    // rules and the tolerance.
    const struct {
        const char* mKey;
        const char* mName;
        float mGoal;
    } milestones[] = {{"m1", "drift", 10.0f}, {"m2", "bounty", 5.0f}, {"m3", "drift", 30.0f}, {"m4", "drift", 30.5f}};
    GameplayCollectionSpec root = Instance("milestones", 0, TemplateBinding::None);
    for (const auto& m : milestones) {
        GameplayCollectionSpec c = Instance(m.mKey, K("milestone"), TemplateBinding::None);
        c.mTexts = {{"MilestoneName", m.mName}};
        c.mFloats = {{"GoalEasy", m.mGoal}};
        c.mInts = {{"BinIndex", 3}};
        core.mCollections.push_back(c);
        // The manager gathers milestones through the children of this root, so the order here is
        // the order before sorting.
        root.mChildren.push_back(K(m.mKey));
    }
    GameplayCollectionSpec traps = Instance("speedtraps", 0, TemplateBinding::None);
    GameplayCollectionSpec trap = Instance("trap1", K("speedtrap"), TemplateBinding::None);
    // Stored in kilometres per hour and read back in metres per second: 100 / 3.6 is about 27.778.
    trap.mFloats = {{"0xC3710777", 100.0f}};
    traps.mChildren = {K("trap1")};
    core.mCollections.insert(core.mCollections.end(), {root, traps, trap});
    Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
    GManager::mObj = &mManager;
    mManager.AllocateMilestones();
    mManager.AllocateRiredTraps();

    ASSERT_EQ(mManager.GetNumMilestones(), 4u);
    const u32 drift = Attrib::StringToKey("drift");
    // The drift ones in goal order, larger first (30 and 30.5 are closer than 1: kept as gathered).
    std::vector<float> driftGoals;
    for (unsigned i = 0; i < 4; ++i) {
        const GMilestone* m = mManager.GetMilestone(i);
        EXPECT_EQ(m->mState, GMilestone::kStateUnlocked);
        EXPECT_EQ(m->mBinIndex, 3);
        if (m->mNameKey == drift) driftGoals.push_back(m->mGoal);
        // The order is that of the hashed name keys, not alphabetical; what matters is that equal
        // names end up side by side.
        if (i > 0) { EXPECT_LE(mManager.GetMilestone(i - 1)->mNameKey, m->mNameKey) << "name keys ascending"; }
    }
    // m3 with 30 stays ahead of m4 with 30.5, since they are less than 1 apart and were gathered
    // in that order; m1 with 10 comes last.
    EXPECT_EQ(driftGoals, (std::vector<float>{30.0f, 30.5f, 10.0f}));
    ASSERT_EQ(mManager.GetNumRiredTraps(), 1u);
    EXPECT_NEAR(mManager.GetRiredTrap(0)->mThreshold, 27.778f, 1e-3f);
    EXPECT_EQ(mManager.GetRiredTrap(0)->mCollectionKey, K("trap1"));
    mManager.ReleaseMilestones();
    mManager.ReleaseRiredTraps();
    GManager::mObj = nullptr;
}

using namespace GameplayTest;

// Replaces the icons' view of the track with a tiny one of two sections, split at x = 100, so
// spawning can be tested without track data.
class IconSectionTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mCollections = kltools::GameplayTemplateSpecs();
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        GManager::mObj = &mManager;
        // Two sections side by side: x below 100 is section 1 (combined 11), else 2; only 1 is active.
        gIconWorldCalls.mFindDrivableSection = [](float x, float) { return x < 100.0f ? 1 : 2; };
        // Section 1 has the combined number 11; section 2 has none and gives -1, so both
        // numberings can be tested.
        gIconWorldCalls.mGetCombinedSectionNumber = [](int s) { return s == 1 ? 11 : -1; };
        gIconWorldCalls.mIsSectionActivated = [](int s) { return s == 1; };
    }
    void TearDown() override {
        // The call table is global and goes back to empty entries before the icons are freed.
        gIconWorldCalls = GIconWorldCalls();
        mManager.FreeAllIcons();
        GManager::mObj = nullptr;
        Fixture::TearDown();
    }
};

TEST_F(IconSectionTest, IconsSpawnWithTheirSectionsAndRaceSpeedTrapsStayDisabled) {
    // x 10 falls in section 1, which is active, and x 200 in section 2, which is not.
    GIcon* near = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{10, 0, 0}, false, 0.0f);
    GIcon* far = mManager.AllocIcon(GIcon::kType_Safehouse, UMath::Vector3{200, 0, 0}, false, 0.0f);
    mManager.SpawnAllLoadedSectionIcons();
    EXPECT_TRUE(near->IsFlagSet(GIcon::kFlag_Spawned));
    EXPECT_EQ(near->GetCombinedSectionNumber(), 11);
    EXPECT_FALSE(far->IsFlagSet(GIcon::kFlag_Spawned)) << "its section is not active";
    // The load notice alone spawns the icon: the fake still reports section 2 as not activated.
    GManager::NotifyCollisionPackLoaded(2, true);
    EXPECT_TRUE(far->IsFlagSet(GIcon::kFlag_Spawned));
    // 11 is the combined number of section 1, so an icon must answer to that number as well as to
    // its own section.
    GManager::NotifyCollisionPackLoaded(11, false); // by the combined number
    EXPECT_FALSE(near->IsFlagSet(GIcon::kFlag_Spawned));

    // In a speed race an enabled race speed trap is disabled before it spawns.
    GRaceStatus status;
    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    // 3 is the lowest of the speed race codes; it is set once the constructor has filled the
    // record.
    index.mRaceType = 3;
    status.SetRaceParameters(&race);
    GIcon* trap = mManager.AllocIcon(GIcon::kType_SpeedTrapRace, UMath::Vector3{20, 0, 0}, false, 0.0f);
    trap->Spawn();
    // Enabled by hand, so that the check after the notice shows a real change.
    trap->Enable();
    ASSERT_TRUE(trap->IsEnabled());
    // x 20 lies in section 1. The trap is spawned again with its section but comes out disabled.
    GManager::NotifyCollisionPackLoaded(1, true);
    EXPECT_FALSE(trap->IsEnabled());
    EXPECT_TRUE(trap->IsFlagSet(GIcon::kFlag_Spawned));
    status.SetRaceParameters(nullptr);
}

// Both refreshes rebuild their icons from the track, leave icons made by hand alone, and give each
// type its own look.
TEST_F(IconSectionTest, HidingSpotsAndPursuitBreakersComeFromTheTracksZonesAndMarkers) {
    // Same type as the zone icons but made by hand and at height 1, so it must outlive the
    // refreshes and must not be moved to the ground.
    GIcon* fixed = mManager.AllocIcon(GIcon::kType_HidingSpot, UMath::Vector3{1, 1, 1}, false, 0.0f);
    gIconWorldCalls.mForEachHidingSpotZone = [](void (*fn)(float, float)) {
        fn(10.0f, 20.0f);
        fn(30.0f, 40.0f);
    };
    // The fake ignores the filter on purpose and also offers a marker with another name, so the
    // receiving code has to check the name itself.
    gIconWorldCalls.mForEachTrackMarker = [](bool (*fn)(const GTrackMarkerInfo&, u32), u32 param) {
        EXPECT_EQ(param, bStringHash("IconMarker"));
        fn(GTrackMarkerInfo{bStringHash("IconMarker"), UMath::Vector3{50, 60, 2}, 16384}, param);
        fn(GTrackMarkerInfo{bStringHash("SomethingElse"), UMath::Vector3{}, 0}, param);
    };
    // One fixed ground height, unlike that of any icon here, so a snapped icon is easy to tell.
    gIconWorldCalls.mGetWorldHeight = [](const UMath::Vector3&, float& h) {
        h = 3.5f;
        return true;
    };
    const auto ofType = [this](u8 type) {
        std::vector<GIcon*> out;
        for (unsigned i = 0; i < mManager.GetNumIcons(); ++i)
            if (mManager.GetIconAt(i)->GetType() == type) out.push_back(mManager.GetIconAt(i));
        return out;
    };
    // If a refresh only added icons, the second round would leave 5 hiding spots and 2 breakers
    // instead of 3 and 1.
    for (int round = 0; round < 2; ++round) { // made again, not added to
        mManager.RefreshZoneIcons();
        mManager.RefreshTrackMarkerIcons();
    }
    const std::vector<GIcon*> spots = ofType(GIcon::kType_HidingSpot), breakers = ofType(GIcon::kType_PursuitBreaker);
    ASSERT_EQ(spots.size(), 3u) << "two from the zones and the one made by hand";
    ASSERT_EQ(breakers.size(), 1u) << "only the icon markers";
    EXPECT_NE(std::find(spots.begin(), spots.end(), fixed), spots.end());
    for (GIcon* i : spots) {
        if (i == fixed) continue;
        // The flags are compared as a whole: the disposable flag sets these icons apart from the
        // one made by hand.
        EXPECT_EQ(i->GetFlags(), GIcon::kFlag_Shown | GIcon::kFlag_Shown2 | GIcon::kFlag_Disposable);
        EXPECT_EQ(i->mColour, 0xFFC8EBFFu);
        EXPECT_EQ(i->mTextureHash, bStringHash("MINIMAP_ICON_HIDING_SPOT"));
    }
    GIcon* breaker = breakers[0];
    // The marker's heading is already a 16-bit angle and comes through unchanged, not converted
    // from degrees.
    EXPECT_EQ(breaker->GetHeading(), 16384u);
    EXPECT_EQ(breaker->mColour, 0xFFFF795Fu);
    EXPECT_EQ(breaker->mTextureHash, bStringHash("MINIMAP_ICON_PURSUIT_BREAKER"));
    // The marker's own height is kept, not the 3.5 that the ground query would give.
    EXPECT_FLOAT_EQ(breaker->GetPosition().z, 2.0f);

    // A hiding spot lies on the ground once spawned; one not at height 0 stays where it is.
    GIcon* spot = spots[0] == fixed ? spots[1] : spots[0];
    spot->Spawn();
    fixed->Spawn();
    // Zones give only x and y, so their icons start at height 0 and drop to the ground when
    // spawned; the one at height 1 does not move.
    EXPECT_FLOAT_EQ(spot->GetPosition().z, 3.5f);
    EXPECT_TRUE(spot->IsFlagSet(GIcon::kFlag_Snapped));
    EXPECT_FLOAT_EQ(fixed->GetPosition().z, 1.0f);

    breaker->ClearFlag(GIcon::kFlag_Shown);
    // The breaker at x 50 is in section 1, so a restore for section 2 leaves it hidden, while -1
    // restores it without naming a section.
    mManager.RestorePursuitBreakerIcons(2); // not its section
    EXPECT_FALSE(breaker->IsFlagSet(GIcon::kFlag_Shown));
    mManager.RestorePursuitBreakerIcons(-1);
    EXPECT_TRUE(breaker->IsFlagSet(GIcon::kFlag_Shown));
}

float sBest = 0.0f;
int sProgress = 0;
void OnProgress(const MNotifyMilestoneProgress& m) {
    // Counts each message and keeps the value of the latest one, whichever statistic it belongs
    // to.
    ++sProgress;
    sBest = m.GetValueReached();
}

// Tracks one statistic where larger is better and one where smaller is better, and counts how
// often a new best is announced.
TEST(MilestoneTracking, ANewBestIsToldOnlyForTrackedStatistics) {
    SimTest::StartEvents();
    Verude::Init();
    Verude::HHANDLER h = Verude::Handler::Create<MNotifyMilestoneProgress>(&OnProgress, Verude::kPortGameplay, 0);
    sProgress = 0;
    GManager m;
    // Not tracked yet, so this 40 is neither announced nor remembered; the same value counts as a
    // first best further down.
    m.TrackValue("speedtrap_rired", 40.0f); // no entry: nothing
    ASSERT_TRUE(m.AddTrackedStatistic("speedtrap_rired", true));
    ASSERT_TRUE(m.AddTrackedStatistic("lap_time", false));
    EXPECT_TRUE(m.GetIsBiggerValueBetter(Attrib::StringToKey("speedtrap_rired")));
    EXPECT_FALSE(m.GetIsBiggerValueBetter(Attrib::StringToKey("lap_time")));
    m.TrackValue("speedtrap_rired", 40.0f);
    m.TrackValue("speedtrap_rired", 30.0f); // not better
    m.TrackValue("lap_time", 70.0f);
    m.TrackValue("lap_time", 65.0f); // smaller is better
    // Adds 1 to the current value of 30. The current value and the best are separate: the first
    // becomes 31, the best stays 40.
    m.IncValue("speedtrap_rired");   // 31, not better than 40
    EventSys::Flush(0);
    // The three announcements are 40, 70 and 65; the first value of a statistic counts as a best.
    EXPECT_EQ(sProgress, 3);
    EXPECT_FLOAT_EQ(sBest, 65.0f);
    EXPECT_FLOAT_EQ(m.FindTrackedStatistic(Attrib::StringToKey("speedtrap_rired"))->mCurrent, 31.0f);
    m.ResetMilestoneTrackingInfo();
    // A reset removes the entries themselves, not just their values.
    EXPECT_EQ(m.FindTrackedStatistic(Attrib::StringToKey("lap_time")), nullptr);
    Verude::Handler::Destroy(h);
    EventSys::ClearQueues(-1);
}

// A car with the AI parts a racer's goal reaches: its target, its navigator's
// search and its start permission, and the player's hand-over.
class GoalCar : public Sim::Object, public ISimable, public IVehicleAI, public IHumanAI {
public:
    // Registers the object under each interface, so code that holds only the car's handle can find
    // them all.
    GoalCar() : Sim::Object(4), ISimable(this), IVehicleAI(this), IHumanAI(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int) override {}
    bool GetForceBrakeLightsOn() const override { return false; }
    // Records the arguments and counts the calls, so the test can tell a new aim from an old one
    // that was left in place.
    void AquireTarget(const UMath::Vector3& p, const UMath::Vector3& d, bool flag) override {
        mTarget = p;
        mDirection = d;
        mFlag = flag;
        ++mAquired;
    }
    void CancelDriveToPathFinding() override { ++mCancelled; }
    void SetReadyToStart(bool on) override { mReady = on; }
    void SetCanStart(bool on) override { mCanStart = on; }
    bool IsPlayerSteering() const override { return !mAi; }
    bool GetAiControl() const override { return mAi; }
    void SetAiControl(bool on) override { mAi = on; }

    UMath::Vector3 mTarget{0.0f, 0.0f, 0.0f}, mDirection{0.0f, 0.0f, 0.0f};
    // The flag starts true and the start permissions false, so the values checked later can only
    // come from calls made by the racer.
    bool mFlag = true, mReady = false, mCanStart = false, mAi = false;
    int mAquired = 0, mCancelled = 0;
};

// Uses a real trigger as the goal and the fake car to see what the racer passes on to the AI.
TEST_F(TriggerTest, ARacersNextGoalAimsItsAIAtTheTriggerAndTheHandOverReturnsToIt) {
    GoalCar car;
    GRacerInfo racer;
    racer.SetSimable(car.GetInstanceHandle());
    // The car is already set, so the missing call shows that a null goal is ignored, not that
    // there was no car.
    racer.SetNextGoal(nullptr);
    EXPECT_EQ(car.mAquired, 0) << "no goal: nothing changes";
    EXPECT_EQ(racer.GetNextGoal(), 0u);

    GTrigger* line = T("line");
    racer.SetNextGoal(line);
    EXPECT_EQ(racer.GetNextGoal(), K("line"));
    EXPECT_EQ(car.mAquired, 1);
    EXPECT_EQ(car.mCancelled, 1) << "the old path search is dropped";
    EXPECT_FALSE(car.mFlag);
    // Compared for exact equality, since the trigger's position is handed over without arithmetic.
    EXPECT_EQ(car.mTarget.x, line->GetPosition().x);
    EXPECT_EQ(car.mTarget.z, line->GetPosition().z);
    EXPECT_EQ(car.mDirection.x, line->GetDirection().x);
    EXPECT_EQ(car.mDirection.z, line->GetDirection().z);

    // Handed to the AI, the car aims at the goal it had and may start at once;
    // handed back, it keeps its goal.
    car.mTarget = {0.0f, 0.0f, 0.0f};
    // The target was zeroed just before, so finding the line's position again shows that the
    // hand-over itself aimed the car.
    racer.EnableAiControl(true);
    EXPECT_TRUE(car.mAi);
    EXPECT_TRUE(racer.GetAiControl());
    EXPECT_EQ(car.mAquired, 2);
    EXPECT_EQ(car.mTarget.x, line->GetPosition().x);
    EXPECT_TRUE(car.mReady && car.mCanStart);
    racer.EnableAiControl(false);
    EXPECT_FALSE(car.mAi);
    // Still 2: giving control back to the player does not aim the car again.
    EXPECT_EQ(car.mAquired, 2);
    EXPECT_EQ(racer.GetNextGoal(), K("line"));
    racer.Reset();
    EXPECT_EQ(racer.GetNextGoal(), K("line")) << "a new heat keeps the goal";
    racer.ClearAll();
    // ClearAll, unlike Reset, drops the goal, and a goal key of 0 means none.
    EXPECT_EQ(racer.GetNextGoal(), 0u);
}

} // namespace
