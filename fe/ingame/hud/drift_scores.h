// The drift events' element: the combo multiplier with its appear and leave
// animations, the drift meter (how near the car's speed is to the drift speed
// cap), the slip angle, the distance to the partner car, the perfect-entry
// banner and the one-time leader or follower message of the tandem drift.
#pragma once
#include "fe/ingame/hud/race_elements.h"
#include "foundation/ucom/ucom.h"

class FEObject;

// Drift scoring finds it on the player's HUD to announce a perfect entry.
class IDriftScores : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IDriftScores"; }
    explicit IDriftScores(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDriftScores() override {}
    virtual void ShowPerfectEntryFlasher() = 0;
};

class DriftScores : public HudDriftScores, public IDriftScores {
public:
    static constexpr int kMultiplierSound = 403, kPerfectEntrySound = 405;
    static constexpr int kTandemEventType = 37, kComboEventType = 3;
    static constexpr int kTandemVariant = 10;

    DriftScores(FEngHud* hud, UCOM::Object* owner, const char* package);

    void ShowPerfectEntryFlasher() override { mPerfectEntry = true; }
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

    // The meter's colour script for the car's share of the drift speed cap
    // (each zone's upper bound belongs to it).
    static u32 MeterZoneScript(float share);
    bool RoleShown() const { return mRoleShown; }

private:
    void Multiplier(IPlayer* player, int m);
    void Meter(IPlayer* player);
    void Banner();

    FEObject* mMultiplierGroup = nullptr;
    FEObject* mHeaderGroup = nullptr;
    FEObject* mMultiplierText = nullptr;
    FEObject* mBannerText = nullptr;
    FEObject* mMeter = nullptr;
    FEObject* mAngleText = nullptr;
    FEObject* mDistanceText = nullptr;
    unsigned mLastMultiplier = 0;
    bool mPerfectEntry = false;
    bool mRoleShown = false;
    int mRacerIndex = -1; // the player's index in the race status
};
