// Three small gauges of the player's car, each read on every update: the
// nitrous charge (a bar, or a dial in drag races) with its shot count, the
// turbo boost as 16 pieces, and the steering wheel attachment's angle.
#pragma once
#include "fe/ingame/hud/hud_element.h"

class FEngHud;

class NitrousGauge : public HudElement {
public:
    static constexpr unsigned kCountText = 0xF38D034Bu;
    NitrousGauge(FEngHud* hud, const char* package);
    void Update(IPlayer* player) override;
    const char* GetDebugName() const override { return "HUD_NOS"; }
    bool HasDial() const { return mDial != nullptr; }

private:
    FEObject* mCountText = nullptr;
    FEObject* mBar = nullptr;
    FEObject* mDial = nullptr; // the bar as a multi-image: drag races outside split screen
    float mSpan = 0.0f, mBarLeft = 0.0f;
};

class BoostGauge : public HudElement {
public:
    static constexpr int kPieces = 16;
    explicit BoostGauge(const char* package);
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    const char* GetDebugName() const override { return "HUD_BoostGauge"; }
    float GetMaxBoost() const { return mMaxBoost; }

private:
    FEObject* mPieces[kPieces] = {};
    float mMaxBoost = 0.0f;
};

class RevolutionWheel : public HudElement {
public:
    explicit RevolutionWheel(const char* package);
    void Update(IPlayer* player) override;
    const char* GetDebugName() const override { return "HUD_WiiWheel"; }

private:
    FEObject* mWheelGroup = nullptr;
    FEObject* mWheel = nullptr;
    FEObject* mArrowhead = nullptr;
};
