// Race frames seen from outside the game (--trace-race-frames): one line a
// frame while the game flow is racing, with the heap's allocation counts and
// the animated props' headings, for runs that check the race from its output.
#pragma once

namespace RaceFrameTrace {
void SetEnabled(bool on);
// After the frame numbered `frame` (1 for the first); nothing unless enabled.
void Trace(long frame);
} // namespace RaceFrameTrace
