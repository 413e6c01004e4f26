// The race-start countdown element: armed until the sound layer has the
// countdown stream, then "3", "2", "1" a second apart on the world clock and
// go, with a sound per step, the toll-booth arms' triggers and MCountdownDone.
#pragma once
#include "fe/ingame/hud/hud_element.h"

class Countdown : public HudElement {
public:
    static constexpr int kArmed = 4, kGo = 0, kFinished = -1;
    static constexpr float kStepSeconds = 1.0f;
    static constexpr float kInstructionSeconds = 2.5f; // after go
    static constexpr float kGoSeconds = 6.0f;          // go to finished
    static constexpr int kSound = 80, kDragSound = 92;

    explicit Countdown(const char* package);
    const char* GetDebugName() const override { return "HUD_Countdown"; }
    void Refresh() override;
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer*) override;

    void BeginCountdown(int silent);
    bool IsActive() const;
    float GetSecondsBeforeRaceStart() const;
    int GetCount() const { return mCount; }

private:
    float Elapsed(unsigned now) const { return float(now - mStepStart) * 0.00025f; }
    void TollBooths(int a);

    FEObject* mGroup = nullptr;
    FEObject* mText = nullptr;
    int mCount = kFinished;
    bool mSilent = false;
    unsigned mStepStart = 0; // world clock, 1/4000 s; 0 idle
    bool mInstructionsShown = false;
    IPlayer* mRacer = nullptr; // the player whose racer record StartNewMode found (not owned); null none
    bool mDragSounds = false;
};
