// A countdown in 1/4000 s that a flow runs down on its screen ticks by the
// wall-clock time gone since the last tick (the front-end manager's tick
// counter, which the input log records), and prints in the language's time
// form. 0 and 2,147,483,647 mean "not set": a countdown that reaches 0
// stays there.
#pragma once
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"

class FEFlowCountdown {
public:
    static constexpr int kTicksPerSecond = 4000;
    static constexpr int kUnsetHigh = 0x7FFFFFFF;

    // Starts from ticks, measuring from now.
    void Set(int ticks) {
        mTicks = ticks;
        mLastTick = Now();
    }
    // Loses the time gone since Set or the last CountDown, stopping at 0.
    void CountDown() {
        const int now = Now();
        const float seconds = float(now - mLastTick) * 0.00025f;
        mLastTick = now;
        if (!IsSet()) return;
        mTicks -= int(float(kTicksPerSecond) * seconds);
        if (mTicks < 0) mTicks = 0;
    }
    bool IsSet() const { return mTicks != 0 && mTicks != kUnsetHigh; }
    float GetSeconds() const { return float(mTicks) * 0.00025f; }
    int GetTicks() const { return mTicks; }
    // At least 32 characters.
    void PrintToString(char* buffer) const {
        if (!IsSet()) {
            Localize::FormatTime(buffer, 0, 0, 0, 0, false, 0);
            return;
        }
        const int v = mTicks;
        const int hours = v / 14400000, s = v / 4000 - hours * 3600;
        Localize::FormatTime(buffer, hours, s / 60, s % 60, (v % 4000) * 1000 / 4000 / 10, false, 0);
    }

private:
    static int Now() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }
    int mTicks = 0;
    int mLastTick = 0;
};
