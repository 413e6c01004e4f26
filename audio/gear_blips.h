// The player's gear changes heard: a short blip from the in-game sample bank
// each time the gear of the player's car (the first of the players' list)
// differs from the frame before. Runs once a frame from the audio update on
// the main thread; what it plays never feeds back into the race.
#pragma once

namespace GearBlips {

constexpr int kBlipPatch = 3; // the bank's 0.1 s 2 kHz one-shot on the software device

void Update();
// The same with the sample bank given (tests).
void Update(int bank);
// Forgets the car and gear seen last (a new race, or sound switched off).
void Reset();
// Tests: the handle of the last blip started, or -1.
int LastHandle();

} // namespace GearBlips
