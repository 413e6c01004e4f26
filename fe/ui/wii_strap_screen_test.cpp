// The boot-time wrist-strap notice over simulated retraces: its wait, fade in,
// hold and fade out, ended by a button or its time, with disc errors not counted.
#include "fe/ui/wii_strap_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The boot notice driven by a simulated video retrace at 60 Hz (16.67 ms).
struct Retraces {
    WiiStrapScreen screen;
    u32 retrace = 100;
    double ms = 5000.0;
    std::vector<int> alphas;
    int Step(bool discError = false) {
        const int a = screen.OnRetrace(retrace++, int(ms), discError);
        ms += 1000.0 / 60.0;
        alphas.push_back(a);
        return a;
    }
    // Retraces until the state is reached (or the limit); the retraces taken.
    int Until(int state, int limit = 5000) {
        int n = 0;
        while (screen.GetDisplayState() != state && n < limit) Step(), ++n;
        return n;
    }
};

KPADStatus Buttons(u32 hold) {
    KPADStatus s{};
    s.mHold = hold;
    return s;
}

TEST(StrapNotice, WaitsSixtyRetracesFadesInHoldsAndEndsByButtonOrAfterTwentySeconds) {
    const struct {
        u32 mButton;     // pressed once the notice waits for a button (0: none)
        bool mByButton;
    } rows[] = {{0, false}, {0x0800, true}, {0x8000, false}, {0x6000, false}};
    for (const auto& r : rows) {
        Retraces v;
        EXPECT_EQ(v.Until(WiiStrapScreen::kFadingIn), 61) << "nothing for 60 retraces";
        for (int a : v.alphas) EXPECT_EQ(a, 0);
        const double fadeStart = v.ms;
        v.Step();
        v.Step();
        EXPECT_NEAR(v.alphas.back(), (v.ms - 1000.0 / 60.0 - fadeStart) / 2.0, 1.0) << "alpha = t / 2";
        v.Until(WiiStrapScreen::kShown);
        const double shown = v.ms;
        v.Until(WiiStrapScreen::kWaitingForButton);
        EXPECT_NEAR(v.ms - shown, 700.0, 20.0);
        if (r.mButton) {
            const KPADStatus s = Buttons(r.mButton);
            v.screen.ReportInput(0, &s);
        }
        const double waiting = v.ms;
        v.Until(WiiStrapScreen::kFadingOut, 2000);
        if (r.mByButton) EXPECT_LT(v.ms - waiting, 40.0) << std::hex << r.mButton;
        else EXPECT_NEAR(v.ms - shown, 20000.0, 40.0) << std::hex << r.mButton << ": buttons of 0xE000 do not count";
        v.Until(WiiStrapScreen::kDone);
        EXPECT_FALSE(v.screen.mFinished);
        int black = 0;
        while (!v.screen.mFinished && black < 20) v.Step(), ++black;
        EXPECT_TRUE(v.screen.mFinished) << "after more than 4 black frames";
    }
}

TEST(StrapNotice, AnEarlyButtonEndsItAtStateThreeAndADiscErrorIsNotCounted) {
    Retraces v;
    v.Until(WiiStrapScreen::kShown);
    const KPADStatus s = Buttons(0x0100);
    v.screen.ReportInput(0, &s); // within the first 700 ms
    EXPECT_EQ(v.Until(WiiStrapScreen::kWaitingForButton) > 0, true);
    v.Step();
    EXPECT_EQ(v.screen.GetDisplayState(), WiiStrapScreen::kFadingOut) << "remembered, it ends the notice at once";

    // A disc error of 5 s while it waits: the 20 s count 20 s of the notice.
    Retraces w;
    w.Until(WiiStrapScreen::kShown);
    const double shown = w.ms;
    for (int i = 0; i < 300; ++i) w.Step(true);
    w.Until(WiiStrapScreen::kFadingOut);
    EXPECT_NEAR(w.ms - shown, 25000.0, 40.0) << "the error's 5 s do not count";
}

} // namespace
