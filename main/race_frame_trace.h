// Race frames seen from outside the game (--trace-race-frames): one line a
// frame while the game flow is racing, with the heap's allocation counts and
// the animated props' headings, for runs that check the race from its output.
// The front end's frames (--trace-fe-frames) get the heap's counts alone, so
// that a run can show its menus allocate nothing while they stand.
#pragma once

namespace RaceFrameTrace {
void SetEnabled(bool on);
void SetFrontEndEnabled(bool on);
// After the frame numbered `frame` (1 for the first); nothing unless enabled.
void Trace(long frame);
} // namespace RaceFrameTrace
