// The ticker: the low 32 bits of the console's time base, counting at a
// quarter of the bus clock, and differences in milliseconds.
#pragma once

constexpr unsigned kTickerCountsPerMs = 243000000u / 4u / 1000u; // 60,750

unsigned bGetTicker();
// (end - start) as an unsigned 32-bit difference, so one wrap is handled, in ms.
float bGetTickerDifference(unsigned start, unsigned end);
float bGetTickerDifference(unsigned start); // up to now
// The same milliseconds as 16.16 fixed point, cut toward zero.
int bGetFixTickerDifference(unsigned start, unsigned end);
void bInitTicker(float); // no effect
