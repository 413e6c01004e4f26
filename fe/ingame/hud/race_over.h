// The two elements that close a player's race: the race-over verdict
// (totalled, blown engine, knocked out, time up, winner or loser with the
// race time) with an optional results timer, and the fade to black that
// tells gameplay when the view is black.
#pragma once
#include "fe/ingame/hud/hud_element.h"
#include "foundation/ucom/ucom.h"
#include "sim/iface/unplug_error_allowable.h"

class IRaceOverMessage : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRaceOverMessage"; }
    explicit IRaceOverMessage(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRaceOverMessage() override {}
    // The player is not used: the element serves its HUD's own player.
    virtual void RequestRaceOverMessage(IPlayer* player, bool startResultsTimer) = 0;
};

class IFadeToBlack : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IFadeToBlack"; }
    explicit IFadeToBlack(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IFadeToBlack() override {}
    virtual void BeginFadeToBlack() = 0;
    virtual void EndFadeToBlack() = 0;
    virtual bool IsFading() const = 0;
};

class RaceOverMessage : public HudElement, public IRaceOverMessage {
public:
    static constexpr float kResultsSeconds = 5.0f;
    static constexpr int kTextBytes = 64;
    RaceOverMessage(UCOM::Object* owner, const char* package, int settingsIndex);
    const char* GetDebugName() const override { return "HUD_RaceOver"; }
    void Update(IPlayer* player) override;
    void RequestRaceOverMessage(IPlayer*, bool startResultsTimer) override {
        mRequested = true;
        mStartResultsTimer = startResultsTimer;
    }
    // The label of the verdict for the player's race as the data layer
    // answers it (first match wins), and its race time in s.
    const char* VerdictLabel(float* raceTime) const;
    // The verdict's text (at most 63 characters): the label's string, or the
    // winner or loser label, "HUD_YOUR_TIME" and the race time.
    void ChooseMessage(char* text) const;
    bool IsRequested() const { return mRequested; }

private:
    int mSettingsIndex;
    bool mRequested = false;
    bool mStartResultsTimer = false;
    unsigned mResultsTimerStart = 0; // world clock, 1/4000 s; 0 or 0x7FFFFFFF not running
};

class FeFadeToBlack : public HudElement, public IFadeToBlack, public IUnplugErrorAllowable {
public:
    FeFadeToBlack(UCOM::Object* owner, const char* package, int settingsIndex);
    const char* GetDebugName() const override { return "HUD_Fade2Black"; }
    void Update(IPlayer*) override;
    void BeginFadeToBlack() override;
    void EndFadeToBlack() override;
    bool IsFading() const override { return mFading; }
    bool IsUnplugMessageAllowed() override { return !IsFading(); }

private:
    FEObject* mFadeObject;
    bool mFading = false;
};
