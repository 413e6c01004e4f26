// The presentation helpers other script calls share: the flasher of
// Game.KnockoutRacer and the looping message's text with its time.
#pragma once

class GRaceParameters;

namespace ScriptApi {

// Nothing for a null or empty text or without a local player; else the
// extended flasher (second text may be null) on the first local player's HUD.
void HUD_ShowFlasher(const char* text, const char* second);
// The looping message's text: the text alone for seconds <= 0, else
// "TEXT\nTIME" with the time of the seconds rounded to 4,000 ticks a second;
// at most 31 characters and the end.
void FormatLoopingText(char* out, const char* text, float seconds);
// Whether the race starts with an intro cinematic (the quick-race activity
// asks): in the career a boss race's own intro text, else its "IntroNIS"
// text, is non-empty. False without a race.
bool IsGoingToPlayIntroNIS(GRaceParameters* race);

} // namespace ScriptApi
