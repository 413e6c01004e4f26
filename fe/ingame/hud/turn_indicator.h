// The arrow of the next turn of the road: one of seven kinds, sliding in from
// the turn's side, tinted green, yellow or red by how demanding the turn is,
// and gone when the arrow option is off or the car faces the wrong way.
#pragma once
#include "fe/ingame/hud/hud_element.h"
#include "sim/iface/hud_indicators.h"

class TurnIndicator : public HudElement, public ITurnIndicator {
public:
    // The arrow's package object, known by its name hash only.
    static constexpr u32 kArrowObject = 0xBB319784u;
    // The two textures of the kind between sharp and hairpin, by hash.
    static constexpr u32 kSharperInner = 0x00E3727Cu, kSharperOuter = 0x0153F5AFu;

    TurnIndicator(UCOM::Object* owner, const char* package);
    ~TurnIndicator() override;

    const char* GetDebugName() const override { return "HUD_TurnIndicator"; }
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    void ShowIndicator(eTURN_INDICATORS kind, bool left) override;
    void HideIndicator() override;

    bool IsShown() const { return mShown; }
    u32 GetTint() const { return mTint; }
    // The inner and outer texture hashes of a kind; false outside 0-6.
    static bool TexturesOf(int kind, u32& inner, u32& outer);

    static TurnIndicator* mInstance; // the live element, null without one

private:
    bool OptionOn() const;

    FEObject* mArrow = nullptr;
    FEObject* mArrowImage = nullptr;
    FEObject* mArrowOverlay = nullptr;
    bool mShown = false;
    bool mIsLeft = false;
    u32 mTint = 0;
    IPlayer* mPlayer = nullptr; // not owned
};
