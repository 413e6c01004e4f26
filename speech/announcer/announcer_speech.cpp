// The announcer's lines: the introduction before a race and the start lines,
// the comments during a race, the post-race lines and the race-day greeting.
// Every line goes through ScheduleAnnouncerLine; a line the speech manager
// refuses (a 0 code among them) is simply not said.
#include "speech/announcer/announcer.h"

#include "speech/announcer/sound_ai.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

#include <cmath>

namespace Speech {

namespace {

using L = AnnouncerLine;

constexpr int kSpkGrip = 1, kSpkSpeed = 2, kSpkDrag = 3, kSpkDrift = 4; // game race modes
constexpr int kSpkCodeDrag = 1;                                                // GetCsisRaceMode of a drag race
constexpr int kPlayerName = 0x100000;                                       // the player as a racer name
constexpr int kUnnamedWinner = 0x200000;
constexpr int kNotAnIntroduction = 1; // no scheduling result is positive

// Pre-race introductions by their first line's event id.
constexpr int kIntroRace = 467, kIntroNamed = 469, kIntroClass = 473, kIntroHandicap = 475, kIntroTeam = 496,
              kIntroCarType = 498, kIntroGenerations = 499, kIntroGenerationsDraw = 500, kIntroRivalMakes = 501,
              kIntroSameMake = 503;
// Race-day event ids.
constexpr int kEvStanding = 455, kEvKings = 456, kEvBa = 459, kEvShowdown = 482, kEvBc = 483, kEvCrash = 489,
              kEvDefeat = 490, kEvLose = 491, kEvPink = 493, kEvWinner = 545;

constexpr u32 kFirstTierHubs[] = {0x2C7020C7u, 0x123151CBu, 0xE316A4B0u, 0x30FC4B03u};
struct KeyCode {
    u32 mKey;
    int mCode;
};
constexpr KeyCode kKingHubs[] = {{0x882A5A72u, 0x1}, {0xB1C976EFu, 0x2}, {0x258D62FCu, 0x4},
                                 {0xFA5D360Au, 0x8}, {0xD8243C7Cu, 0x10}, {0xB417E552u, 0x20}};
constexpr KeyCode kShowdownHubs[] = {{0xEAF49F10u, 0x1}, {0xD9CEC79Du, 0x2}, {0x5DD504CFu, 0x4}};
constexpr KeyCode kShowdownTiers[] = {{0x446F3129u, 0x10}, {0xDE21C019u, 0x20}, {0xF4BBD847u, 0x40}};

int CodeOfKey(const KeyCode* table, int n, u32 key) {
    for (int i = 0; i < n; ++i)
        if (table[i].mKey == key) return table[i].mCode;
    return 0;
}

struct PairCode {
    int mA, mB, mCode;
};
constexpr PairCode kRivalMakePairs[] = {{1, 2, 0x1},    {3, 4, 0x2},    {3, 16, 0x4},  {5, 6, 0x8},    {6, 7, 0x10},
                                        {2, 8, 0x20},   {9, 17, 0x40},  {10, 11, 0x80}, {12, 13, 0x100}, {14, 15, 0x200}};
constexpr PairCode kGenerationPairs[] = {{1, 2, 0x1}, {3, 4, 0x2}, {5, 6, 0x4}, {7, 8, 0x8}, {9, 10, 0x10}, {11, 12, 0x20}};

template <size_t N>
int UnorderedPairCode(const PairCode (&table)[N], int p, int o) {
    for (const PairCode& c : table)
        if ((c.mA == p && c.mB == o) || (c.mA == o && c.mB == p)) return c.mCode;
    return 0;
}

PersistantSpeechData& Data() { return Manager::mPersistantSpeechData; }

bool IsWheelieRace(int raceType) { return raceType >= 19 && raceType <= 21; }

const Attrib::Gen::SpeechTuneLayout* Tuning() {
    const SoundAI* ai = SoundAI::Get();
    return ai != nullptr ? &ai->GetTuning() : nullptr;
}

// Appends to a said-once list: false when full, 0 or already there.
bool TellOnce(PersistantSpeechData::TellList& list, int value, bool zeroCounts) {
    if (list.size() >= PersistantSpeechData::kListEntries) return false;
    if (value == 0 && !zeroCounts) return false;
    for (int v : list)
        if (v == value) return false;
    list.push_back(value);
    return true;
}

bool PairUnused(const PersistantSpeechData::PairList& list, const SpeechEventParmPair& p) {
    for (const SpeechEventParmPair& q : list)
        if (q == p) return false;
    return true;
}

bool Said(int result) { return result == kScheduled; }

} // namespace

int PAAnnouncer::Say(AnnouncerLine line, std::initializer_list<int> codes) {
    return ScheduleAnnouncerLine(line, this, codes);
}

// ---- pre-race and start ---------------------------------------------------------------

void PAAnnouncer::TriggerNISSpeech(long event) {
    Record(AnnouncerCall::TriggerNISSpeech, int(event));
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return;
    StoreRaceOpponents();
    StorePreRaceEvents(true);
    if (Data().mPreRaceCandidates.empty()) StorePreRaceEvents(false);
    PlayPreRaceSpeech();
}

bool PAAnnouncer::CanPlayPreRaceEvent(int event) const {
    for (int e : Data().mPreRacePlayed)
        if (e == event) return false;
    return true;
}

void PAAnnouncer::StorePreRaceEvents(bool checkPlayed) {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return;
    PersistantSpeechData& data = Data();
    auto& list = data.mPreRaceCandidates;
    list.clear();
    if (!checkPlayed) data.mPreRacePlayed.clear();
    auto add = [&](int event) {
        if ((!checkPlayed || CanPlayPreRaceEvent(event)) && list.size() < 8) list.push_back(event);
    };
    const int mode = race.mRaceMode;
    const int visible = race.mVisibleRacers;
    if (IsKingOpponentInRace()) {
        add(kIntroNamed);
        return;
    }
    const bool circuit = mode == kSpkGrip || mode == kSpkSpeed;
    if (circuit && visible > 2) {
        add(kIntroRace);
        if (GetRandomNamedRaceOpponentKey(kIntroTeam) != 0) add(kIntroTeam);
        // The audio system's draw: the speech choices leave the simulation's sequence alone.
        add(SpeechRandom(2) == 0 ? kIntroClass : kIntroHandicap);
        return;
    }
    add(kIntroNamed);
    if (IsTournament()) add(kIntroRace);
    if (!(mode == kSpkDrift && GetCsisRaceCount() != 2) && GetRandomNamedRaceOpponentKey(kIntroTeam) != 0)
        add(kIntroTeam);
    const bool opponents = !data.mRaceOpponents.empty();
    if (opponents && GetCsisFishOutOfWater() != 0) add(kIntroCarType);
    if (opponents && (mode == kSpkDrag || (circuit && visible == 2))) {
        if (GetCsisRivalMakes(kIntroRivalMakes) != 0) add(kIntroRivalMakes);
        if (GetCsisCarGenerations(kIntroGenerationsDraw) != 0) add(kIntroGenerations);
        if (GetCsisCarsSameMake(kIntroSameMake) != 0) add(kIntroSameMake);
    }
}

int PAAnnouncer::SayPreRaceEvent(int event) {
    const int mode = GetCsisRaceMode();
    switch (event) {
    case kIntroRace:
        Say(L::Pre_Aa, {GetCsisRaceCount(), mode});
        return Say(L::Pre_Ab, {mode, GetCsisNumRacers()});
    case kIntroNamed: {
        int name = kPlayerName;
        if (!(ReadRace().mRaceMode == kSpkDrift && GetCsisRaceCount() != 2)) {
            const int n = GetCsisRacerInfo(GetRandomNamedRaceOpponentKey(kIntroNamed), 0);
            if (n != 0) name = n;
        }
        Say(L::Pre_Ba, {name});
        return Say(L::Pre_Bb, {name == 0x10 ? 2 : 1, mode});
    }
    case kIntroClass: {
        const PlayerFacts player = ReadPlayer();
        const int carClass = player.mExists && player.mRacingClass >= 0 ? AnnouncerCodes::CarClass(player.mRacingClass) : 0;
        Say(L::Pre_M_Aa, {carClass});
        return Say(L::Pre_M_Ab, {mode});
    }
    case kIntroHandicap:
        Say(L::Pre_HandiA_, {mode});
        return Say(L::Pre_HandiB_, {mode});
    case kIntroTeam: {
        const u32 key = GetRandomNamedRaceOpponentKey(kIntroTeam);
        Say(L::Pre_Ha, {key != 0 ? GetCsisRacerInfo(key, 1) : 0x80});
        return Say(L::Pre_Hb, {mode});
    }
    case kIntroCarType:
        Say(L::Pre_Da, {GetCsisFishOutOfWater()});
        return Say(L::Pre_Db, {mode});
    case kIntroGenerations:
        Say(L::Pre_Ea, {mode});
        return Say(L::Pre_Eb, {GetCsisCarGenerations(kIntroGenerationsDraw)});
    case kIntroRivalMakes:
        Say(L::Pre_Ca, {GetCsisRivalMakes(kIntroRivalMakes)});
        return Say(L::Pre_Cb, {mode});
    case kIntroSameMake:
        Say(L::Pre_Fa, {GetCsisCarsSameMake(kIntroSameMake)});
        return Say(L::Pre_Fb, {mode});
    default: return kNotAnIntroduction;
    }
}

void PAAnnouncer::PlayPreRaceSpeech() {
    const auto& list = Data().mPreRaceCandidates;
    if (list.empty()) return;
    const int n = int(list.size());
    const int event = list[SpeechRandom(n)];
    if (SayPreRaceEvent(event) == kNotAnIntroduction) return;
    StorePreRaceEventsPlayed(event);
}

void PAAnnouncer::StorePreRaceEventsPlayed(int event) {
    auto& played = Data().mPreRacePlayed;
    if (played.size() >= 10) played.clear();
    played.push_back(event);
}

bool PAAnnouncer::ReadPlayerCar(CarSpeechFacts& out) const {
    const PlayerFacts p = ReadPlayer();
    out = p.mCar;
    return p.mExists && p.mCar.mExists;
}

bool PAAnnouncer::ReadOpponentCarOf(int event, CarSpeechFacts& out) const {
    return ReadOpponentCar(GetRandomNamedRaceOpponentKey(event), out) && out.mExists;
}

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

int PAAnnouncer::GetCsisCarsSameMake(int event) const {
    CarSpeechFacts p, o;
    if (!ReadPlayerCar(p) || !ReadOpponentCarOf(event, o)) return 0;
    return p.mMake == o.mMake ? p.mMake : 0;
}

int PAAnnouncer::GetCsisFishOutOfWater() const {
    const RaceFacts race = ReadRace();
    CarSpeechFacts car;
    if (!race.mStatus || !ReadPlayerCar(car)) return 0;
    const int v = car.mCarType;
    const bool oneBit = v > 0 && (v & (v - 1)) == 0;
    if (!oneBit) return 0;
    if (race.mRaceMode == kSpkDrag && v <= 0x20) return v;
    if (race.mRaceMode == kSpkDrift && v >= 0x40 && v <= 0x4000) return v;
    if (race.mRaceMode == kSpkSpeed && v >= 0x8000 && v <= 0x80000) return v;
    return 0;
}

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

int PAAnnouncer::GetCsisGirlOrLight() const {
    const RaceFacts race = ReadRace();
    if (race.mStatus && race.mParameters && race.mRaceMode == kSpkDrift) return 2;
    return ReadFlagGirl() ? 2 : 1;
}

void PAAnnouncer::Play_DragBurn() { Say(L::DragBurn_, {GetCsisBurnout()}); }
void PAAnnouncer::Play_DragTree() { Say(L::DragTree_, {GetCsisGirlOrLight()}); }

void PAAnnouncer::EnterStaging() {
    Record(AnnouncerCall::EnterStaging);
    Play_DragBurn();
}

void PAAnnouncer::NISFlagGirlStart() {
    Record(AnnouncerCall::NISFlagGirlStart);
    if (GetCsisRaceMode() == kSpkCodeDrag)
        Play_DragTree();
    else
        Play_CountDown();
}

void PAAnnouncer::Play_CountDown() {
    Record(AnnouncerCall::PlayCountDown);
    Say(L::CountDown_, {GetCsisGirlOrLight(), GetCsisNumRacers()});
}

void PAAnnouncer::StartRace() {
    Record(AnnouncerCall::StartRace);
    PersistantSpeechData& data = Data();
    data.mLastRanking = data.mDamageLineChoice = data.mDamageValue = data.mCrashRacer = 0;
    data.mPlayerTotalled = data.mOpponentTotalledSaid = false;
    data.mLastRaceMode = GetCsisRaceMode();
    mPlayerDriftProg = 0;
    const RaceFacts race = ReadRace();
    if (race.mStatus && race.mParameters) {
        const int m = race.mRaceMode;
        const int start = m == kSpkGrip || m == kSpkSpeed ? 0x20 : m == kSpkDrag || m == kSpkDrift ? 0x40 : 0x10;
        Say(L::In_Start, {start, GetCsisNumRacers()});
    }
    data.mCorner = 4;
}

void PAAnnouncer::ExitEvent() {
    Record(AnnouncerCall::ExitEvent);
    Data().mPreRaceCandidates.clear();
    Data().mPreRacePlayed.clear();
}

// ---- in race --------------------------------------------------------------------------

bool PAAnnouncer::PlayerIsRaceLeader() const {
    const PlayerFacts p = ReadPlayer();
    return p.mExists && p.mRacer.mExists && p.mRacer.mRanking == 1;
}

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
            team = t == 2 || t == 8 || t == 0x80 ? t : 0x40;
        }
    } else {
        lap = laps == 1 ? 1 : laps == 2 ? 2 : 4;
        team = 0x80;
    }
    Say(L::Gp_LpC, {lap, team, rank});
}

void PAAnnouncer::OffTheLine(float angle) {
    Record(AnnouncerCall::OffTheLine, 0, 0, 0, angle);
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return;
    int code = 0;
    if (IsWheelieRace(race.mRaceType)) {
        if (angle > 0.0f && angle < 15.0f)
            code = 8;
        else if (angle >= 15.0f && angle < 45.0f)
            code = 0x10;
        else if (angle >= 45.0f && angle < 90.0f)
            code = 0x20;
    } else {
        const float t = race.mTimeElapsed;
        if (t > 0.0f && t < 2.0f)
            code = 4;
        else if (t >= 2.0f && t < 4.0f)
            code = 2;
        else if (t >= 4.0f)
            code = 1;
    }
    if (code != 0) Say(L::Dg_OffLine, {code});
}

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
        if (best <= 0.0f) best = GetBestOpponentHeatResult(1);
        Say(L::Dg_Wheelie, {mine >= 1.2f * best ? 1 : mine >= best ? 2 : 4});
        return;
    }
    if (!event.mExists) return;
    const float mine = p.mRacer.mDistanceDriven, best = GetBestOpponentHeatResult(0);
    Say(L::Dg_Prog, {mine >= 1.15f * best ? 1 : mine >= best ? 2 : mine >= 0.75f * best ? 4 : 8});
}

void PAAnnouncer::Play_DgDisq() { Say(L::Dg_Disq, {GetCsisDisqualifier()}); }

void PAAnnouncer::PlayerDisqualified(int reason) {
    Record(AnnouncerCall::PlayerDisqualified, reason);
    // The reason is kept for the post-race lines even when the race has gone.
    mLastDisqualifyReason = reason;
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return;
    if (race.mParameters && race.mRaceMode == kSpkDrag) Play_DgDisq();
}

void PAAnnouncer::RacerTotalled(HSIMABLE car) {
    Record(AnnouncerCall::RacerTotalled, 0, 0, 0, 0.0f, car);
    if (ReadHub().mPractice) return;
    ObjectFacts o;
    if (!ReadObject(car, o) || !o.mHasCarSound) return;
    PersistantSpeechData& data = Data();
    if (o.mCarContext == 0) {
        if (o.mCar.mExists)
            for (int i = 0; i < 3; ++i)
                if (o.mCar.mCarCode[i] != 0) {
                    data.mDamageLineChoice = i + 1;
                    data.mDamageValue = o.mCar.mCarCode[i];
                    break;
                }
        data.mCrashRacer = kPlayerName;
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
            if (name != 0 && HaveSamplesForThisRacer(kEvCrash, name)) data.mCrashRacer = name;
        }
        data.mOpponentTotalledSaid = false;
        return;
    }
}

void PAAnnouncer::SetPlayerDriftProg(int progress) {
    Record(AnnouncerCall::SetPlayerDriftProg, progress);
    mPlayerDriftProg = progress;
}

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
    Say(L::Gp_Filler, {GetCsisLeaderCurrentLap(), 0x40});
}

void PAAnnouncer::Play_GripRaceProgress(int progress) {
    Record(AnnouncerCall::PlayGripRaceProgress, progress);
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mLeader.mExists) return;
    const int team = PlayerIsRaceLeader() ? 0x80 : GetCsisRacerTeam(race.mLeader.mCharacter);
    Say(L::Gp_Prog, {progress, team});
}

int PAAnnouncer::GetCsisPlayerRired() const {
    const SoundAI* ai = SoundAI::Get();
    if (ai == nullptr) return 0;
    const float v = ai->mPlayerSpeed;
    if (v < 5.0f) return 0;
    return v <= 50.0f ? 1 : v <= 100.0f ? 2 : 4;
}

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

int PAAnnouncer::GetCsisPlayerInCornerId() const { return Data().mCorner; }

int PAAnnouncer::GetCsisCrashSeverity(int s) { return s == 1 ? 4 : s == 2 ? 2 : s == 3 ? 1 : 0; }

void PAAnnouncer::Play_InSpin() {
    Record(AnnouncerCall::PlayInSpin);
    Say(L::In_Spin, {GetCsisPlayerInCornerId(), GetCsisRaceMode()});
}
void PAAnnouncer::Play_InIdle() {
    Record(AnnouncerCall::PlayInIdle);
    Say(L::In_Idle, {GetCsisRaceMode()});
}
void PAAnnouncer::Play_OffTrack() {
    Record(AnnouncerCall::PlayOffTrack);
    Say(L::Dft_Off, {GetCsisPlayerRired()});
}
void PAAnnouncer::Play_LostOffTrack() {
    Record(AnnouncerCall::PlayLostOffTrack);
    Say(L::Dft_Lost, {8});
}

void PAAnnouncer::Play_Crash(int kind, int severity, int contact) {
    Record(AnnouncerCall::PlayCrash, kind, severity, contact);
    const int code = GetCsisCrashSeverity(severity);
    Say(L::In_CrA, {code, kind >= 0 && kind <= 4 ? GetCsisPlayerInCornerId() : 4, GetCsisRaceMode()});
    Say(L::In_CrB, {code, contact == 1 ? 1 : contact == 2 ? 2 : contact == 3 ? 4 : 0});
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
    for (int i = 0; i < n && !found; ++i) found = ReadRacer(i, racer) && racer.mHandle == car;
    if (!found || !racer.mRacer.mExists || (racer.mHasOpponent && racer.mHidden)) return;
    const int type = trigger.mCornerType;
    if (o.mReportsPlayer) Data().mCorner = trigger.mKind == 1 && (type == 1 || type == 2) ? type : 4;

    if (race.mRaceMode == kSpkDrift) {
        const SoundAI* ai = SoundAI::Get();
        if (!o.mReportsPlayer || ai == nullptr || ai->PlayerWrongWay() || !o.mVehicle) return;
        const PlayerFacts p = ReadPlayer();
        const float speed = p.mSpeed * 2.237f;
        switch (trigger.mKind) {
        case 1: Say(L::Df_Crnr, {type == 1 ? 1 : type == 2 ? 2 : 4, GetCsisNumRacers(), GetCsisPlayerRired()}); break;
        case 2:
            if (p.mHasVehicleAI)
                Say(L::Dfs_Clip, {GetCsisDriftRired(speed, p.mDriftCornerRired),
                                  GetCsisDriftAngle(std::fabs(p.mSlipAngle * 360.0f))});
            break;
        case 3: Say(L::Df_Done, {GetCsisNumRacers(), GetCsisScoreCompare()}); break;
        default: break;
        }
        return;
    }
    if (race.mRaceMode == kSpkGrip) {
        const PlayerFacts p = ReadPlayer();
        const Attrib::Gen::SpeechTuneLayout* t = Tuning();
        if (!p.mRacer.mExists || t == nullptr) return;
        const float driven = p.mRacer.mDistanceDriven;
        const float remaining = race.mRaceLength > driven ? race.mRaceLength - driven : 0.0f;
        if (!p.mRacer.mStillRacing || p.mRacer.mRaceTime <= 0.1f || racer.mRacer.mRanking != 1 ||
            remaining < t->GripProgressMinRemaining)
            return;
        const int lap = GetCsisLeaderCurrentLap();
        if (type == 1 && trigger.mKind == 1 && lap == 1) Play_GripRaceProgress(1);
        if (type == 2 && trigger.mKind == 1 && lap == 8) Play_GripRaceProgress(4);
    }
}

// ---- post race ------------------------------------------------------------------------

bool PAAnnouncer::IsPinkSlipRace() const {
    const RaceFacts race = ReadRace();
    return race.mStatus && race.mParameters && race.mPinkSlip;
}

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

bool PAAnnouncer::PlayerSetTrackRecord() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return false;
    const PlayerFacts p = ReadPlayer();
    return race.mTrackRecord > 0.0f && p.mRacer.mPoints > race.mTrackRecord;
}

int PAAnnouncer::GetCsisWinnerName() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return 0;
    return race.mPlayerWon ? kPlayerName : GetCsisNamedWinnerOfLastRace();
}

int PAAnnouncer::GetCsisWinMargin(float m) { return m >= 6.0f ? 4 : m >= 2.0f ? 2 : m > 0.0f ? 1 : 0; }

float PAAnnouncer::GetGripFinishMargin() const {
    const RaceFacts race = ReadRace();
    const float t = ReadPlayer().mRacer.mRaceTime;
    return race.mPlayerWon ? race.mSecondRaceTime - t : t - race.mWinnerRaceTime;
}

void PAAnnouncer::RaceFinished() {
    Record(AnnouncerCall::RaceFinished);
    if (ReadHub().mPractice) return;
    PersistantSpeechData& data = Data();
    if (ReadRace().mStatus) {
        if (IsPinkSlipRace()) {
            data.mPinkSlipRace = true;
            ++data.mConsecutivePinks;
        } else {
            data.mPinkSlipRace = false;
            data.mConsecutivePinks = 0;
        }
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
    mLastDisqualifyReason = -1;
}

void PAAnnouncer::PostRaceSpeechFlow() {
    const RaceFacts race = ReadRace();
    const PlayerFacts p = ReadPlayer();
    if (!race.mStatus || !p.mRacer.mExists) return;
    const int m = race.mRaceMode;
    const bool finished = (p.mRacer.mFinishReason & 2u) != 0;
    const int heat = GetCsisRaceCount();
    const int score = GetCsisScoreCompare();
    auto exitLine = [&] { Say(L::Pst_Ext, {GetOrgBody(), GetCsisRaceMode(), heat == 8 ? 1 : 2}); };
    auto record = [&] { Say(L::Pst_Rec, {1, GetCsisTrackRegion(), GetCsisRaceMode()}); };
    auto winner = [&] {
        int w = GetCsisWinnerName();
        if (!HaveSamplesForThisRacer(kEvWinner, w)) w = kUnnamedWinner;
        Say(L::Pst_Winner, {w});
    };
    auto winDrag = [&] {
        const int w = GetCsisWinnerName();
        Say(L::Pst_Wdg, {w != 0 ? 1 : 2, score, w == 0x10 ? 2 : 1});
    };
    auto winDrift = [&] { Say(L::Pst_Wd, {2, GetCsisWinnerName() != 0 ? 1 : 2, score}); };
    if (m == kSpkDrag || m == kSpkDrift) {
        const bool drag = m == kSpkDrag;
        if (finished) {
            if (PlayerWonTournament()) Say(L::Pst_Woohoo, {score});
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
                Say(drag ? L::Pst_DragTrnyB : L::Pst_DriftTrnyB, {heat});
                return;
            }
            if (IsWheelieRace(race.mRaceType))
                Say(L::Pst_Wheelie, {score});
            else
                Say(drag ? L::Pst_DragTrnyA : L::Pst_DriftTrnyA, {score});
            Say(drag ? L::Pst_DragTrnyB : L::Pst_DriftTrnyB, {heat});
            return;
        }
        if (mLastDisqualifyReason != 0x40A && mLastDisqualifyReason != 0x4A) return;
        if (PlayerWonTournament()) {
            Say(L::Pst_DisqC);
            winner();
            drag ? winDrag() : winDrift();
        } else {
            Say(L::Pst_DisqA, {GetCsisDisqualifier()});
            if (heat == 8)
                exitLine();
            else
                Say(L::Pst_DisqB, {score});
        }
        return;
    }
    if (m == kSpkGrip && finished) {
        const float margin = GetGripFinishMargin();
        // A grip race has no score to compare: the cheer compares the win's
        // margin instead (far better by 6 s and more, else better), so that a
        // won grip race is cheered at all.
        if (race.mPlayerWon) Say(L::Pst_Woohoo, {score != 0 ? score : margin >= 6.0f ? 1 : 2});
        const Attrib::Gen::SpeechTuneLayout* t = Tuning();
        if (margin > 0.0f && margin <= (t != nullptr ? t->GripCloseMargin : 0.0f)) {
            if (PlayerSetTrackRecord()) {
                record();
            } else {
                winner();
                Say(L::Pst_WG, {GetCsisWinnerName() != 0 ? 1 : 2, GetCsisWinMargin(margin)});
            }
        }
        exitLine();
    }
}

void PAAnnouncer::RaceDone() { Record(AnnouncerCall::RaceDone); }

// ---- race day -------------------------------------------------------------------------

void PAAnnouncer::ResetSpeechInfoFromLastRace() { Record(AnnouncerCall::ResetSpeechInfoFromLastRace); }

bool PAAnnouncer::FirstHubInNewTier() const {
    if (!ReadRace().mStatus) return false;
    const HubFacts hub = ReadHub();
    if (!hub.mExists) return false;
    if (hub.mChallengeHub) return true;
    for (u32 k : kFirstTierHubs)
        if (hub.mKey == k) return true;
    return false;
}

int PAAnnouncer::GetWinLoseRatio() const {
    if (!CareerRaceDay()) return 0;
    const CareerFacts c = ReadCareer();
    if (!c.mExists) return 0;
    const int org = ReadHub().mOrg;
    unsigned raced = 0, won = 0;
    static constexpr int kModeOfOrg[] = {kSpkSpeed, kSpkDrift, kSpkGrip, kSpkDrag};
    if (org >= 0 && org <= 3) {
        raced = c.mModeRaces[kModeOfOrg[org]];
        won = c.mModeWon[kModeOfOrg[org]];
    } else if (org >= 4 && org <= 6) {
        for (int m = kSpkGrip; m <= kSpkDrift; ++m) {
            raced += c.mModeRaces[m];
            won += c.mModeWon[m];
        }
    } else {
        return 0;
    }
    const float ratio = raced == 0 ? 0.0f : float(won) / float(raced);
    return ratio <= 0.5f ? 4 : ratio <= 0.9f ? 2 : 1;
}

int PAAnnouncer::GetKingHubID() const {
    return CareerRaceDay() ? CodeOfKey(kKingHubs, int(std::size(kKingHubs)), ReadHub().mKey) : 0;
}

int PAAnnouncer::GetShowdownHubID() const {
    return CareerRaceDay() ? CodeOfKey(kShowdownHubs, int(std::size(kShowdownHubs)), ReadHub().mKey) : 0;
}

int PAAnnouncer::GetKingsDefeated() const {
    const CareerFacts c = ReadCareer();
    if (!c.mExists) return 0;
    if (c.mShowdownKingDefeated) return 0x10;
    switch (c.mKingsDefeated) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 0x20;
    default: return 0;
    }
}

int PAAnnouncer::GetCsisHubsOwned() const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mExists) return 0;
    const float ratio = c.mCareerHubs == 0 ? 0.0f : float(c.mWonHubs) / float(c.mCareerHubs);
    return ratio > 0.85f ? 1 : ratio > 0.4f ? 2 : 4;
}

int PAAnnouncer::GetNumRacesWonInThisHub(unsigned& count) const {
    if (!CareerRaceDay() || !ReadCareer().mExists) return 0;
    HubEventFacts events[32];
    const int n = ReadHubEvents(true, events, 32);
    count = unsigned(n);
    int won = 0;
    for (int i = 0; i < n; ++i) won += events[i].mWon;
    return won;
}

int PAAnnouncer::GetTracksOwned(int event) const {
    if (!CareerRaceDay() || !ReadCareer().mExists || SoundAI::Get() == nullptr) return 0;
    const HubFacts hub = ReadHub();
    const Attrib::Gen::SpeechTuneLayout& t = SoundAI::Get()->GetTuning();
    const float score = float(hub.mScore), win = float(hub.mWinThreshold), dom = float(hub.mDominateThreshold);
    HubEventFacts events[32];
    switch (event) {
    case kEvStanding: {
        if (hub.mDominated) return 1;
        if (GetKingHubID() != 0) {
            unsigned n = 0;
            const float won = float(GetNumRacesWonInThisHub(n));
            const float hi = n <= 3 ? 0.6f : 0.8f, lo = n <= 3 ? 0.3f : 0.6f;
            return won >= hi * float(n) ? 2 : won >= lo * float(n) ? 4 : 8;
        }
        return score >= dom * t.HubDominateShare ? 2 : score >= win * t.HubWinShare ? 4 : 8;
    }
    case kEvKings: {
        static constexpr u32 kTwoRaces[4][2] = {{0x312D46CCu, 0xA9368E4Cu},
                                               {0xCEC4A1ACu, 0x87A5A293u},
                                               {0x74471BE8u, 0x12490854u},
                                               {0x0D7BE435u, 0xA8C4F31Eu}};
        static constexpr u32 kFiveRaces[2][5] = {{0x6EBC055Bu, 0xFAF5F352u, 0x785138BAu, 0x5F984DC5u, 0x2F06D22Du},
                                                {0xC6863CFCu, 0x0F750EFEu, 0xFEC24C6Bu, 0xAA3F97E0u, 0x998F1AC0u}};
        const int king = GetKingHubID();
        const int n = ReadHubEvents(false, events, 32);
        auto won = [&](u32 key) {
            for (int i = 0; i < n; ++i)
                if (events[i].mKey == key) return events[i].mWon;
            return false;
        };
        const int two = king == 1 ? 0 : king == 2 ? 1 : king == 4 ? 2 : king == 8 ? 3 : -1;
        if (two >= 0) return won(kTwoRaces[two][0]) ? 2 : won(kTwoRaces[two][1]) ? 8 : 0;
        const int five = king == 0x10 ? 0 : king == 0x20 ? 1 : -1;
        if (five < 0) return 0;
        for (int i = 0; i < n; ++i) {
            int k = -1;
            for (int j = 0; j < 5; ++j)
                if (events[i].mKey == kFiveRaces[five][j]) k = j;
            if (k < 0) continue;
            const int r = events[i].mRanking;
            if (r == 1) continue;
            if (k == 0) return 8; // the first race not won says the king still waits
            if (r < 0) continue;
            if (r > 1) return 8;
            static constexpr int kUnranked[5] = {8, 4, 0, 0, 2};
            return kUnranked[k];
        }
        return 0;
    }
    case kEvShowdown: {
        if (score >= dom * t.ShowdownBestShare) return 2;
        if (score >= dom * t.ShowdownGoodShare) return 4;
        const int n = ReadHubEvents(true, events, 32);
        int firsts = 0;
        for (int i = 0; i < n && firsts < 2; ++i) firsts += events[i].mRanking == 1;
        return firsts == 1 ? 8 : 0;
    }
    default: return 0;
    }
}

bool PAAnnouncer::ExceedSDHubRepValue() const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mTier) return false;
    return c.mTierHubsWon >= unsigned(0.9f * c.mTierHubWonThreshold) &&
           c.mTierHubsDominated >= unsigned(0.9f * c.mTierHubDominateThreshold);
}

bool PAAnnouncer::ReachesRecordThreshold(int mode) const {
    const CareerFacts c = ReadCareer();
    return c.mTrackRecords[mode] >= int(0.9f * float(c.mRecordThreshold[mode]));
}

bool PAAnnouncer::ExceedEliteHubRepValue() const {
    if (!ReadRace().mStatus) return false;
    for (int m = kSpkGrip; m <= kSpkDrift; ++m)
        if (ReachesRecordThreshold(m)) return true;
    return false;
}

int PAAnnouncer::GetRepPointValue(bool showdown) const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mTier) return 0;
    if (showdown) return CodeOfKey(kShowdownTiers, int(std::size(kShowdownTiers)), c.mTierKey);
    int candidates[4];
    int n = 0;
    static constexpr int kOrder[4][2] = {{kSpkGrip, 4}, {kSpkDrag, 1}, {kSpkDrift, 2}, {kSpkSpeed, 8}};
    for (const auto& o : kOrder)
        if (ReachesRecordThreshold(o[0])) candidates[n++] = o[1];
    return n == 0 ? 0 : candidates[SpeechRandom(n) % n];
}

bool PAAnnouncer::CanPlayHub_NO() { return TellOnce(Data().mOrgsToldHubNO, GetOrgBody(), true); }
bool PAAnnouncer::CanPlayHub_CrrProg() { return TellOnce(Data().mKingsToldHubCrrProg, GetKingsDefeated(), false); }
int PAAnnouncer::CanPlayHub_SDInvite() {
    const int v = GetRepPointValue(true);
    return TellOnce(Data().mRepToldHubSDInvite, v, false) ? v : 0;
}
int PAAnnouncer::CanPlayHub_EliteInvt() {
    const int v = GetRepPointValue(false);
    return TellOnce(Data().mRepToldHubEliteInvt, v, false) ? v : 0;
}

int PAAnnouncer::CanPlayHub_EntDefeat() {
    PersistantSpeechData& data = Data();
    for (const SpeechRaceOpponentInfo& o : data.mRaceOpponents) {
        if (!o.PlayerBeatInLastRaceEvent(data.mLastRanking) || !HaveSamplesForThisRacer(kEvDefeat, o.mName)) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), o.mName};
        if (!PairUnused(data.mDefeatPairs, pair)) continue;
        if (data.mDefeatPairs.size() >= PersistantSpeechData::kParmPairs) return 0;
        data.mDefeatPairs.push_back(pair);
        return o.mName;
    }
    return 0;
}

int PAAnnouncer::CanPlayHub_Ba() {
    PersistantSpeechData& data = Data();
    for (const SpeechHubOpponentInfo& o : data.mNamedHubOpponents) {
        if (!HaveSamplesForThisRacer(kEvBa, o.mName)) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), o.mName};
        if (!PairUnused(data.mBaPairs, pair)) continue;
        if (data.mBaPairs.size() >= PersistantSpeechData::kParmPairs) return 0;
        data.mBaPairs.push_back(pair);
        return o.mName;
    }
    return 0;
}

bool PAAnnouncer::CanPlayHub_Cc(int& kind, int& value, int& carClass) {
    PersistantSpeechData& data = Data();
    NewCarFacts cars[16];
    const int n = ReadNewCars(cars, 16);
    for (int i = 0; i < n; ++i) {
        carClass = cars[i].mRacingClass >= 0 ? AnnouncerCodes::CarClass(cars[i].mRacingClass) : 0;
        const CarSpeechFacts& car = cars[i].mCar;
        if (!car.mExists) continue;
        kind = value = 0;
        for (int k = 0; k < 3; ++k)
            if (car.mCarCode[k] != 0) {
                kind = k + 1;
                value = k == 0 && car.mCarCode[0] == 1 ? 0 : car.mCarCode[k];
                break;
            }
        if (kind == 0 || value == 0) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), value};
        if (PairUnused(data.mCcPairs, pair) && data.mCcPairs.size() < PersistantSpeechData::kParmPairs) {
            data.mCcPairs.push_back(pair);
            return true;
        }
        kind = value = carClass = 0;
    }
    return false;
}

bool PAAnnouncer::PlayerBringsNewCarToHub() const {
    NewCarFacts cars[1];
    return ReadNewCars(cars, 1) > 0;
}

namespace {
int TriggeredSlot(int event) {
    switch (event) {
    case kEvBa: return 0;
    case kEvBc: return 1;
    case kEvDefeat: return 2;
    case kEvLose: return 3;
    default: return -1;
    }
}
} // namespace

bool PAAnnouncer::HasTriggeredInThisHub(int event) const {
    const int slot = TriggeredSlot(event);
    return slot >= 0 && u32(Data().mTriggeredInHub[slot]) == ReadHub().mKey;
}

void PAAnnouncer::SetHubThisEventTriggeredInLast(int event) {
    const int slot = TriggeredSlot(event);
    if (slot < 0 || !ReadRace().mStatus) return;
    Data().mTriggeredInHub[slot] = int(ReadHub().mKey);
}

int PAAnnouncer::GetCsisConsecPinks() const {
    const int n = Data().mConsecutivePinks;
    return n < 0 || n >= 3 ? 4 : n;
}

int PAAnnouncer::GetCsisFirstSub() const {
    const int w = GetCsisNamedWinnerOfLastRace();
    for (const SpeechHubOpponentInfo& o : Data().mNamedHubOpponents) {
        if (o.mName != w || o.mWins == 0) continue;
        return o.mWins == 1 ? 1 : 2;
    }
    return 0;
}

int PAAnnouncer::GetCsisTeamToTalkAbout() const {
    for (const SpeechHubOpponentInfo& o : Data().mNamedHubOpponents)
        if (!AnnouncerCodes::IsKing(o.mName) && o.mName != kPlayerName) return GetCsisRacerInfo(o.mCharacter, 1);
    return 0;
}

void PAAnnouncer::EnterHub() {
    Record(AnnouncerCall::EnterHub);
    if (!CareerRaceDay()) return;
    PersistantSpeechData& data = Data();
    const HubFacts hub = ReadHub();
    if (u32(data.mLastHubEntered) != hub.mKey) {
        data.mLastHubEntered = int(hub.mKey);
        StoreNamedHubOpponents();
    }
    bool defeatTried = false;
    if (ReadCareer().mArrival)
        EnterHubArrival();
    else
        EnterHubReturn(defeatTried);
    data.mCrashRacer = data.mDamageLineChoice = data.mDamageValue = 0;
    Say(L::Hub_Int_);
    if (!defeatTried) Say(L::Hub_E_, {GetOrgBody()});
    Say(L::Hub_Exit_, {GetOrgBody()});
}

// Each step says its line(s) or hands on to the next; true once one is said.
bool PAAnnouncer::EnterHubArrival() {
    PersistantSpeechData& data = Data();
    if (FirstHubInNewTier() && CanPlayHub_NO() &&
        Said(Say(L::Hub_NO, {GetOrgBody(), GetCsisTrackRegion(), GetWinLoseRatio()})))
        return true;
    if (GetKingHubID() != 0 && data.mLastRanking == 1 && CanPlayHub_CrrProg() &&
        Said(Say(L::Hub_CrrProg, {GetKingsDefeated()})))
        return true;
    if (ExceedSDHubRepValue())
        if (const int v = CanPlayHub_SDInvite(); v != 0 && Said(Say(L::Hub_SDInvite, {v}))) return true;
    if (ExceedEliteHubRepValue())
        if (const int v = CanPlayHub_EliteInvt(); v != 0 && Said(Say(L::Hub_EliteInvt, {v}))) return true;
    if (const int sd = GetShowdownHubID(); sd != 0) {
        data.mTracksOwnedSaid = 8;
        if (Said(Say(L::Hub_SDH_, {1, sd, 8}))) return true;
    }
    if (const int king = GetKingHubID(); king != 0) {
        data.mKingsSaid = 8;
        if (Said(Say(L::Hub_Kings_, {1, king, 8}))) return true;
    }
    int kind = 0, value = 0, carClass = 0;
    if (!ReadHub().mChallengeHub && PlayerBringsNewCarToHub() && CanPlayHub_Cc(kind, value, carClass)) {
        bool said = Said(Say(L::Hub_Ca_, {1}));
        if (kind >= 1 && kind <= 3) {
            static constexpr AnnouncerLine kCarLines[3] = {L::Hub_Cc1, L::Hub_Cc2, L::Hub_Cc3};
            said = Said(Say(kCarLines[kind - 1], {value})) || said;
        }
        said = Said(Say(L::Hub_Cd, {carClass})) || said;
        if (said) return true;
    }
    if (Said(Say(L::Hub_Aa_, {1, GetOrgBody(), GetCsisTrackRegion()}))) return true;
    Say(L::Hub_Ab, {1, GetOrgBody(), GetTracksOwned(kEvStanding)});
    return true;
}

bool PAAnnouncer::EnterHubReturn(bool& defeatTried) {
    PersistantSpeechData& data = Data();
    if (data.mPinkSlipRace) {
        const int w = GetCsisNamedWinnerOfLastRace();
        if (HaveSamplesForThisRacer(kEvPink, w) && Said(Say(L::Hub_Pnk, {2, w, GetCsisConsecPinks()}))) return true;
    }
    if (const int c = data.mCrashRacer; c != 0) {
        bool said = false;
        if (data.mDamageLineChoice != 0) {
            said = Said(Say(L::Hub_Ca_, {2}));
            static constexpr AnnouncerLine kDamageLines[3] = {L::Hub_DamgAa1, L::Hub_DamgAa2, L::Hub_DamgAa3};
            if (data.mDamageLineChoice >= 1 && data.mDamageLineChoice <= 3)
                said = Said(Say(kDamageLines[data.mDamageLineChoice - 1], {data.mDamageValue})) || said;
            said = Said(Say(L::Hub_DamgAb_, {data.mLastRaceMode})) || said;
        } else {
            if (HaveSamplesForThisRacer(kEvCrash, c)) said = Said(Say(L::Hub_EntCrash, {c}));
            if (data.mLastRanking == 1 && HaveSamplesForThisRacer(kEvDefeat, c)) {
                said = Said(Say(L::Hub_EntDefeat, {c})) || said;
                defeatTried = true;
            }
        }
        if (said) return true;
    }
    if (const int sd = GetShowdownHubID(); sd != 0 && !ReadHub().mDominated) {
        const int t = GetTracksOwned(kEvShowdown);
        if (t == 8 || t != data.mTracksOwnedSaid) {
            data.mTracksOwnedSaid = t;
            if (Said(Say(L::Hub_SDH_, {2, sd, t}))) return true;
        }
    }
    if (const int king = GetKingHubID(); king != 0) {
        if (const int t = GetTracksOwned(kEvKings); t != 0) {
            data.mKingsSaid = t;
            if (Said(Say(L::Hub_Kings_, {2, king, t}))) return true;
        }
    }
    if (ExceedEliteHubRepValue())
        if (const int v = CanPlayHub_EliteInvt(); v != 0 && Said(Say(L::Hub_EliteInvt, {v}))) return true;
    if (ExceedSDHubRepValue())
        if (const int v = CanPlayHub_SDInvite(); v != 0 && Said(Say(L::Hub_SDInvite, {v}))) return true;
    if (!HasTriggeredInThisHub(kEvLose)) {
        const int w = GetCsisNamedWinnerOfLastRace();
        if (HaveSamplesForThisRacer(kEvLose, w) && Said(Say(L::Hub_EntLose, {GetCsisFirstSub(), w}))) {
            SetHubThisEventTriggeredInLast(kEvLose);
            return true;
        }
    }
    if (!HasTriggeredInThisHub(kEvDefeat) && data.mLastRanking == 1)
        if (const int n = CanPlayHub_EntDefeat(); n != 0 && Said(Say(L::Hub_EntDefeat, {n}))) {
            SetHubThisEventTriggeredInLast(kEvDefeat);
            return true;
        }
    if (const int h = GetCsisHubsOwned(); h != data.mHubsOwnedCodeSaid) {
        data.mHubsOwnedCodeSaid = h;
        if (Said(Say(L::Hub_Prog_, {GetOrgBody(), h}))) return true;
    }
    if (!data.mNamedHubOpponents.empty()) {
        if (!HasTriggeredInThisHub(kEvBa)) {
            if (const int n = CanPlayHub_Ba(); n != 0 && Said(Say(L::Hub_Ba_, {2, n}))) {
                SetHubThisEventTriggeredInLast(kEvBa);
                return true;
            }
        } else if (const int o = GetOrgBody(); !HasTriggeredInThisHub(kEvBc) && (o == 1 || o == 2 || o == 4)) {
            if (Said(Say(L::Hub_Bc, {GetCsisTeamToTalkAbout(), o}))) {
                SetHubThisEventTriggeredInLast(kEvBc);
                return true;
            }
        }
    }
    Say(L::Hub_Ab, {2, GetOrgBody(), GetTracksOwned(kEvStanding)});
    return true;
}

} // namespace Speech
