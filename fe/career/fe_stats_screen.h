// The event records screen: the player's best results per event. So far the
// screen stands for its presence only, which the front end's scrollers read
// (a vertical move in a list is silent while it is up).
#pragma once
#include "fe/ui/menu_screen.h"

class FEStatsScreen : public MenuScreen {
public:
    static FEStatsScreen* sInstance; // the screen while it exists, else null

    explicit FEStatsScreen(ScreenConstructorData* data);
    ~FEStatsScreen() override;
    FEStatsScreen(const FEStatsScreen&) = delete;
    FEStatsScreen& operator=(const FEStatsScreen&) = delete;
};
