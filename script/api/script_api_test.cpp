// The script interface's player rows as scripts call them: which car is a
// local player's, and the first and last local player's car.
#include "script/api/script_api.h"

#include "script/runtime/script_test_support.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

namespace {

// A car with no rigid body that the tests tell apart by address alone.
class Car : public UCOM::Object, public ISimable {
public:
    Car() : UCOM::Object(1), ISimable(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return true; }
    // Returned by reference, so the position has to be a member that lives as long as the car; the
    // velocities are written into the caller's vector instead.
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    UMath::Vector3 mPosition{};
};

// A local player for as long as the object lives: construction enters it in the local player list
// and destruction takes it out, so no dead player stays listed for a later test. The order of
// construction decides who is first and last.
class Player : public UCOM::Object, public IPlayer {
public:
    explicit Player(ISimable* car) : UCOM::Object(1), IPlayer(this), mCar(car) { AddToList(PLAYER_LOCAL); }
    ~Player() override { UnList(); }
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return -1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return -1; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    // Not owned. The car must outlive the player, which the test gets by declaring its cars first,
    // as locals are destroyed in reverse order.
    ISimable* mCar;
    UMath::Vector3 mPosition{};
};

// Installs the real interface around the base fixture's set-up and tear-down, then restores the
// former hook.
class ScriptApiTest : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override {
        mSaved = LuaBindery::sCustomMethods;
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
    }
    void (*mSaved)(lua_State*) = nullptr;
};

// Runs in two stages: the questions are asked before any player exists, then again with two.
TEST_F(ScriptApiTest, OnlyTheLocalPlayersCarsAreThePlayers) {
    Car first, last, traffic;
    // Without players nothing is a player's car and there is no element.
    ASSERT_EQ(Run("none = Game.GetPlayerElement(0) == nil and not Game.PlayerIsLocal(nil)"), "");
    lua_getglobal(State(), "none");
    EXPECT_TRUE(lua_toboolean(State(), -1));
    lua_pop(State(), 1);

    // Constructed only now, because the script above needs an empty player list.
    Player p0(&first), p1(&last);
    // Each check adds its own digit, so a wrong sum tells which one failed: 1101 would mean b was
    // not recognised. Element 3 is no index, as there are two players; it selects the last.
    // Passing 5 shows that a value that is no car answers false without an error.
    ASSERT_EQ(Run("a = Game.GetPlayerElement(0); b = Game.GetPlayerElement(3)\n"
                  "n = 0\n"
                  "if Game.PlayerIsLocal(a) then n = n + 1 end\n"
                  "if Game.PlayerIsLocal(b) then n = n + 10 end\n"
                  "if not Game.PlayerIsLocal(nil) then n = n + 100 end\n"
                  "if not Game.PlayerIsLocal(5) then n = n + 1000 end"),
              "");
    EXPECT_FLOAT_EQ(GlobalNumber("n"), 1111.0f);
    // 0 names the first local player, anything else the last one.
    EXPECT_EQ(GameHooks::Game::GetPlayerElement(0), &first);
    // The script only proved that both elements are local cars; the direct calls prove which car
    // each one is.
    EXPECT_EQ(GameHooks::Game::GetPlayerElement(-1), &last);
    EXPECT_FALSE(GameHooks::Game::PlayerIsLocal(&traffic));
    EXPECT_TRUE(GameHooks::Game::PlayerIsLocal(&last));
}

} // namespace
