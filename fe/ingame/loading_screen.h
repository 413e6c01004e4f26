// The in-race front end as the game flow reaches it: the loading screen's
// two flags, the HUDs registered for input, clearing HUD elements.
#pragma once

class LoadingScreenBase {
public:
    static bool mDoneLoading; // set by the flow when a region has finished loading
    // The screen lets the flow go on; with no loading screen drawn yet it never holds it back.
    static bool mAllowLoadingScreenToExit;
};

// Every HUD registers itself in a class-wide list of at most 2.
class IHud {
public:
    static constexpr int kMaxHuds = 2;
    IHud();
    virtual ~IHud();
    virtual void JoyEnable() = 0;
    static int GetCount();
    static IHud* Get(int i);
};

namespace FEngHud {
void ClearHudElements();
int GetClears();
} // namespace FEngHud
