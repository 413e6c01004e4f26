// The parts of the checkpoint, sector and speed-trap calls that the HUD and
// the trap triggers share with their tests.
#pragma once

namespace ScriptApi {

// The speed-trap flasher's text for a speed in km/h: "%0.0f %s" of the speed
// in the display unit and the unit's text, into size characters.
void FormatRiredTrapText(char* out, int size, float kmh);
// Whether every local human racer has passed at least n speed traps (and
// there is one): then trap n is behind them all and may be hidden.
bool AllLocalHumansPassedTraps(int n);

} // namespace ScriptApi
