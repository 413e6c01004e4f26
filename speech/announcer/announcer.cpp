// The announcer's class, its opponent records and value codes, and the log
// of its entry points.
#include "speech/announcer/announcer.h"

#include "foundation/base/name_hash.h"
#include "foundation/utl/vector.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

namespace Speech {

// ---- the call log ---------------------------------------------------------------------

AnnouncerCallRecord AnnouncerCallLog::sRecords[AnnouncerCallLog::kCapacity];
// Counts every record ever added, not the number still held. It runs past kCapacity, and the slot
// is found by taking the remainder.
int AnnouncerCallLog::sCount = 0;

// Once the log is full, each new record replaces the oldest one: with kCapacity records stored,
// the next index leaves remainder 0 and goes into the first slot again.
void AnnouncerCallLog::Add(const AnnouncerCallRecord& r) {
    sRecords[sCount % kCapacity] = r;
    ++sCount;
}

int AnnouncerCallLog::CountOf(AnnouncerCall call) {
    int n = 0;
    // Walks running indices rather than array slots, so the loop ends at sCount even after the log
    // has wrapped.
    for (int i = First(); i < sCount; ++i) n += At(i).mCall == call;
    return n;
}

const char* AnnouncerCallName(AnnouncerCall call) {
    // Indexed directly by the enum value, so the order here must match the declaration of
    // AnnouncerCall. An entry added in the middle of one and not the other shifts every later
    // name.
    static const char* const kNames[] = {
        "EnterHub",        "ResetSpeechInfoFromLastRace", "TriggerNISSpeech", "NISFlagGirlStart",
        "EnterStaging",    "Play_CountDown",              "StartRace",        "ExitEvent",
        "GripLapFinished", "OffTheLine",                  "DragRaceHalfComplete", "Play_GripFiller",
        "Play_GripRaceProgress", "Play_InSpin",           "Play_InIdle",      "Play_OffTrack",
        "Play_LostOffTrack", "CornerTriggerEnter",        "SetPlayerDriftProg", "RacerTotalled",
        "PlayerDisqualified", "Play_Crash",               "RaceFinished",     "RaceDone",
    };
    // The unsigned cast turns a negative value into a very large one, so the single upper bound
    // test below rejects both ends and gives "?".
    const unsigned i = unsigned(call);
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

// ---- value codes ----------------------------------------------------------------------

namespace AnnouncerCodes {

namespace {

struct NameCode {
    u32 mKey;
    int mCode;
};
// Each code is a single bit, which lets the sample table further down or several names into one
// mask and test for one of them with an and.
constexpr NameCode kRacerNames[] = {
    {0x8B729540u, 0x1},     {0xBCAD99B1u, 0x2},     {0xBCAD99B2u, 0x4},     {0xBCAD99B3u, 0x8},
    {0xD222CE05u, 0x10},    {0xD297A2D6u, 0x20},    {0xD297A2D7u, 0x40},    {0xD297A2D8u, 0x80},
    {0x135328C0u, 0x100},   {0x96B53D31u, 0x200},   {0x96B53D32u, 0x400},   {0x96B53D33u, 0x800},
    {0xAC6874B9u, 0x1000},  {0x9B90370Au, 0x2000},  {0x9B90370Bu, 0x4000},  {0x9B90370Cu, 0x8000},
    {0xAC0AF8FDu, 0x10000}, {0x2432C6CEu, 0x20000}, {0x2432C6CFu, 0x40000}, {0x2432C6D0u, 0x80000},
    {0x44885A91u, 0x100000}, {0xBCAD99B4u, 0x400000},
};

// The sample disc's named racers (by their display names), each given the
// code of a voice's recorded racer whose sentences its speech data carries.
constexpr NameCode kSampleRacerNames[] = {
    {bStringHash("Ace"), 0x20},     {bStringHash("Blaze"), 0x40},  {bStringHash("Cobra"), 0x400},
    {bStringHash("Dart"), 0x4000},  {bStringHash("Echo"), 0x40000},
};

struct RegionCode {
    int mRegion;
    int mCode;
};
constexpr RegionCode kTrackRegions[] = {
    {6000, 0x1},   {6010, 0x80},  {6022, 0x2000}, {6030, 0x100}, {6050, 0x2},   {6071, 0x200}, {6080, 0x4},
    {6090, 0x8},   {6100, 0x10},  {6111, 0x800},  {6131, 0x400}, {6140, 0x40},  {6150, 0x20},  {6170, 0x1000},
};

} // namespace

// Maps the game's race mode to a one-bit code. The results are the same values as kDrag, kDrift,
// kGrip and kSpeed below: mode 3 gives 1 (drag) and mode 4 gives 2 (drift).
int RaceMode(int raceMode) {
    switch (raceMode) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

// A single-heat event gives 1 whatever the current heat is. With more heats the zero-based heat
// picks the bit: heat 1 of a three-heat event gives 4. A fourth or later heat has no code and
// gives 0.
int RaceCount(int numHeats, int currentHeat) {
    if (numHeats <= 1) return 1;
    switch (currentHeat) {
    case 0: return 2;
    case 1: return 4;
    case 2: return 8;
    default: return 0;
    }
}

int NumRacers(int raceMode, int visibleRacers) {
    // In mode 4 any positive number of visible racers counts as one, so five drifters give code 1,
    // while five racers in another mode give code 4.
    const int n = raceMode == 4 && visibleRacers > 0 ? 1 : visibleRacers;
    return n <= 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : 4;
}

// Looks through both tables in turn and returns 0 for a key in neither. Callers take 0 to mean
// that the racer has no recorded name.
int RacerName(u32 nameKey) {
    for (const NameCode& n : kRacerNames)
        if (n.mKey == nameKey) return n.mCode;
    for (const NameCode& n : kSampleRacerNames)
        if (n.mKey == nameKey) return n.mCode;
    return 0;
}

int Team(int team) {
    switch (team) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 0x10;
    case 6: return 0x80;
    // Any team outside 1 to 6 lands here, so this function never returns 0. A 0 from
    // GetCsisRacerTeam therefore means that the character could not be read.
    default: return 0x40;
    }
}

int Gender(int gender) { return gender == 0 ? 1 : gender == 1 ? 2 : 0; }

int OrgBody(int org) {
    static constexpr int kCodes[] = {0x40, 0x10, 0x20, 8, 4, 2, 1};
    return org >= 0 && org <= 6 ? kCodes[org] : 0;
}

int SpeakerOfOrg(int org) {
    static constexpr int kSpeakers[] = {3, 2, 4, 3, 3, 4, 2};
    return org >= 0 && org <= 6 ? kSpeakers[org] : 0;
}

// Needs an exact match: 6010 gives 0x80, but 6011 gives 0.
int TrackRegion(int region) {
    for (const RegionCode& r : kTrackRegions)
        if (r.mRegion == region) return r.mCode;
    return 0;
}

int CarClass(int carClass) { return carClass == 1 ? 4 : carClass == 2 ? 1 : carClass == 3 ? 2 : 0; }

// Turns steps 1 to 4 into the bits 1, 2, 4 and 8; step 3 gives 1 << 2, which is 4. The range test
// also keeps the shift count from going negative.
int DriftProgress(int progress) { return progress >= 1 && progress <= 4 ? 1 << (progress - 1) : 0; }

int Disqualifier(int reason) { return reason == 0x4A ? 1 : reason == 0x40A ? 2 : 0; }

bool IsKing(int nameCode) {
    return nameCode == 0x1 || nameCode == 0x10 || nameCode == 0x100 || nameCode == 0x1000 || nameCode == 0x10000;
}

// Less time is better, so the lowest code is the best result. For a target of 100 seconds, up to
// about 86.9 gives 1, up to 100 gives 2, up to about 117.6 gives 4, and anything slower gives 8.
// Without a positive target there is nothing to compare and the result is 0.
int DragScore(float time, float target) {
    if (target <= 0.0f) return 0;
    if (time <= target / 1.15f) return 1;
    if (time <= target) return 2;
    if (time <= target / 0.85f) return 4;
    return 8;
}

int DriftScore(float points, float target, float pctComplete) {
    // Scales the target to the part of the race already driven, so points can be judged midway.
    // With a target of 1000 at 50 percent, s is 500: 575 points or more give 1, 500 give 2, 375
    // give 4, and fewer give 8. At 0 percent the result is 0.
    const float s = target * (pctComplete / 100.0f);
    if (s <= 0.0f) return 0;
    if (points >= 1.15f * s) return 1;
    if (points >= s) return 2;
    if (points >= 0.75f * s) return 4;
    return 8;
}

} // namespace AnnouncerCodes

// ---- the racer sample table -----------------------------------------------------------

namespace {

constexpr int kDrag = 1, kDrift = 2, kGrip = 4, kSpeed = 8; // last race mode codes

struct RacerSampleRow {
    int mSpeaker;
    int mEvent;      // 490 stands for 490 and 491; 469 of speaker 2 also for 489
    int mLastMode;   // 0: any
    int mNames;      // the name codes with sentences, or-ed
};

// Every name code of the racer name table.
constexpr int kAllRacerNames = 0x1FFFFF | 0x400000;

constexpr RacerSampleRow kRacerSampleRows[] = {
    {2, 459, 0, 0x4 | 0x20 | 0x200 | 0x2000 | 0x20000},
    {2, 469, 0, 0x4 | 0x20 | 0x100 | 0x200 | 0x2000 | 0x20000},
    {2, 489, 0, 0x4 | 0x20 | 0x100 | 0x200 | 0x2000 | 0x20000},
    {2, 490, kDrag, 0x20},
    {2, 490, kDrift, 0x4 | 0x200},
    {2, 490, kGrip, 0x2000},
    {2, 490, kSpeed, 0x20000},
    {2, 493, 0, 0x100},
    {2, 545, 0, 0x2 | 0x4 | 0x8 | 0x20 | 0x100 | 0x200 | 0x400 | 0x800 | 0x2000 | 0x20000 | 0x400000},
    {3, 459, 0, 0x2 | 0x4 | 0x8 | 0x80 | 0x800 | 0x8000 | 0x80000 | 0x400000},
    {3, 469, 0, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x800 | 0x8000 | 0x10000 | 0x80000 | 0x400000},
    {3, 489, 0, 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x800 | 0x8000 | 0x10000 | 0x80000 | 0x400000},
    {3, 490, kDrag, 0x2 | 0x80},
    {3, 490, kDrift, 0x4},
    {3, 490, kGrip, 0x8 | 0x8000},
    {3, 490, kSpeed, 0x80000 | 0x400000},
    {3, 493, 0, 0x10 | 0x10000},
    {3, 545, 0, kAllRacerNames & ~(0x100 | 0x1000 | 0x100000)},
    {4, 459, 0, 0x8 | 0x40 | 0x400 | 0x4000 | 0x40000},
    {4, 469, 0, 0x8 | 0x20 | 0x40 | 0x400 | 0x1000 | 0x4000 | 0x40000},
    {4, 489, 0, 0x8 | 0x40 | 0x400 | 0x1000 | 0x4000 | 0x40000},
    {4, 490, kDrag, 0x40},
    {4, 490, kDrift, 0x400},
    {4, 490, kGrip, 0x8 | 0x4000},
    {4, 490, kSpeed, 0x40000},
    {4, 493, 0, 0x1000},
    {4, 545, 0, 0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x20000 | 0x40000},
};

// Tells whether a speaker has sentences for one racer name in one event. For example, speaker 2,
// event 491, last mode kGrip and name 0x2000 finds the 490 row for kGrip, whose mask holds that
// bit, and returns true.
bool RacerSampleTable(int speaker, int event, int lastMode, int name) {
    if (name == 0) return false;
    const bool byMode = event == 490 || event == 491;
    const int row = byMode ? 490 : event;
    for (const RacerSampleRow& r : kRacerSampleRows) {
        if (r.mSpeaker != speaker || r.mEvent != row) continue;
        // Only events 490 and 491 depend on the last race mode. Their rows all carry a nonzero
        // mode, so a last mode of 0 finds no sentences for them.
        if (byMode && r.mLastMode != lastMode) continue;
        // A name is one bit: it has sentences when that bit is listed.
        if ((name & (name - 1)) == 0 && (r.mNames & name) != 0) return true;
    }
    return false;
}

// The shared record that the two Store methods fill and the opponent queries read. Those queries
// see the lists as last stored, not the current racers.
PersistantSpeechData& AnnouncerRecord() { return Manager::mPersistantSpeechData; }

} // namespace

// ---- the entry points -----------------------------------------------------------------

void PAAnnouncer::Record(AnnouncerCall call, int a, int b, int c, float value, HSIMABLE handle, u32 key) const {
    AnnouncerCallLog::Add({call, {a, b, c}, value, handle, key});
}

// ---- value codes and queries ----------------------------------------------------------

bool PAAnnouncer::CareerRaceDay() const {
    // A race status is required before the hub is looked at. The tournament, heat, organisation
    // and region queries all go through this test and give 0 or false outside a career race day.
    if (!ReadRace().mStatus) return false;
    const HubFacts hub = ReadHub();
    return hub.mExists && hub.mCareerDay;
}

int PAAnnouncer::GetCsisRaceMode() const {
    const RaceFacts race = ReadRace();
    return race.mStatus && race.mParameters ? AnnouncerCodes::RaceMode(race.mRaceMode) : 0;
}

int PAAnnouncer::GetCsisRaceCount() const {
    if (!CareerRaceDay()) return 0;
    const EventFacts event = ReadEvent();
    return event.mExists ? AnnouncerCodes::RaceCount(event.mNumHeats, event.mCurrentHeat) : 0;
}

bool PAAnnouncer::IsTournament() const {
    if (!CareerRaceDay()) return false;
    const EventFacts event = ReadEvent();
    return event.mExists && event.mNumHeats > 1;
}

int PAAnnouncer::GetCsisNumRacers() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus) return 0;
    // Without race parameters the mode is passed as 0, so the racers are still counted but the
    // mode 4 rule is not applied.
    return AnnouncerCodes::NumRacers(race.mParameters ? race.mRaceMode : 0, race.mVisibleRacers);
}

int PAAnnouncer::GetCsisRacerName(u32 characterKey) const {
    CharacterFacts c;
    return ReadCharacter(characterKey, c) ? AnnouncerCodes::RacerName(c.mName) : 0;
}

int PAAnnouncer::GetCsisRacerTeam(u32 characterKey) const {
    CharacterFacts c;
    return ReadCharacter(characterKey, c) ? AnnouncerCodes::Team(c.mTeam) : 0;
}

int PAAnnouncer::GetCsisRacerMaleOrFemale(u32 characterKey) const {
    CharacterFacts c;
    return ReadCharacter(characterKey, c) ? AnnouncerCodes::Gender(c.mGender) : 0;
}

// The selector is 0 for name, 1 for team and 2 for gender. Unlike the three single getters above,
// this one also gives 0 when there is no race status.
int PAAnnouncer::GetCsisRacerInfo(u32 characterKey, int what) const {
    if (!ReadRace().mStatus) return 0;
    CharacterFacts c;
    if (!ReadCharacter(characterKey, c)) return 0;
    switch (what) {
    case 0: return AnnouncerCodes::RacerName(c.mName);
    case 1: return AnnouncerCodes::Team(c.mTeam);
    case 2: return AnnouncerCodes::Gender(c.mGender);
    default: return 0;
    }
}

// Works from the stored opponents, so StoreRaceOpponents must have run for the race in question.
// An empty list gives false.
bool PAAnnouncer::IsKingOpponentInRace() const {
    for (const SpeechRaceOpponentInfo& o : AnnouncerRecord().mRaceOpponents)
        if (AnnouncerCodes::IsKing(o.mName)) return true;
    return false;
}

int PAAnnouncer::GetOrgBody() const {
    if (!CareerRaceDay()) return 0;
    return AnnouncerCodes::OrgBody(ReadHub().mOrg);
}

int PAAnnouncer::GetCsisTrackRegion() const {
    if (!CareerRaceDay()) return 0;
    return AnnouncerCodes::TrackRegion(ReadHub().mTrackRegion);
}

int PAAnnouncer::GetCsisScoreCompare() const {
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters) return 0;
    const PlayerFacts player = ReadPlayer();
    const EventFacts event = ReadEvent();
    const float t = player.mRacer.mRaceTime;
    const float p = player.mRacer.mPoints;
    if (race.mRaceMode == 3) {
        if (!event.mExists) return 0;
        float target = event.mRaceResult;
        // The event's own result comes first; the race's target time is used only when that result
        // is not positive. If neither is positive, DragScore returns 0.
        if (target <= 0.0f && race.mTargetTime > 0.0f) target = race.mTargetTime;
        return AnnouncerCodes::DragScore(t, target);
    }
    if (race.mRaceMode == 4) {
        if (!event.mExists) return 0;
        // With no points target to measure against, the player's drift progress code is returned
        // in place of a score code.
        if (event.mRaceResult <= 0.0f) return GetCsisPlayerDriftProgress();
        return AnnouncerCodes::DriftScore(p, event.mRaceResult, player.mRacer.mPctRaceComplete);
    }
    return 0;
}

int PAAnnouncer::GetCsisNamedWinnerOfLastRace() const {
    // The first stored opponent that yields a nonzero name decides the result, so list order
    // matters if several would.
    for (const SpeechRaceOpponentInfo& o : AnnouncerRecord().mRaceOpponents)
        if (const int name = o.NamedDriverWonLastRaceEvent(); name != 0) return name;
    return 0;
}

void PAAnnouncer::StoreRaceOpponents() {
    auto& list = AnnouncerRecord().mRaceOpponents;
    // Cleared before the status test, so a call without a race leaves an empty list rather than
    // the opponents of an earlier one.
    list.clear();
    if (!ReadRace().mStatus) return;
    const int n = ReadNumRacers();
    for (int i = 0; i < n; ++i) {
        RacerEntry r;
        // ReadRacer has to stay first: the remaining tests read fields that are meaningful only
        // once it has succeeded. Human racers and entries without an opponent or character are
        // passed over.
        if (!ReadRacer(i, r) || r.mHuman || !r.mHasOpponent || r.mCharacter == 0) continue;
        CharacterFacts c;
        if (!ReadCharacter(r.mCharacter, c)) continue;
        SpeechRaceOpponentInfo info;
        info.mCharacter = r.mCharacter;
        // The name may be 0 here and the opponent is still stored, because the rival events in
        // GetRandomNamedRaceOpponentKey also accept unnamed racers.
        info.mName = AnnouncerCodes::RacerName(c.mName);
        info.mRaced = true;
        bool known = false;
        for (const SpeechRaceOpponentInfo& o : list) known |= o == info;
        // Duplicates are skipped, and once the list holds kRaceOpponents entries later racers are
        // dropped, so the lower racer indices win.
        if (!known && list.size() < PersistantSpeechData::kRaceOpponents) list.push_back(info);
    }
}

void PAAnnouncer::StoreNamedHubOpponents() {
    auto& list = AnnouncerRecord().mNamedHubOpponents;
    list.clear();
    if (!ReadRace().mStatus) return;
    u32 keys[64];
    const int n = ReadHubOpponents(keys, 64);
    for (int i = 0; i < n; ++i) {
        CharacterFacts c;
        if (!ReadCharacter(keys[i], c)) continue;
        SpeechHubOpponentInfo info;
        info.mCharacter = keys[i];
        info.mName = AnnouncerCodes::RacerName(c.mName);
        // Hub opponents without a recorded name are left out, unlike race opponents, which are
        // kept.
        if (info.mName == 0) continue;
        bool known = false;
        for (const SpeechHubOpponentInfo& o : list) known |= o == info;
        if (!known && list.size() < PersistantSpeechData::kNamedHubOpponents) list.push_back(info);
    }
}

// Answers true unless a racer proves otherwise: with no race status, or with a key that matches no
// racer, the character counts as a ghost. One racer meeting all the conditions below is enough for
// false.
bool PAAnnouncer::IsRacerAGhost(u32 characterKey) const {
    if (!ReadRace().mStatus) return true;
    const int n = ReadNumRacers();
    for (int i = 0; i < n; ++i) {
        RacerEntry r;
        if (!ReadRacer(i, r)) continue;
        if (!r.mHuman && r.mHasOpponent && !r.mHidden && r.mArtificial && r.mCharacter == characterKey && r.mVehicle &&
            r.mDriverClass != 8)
            return false;
    }
    return true;
}

// Gathers the stored opponents that suit the event and picks one at random. The intro events need
// a name with sentences for the current speaker, kEventNamedRival needs a name and a racer who is
// no ghost, and the other rival events need only the latter.
u32 PAAnnouncer::GetRandomNamedRaceOpponentKey(int event) const {
    constexpr unsigned kCandidates = 23;
    UTL::FixedVector<u32, kCandidates, 16> candidates;
    auto add = [&](u32 key) {
        // The vector has fixed storage, so candidates beyond its capacity are ignored.
        if (candidates.size() < kCandidates) candidates.push_back(key);
    };
    const PersistantSpeechData& data = AnnouncerRecord();
    switch (event) {
    case kEventHubIntro:
        for (const SpeechHubOpponentInfo& o : data.mNamedHubOpponents)
            if (o.mName != 0 && HaveSamplesForThisRacer(event, o.mName)) add(o.mCharacter);
        break;
    case kEventRaceIntro:
        for (const SpeechRaceOpponentInfo& o : data.mRaceOpponents)
            if (o.mName != 0 && HaveSamplesForThisRacer(event, o.mName)) add(o.mCharacter);
        break;
    case kEventNamedRival:
        for (const SpeechRaceOpponentInfo& o : data.mRaceOpponents)
            if (o.mName != 0 && !IsRacerAGhost(o.mCharacter)) add(o.mCharacter);
        break;
    case kEventRivalA:
    case kEventRivalB:
    case kEventRivalC:
        for (const SpeechRaceOpponentInfo& o : data.mRaceOpponents)
            if (!IsRacerAGhost(o.mCharacter)) add(o.mCharacter);
        break;
    default: break;
    }
    const int n = int(candidates.size());
    // An empty list, which is also what an unlisted event leaves, returns key 0 before a random
    // number is drawn. StoreRaceOpponents never stores character 0, so for race opponents 0 can
    // only mean that nobody was found.
    return n == 0 ? 0 : candidates[SpeechRandom(n)];
}

// The answer depends on the current speaker and, for events 490 and 491, on the stored last race
// mode, so the same name can give different results from one race to the next.
bool PAAnnouncer::HaveSamplesForThisRacer(int event, int nameCode) const {
    return RacerSampleTable(GetSpeakerID(), event, AnnouncerRecord().mLastRaceMode, nameCode);
}

} // namespace Speech
