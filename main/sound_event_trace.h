// What the sound and speech events did, seen from outside the game (part of
// --trace-audio): each commit of the car sound data its event ran, the
// front-barrier reflections a handler of the barrier port heard, and the game
// flow's sound states and the road-noise switch as they change.
#pragma once

namespace SoundEventTrace {
void SetEnabled(bool on);
// After the frame numbered `frame` (1 for the first); nothing unless enabled.
void Trace(long frame);
} // namespace SoundEventTrace
