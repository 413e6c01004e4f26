// The chyron: the banner package the front end shows over the game. Only its
// on-screen state exists yet; dismissing it unloads it when it is shown.
#pragma once

class FeChyron {
public:
    static void Show() { sOnScreen = true; }
    static void Dismiss();
    static bool IsOnScreen() { return sOnScreen; }
    static int GetDismissCount() { return sDismissCount; } // for tests

private:
    static bool sOnScreen;
    static int sDismissCount;
};
