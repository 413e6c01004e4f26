// The world rows of the "Game" table: a truck's stimulus and its trailer,
// the rain and route-guidance calls as scripts make them, menu gates and the
// zone menu action on triggers built from their collections.
#include "script/api/api_functions.h"
#include "script/api/api_world.h"
#include "script/api/script_api.h"

#include "gameplay/gameplay_test_support.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/presentation_test_support.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/race_script_test_support.h"
#include "sim/events/seq_test_util.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/gps_calls.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/render_calls.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using EventSys::Hash32;

// The sequence builder takes plain numbers, while the engine calls take the hash object itself.
u32 Key(const char* name) { return Hash32(name).GetValue(); }

// A car with an event sequencer of its own, and a tractor that may pull one.
class SequencedCar : public OpponentTest::TestCar {
public:
    SequencedCar() : TestCar(0, 4) {}
    // SendVehicleStimulus asks for the sequencer through this override; left null, the car acts as
    // one without a sequencer.
    EventSequencer::Engine* GetEventSequencer() override { return mSequencer; }
    // Created and released by the test fixture; the car itself does not free it.
    EventSequencer::Engine* mSequencer = nullptr;
};

// Offering IArticulatedVehicle is what sets this car apart: SendVehicleStimulus looks for that
// interface to find a trailer, and a plain SequencedCar has none to offer.
class Truck : public SequencedCar, public IArticulatedVehicle {
public:
    Truck() : IArticulatedVehicle(this) {}
    IVehicle* GetTrailer() const override { return mTrailer; }
    void SetHitch(bool) override {}
    bool Pose() override { return true; }
    // Follows mTrailer, so a test hitches or unhitches by setting that one pointer.
    bool IsHitched() const override { return mTrailer != nullptr; }
    IVehicle* mTrailer = nullptr;
};

// "Door": "closed" answers "open" with a one-second move to "opened".
class TruckStimulus : public ::testing::Test {
protected:
    void SetUp() override {
        SeqTest::Start();
        SeqTest::LowMemory::Reset();
        kltools::EventSeqBuilder b;
        // The move lasts a second so that it is still under way when a test looks right after the
        // stimulus.
        const u32 opening = b.AddAction(1.0f, {}, {});
        // Built from the inside out: the state needs the action's handle, and the system below
        // needs the handles of both states.
        const u32 closed = b.AddState({{Key("open"), Key("opened"), opening}});
        const u32 opened = b.AddState({});
        b.AddEngine("Door", {{Key("main"), b.AddSystem(Key("closed"), Key("closed"),
                                                         {{Key("closed"), closed}, {Key("opened"), opened}})}});
        const std::vector<u8> bytes = b.Block();
        // The block is copied because the local vector dies when SetUp returns, while the
        // registered engines are used after that.
        ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);
        EventSequencer::Reset(0.0f);
        // Each car gets its own instance of the same engine, so a test can tell which of the two
        // took the stimulus.
        mTruck.mSequencer = EventSequencer::Create(nullptr, Hash32("Door"), 0.0f, 1.0f);
        mTrailer.mSequencer = EventSequencer::Create(nullptr, Hash32("Door"), 0.0f, 1.0f);
        ASSERT_NE(mTruck.mSequencer, nullptr);
        ASSERT_NE(mTrailer.mSequencer, nullptr);
    }
    void TearDown() override {
        // The cast gives both list entries one pointer type, which the braced list needs. The null
        // check below covers a SetUp that stopped before the sequencers were made.
        for (SequencedCar* car : {static_cast<SequencedCar*>(&mTruck), &mTrailer})
            if (car->mSequencer) car->mSequencer->Release();
    }
    // True only during the one-second move: the system must be in an action and that action must
    // lead to "opened".
    static bool Opening(const SequencedCar& car) {
        const EventSequencer::System* s = car.mSequencer->FindSystem(Hash32("main"));
        return s->IsInAction() && s->GetNextStateKey() == Key("opened");
    }

    Truck mTruck;
    SequencedCar mTrailer;
};

TEST_F(TruckStimulus, ReachesTheTrailersSequencerAndATruckWithoutOneTakesItItself) {
    // With a trailer hitched the stimulus must start the trailer's door and leave the tractor's
    // closed.
    mTruck.mTrailer = &mTrailer;
    EXPECT_TRUE(ScriptApi::SendVehicleStimulus(&mTruck, "open"));
    EXPECT_TRUE(Opening(mTrailer));
    EXPECT_FALSE(Opening(mTruck)) << "the tractor's own sequencer is passed over";

    // The tractor's door is still closed after the first part, so the same stimulus can now start
    // it.
    mTruck.mTrailer = nullptr;
    EXPECT_TRUE(ScriptApi::SendVehicleStimulus(&mTruck, "open"));
    EXPECT_TRUE(Opening(mTruck));

    SequencedCar bare;
    EXPECT_FALSE(ScriptApi::SendVehicleStimulus(&bare, "open")) << "no sequencer";
    EXPECT_FALSE(ScriptApi::SendVehicleStimulus(nullptr, "open"));
    EXPECT_FALSE(ScriptApi::SendVehicleStimulus(&mTruck, nullptr));
}

// Rain and route guidance as a script calls them.
float sRainOverride = 99.0f;
// The substitute calls installed in WorldScript::SetUp capture nothing, so they record what they
// receive in these file-level variables.
bool sGuiding = false;
UMath::Vector3 sGuidedTo{};
float sGiveUp = 0.0f;

class WorldScript : public ScriptTest::RaceScriptFixture {
protected:
    void SetUp() override {
        // No rain call passes 99, so a value still at 99 shows that the call never arrived.
        sRainOverride = 99.0f;
        sGuiding = false;
        mSaved = LuaBindery::sCustomMethods;
        // The binder and the substitute calls are set before the base SetUp and taken back after
        // the base TearDown, so both run with them in place.
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        Sim::gRenderCalls.mSetRainIntensityOverride = [](float v) { sRainOverride = v; };
        Sim::gGPSCalls.mEngage = [](const UMath::Vector3& to, float giveUp, bool) {
            sGuidedTo = to, sGiveUp = giveUp;
            // Sets the flag and returns true in one step, as a guide that always engages.
            return sGuiding = true;
        };
        Sim::gGPSCalls.mDisengage = [] { sGuiding = false; };
        RaceScriptFixture::SetUp();
    }
    void TearDown() override {
        RaceScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
        Sim::gRenderCalls.mSetRainIntensityOverride = nullptr;
        Sim::gGPSCalls = {};
    }
    void (*mSaved)(lua_State*) = nullptr;
};

TEST_F(WorldScript, AChanceOfRainBelowOnePercentLeavesTheWeatherItsOwnRain) {
    // The chances are text because they are pasted into the script line. The cases cover both
    // sides of 0.01, the threshold itself, which counts as rain, and values outside 0 to 1 that
    // get clamped.
    const struct {
        const char* mChance;
        float mOverride;
    } cases[] = {{"0.005", -1.0f}, {"0.5", 0.0f}, {"7.0", 0.0f}, {"0.01", 0.0f}, {"-3", -1.0f}, {"0", -1.0f}};
    for (const auto& c : cases) {
        // Reset for each case; otherwise a call that failed to arrive could pass on the value the
        // case before it left.
        sRainOverride = 99.0f;
        ASSERT_EQ(Run(std::string("Game.SetChanceOfRain(") + c.mChance + ")"), "") << c.mChance;
        EXPECT_EQ(sRainOverride, c.mOverride) << c.mChance;
    }
}

TEST_F(WorldScript, ShowGPSTrueLeavesGuidanceRunningAndFalseStopsIt) {
    // Set by hand, so that the test starts with guidance running without a destination.
    sGuiding = true;
    ASSERT_EQ(Run("Game.ShowGPS(true)"), "");
    EXPECT_TRUE(sGuiding);
    ASSERT_EQ(Run("Game.ShowGPS(false)"), "");
    EXPECT_FALSE(sGuiding);
    ASSERT_EQ(Run("Game.ShowGPS(true)"), "");
    EXPECT_FALSE(sGuiding) << "true starts nothing";
    // Engage is true here, so the missing destination alone is what keeps guidance off.
    ASSERT_EQ(Run("Game.NavigatePlayerTo(nil, nil, 30, true)"), "");
    EXPECT_FALSE(sGuiding) << "no destination";
}

// A player's car the police could chase.
class HotCar : public OpponentTest::TestCar, public IPerpetrator {
public:
    // Offers IPerpetrator beside the normal car interfaces, which is the one thing
    // Game_SetWorldHeat looks for on the player's car.
    HotCar() : TestCar(0, 1), IPerpetrator(this) {}
    bool IsHiddenFromCars() const override { return false; }
    void SetHeat(float heat) override { mHeat = heat; }
    float mHeat = 0.0f;
};

bool sCopsEnabled = false;
int sCopMessages = 0;

TEST_F(WorldScript, CopsAreSwitchedByMessageAndHeatGoesToThePlayersCar) {
    sCopMessages = 0;
    // Listens on the port and ID that Game_SetCopsEnabled sends to; the handler captures nothing
    // and so counts in the variables above.
    Verude::HHANDLER h = Verude::Handler::Create<MSetCopsEnabled>(
        +[](const MSetCopsEnabled& m) { ++sCopMessages, sCopsEnabled = m.GetCopsEnabled(); }, Verude::kPortAICopManager, 0);
    ASSERT_EQ(Run("Game.SetCopsEnabled(true)"), "");
    // The message is queued, not delivered at once, so the counters mean something only after the
    // flush.
    EventSys::Flush(0);
    EXPECT_EQ(sCopMessages, 1);
    EXPECT_TRUE(sCopsEnabled);
    ASSERT_EQ(Run("Game.SetCopsEnabled(false)"), "");
    EventSys::Flush(0);
    EXPECT_FALSE(sCopsEnabled);
    Verude::Handler::Destroy(h);

    ASSERT_EQ(Run("Game.SetWorldHeat(3.5)"), "") << "no player: nothing";
    HotCar car;
    PresentationSupport::TestPlayer player(0);
    player.mCar = &car;
    ASSERT_EQ(Run("Game.SetWorldHeat(3.5)"), "");
    EXPECT_EQ(car.mHeat, 3.5f);
    // A plain TestCar does not offer IPerpetrator. The first car's heat is checked again
    // afterwards to show that it stays at 3.5 once the player has left it.
    OpponentTest::TestCar cold(0, 1);
    player.mCar = &cold;
    ASSERT_EQ(Run("Game.SetWorldHeat(1)"), "") << "a car without heat ignores it";
    EXPECT_EQ(car.mHeat, 3.5f);
}

// Triggers of the menu-gate kinds, each with a zone marker key, and a marker.
constexpr u32 kCarLotTemplate = 0x73049919u;
constexpr u32 kSafehouseTemplate = 0x326427BBu;
// The counterexample: it has an icon and a zone marker like the other two, but its kind is not a
// menu gate.
constexpr u32 kSpeedTrapTemplate = 0xB05871D3u;

class WorldTriggers : public GameplayTest::Fixture {
protected:
    void SetUp() override {
        using namespace GameplayTest;
        Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        // The same key as ScriptApi::kZoneMarkerKey, spelled as text for the vault builder. The
        // instances below can carry a marker value because it is defined here.
        core.mExtraDefinitions = {{"0x2241F4CD", kltools::GameplayAttributeDef::Kind::Int}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        const struct {
            const char* mName;
            u32 mTemplate;
            int mMarker;
        } kinds[] = {{"lot", kCarLotTemplate, 11}, {"safehouse", kSafehouseTemplate, 10},
                     {"trap", kSpeedTrapTemplate, 16}};
        // Each kind adds two collections: a template under the general trigger template, and an
        // instance of it that holds the marker number.
        for (const auto& k : kinds) {
            GameplayCollectionSpec t;
            t.mKey = k.mTemplate;
            t.mName = std::string(k.mName) + "_kind";
            t.mParent = Gameplay::kTriggerTemplateKey;
            t.mIsTemplate = true;
            GameplayCollectionSpec i = Instance(k.mName, k.mTemplate, TemplateBinding::Trigger);
            i.mInts = {{"0x2241F4CD", k.mMarker}};
            core.mCollections.insert(core.mCollections.end(), {t, i});
        }
        GameplayCollectionSpec goal = Instance("goal", stringhash32("marker"), TemplateBinding::Marker);
        goal.mPosition[0] = 10.0f, goal.mPosition[1] = 20.0f, goal.mPosition[2] = 3.0f;
        core.mCollections.push_back(goal);
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // The manager is installed before the objects are created, and the instances are connected
        // only once they exist.
        GManager::mObj = &mManager;
        ASSERT_TRUE(Vault(0).CreateGameplayObjects());
        mManager.ConnectRuntimeInstances();
        // A global switch, so TearDown has to turn it off again for the tests that follow.
        TWEAK_ShowAllGameplayIcons = true;
    }
    void TearDown() override {
        TWEAK_ShowAllGameplayIcons = false;
        // The vaults go first and the icons next, both while GManager::mObj still points at the
        // manager.
        mVaults.clear();
        mManager.FreeAllIcons();
        GManager::mObj = nullptr;
        Sim::gGPSCalls = {};
        Fixture::TearDown();
    }
    static GRuntimeInstance* T(const char* name) {
        // Looks among triggers only and hands back the base type, as the script calls take it; an
        // unknown name gives null.
        return GRuntimeInstance::FindObject<GTrigger>(GameplayTest::K(name));
    }
};

TEST_F(WorldTriggers, OnlyShownGatesOfTheMenuKindsAreActiveMenuGates) {
    for (const char* name : {"lot", "safehouse", "trap"}) {
        ASSERT_NE(T(name), nullptr) << name;
        ASSERT_NE(static_cast<GTrigger*>(T(name))->GetIcon(), nullptr) << name;
        // The trap's icon is shown as well, so its refusal below can come only from its kind.
        Game_ShowTriggerIcon(T(name));
    }
    // Show and hide requests take effect in the manager's answer through this update, so it runs
    // after each change and before the checks.
    mManager.UpdateIconVisibility();
    ASSERT_TRUE(mManager.GetIsIconVisible(static_cast<GTrigger*>(T("trap"))->GetIcon()));
    EXPECT_FALSE(Game_IsActiveMenuGate(T("trap"))) << "a speed trap is never a menu gate";
    EXPECT_TRUE(Game_IsActiveMenuGate(T("safehouse")));
    EXPECT_TRUE(Game_IsActiveMenuGate(T("lot")));
    EXPECT_FALSE(Game_IsActiveMenuGate(nullptr));
    // A marker is a valid instance of another kind, so this exercises the kind check and not the
    // null check.
    EXPECT_FALSE(Game_IsActiveMenuGate(GRuntimeInstance::FindObject<GMarker>(GameplayTest::K("goal"))));

    Game_HideTriggerIcon(T("safehouse"));
    mManager.UpdateIconVisibility();
    EXPECT_FALSE(Game_IsActiveMenuGate(T("safehouse"))) << "its icon is not shown";
}

TEST_F(WorldTriggers, AZoneMenuActionWithoutTheHudMenuMakesOnlyASafehouseTheMenuGate) {
    // The call returns before it writes anything, so the marker stays at 0.
    Game_DoZoneMenuAction(T("safehouse"));
    EXPECT_EQ(mManager.GetZoneMarker(), 0u) << "no local player";

    // This player brings no HUD menu zone, so the calls below take the safehouse-only path.
    PresentationSupport::TestPlayer player(0);
    Game_DoZoneMenuAction(T("safehouse"));
    EXPECT_EQ(mManager.GetZoneMarker(), 10u);
    EXPECT_EQ(mManager.GetMenuGateMarker(), 10u);

    Game_DoZoneMenuAction(T("lot"));
    EXPECT_EQ(mManager.GetZoneMarker(), 11u);
    EXPECT_EQ(mManager.GetMenuGateMarker(), 10u) << "a car lot leaves the menu gate as it was";

    // A null zone returns before the zone marker is written, so the car lot's 11 stays.
    Game_DoZoneMenuAction(nullptr);
    EXPECT_EQ(mManager.GetZoneMarker(), 11u);
}

TEST_F(WorldTriggers, NavigatingToAMarkerKeepsItsPlaceAndGuidesOnlyWhenAsked) {
    // Static because the capture-free substitute below must reach them; this sGiveUp hides the
    // file-level one within the test.
    static bool sEngaged;
    static float sGiveUp;
    sEngaged = false;
    Sim::gGPSCalls.mEngage = [](const UMath::Vector3&, float giveUp, bool keepRetrying) {
        sGiveUp = giveUp;
        // Engaged takes the value of the retry argument, so the check at the end proves that the
        // argument was passed as true.
        return sEngaged = keepRetrying;
    };
    GRuntimeInstance* goal = GRuntimeInstance::FindObject<GMarker>(GameplayTest::K("goal"));
    ASSERT_NE(goal, nullptr);
    UMath::Vector3 at;
    ASSERT_TRUE(goal->GetPosition(at));
    // Cleared first, so the coordinates compared below must have been written by this call.
    gGPSDestination = {};
    // Without engage the place is stored but the guide is not called; the second call, with
    // engage, passes on the give-up distance of 40.
    Game_NavigatePlayerTo(goal, nullptr, 40.0f, false);
    EXPECT_EQ(gGPSDestination.x, at.x);
    EXPECT_EQ(gGPSDestination.z, at.z);
    EXPECT_FALSE(sEngaged);
    Game_NavigatePlayerTo(goal, nullptr, 40.0f, true);
    EXPECT_TRUE(sEngaged) << "guidance keeps retrying";
    EXPECT_EQ(sGiveUp, 40.0f);
}

} // namespace
