// The speech layer seen from outside the game (--trace-speech): when the
// sound AI comes and goes, each call the announcer records, and every frame
// the frame's five input-log checksums, for runs that check what speech
// heard and that it left the simulation as it was.
#pragma once

namespace SpeechTrace {
void SetEnabled(bool on);
// After the frame numbered `frame` (1 for the first); nothing unless enabled.
void Trace(long frame);
} // namespace SpeechTrace
