// The calls the input subsystem makes into the folders built on it: the
// Home-button menu and the wrist-strap screen (front end), and the wall-clock
// time (main loop). They install their entries from statics in their own
// files; an entry left empty is skipped (no menu, time 0).
#pragma once

struct KPADStatus;

namespace Input {

struct Calls {
    // WiiHomeMenu::mObj exists and is visible: every device scalar reads 0.
    bool (*mHomeMenuVisible)() = nullptr;
    // WiiHomeMenu::ReportInput for a port; a null sample reports a disconnection.
    void (*mHomeMenuReportInput)(int port, const KPADStatus* sample) = nullptr;
    // WiiStrapScreen::ReportInput while the strap screen shows.
    void (*mStrapScreenReportInput)(int port, const KPADStatus* sample) = nullptr;
    // The wall-clock time (RealTimer) in 1/4000 s.
    int (*mRealTime)() = nullptr;
};

extern Calls gCalls;

inline int RealTime() { return gCalls.mRealTime ? gCalls.mRealTime() : 0; }

} // namespace Input
