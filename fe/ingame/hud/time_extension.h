// The HUD element of races against a time limit: a looping hurry message
// through the last 10 seconds (pulsing red in the last 5), and the bonus and
// the time left as two flashers when a checkpoint extends the time.
#pragma once
#include "fe/ingame/hud/hud_element.h"
#include "sim/iface/hud_indicators.h"

class TimeExtension : public HudElement, public ITimeExtension {
public:
    static constexpr float kHurrySeconds = 10.0f, kHurryFastSeconds = 5.0f;
    static constexpr int kHurryPriority = 2, kBonusPriority = 3, kTimeLeftPriority = 2;
    static constexpr int kTextBytes = 128;

    TimeExtension(UCOM::Object* owner, const char* package) : HudElement(package), ITimeExtension(owner) {}

    const char* GetDebugName() const override { return "HUD_TimeEx"; }
    void Update(IPlayer* player) override;
    void RequestTimeExtensionMessage(IPlayer* player, float bonus) override;
    bool IsHurrying() const { return mHurrying; }

private:
    bool mHurrying = false;
};
