// The wrong-way warning: shown after 2 s of facing against the route, dimmed
// 3 s later, and gone 1 s after the car faces the route again.
#pragma once
#include "fe/ingame/hud/hud_element.h"

class WrongWIndi : public HudElement {
public:
    static constexpr float kShowSeconds = 2.0f, kDimSeconds = 3.0f, kHideSeconds = 1.0f;

    explicit WrongWIndi(const char* package);

    const char* GetDebugName() const override { return "HUD_WrongWay"; }
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    // The car's wrong-way state as read; a change starts the matching wait.
    void SetWrongWay(int value);
    FEObject* GetGroup() const { return mGroup; }

private:
    FEObject* mGroup = nullptr;
    int mWrongWay = 0;
    unsigned mWrongSince = 0, mRightSince = 0, mShownSince = 0; // world clock, 0: not set
};
