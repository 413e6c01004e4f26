// Ten lines of free text for development, set through the HUD's SetDebugText.
#pragma once
#include "fe/ingame/hud/hud_element.h"

class GameplayDebug : public HudElement {
public:
    static constexpr int kLines = 10;

    explicit GameplayDebug(const char* package);

    const char* GetDebugName() const override { return "HUD_GPlayDebug"; }
    // Lines 0 to 9 show the text as it stands (never formatted); others are ignored.
    void SetString(int line, const char* text);

private:
    FEObject* mLines[kLines] = {};
};
