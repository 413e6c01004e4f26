// IPlayer: a human player of the simulation, local or not. Gameplay, the HUD,
// cameras and the AI of the player's car reach the player's ports, settings,
// HUD, game breaker and feedback only through it.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class ISimable;
class IFeedback;
class ISteeringWheel;
class FEngHud;
struct PlayerSettings;

enum ePlayerList : unsigned {
    PLAYER_ALL = 0,
    PLAYER_LOCAL = 1,
    PLAYER_REMOTE = 2,
};
inline constexpr unsigned kPlayerListCount = 3;

class IPlayer : public UCOM::IUnknown, public UTL::ListableSet<IPlayer, 6, ePlayerList, kPlayerListCount> {
public:
    static const char* _IIDName() { return "IPlayer"; }
    explicit IPlayer(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IPlayer() override {}

    // Null while the player drives nothing.
    virtual ISimable* GetSimable() const = 0;
    virtual bool IsLocal() const = 0;
    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0; // moves the car; nothing without one
    // Null while the settings index is negative.
    virtual PlayerSettings* GetSettings() const = 0;
    virtual void SetSettings(int index) = 0;
    virtual int GetSettingsIndex() const = 0;
    virtual FEngHud* GetHud() const = 0; // null without a HUD
    virtual void ResetHudType() = 0;
    virtual void ReleaseHud() = 0;
    // 1 or 2 for a player view, -1 for none.
    virtual void SetRenderPort(int port) = 0;
    virtual int GetRenderPort() const = 0;
    // 0 to 3, -1 for none.
    virtual void SetControllerPort(int port) = 0;
    virtual int GetControllerPort() const = 0;
    virtual IFeedback* GetFFB() = 0;                   // null without one
    virtual ISteeringWheel* GetSteeringDevice() = 0;   // null without one
    virtual bool InGameBreaker() const = 0;
    virtual bool CanRechargeNOS() const = 0;
    virtual void ResetGameBreaker(bool full) = 0;
    virtual void ChargeGameBreaker(float amount) = 0; // the charge stays within 0..1
    virtual float GetGameBreakerCharge() const = 0;
    virtual bool ToggleGameBreaker() = 0;
    virtual float GetNOSModifier() const = 0;
    virtual void SetNOSModifier(float modifier) = 0;
    virtual void SetGameBreakerModifier(float modifier) = 0;
    virtual void SetEncounterMessage(int message) = 0; // -1 none, 0 to 2
};
