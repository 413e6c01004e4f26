// A local player for tests: listed while it lives, driving the car it is
// given, with every other question answered as a player without a HUD,
// ports or game-breaker would.
#pragma once
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

namespace PlayerTest {

class LocalPlayer : public UCOM::Object, public IPlayer {
public:
    // UCOM::Object comes first among the bases, so it is already built when IPlayer takes it as
    // owner; listing waits for the body, when the car is set.
    explicit LocalPlayer(ISimable* car) : UCOM::Object(1), IPlayer(this), mCar(car) { AddToList(PLAYER_LOCAL); }
    // Leaves the list before the bases are torn down, so no later walk of the players meets a dead
    // one.
    ~LocalPlayer() override { UnList(); }
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    // Stays at the origin wherever the car goes, since SetPosition is ignored; a test that needs
    // another place writes mPosition itself.
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    // Ports don't stick: after SetRenderPort(1) this still answers -1, the interface's value for
    // none.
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

    // Borrowed, not deleted here, so the test keeps the car alive; null stands for a player who
    // drives nothing.
    ISimable* mCar;
    UMath::Vector3 mPosition{};
};

} // namespace PlayerTest
