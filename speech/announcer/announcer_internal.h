// What the announcer's line files share inside this folder: the race-mode
// and event-id numbers the lines pass around, the persistent speech record
// and the test of a scheduling result.
#pragma once
#include "speech/announcer/announcer_lines.h"
#include "speech/manager/speech_manager.h"

namespace Speech::AnnouncerInternal {

using L = AnnouncerLine;

constexpr int kSpkGrip = 1, kSpkSpeed = 2, kSpkDrag = 3, kSpkDrift = 4; // game race modes
constexpr int kSpkCodeDrag = 1;                                                // GetCsisRaceMode of a drag race
constexpr int kPlayerName = 0x100000;                                       // the player as a racer name
constexpr int kUnnamedWinner = 0x200000;

// Pre-race introductions by their first line's event id.
constexpr int kIntroRace = 467, kIntroNamed = 469, kIntroClass = 473, kIntroHandicap = 475, kIntroTeam = 496,
              kIntroCarType = 498, kIntroGenerations = 499, kIntroGenerationsDraw = 500, kIntroRivalMakes = 501,
              kIntroSameMake = 503;
// Race-day event ids.
constexpr int kEvStanding = 455, kEvKings = 456, kEvBa = 459, kEvShowdown = 482, kEvBc = 483, kEvCrash = 489,
              kEvDefeat = 490, kEvLose = 491, kEvPink = 493, kEvWinner = 545;

inline PersistantSpeechData& Data() { return Manager::mPersistantSpeechData; }
// A line counts as said when the speech manager took it.
inline bool Said(int result) { return result == kScheduled; }

} // namespace Speech::AnnouncerInternal
