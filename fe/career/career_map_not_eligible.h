// The notice over the career map that the player has no suitable car for
// some race mode of the hub ("FEHubNotEligible.fng"): the missing modes are
// listed one per line, the modes the player has a car for get their icon's
// "ELIGIBLE" look, and the package is told how many lines the notice's text
// needs (two to four) so it sizes its panel.
#pragma once
#include "fe/ui/menu_screen.h"

class FEHubNotEligible : public MenuScreen {
public:
    static constexpr u32 kModeLabels[4] = {0x41C65667, 0x7A5AD8CE, 0x41C4B033, 0x7B691E66}; // grip, drift, drag, speed
    static constexpr const char* kModeIcons[4] = {"MODE_ICON_GRIP", "MODE_ICON_DRIFT", "MODE_ICON_DRAG", "MODE_ICON_RIRED"};
    static constexpr u32 kNoticeText = 0xDACD79D0;
    static constexpr int kMinLines = 2, kMaxLines = 4;

    explicit FEHubNotEligible(ScreenConstructorData* data);
    ~FEHubNotEligible() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubNotEligible(data); }
    void Init(bool noGrip, bool noDrift, bool noDrag, bool noRired);
    // The lines the notice text needs, clamped to what the package can size for.
    static int ClampLines(int lines) { return lines < kMinLines ? kMinLines : lines > kMaxLines ? kMaxLines : lines; }

    static FEHubNotEligible* sInstance;
};
