// Stopwatches, repeating timers, the manager's named timers and the map
// regions found by key.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/gameplay_timers.h"
#include "gameplay/objects/map_regions.h"
#include "sim/sim/sim_system.h"

#include <cstring>

namespace {

using namespace GameplayTest;

// Checks the timers against a clock set by hand, then the manager's named timers and the map
// regions. SimTime writes the simulation time directly and puts it back to 0 when it goes out of
// scope, so a stopwatch test moves time without running the simulation. Repeating timers and the
// manager's timers need no clock, as they are handed their steps. The map test loads a small vault
// first and only then starts the map manager, which finds its maps there.
struct SimTime {
    explicit SimTime(float t) { Sim::Internal::mTime = t; }
    ~SimTime() { Sim::Internal::mTime = 0.0f; }
    void Set(float t) { Sim::Internal::mTime = t; }
};

TEST(GTimer, StopwatchOnSimulationTime) {
    SimTime now(10.0f);
    GTimer t;
    EXPECT_FALSE(t.IsRunning());
    t.Start();
    now.Set(12.0f);
    EXPECT_EQ(t.GetTime(), 2.0f);
    t.Stop();
    now.Set(17.0f);
    EXPECT_EQ(t.GetTime(), 2.0f);
    t.Start(); // five seconds later: it reads what it had
    EXPECT_EQ(t.GetTime(), 2.0f);
    now.Set(18.0f);
    // 2 s banked plus 18 - 17 = 1 s since the second start; the five stopped seconds are not
    // counted.
    EXPECT_EQ(t.GetTime(), 3.0f);
    t.SetTime(0.5f);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetTime(), 0.5f);
}

struct Counter : GElapsedCallback {
    int mFired = 0;
    void Elapsed(GCallbackTimer*) override { ++mFired; }
};

TEST(GRepeatingTimer, ALongStepFiresOnceAndKeepsTheRest) {
    Counter c;
    GCallbackTimer t;
    t.SetCallback(&c);
    t.SetInterval(1.0f);
    // A step given to a stopped timer is dropped, not saved up for the start.
    t.Update(5.0f);
    EXPECT_EQ(c.mFired, 0) << "not running";
    t.Start();
    t.Update(2.5f);
    EXPECT_EQ(c.mFired, 1);
    EXPECT_EQ(t.GetElapsed(), 1.5f);
    // Even a step of zero fires, because the 1.5 s left over already exceeds the interval; 0.5 s
    // then remains.
    t.Update(0.0f);
    EXPECT_EQ(c.mFired, 2);
    EXPECT_EQ(t.GetElapsed(), 0.5f);
    t.Stop();
    EXPECT_EQ(t.GetElapsed(), 0.0f);
}

TEST(GRepeatingTimer, NamesKeepEighteenCharactersAndSurviveASave) {
    GEventTimer t;
    t.SetName("abcdefghijklmnopqrstuvwxy"); // 25
    EXPECT_STREQ(t.GetName(), "abcdefghijklmnopqr");
    // The hash is taken from the shortened name, so two long names with the same first 18
    // characters get the same hash.
    EXPECT_EQ(t.GetNameHash(), bStringHash("abcdefghijklmnopqr"));
    t.SetInterval(3.0f);
    t.Start();
    // 1.25 s is short of the 3 s interval, so nothing fires and there is elapsed time to save.
    t.Update(1.25f);
    SavedTimerInfo record;
    t.Serialize(record);
    GEventTimer back;
    back.Deserialize(record);
    EXPECT_STREQ(back.GetName(), "abcdefghijklmnopqr");
    EXPECT_EQ(back.GetNameHash(), t.GetNameHash());
    EXPECT_TRUE(back.IsRunning());
    EXPECT_EQ(back.GetElapsed(), 1.25f);
    EXPECT_EQ(back.GetInterval(), 3.0f);
    // All 19 bytes are filled. Loading takes 18 of them into a zeroed buffer one byte longer, so
    // the name still ends.
    std::memset(record.mName, 'z', sizeof record.mName); // no terminating zero
    back.Deserialize(record);
    EXPECT_EQ(std::strlen(back.GetName()), 18u);
}

TEST(GameplayTimers, NamedTimersOfTheManager) {
    auto manager = std::make_unique<GManager>();
    float left = -1.0f;
    ASSERT_TRUE(manager->SetTimer("race", 10.0f));
    manager->UpdateTimers(4.0f);
    ASSERT_TRUE(manager->GetTimerTimeRemaining("race", &left));
    EXPECT_EQ(left, 6.0f);
    ASSERT_TRUE(manager->SetTimer("race", 20.0f)); // restarts, takes no second timer
    ASSERT_TRUE(manager->GetTimerTimeRemaining("race", &left));
    EXPECT_EQ(left, 20.0f);
    // With "race" these seven fill all eight places, which is why a ninth name is refused until
    // one is killed.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(manager->SetTimer(("t" + std::to_string(i)).c_str(), 1.0f));
    EXPECT_FALSE(manager->SetTimer("ninth", 1.0f));
    manager->KillTimer("t3");
    EXPECT_FALSE(manager->GetTimerTimeRemaining("t3", &left)) << "a stopped timer has no time left";
    EXPECT_TRUE(manager->SetTimer("ninth", 1.0f));
    // A missing name or a missing place for the result gives false.
    EXPECT_FALSE(manager->GetTimerTimeRemaining(nullptr, &left));
    EXPECT_FALSE(manager->GetTimerTimeRemaining("race", nullptr));
    // A long name is the name a timer keeps: set again, it is the same timer.
    EXPECT_TRUE(manager->SetTimer("t0", 1.0f));
    manager->KillTimer("t0");
    EXPECT_TRUE(manager->SetTimer("a_name_of_twenty_five_chr", 5.0f));
    // All eight places are taken here, so this succeeds only if the 25 characters are matched to
    // the shortened name already held; a new timer would be refused, as "another" is.
    EXPECT_TRUE(manager->SetTimer("a_name_of_twenty_five_chr", 6.0f));
    EXPECT_FALSE(manager->SetTimer("another", 1.0f));
    manager->ResetTimers();
    EXPECT_FALSE(manager->GetTimerTimeRemaining("race", &left));
}

class MapRegions : public Fixture {};

TEST_F(MapRegions, MapsAndTheirRegionsAreKnownByKey) {
    kltools::GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithDatabase = core.mWithClass = true;
    core.mCollections = kltools::GameplayTemplateSpecs();
    GameplayCollectionSpec mapTemplate;
    mapTemplate.mKey = GMapManager::kMapTemplateKey;
    mapTemplate.mName = "map";
    mapTemplate.mIsTemplate = true;
    // The template goes in before the maps that name it as their parent. It is not counted as a
    // map itself.
    core.mCollections.push_back(mapTemplate);
    GameplayCollectionSpec city = Instance("city", GMapManager::kMapTemplateKey, TemplateBinding::None);
    city.mRegions = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    core.mCollections.push_back(city);
    core.mCollections.push_back(Instance("empty_map", GMapManager::kMapTemplateKey, TemplateBinding::None));
    // Built on the activity template, so it must be neither counted nor found as a map.
    core.mCollections.push_back(Instance("not_a_map", Gameplay::kActivityTemplateKey, TemplateBinding::Activity));
    Load({kltools::BuildGameplayVault(core)}, {"gpcore"});

    GMapManager::Init();
    ASSERT_NE(GMapManager::mObj, nullptr);
    EXPECT_EQ(GMapManager::mObj->GetNumMaps(), 2u);
    const GMap* m = GMapManager::mObj->FindMap(K("city"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetNumRegions(), 2u);
    EXPECT_EQ(m->GetRegion(1)->GetIndex(), 1u);
    // A region's element is read as three floats, so index 2 of the second region is the 6 given
    // above.
    EXPECT_EQ(static_cast<const float*>(m->GetRegion(1)->GetElement())[2], 6.0f);
    EXPECT_EQ(m->GetRegion(2), nullptr);
    // A map without regions is still found and reports 0, unlike a key that is no map, which gives
    // null.
    EXPECT_EQ(GMapManager::mObj->FindMap(K("empty_map"))->GetNumRegions(), 0u);
    EXPECT_EQ(GMapManager::mObj->FindMap(K("not_a_map")), nullptr);
    GMapManager::Shutdown();
    EXPECT_EQ(GMapManager::mObj, nullptr);
}

} // namespace
