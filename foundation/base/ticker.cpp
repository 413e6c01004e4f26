// Ticker reads over the platform time base.
#include "foundation/base/ticker.h"

#include "platform/os_time.h"

static_assert(kTickerCountsPerMs == OS_TIMER_CLOCK / 1000);

unsigned bGetTicker() { return OSGetTick(); }

float bGetTickerDifference(unsigned start, unsigned end) {
    return static_cast<float>(end - start) / static_cast<float>(kTickerCountsPerMs);
}

float bGetTickerDifference(unsigned start) { return bGetTickerDifference(start, bGetTicker()); }

int bGetFixTickerDifference(unsigned start, unsigned end) {
    // Above 32,767 ms the value does not fit 16.16; it saturates as the console's conversion does.
    double fixed = static_cast<double>(bGetTickerDifference(start, end)) * 65536.0;
    if (fixed >= 2147483647.0) return 0x7FFFFFFF;
    return static_cast<int>(fixed);
}

void bInitTicker(float) {}
