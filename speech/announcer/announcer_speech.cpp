// The announcer's race lines: the introduction before a race and the start
// lines, the comments during a race and the post-race lines (the race-day
// greeting is announcer_race_day.cpp). Every line goes through
// ScheduleAnnouncerLine; a line the speech manager refuses (a 0 code among
// them) is simply not said.
#include "speech/announcer/announcer.h"

#include "speech/announcer/announcer_internal.h"
#include "speech/announcer/sound_ai.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

#include <cmath>

namespace Speech {

namespace {

// SayPreRaceEvent returns this for an event outside its switch, so PlayPreRaceSpeech can tell that
// case from a refused line and keep the event out of the played list.
constexpr int kNotAnIntroduction = 1; // no scheduling result is positive

// mA and mB are matched in either order; mCode is the single-bit value handed to the line.
struct PairCode {
    int mA, mB, mCode;
};
// A group may sit in several rows (3 pairs with both 4 and 16), but no pair occurs twice, so the
// first match is also the sole one.
constexpr PairCode kRivalMakePairs[] = {{1, 2, 0x1},    {3, 4, 0x2},    {3, 16, 0x4},  {5, 6, 0x8},    {6, 7, 0x10},
                                        {2, 8, 0x20},   {9, 17, 0x40},  {10, 11, 0x80}, {12, 13, 0x100}, {14, 15, 0x200}};
constexpr PairCode kGenerationPairs[] = {{1, 2, 0x1}, {3, 4, 0x2}, {5, 6, 0x4}, {7, 8, 0x8}, {9, 10, 0x10}, {11, 12, 0x20}};

// Gives 0 when the pair is not listed. No row pairs a value with itself, so two equal values give
// 0 too. With kRivalMakePairs, p = 4 and o = 3 match the row {3, 4} and give 0x2.
template <size_t N>
int UnorderedPairCode(const PairCode (&table)[N], int p, int o) {
    for (const PairCode& c : table)
        if ((c.mA == p && c.mB == o) || (c.mA == o && c.mB == p)) return c.mCode;
    return 0;
}

bool IsWheelieRace(int raceType) { return raceType >= 19 && raceType <= 21; }

// Null while there is no SoundAI, so callers have to test the result before reading a threshold.
const Attrib::Gen::SpeechTuneLayout* Tuning() {
    const SoundAI* ai = SoundAI::Get();
    return ai != nullptr ? &ai->GetTuning() : nullptr;
}

} // namespace

int PAAnnouncer::Say(AnnouncerLine line, std::initializer_list<int> codes) {
    return ScheduleAnnouncerLine(line, this, codes);
}

// ---- pre-race and start ---------------------------------------------------------------

void PAAnnouncer::TriggerNISSpeech(long event) {
    // Recorded ahead of the checks, so the call is noted even when no introduction follows.
    Record(AnnouncerCall::TriggerNISSpeech, int(event));
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return;
    // Has to come before the candidates are built, because StorePreRaceEvents looks at
    // mRaceOpponents.
    StoreRaceOpponents();
    StorePreRaceEvents(true);
    // An empty list means that whatever suits this race has been played already. The second pass
    // clears the played list and builds again without that filter, so an introduction may repeat
    // instead of the race starting in silence.
    if (AnnouncerInternal::Data().mPreRaceCandidates.empty()) StorePreRaceEvents(false);
    PlayPreRaceSpeech();
}

bool PAAnnouncer::CanPlayPreRaceEvent(int event) const {
    for (int e : AnnouncerInternal::Data().mPreRacePlayed)
        if (e == event) return false;
    return true;
}

// Rebuilds the candidates from the race's mode, its visible racers and its opponents. With
// checkPlayed set, events in mPreRacePlayed are left out; without it that history is wiped first.
// If the race can't be read, the old list stays as it was.
void PAAnnouncer::StorePreRaceEvents(bool checkPlayed) {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return;
    PersistantSpeechData& data = AnnouncerInternal::Data();
    auto& list = data.mPreRaceCandidates;
    list.clear();
    if (!checkPlayed) data.mPreRacePlayed.clear();
    // Candidates past the eighth are dropped silently, so the order of the add calls decides which
    // ones survive.
    auto add = [&](int event) {
        if ((!checkPlayed || CanPlayPreRaceEvent(event)) && list.size() < 8) list.push_back(event);
    };
    const int mode = race.mRaceMode;
    const int visible = race.mVisibleRacers;
    // Such a race has the named introduction as its one candidate. Once that is played, the
    // filtered pass finds nothing and TriggerNISSpeech falls back to the unfiltered one.
    if (IsKingOpponentInRace()) {
        add(AnnouncerInternal::kIntroNamed);
        return;
    }
    const bool circuit = mode == AnnouncerInternal::kSpkGrip || mode == AnnouncerInternal::kSpkSpeed;
    if (circuit && visible > 2) {
        add(AnnouncerInternal::kIntroRace);
        if (GetRandomNamedRaceOpponentKey(AnnouncerInternal::kIntroTeam) != 0) add(AnnouncerInternal::kIntroTeam);
        // The audio system's draw: the speech choices leave the simulation's sequence alone.
        add(SpeechRandom(2) == 0 ? AnnouncerInternal::kIntroClass : AnnouncerInternal::kIntroHandicap);
        return;
    }
    add(AnnouncerInternal::kIntroNamed);
    if (IsTournament()) add(AnnouncerInternal::kIntroRace);
    // Drift races get the team introduction only while GetCsisRaceCount() is 2; SayPreRaceEvent
    // uses the same condition before it names an opponent.
    if (!(mode == AnnouncerInternal::kSpkDrift && GetCsisRaceCount() != 2) && GetRandomNamedRaceOpponentKey(AnnouncerInternal::kIntroTeam) != 0)
        add(AnnouncerInternal::kIntroTeam);
    const bool opponents = !data.mRaceOpponents.empty();
    if (opponents && GetCsisFishOutOfWater() != 0) add(AnnouncerInternal::kIntroCarType);
    // These lines compare the player's car with one opponent's, hence drag races and circuits with
    // exactly two visible racers. Circuits with more have returned above.
    if (opponents && (mode == AnnouncerInternal::kSpkDrag || (circuit && visible == 2))) {
        // Each comparison is tried here first, because a 0 code would make its line a refused one
        // and waste the introduction.
        if (GetCsisRivalMakes(AnnouncerInternal::kIntroRivalMakes) != 0) add(AnnouncerInternal::kIntroRivalMakes);
        // The event that selects the opponent (kIntroGenerationsDraw) differs from the one stored
        // as candidate (kIntroGenerations). SayPreRaceEvent passes the same draw event, and the
        // two have to stay in step.
        if (GetCsisCarGenerations(AnnouncerInternal::kIntroGenerationsDraw) != 0) add(AnnouncerInternal::kIntroGenerations);
        if (GetCsisCarsSameMake(AnnouncerInternal::kIntroSameMake) != 0) add(AnnouncerInternal::kIntroSameMake);
    }
}

// Says an introduction as two consecutive lines and returns the result of the second; the result
// of the first is dropped. An unknown event says nothing and returns kNotAnIntroduction.
int PAAnnouncer::SayPreRaceEvent(int event) {
    const int mode = GetCsisRaceMode();
    switch (event) {
    case AnnouncerInternal::kIntroRace:
        Say(AnnouncerLine::Pre_Aa, {GetCsisRaceCount(), mode});
        return Say(AnnouncerLine::Pre_Ab, {mode, GetCsisNumRacers()});
    case AnnouncerInternal::kIntroNamed: {
        // The player's name is the fallback: it stays for drift races whose count code is not 2,
        // and where the drawn opponent has no name code.
        int name = AnnouncerInternal::kPlayerName;
        if (!(ReadRace().mRaceMode == AnnouncerInternal::kSpkDrift && GetCsisRaceCount() != 2)) {
            const int n = GetCsisRacerInfo(GetRandomNamedRaceOpponentKey(AnnouncerInternal::kIntroNamed), 0);
            if (n != 0) name = n;
        }
        Say(AnnouncerLine::Pre_Ba, {name});
        return Say(AnnouncerLine::Pre_Bb, {name == 0x10 ? 2 : 1, mode});
    }
    case AnnouncerInternal::kIntroClass: {
        const PlayerFacts player = ReadPlayer();
        // Without a player or with a negative class the code is 0, which leaves the first half
        // unsaid while the second is still tried.
        const int carClass = player.mExists && player.mRacingClass >= 0 ? AnnouncerCodes::CarClass(player.mRacingClass) : 0;
        Say(AnnouncerLine::Pre_M_Aa, {carClass});
        return Say(AnnouncerLine::Pre_M_Ab, {mode});
    }
    case AnnouncerInternal::kIntroHandicap:
        Say(AnnouncerLine::Pre_HandiA_, {mode});
        return Say(AnnouncerLine::Pre_HandiB_, {mode});
    case AnnouncerInternal::kIntroTeam: {
        const u32 key = GetRandomNamedRaceOpponentKey(AnnouncerInternal::kIntroTeam);
        // With no opponent key the team code becomes 0x80, the value Play_GripRaceProgress also
        // uses when the player leads.
        Say(AnnouncerLine::Pre_Ha, {key != 0 ? GetCsisRacerInfo(key, 1) : 0x80});
        return Say(AnnouncerLine::Pre_Hb, {mode});
    }
    case AnnouncerInternal::kIntroCarType:
        Say(AnnouncerLine::Pre_Da, {GetCsisFishOutOfWater()});
        return Say(AnnouncerLine::Pre_Db, {mode});
    case AnnouncerInternal::kIntroGenerations:
        Say(AnnouncerLine::Pre_Ea, {mode});
        return Say(AnnouncerLine::Pre_Eb, {GetCsisCarGenerations(AnnouncerInternal::kIntroGenerationsDraw)});
    case AnnouncerInternal::kIntroRivalMakes:
        Say(AnnouncerLine::Pre_Ca, {GetCsisRivalMakes(AnnouncerInternal::kIntroRivalMakes)});
        return Say(AnnouncerLine::Pre_Cb, {mode});
    case AnnouncerInternal::kIntroSameMake:
        Say(AnnouncerLine::Pre_Fa, {GetCsisCarsSameMake(AnnouncerInternal::kIntroSameMake)});
        return Say(AnnouncerLine::Pre_Fb, {mode});
    default: return kNotAnIntroduction;
    }
}

// Picks one candidate at random and notes it as played. A refused line counts as played as well,
// since just kNotAnIntroduction is held back.
void PAAnnouncer::PlayPreRaceSpeech() {
    const auto& list = AnnouncerInternal::Data().mPreRaceCandidates;
    if (list.empty()) return;
    const int n = int(list.size());
    const int event = list[SpeechRandom(n)];
    if (SayPreRaceEvent(event) == kNotAnIntroduction) return;
    StorePreRaceEventsPlayed(event);
}

// The history holds at most ten events. The eleventh empties it first and becomes its sole entry,
// after which the older introductions may be chosen again.
void PAAnnouncer::StorePreRaceEventsPlayed(int event) {
    auto& played = AnnouncerInternal::Data().mPreRacePlayed;
    if (played.size() >= 10) played.clear();
    played.push_back(event);
}

// out is overwritten even when the result is false, so it may be used only after a true return.
bool PAAnnouncer::ReadPlayerCar(CarSpeechFacts& out) const {
    const PlayerFacts p = ReadPlayer();
    out = p.mCar;
    return p.mExists && p.mCar.mExists;
}

bool PAAnnouncer::ReadOpponentCarOf(int event, CarSpeechFacts& out) const {
    return ReadOpponentCar(GetRandomNamedRaceOpponentKey(event), out) && out.mExists;
}

// Returns 0 if either car can't be read or the groups are no listed pair. Player group 16 against
// opponent group 3 gives 0x4, the same as the other way round.
int PAAnnouncer::GetCsisRivalMakes(int event) const {
    CarSpeechFacts p, o;
    if (!ReadPlayerCar(p) || !ReadOpponentCarOf(event, o)) return 0;
    return UnorderedPairCode(kRivalMakePairs, p.mRivalGroup, o.mRivalGroup);
}

int PAAnnouncer::GetCsisCarGenerations(int event) const {
    CarSpeechFacts p, o;
    if (!ReadPlayerCar(p) || !ReadOpponentCarOf(event, o)) return 0;
    return UnorderedPairCode(kGenerationPairs, p.mGeneration, o.mGeneration);
}

// 0 stands for "no match", so two cars whose make is 0 count as different.
int PAAnnouncer::GetCsisCarsSameMake(int event) const {
    CarSpeechFacts p, o;
    if (!ReadPlayerCar(p) || !ReadOpponentCarOf(event, o)) return 0;
    return p.mMake == o.mMake ? p.mMake : 0;
}

// Returns the player's car type when it falls in the range tested for the current mode, else 0.
// The three ranges don't overlap, and grip has none, so a grip race gives 0.
int PAAnnouncer::GetCsisFishOutOfWater() const {
    const RaceFacts race = ReadRace();
    CarSpeechFacts car;
    if (!race.mStatus || !ReadPlayerCar(car)) return 0;
    const int v = car.mCarType;
    // A power of two shares no bit with the number below it: 0x40 & 0x3F is 0, while 0x60 & 0x5F
    // leaves 0x40. The v > 0 test is needed because 0 would pass the mask.
    const bool oneBit = v > 0 && (v & (v - 1)) == 0;
    if (!oneBit) return 0;
    if (race.mRaceMode == AnnouncerInternal::kSpkDrag && v <= 0x20) return v;
    if (race.mRaceMode == AnnouncerInternal::kSpkDrift && v >= 0x40 && v <= 0x4000) return v;
    if (race.mRaceMode == AnnouncerInternal::kSpkSpeed && v >= 0x8000 && v <= 0x80000) return v;
    return 0;
}

// Thresholds run from high to low, so the first one reached decides: a boost of 0.5 gives 4. Code
// 0x10 needs no boost together with an engine speed of at least 0.5; no boost at a lower engine
// speed ends at 1.
int PAAnnouncer::GetCsisBurnout() const {
    const PlayerFacts p = ReadPlayer();
    if (!p.mExists || !p.mHasChassis) return 0;
    const float d = p.mDragBoost, r = p.mEngineSpeed;
    if (d <= 0.0f && r >= 0.5f) return 0x10;
    if (d >= 0.85f) return 8;
    if (d >= 0.45f) return 4;
    if (d >= 0.15f) return 2;
    return 1;
}

// A drift race gives 2 without looking at the flag girl; elsewhere ReadFlagGirl decides between 2
// and 1.
int PAAnnouncer::GetCsisGirlOrLight() const {
    const RaceFacts race = ReadRace();
    if (race.mStatus && race.mParameters && race.mRaceMode == AnnouncerInternal::kSpkDrift) return 2;
    return ReadFlagGirl() ? 2 : 1;
}

void PAAnnouncer::Play_DragBurn() { Say(AnnouncerLine::DragBurn_, {GetCsisBurnout()}); }
void PAAnnouncer::Play_DragTree() { Say(AnnouncerLine::DragTree_, {GetCsisGirlOrLight()}); }

void PAAnnouncer::EnterStaging() {
    Record(AnnouncerCall::EnterStaging);
    Play_DragBurn();
}

void PAAnnouncer::NISFlagGirlStart() {
    Record(AnnouncerCall::NISFlagGirlStart);
    // GetCsisRaceMode returns a speech code, so it is compared with kSpkCodeDrag and not with the
    // raw mode kSpkDrag used on RaceFacts.
    if (GetCsisRaceMode() == AnnouncerInternal::kSpkCodeDrag)
        Play_DragTree();
    else
        Play_CountDown();
}

// True for the first call at a given world time, then false until the clock reads differently.
// saidAt belongs to one line, so the countdown and the start line don't block each other. The time
// is stored before the line is scheduled, so a refused line is not retried in that tick.
bool PAAnnouncer::FirstAskThisTick(u32& saidAt) {
    // Without a world clock (a bare test) every ask is a new one.
    if (gManagerCalls.mWorldTimer == nullptr) return true;
    const u32 now = gManagerCalls.mWorldTimer();
    if (now == saidAt) return false;
    saidAt = now;
    return true;
}

void PAAnnouncer::Play_CountDown() {
    Record(AnnouncerCall::PlayCountDown);
    if (FirstAskThisTick(mCountDownSaidAt)) Say(AnnouncerLine::CountDown_, {GetCsisGirlOrLight(), GetCsisNumRacers()});
}

// Clears what the previous race left in the shared speech data before the start line is said. The
// reset happens even if the race can't be read.
void PAAnnouncer::StartRace() {
    Record(AnnouncerCall::StartRace);
    PersistantSpeechData& data = AnnouncerInternal::Data();
    data.mLastRanking = data.mDamageLineChoice = data.mDamageValue = data.mCrashRacer = 0;
    data.mPlayerTotalled = data.mOpponentTotalledSaid = false;
    data.mLastRaceMode = GetCsisRaceMode();
    mPlayerDriftProg = 0;
    const RaceFacts race = ReadRace();
    if (race.mStatus && race.mParameters) {
        const int m = race.mRaceMode;
        // Grip and speed give 0x20, drag and drift 0x40, and other modes 0x10.
        const int start = m == AnnouncerInternal::kSpkGrip || m == AnnouncerInternal::kSpkSpeed ? 0x20 : m == AnnouncerInternal::kSpkDrag || m == AnnouncerInternal::kSpkDrift ? 0x40 : 0x10;
        if (FirstAskThisTick(mStartSaidAt)) Say(AnnouncerLine::In_Start, {start, GetCsisNumRacers()});
    }
    // 4 is the "no particular corner" value that CornerTriggerEnter falls back to, so a crash or
    // spin before the first corner doesn't use a corner from the last race.
    data.mCorner = 4;
}

// The played introductions last across the races of an event and are forgotten here, so the next
// event starts with the full choice.
void PAAnnouncer::ExitEvent() {
    Record(AnnouncerCall::ExitEvent);
    AnnouncerInternal::Data().mPreRaceCandidates.clear();
    AnnouncerInternal::Data().mPreRacePlayed.clear();
}

// ---- in race --------------------------------------------------------------------------

bool PAAnnouncer::PlayerIsRaceLeader() const {
    const PlayerFacts p = ReadPlayer();
    return p.mExists && p.mRacer.mExists && p.mRacer.mRanking == 1;
}

// Codes the laps the player has completed. With five laps, 1 gives 1, 2 gives 2, 3 gives 4, and 4
// gives 8 because the last lap is about to begin; 5 is silent, as the race is over. The last-lap
// test comes first, so in a two-lap race one completed lap gives 8, not 1.
void PAAnnouncer::GripLapFinished() {
    Record(AnnouncerCall::GripLapFinished);
    const RaceFacts race = ReadRace();
    const PlayerFacts p = ReadPlayer();
    if (!race.mStatus || !race.mParameters || !p.mRacer.mExists || !race.mLeader.mExists) return;
    const int n = race.mNumLaps, laps = p.mRacer.mLapsCompleted;
    const bool leads = p.mRacer.mRanking == 1;
    int lap, team, rank = leads ? 1 : 2;
    if (laps == n) return;
    if (laps == n - 1) {
        lap = 8;
        team = 0x80;
        if (!leads) {
            const int t = GetCsisRacerTeam(race.mLeader.mCharacter);
            // The leader's team is named for codes 2, 8 and 0x80; other teams share 0x40.
            team = t == 2 || t == 8 || t == 0x80 ? t : 0x40;
        }
    } else {
        lap = laps == 1 ? 1 : laps == 2 ? 2 : 4;
        team = 0x80;
    }
    Say(AnnouncerLine::Gp_LpC, {lap, team, rank});
}

void PAAnnouncer::OffTheLine(float angle) {
    Record(AnnouncerCall::OffTheLine, 0, 0, 0, angle);
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return;
    int code = 0;
    // Wheelie races are judged by the angle. Each band includes its lower bound, so 15 gives 0x10;
    // an angle of 0 or less, or of 90 and more, stays silent.
    if (IsWheelieRace(race.mRaceType)) {
        if (angle > 0.0f && angle < 15.0f)
            code = 8;
        else if (angle >= 15.0f && angle < 45.0f)
            code = 0x10;
        else if (angle >= 45.0f && angle < 90.0f)
            code = 0x20;
    } else {
        // Other races ignore the angle and use the time since the start: 1.5 gives 4, 2.0 gives 2,
        // and 4.0 or later gives 1.
        const float t = race.mTimeElapsed;
        if (t > 0.0f && t < 2.0f)
            code = 4;
        else if (t >= 2.0f && t < 4.0f)
            code = 2;
        else if (t >= 4.0f)
            code = 1;
    }
    if (code != 0) Say(AnnouncerLine::Dg_OffLine, {code});
}

// Finds the highest value among the non-human racers: 0 selects distance, 1 wheelie distance, 2
// points. The result is 0 for another selector, for no opponents, or when no value is above 0.
float PAAnnouncer::GetBestOpponentHeatResult(int which) const {
    if (which < 0 || which > 2) return 0.0f;
    float best = 0.0f;
    const int n = ReadNumRacers();
    for (int i = 0; i < n; ++i) {
        RacerEntry r;
        if (!ReadRacer(i, r) || r.mHuman) continue;
        const float v = which == 0 ? r.mRacer.mDistanceDriven : which == 1 ? r.mRacer.mWheelieDistance : r.mRacer.mPoints;
        if (v > best) best = v;
    }
    return best;
}

void PAAnnouncer::DragRaceHalfComplete() {
    Record(AnnouncerCall::DragRaceHalfComplete);
    const RaceFacts race = ReadRace();
    const PlayerFacts p = ReadPlayer();
    if (!race.mStatus || !race.mParameters || !p.mRacer.mExists) return;
    const EventFacts event = ReadEvent();
    if (IsWheelieRace(race.mRaceType)) {
        const float mine = p.mRacer.mWheelieDistance;
        float best = event.mExists ? event.mRaceResult : 0.0f;
        // An event result above 0 is the mark to beat; without one the best opponent's wheelie
        // distance is used. That is why a wheelie race needs no event here, unlike the progress
        // line below.
        if (best <= 0.0f) best = GetBestOpponentHeatResult(1);
        // Against a best of 100, a wheelie of 125 gives 1, 110 gives 2 and 90 gives 4.
        Say(AnnouncerLine::Dg_Wheelie, {mine >= 1.2f * best ? 1 : mine >= best ? 2 : 4});
        return;
    }
    if (!event.mExists) return;
    const float mine = p.mRacer.mDistanceDriven, best = GetBestOpponentHeatResult(0);
    // Against a best of 400, a distance of 470 gives 1, 420 gives 2, 350 gives 4 and 250 gives 8.
    // A best of 0 gives 1 for any distance from 0 up.
    Say(AnnouncerLine::Dg_Prog, {mine >= 1.15f * best ? 1 : mine >= best ? 2 : mine >= 0.75f * best ? 4 : 8});
}

void PAAnnouncer::Play_DgDisq() { Say(AnnouncerLine::Dg_Disq, {GetCsisDisqualifier()}); }

void PAAnnouncer::PlayerDisqualified(int reason) {
    Record(AnnouncerCall::PlayerDisqualified, reason);
    // The reason is kept for the post-race lines even when the race has gone.
    mLastDisqualifyReason = reason;
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return;
    if (race.mParameters && race.mRaceMode == AnnouncerInternal::kSpkDrag) Play_DgDisq();
}

// Says nothing itself; it stores who crashed, and for the player which damage code applies, in the
// shared speech data.
void PAAnnouncer::RacerTotalled(HSIMABLE car) {
    Record(AnnouncerCall::RacerTotalled, 0, 0, 0, 0.0f, car);
    if (ReadHub().mPractice) return;
    ObjectFacts o;
    if (!ReadObject(car, o) || !o.mHasCarSound) return;
    PersistantSpeechData& data = AnnouncerInternal::Data();
    if (o.mCarContext == 0) {
        if (o.mCar.mExists)
            for (int i = 0; i < 3; ++i)
                if (o.mCar.mCarCode[i] != 0) {
                    data.mDamageLineChoice = i + 1;
                    data.mDamageValue = o.mCar.mCarCode[i];
                    break;
                }
        data.mCrashRacer = AnnouncerInternal::kPlayerName;
        data.mLastRaceMode = GetCsisRaceMode();
        return;
    }
    if (!ReadRace().mStatus) return;
    const int n = ReadNumRacers();
    for (int i = 0; i < n; ++i) {
        RacerEntry r;
        if (!ReadRacer(i, r) || r.mHandle != car) continue;
        if (!r.mHasOpponent || r.mHidden) return;
        if (r.mArtificial && r.mCharacter != 0) {
            const int name = GetCsisRacerInfo(r.mCharacter, 0);
            // A racer without a name code or crash samples leaves mCrashRacer as it was, so a name
            // that can't be spoken is not stored.
            if (name != 0 && HaveSamplesForThisRacer(AnnouncerInternal::kEvCrash, name)) data.mCrashRacer = name;
        }
        data.mOpponentTotalledSaid = false;
        return;
    }
}

void PAAnnouncer::SetPlayerDriftProg(int progress) {
    Record(AnnouncerCall::SetPlayerDriftProg, progress);
    mPlayerDriftProg = progress;
}

// Codes the lap the leader is driving, so the numbers sit one lower than in GripLapFinished: with
// four laps, 0 completed gives 1, 1 gives 2, 2 gives 4 and 3 gives 8. It is 0 before the leader
// has moved and after the last lap, which also leaves Play_GripFiller's line unsaid.
int PAAnnouncer::GetCsisLeaderCurrentLap() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters || !race.mLeader.mExists || race.mLeader.mDistanceDriven == 0.0f) return 0;
    const int n = race.mNumLaps, laps = race.mLeader.mLapsCompleted;
    if (laps == n) return 0;
    if (laps == n - 1) return 8;
    return laps == 0 ? 1 : laps == 1 ? 2 : 4;
}

void PAAnnouncer::Play_GripFiller() {
    Record(AnnouncerCall::PlayGripFiller);
    Say(AnnouncerLine::Gp_Filler, {GetCsisLeaderCurrentLap(), 0x40});
}

void PAAnnouncer::Play_GripRaceProgress(int progress) {
    Record(AnnouncerCall::PlayGripRaceProgress, progress);
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mLeader.mExists) return;
    const int team = PlayerIsRaceLeader() ? 0x80 : GetCsisRacerTeam(race.mLeader.mCharacter);
    Say(AnnouncerLine::Gp_Prog, {progress, team});
}

// The code rises with speed: 0 below 5, 1 up to and including 50, 2 up to and including 100, then
// 4. GetCsisDriftRired counts the other way, with 1 as its highest band.
int PAAnnouncer::GetCsisPlayerRired() const {
    const SoundAI* ai = SoundAI::Get();
    if (ai == nullptr) return 0;
    const float v = ai->mPlayerSpeed;
    if (v < 5.0f) return 0;
    return v <= 50.0f ? 1 : v <= 100.0f ? 2 : 4;
}

// Compares the speed s with shares of the corner's reference speed cs, highest share first. Were
// the factors 1.0, 0.8 and 0.5 and cs 100, a speed of 85 would give 2. Below the lowest share, or
// without tuning, the result is 0.
int PAAnnouncer::GetCsisDriftRired(float s, float cs) const {
    const Attrib::Gen::SpeechTuneLayout* t = Tuning();
    if (t == nullptr) return 0;
    if (s >= cs * t->DriftRiredHigh) return 1;
    if (s >= cs * t->DriftRiredMid) return 2;
    if (s >= cs * t->DriftRiredLow) return 4;
    return 0;
}

int PAAnnouncer::GetCsisDriftAngle(float a) const {
    const Attrib::Gen::SpeechTuneLayout* t = Tuning();
    if (t == nullptr) return 0;
    const float b = t->DriftAngleBase;
    if (a >= b * t->DriftAngleHigh) return 1;
    if (a >= b * t->DriftAngleMid) return 2;
    if (a >= b * t->DriftAngleLow) return 4;
    return 0;
}

int PAAnnouncer::GetCsisPlayerInCornerId() const { return AnnouncerInternal::Data().mCorner; }

// Reverses the scale: severity 1 becomes 4, 2 stays 2, 3 becomes 1, and anything else gives 0.
int PAAnnouncer::GetCsisCrashSeverity(int s) { return s == 1 ? 4 : s == 2 ? 2 : s == 3 ? 1 : 0; }

void PAAnnouncer::Play_InSpin() {
    Record(AnnouncerCall::PlayInSpin);
    Say(AnnouncerLine::In_Spin, {GetCsisPlayerInCornerId(), GetCsisRaceMode()});
}
void PAAnnouncer::Play_InIdle() {
    Record(AnnouncerCall::PlayInIdle);
    Say(AnnouncerLine::In_Idle, {GetCsisRaceMode()});
}
void PAAnnouncer::Play_OffTrack() {
    Record(AnnouncerCall::PlayOffTrack);
    Say(AnnouncerLine::Dft_Off, {GetCsisPlayerRired()});
}
void PAAnnouncer::Play_LostOffTrack() {
    Record(AnnouncerCall::PlayLostOffTrack);
    Say(AnnouncerLine::Dft_Lost, {8});
}

// Says the crash in two parts that share the severity code. The player's corner is used for kinds
// 0 to 4, and 4 otherwise. An unknown contact gives 0, which drops the second part but not the
// first; an unknown severity drops both.
void PAAnnouncer::Play_Crash(int kind, int severity, int contact) {
    Record(AnnouncerCall::PlayCrash, kind, severity, contact);
    const int code = GetCsisCrashSeverity(severity);
    Say(AnnouncerLine::In_CrA, {code, kind >= 0 && kind <= 4 ? GetCsisPlayerInCornerId() : 4, GetCsisRaceMode()});
    Say(AnnouncerLine::In_CrB, {code, contact == 1 ? 1 : contact == 2 ? 2 : contact == 3 ? 4 : 0});
}

void PAAnnouncer::CornerTriggerEnter(HSIMABLE car, u32 triggerKey) {
    Record(AnnouncerCall::CornerTriggerEnter, 0, 0, 0, 0.0f, car, triggerKey);
    if (ReadHub().mPractice) return;
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return;
    ObjectFacts o;
    if (!ReadObject(car, o)) return;
    TriggerFacts trigger;
    if (!ReadTrigger(triggerKey, trigger)) return;
    if (trigger.mKind == 0) return;
    RacerEntry racer;
    bool found = false;
    const int n = ReadNumRacers();
    // Stops at the match, so racer still holds the entry of the car that entered the trigger.
    for (int i = 0; i < n && !found; ++i) found = ReadRacer(i, racer) && racer.mHandle == car;
    if (!found || !racer.mRacer.mExists || (racer.mHasOpponent && racer.mHidden)) return;
    const int type = trigger.mCornerType;
    // Set before the modes part, because Play_InSpin and Play_Crash read it later in any of them.
    // Only the player's car changes it: a kind 1 trigger of type 1 or 2 stores that type, anything
    // else stores 4.
    if (o.mReportsPlayer) AnnouncerInternal::Data().mCorner = trigger.mKind == 1 && (type == 1 || type == 2) ? type : 4;

    if (race.mRaceMode == AnnouncerInternal::kSpkDrift) {
        const SoundAI* ai = SoundAI::Get();
        // Drift comments are about the player alone, and driving the wrong way silences them. The
        // corner above has been stored by then.
        if (!o.mReportsPlayer || ai == nullptr || ai->PlayerWrongWay() || !o.mVehicle) return;
        const PlayerFacts p = ReadPlayer();
        // mDriftCornerRired is compared with this scaled speed, so it must be in the same unit: an
        // mSpeed of 20 becomes 44.74.
        const float speed = p.mSpeed * 2.237f;
        switch (trigger.mKind) {
        case 1: Say(AnnouncerLine::Df_Crnr, {type == 1 ? 1 : type == 2 ? 2 : 4, GetCsisNumRacers(), GetCsisPlayerRired()}); break;
        case 2:
            if (p.mHasVehicleAI)
                Say(AnnouncerLine::Dfs_Clip, {GetCsisDriftRired(speed, p.mDriftCornerRired),
                                  GetCsisDriftAngle(std::fabs(p.mSlipAngle * 360.0f))});
            break;
        case 3: Say(AnnouncerLine::Df_Done, {GetCsisNumRacers(), GetCsisScoreCompare()}); break;
        default: break;
        }
        return;
    }
    if (race.mRaceMode == AnnouncerInternal::kSpkGrip) {
        const PlayerFacts p = ReadPlayer();
        const Attrib::Gen::SpeechTuneLayout* t = Tuning();
        if (!p.mRacer.mExists || t == nullptr) return;
        const float driven = p.mRacer.mDistanceDriven;
        // Held at 0 once the player has driven more than the race length.
        const float remaining = race.mRaceLength > driven ? race.mRaceLength - driven : 0.0f;
        // The car at the trigger may be anyone's, as long as it is ranked first; the time,
        // distance and still-racing checks are about the player.
        if (!p.mRacer.mStillRacing || p.mRacer.mRaceTime <= 0.1f || racer.mRacer.mRanking != 1 ||
            remaining < t->GripProgressMinRemaining)
            return;
        const int lap = GetCsisLeaderCurrentLap();
        // One line for the first lap and one for the last, at different corner types. In a one-lap
        // race the lap code is 8 from the start, so just the second can be said.
        if (type == 1 && trigger.mKind == 1 && lap == 1) Play_GripRaceProgress(1);
        if (type == 2 && trigger.mKind == 1 && lap == 8) Play_GripRaceProgress(4);
    }
}

// ---- post race ------------------------------------------------------------------------

bool PAAnnouncer::IsPinkSlipRace() const {
    const RaceFacts race = ReadRace();
    return race.mStatus && race.mParameters && race.mPinkSlip;
}

// Heats count from 0, so with three heats the final one is number 2.
bool PAAnnouncer::JustFinishedFinalHeat() const {
    if (!CareerRaceDay()) return false;
    const EventFacts e = ReadEvent();
    return e.mExists && e.mCurrentHeat == e.mNumHeats - 1;
}

bool PAAnnouncer::PlayerWonTournament() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mPlayerWon || !IsTournament()) return false;
    const EventFacts e = ReadEvent();
    return e.mExists && e.mCurrentHeat == 2;
}

// A record of 0 means there is none to beat; without that test any positive score would count.
// Equalling the record is not enough.
bool PAAnnouncer::PlayerSetTrackRecord() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return false;
    const PlayerFacts p = ReadPlayer();
    return race.mTrackRecord > 0.0f && p.mRacer.mPoints > race.mTrackRecord;
}

int PAAnnouncer::GetCsisWinnerName() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return 0;
    return race.mPlayerWon ? AnnouncerInternal::kPlayerName : GetCsisNamedWinnerOfLastRace();
}

// A margin of 7 gives 4, 3 gives 2 and 0.5 gives 1; 0 or less gives 0.
int PAAnnouncer::GetCsisWinMargin(float m) { return m >= 6.0f ? 4 : m >= 2.0f ? 2 : m > 0.0f ? 1 : 0; }

// For a winning player this is the lead over second place, otherwise the gap to the winner. A win
// in 90 with second place at 93 gives 3; a loss in 90 against 88 gives 2.
float PAAnnouncer::GetGripFinishMargin() const {
    const RaceFacts race = ReadRace();
    const float t = ReadPlayer().mRacer.mRaceTime;
    return race.mPlayerWon ? race.mSecondRaceTime - t : t - race.mWinnerRaceTime;
}

void PAAnnouncer::RaceFinished() {
    Record(AnnouncerCall::RaceFinished);
    if (ReadHub().mPractice) return;
    PersistantSpeechData& data = AnnouncerInternal::Data();
    if (ReadRace().mStatus) {
        if (IsPinkSlipRace()) {
            data.mPinkSlipRace = true;
            // Counts pink slip races in a row; any other finished race sets it back to 0.
            ++data.mConsecutivePinks;
        } else {
            data.mPinkSlipRace = false;
            data.mConsecutivePinks = 0;
        }
        // Rankings, wins and post-race lines wait for the final heat; earlier heats update just
        // the pink slip data.
        if (JustFinishedFinalHeat()) {
            EventOpponentFacts opponents[16];
            const int n = ReadEventOpponents(opponents, 16);
            int group = 0;
            for (int i = 0; i < n; ++i) {
                const EventOpponentFacts& o = opponents[i];
                if (o.mPlayer) {
                    data.mLastRanking = o.mRanking;
                    group = o.mGroup;
                    continue;
                }
                if (!o.mArtificial || o.mCharacter == 0) continue;
                for (SpeechRaceOpponentInfo& r : data.mRaceOpponents) {
                    if (r.mCharacter != o.mCharacter || o.mGroup != group) continue;
                    r.mRaced = true;
                    r.mEventRanking = o.mRanking;
                    // Only the event's winner goes on to have a win counted, on the hub opponents
                    // that carry the same name code.
                    if (o.mRanking != 1) continue;
                    const int name = GetCsisRacerInfo(o.mCharacter, 0);
                    if (name == 0) continue;
                    for (SpeechHubOpponentInfo& h : data.mNamedHubOpponents)
                        if (h.mName == name) ++h.mWins;
                }
            }
            PostRaceSpeechFlow();
        }
    }
    // Reset last, because PostRaceSpeechFlow above still needs the reason. The -1 matches neither
    // reason it accepts, so an old disqualification isn't announced after a later race.
    mLastDisqualifyReason = -1;
}

// Picks the post-race lines by mode and by whether the player finished. The lambdas hold the lines
// that several branches share. A speed race or an unfinished grip race matches no branch and ends
// in silence.
void PAAnnouncer::PostRaceSpeechFlow() {
    const RaceFacts race = ReadRace();
    const PlayerFacts p = ReadPlayer();
    if (!race.mStatus || !p.mRacer.mExists) return;
    const int m = race.mRaceMode;
    const bool finished = (p.mRacer.mFinishReason & 2u) != 0;
    const int heat = GetCsisRaceCount();
    const int score = GetCsisScoreCompare();
    auto exitLine = [&] { Say(AnnouncerLine::Pst_Ext, {GetOrgBody(), GetCsisRaceMode(), heat == 8 ? 1 : 2}); };
    auto record = [&] { Say(AnnouncerLine::Pst_Rec, {1, GetCsisTrackRegion(), GetCsisRaceMode()}); };
    auto winner = [&] {
        int w = GetCsisWinnerName();
        // A winner without samples is replaced by the unnamed one, so the line can still be
        // spoken.
        if (!HaveSamplesForThisRacer(AnnouncerInternal::kEvWinner, w)) w = AnnouncerInternal::kUnnamedWinner;
        Say(AnnouncerLine::Pst_Winner, {w});
    };
    auto winDrag = [&] {
        const int w = GetCsisWinnerName();
        Say(AnnouncerLine::Pst_Wdg, {w != 0 ? 1 : 2, score, w == 0x10 ? 2 : 1});
    };
    auto winDrift = [&] { Say(AnnouncerLine::Pst_Wd, {2, GetCsisWinnerName() != 0 ? 1 : 2, score}); };
    if (m == AnnouncerInternal::kSpkDrag || m == AnnouncerInternal::kSpkDrift) {
        const bool drag = m == AnnouncerInternal::kSpkDrag;
        if (finished) {
            if (PlayerWonTournament()) Say(AnnouncerLine::Pst_Woohoo, {score});
            // Count code 8 gets the full closing, with the record or the winner followed by the
            // exit line. Other heats get the shorter tournament lines and no exit line.
            if (heat == 8) {
                if (PlayerSetTrackRecord()) {
                    record();
                } else {
                    winner();
                    drag ? winDrag() : winDrift();
                }
                exitLine();
                return;
            }
            if (PlayerSetTrackRecord()) {
                record();
                Say(drag ? AnnouncerLine::Pst_DragTrnyB : AnnouncerLine::Pst_DriftTrnyB, {heat});
                return;
            }
            if (IsWheelieRace(race.mRaceType))
                Say(AnnouncerLine::Pst_Wheelie, {score});
            else
                Say(drag ? AnnouncerLine::Pst_DragTrnyA : AnnouncerLine::Pst_DriftTrnyA, {score});
            Say(drag ? AnnouncerLine::Pst_DragTrnyB : AnnouncerLine::Pst_DriftTrnyB, {heat});
            return;
        }
        // An unfinished run is talked about for these two reasons only.
        if (mLastDisqualifyReason != 0x40A && mLastDisqualifyReason != 0x4A) return;
        // The tournament can be won although this run was not finished; the winner is then
        // announced in place of the disqualifier.
        if (PlayerWonTournament()) {
            Say(AnnouncerLine::Pst_DisqC);
            winner();
            drag ? winDrag() : winDrift();
        } else {
            Say(AnnouncerLine::Pst_DisqA, {GetCsisDisqualifier()});
            if (heat == 8)
                exitLine();
            else
                Say(AnnouncerLine::Pst_DisqB, {score});
        }
        return;
    }
    if (m == AnnouncerInternal::kSpkGrip && finished) {
        const float margin = GetGripFinishMargin();
        // A grip race has no score to compare: the cheer compares the win's
        // margin instead (far better by 6 s and more, else better), so that a
        // won grip race is cheered at all.
        if (race.mPlayerWon) Say(AnnouncerLine::Pst_Woohoo, {score != 0 ? score : margin >= 6.0f ? 1 : 2});
        const Attrib::Gen::SpeechTuneLayout* t = Tuning();
        // The winner or record line is kept for close finishes. Without tuning the limit is 0,
        // which no positive margin can meet, so just the cheer and the exit line remain.
        if (margin > 0.0f && margin <= (t != nullptr ? t->GripCloseMargin : 0.0f)) {
            if (PlayerSetTrackRecord()) {
                record();
            } else {
                winner();
                Say(AnnouncerLine::Pst_WG, {GetCsisWinnerName() != 0 ? 1 : 2, GetCsisWinMargin(margin)});
            }
        }
        exitLine();
    }
}

void PAAnnouncer::RaceDone() { Record(AnnouncerCall::RaceDone); }

} // namespace Speech
