// The announcer's race-day greeting: one topical line chosen from the
// arrival or the return list, then the introduction, the organisation and
// the closing line, with the said-once lists and pairs that keep most
// topics to one telling.
#include "speech/announcer/announcer.h"

#include "speech/announcer/announcer_internal.h"
#include "speech/announcer/sound_ai.h"
#include "speech/announcer/speech_world.h"

#include <iterator>

namespace Speech {

namespace {

// A hub whose key is listed here passes FirstHubInNewTier just as a challenge hub does.
constexpr u32 kFirstTierHubs[] = {0x2C7020C7u, 0x123151CBu, 0xE316A4B0u, 0x30FC4B03u};
// Pairs a hub or tier key with the small code that a line takes as its parameter.
struct KeyCode {
    u32 mKey;
    int mCode;
};
// GetTracksOwned tests these codes as literals: 1, 2, 4 and 8 pick a row of its two-race table,
// 0x10 and 0x20 a row of its five-race table. Changing a code here means changing it there too.
constexpr KeyCode kKingHubs[] = {{0x882A5A72u, 0x1}, {0xB1C976EFu, 0x2}, {0x258D62FCu, 0x4},
                                 {0xFA5D360Au, 0x8}, {0xD8243C7Cu, 0x10}, {0xB417E552u, 0x20}};
constexpr KeyCode kShowdownHubs[] = {{0xEAF49F10u, 0x1}, {0xD9CEC79Du, 0x2}, {0x5DD504CFu, 0x4}};
// Looked up with the career's tier key, unlike the two tables above, which take the hub key.
constexpr KeyCode kShowdownTiers[] = {{0x446F3129u, 0x10}, {0xDE21C019u, 0x20}, {0xF4BBD847u, 0x40}};

// Returns 0 for a key not in the table, so 0 must stay free of any real code; callers read it as
// "not such a hub".
int CodeOfKey(const KeyCode* table, int n, u32 key) {
    for (int i = 0; i < n; ++i)
        if (table[i].mKey == key) return table[i].mCode;
    return 0;
}

// Appends to a said-once list: false when full, 0 or already there.
bool TellOnce(PersistantSpeechData::TellList& list, int value, bool zeroCounts) {
    // Capacity is tested first, so once the list is full even a value never told before is
    // refused.
    if (list.size() >= PersistantSpeechData::kListEntries) return false;
    // Zero usually means "nothing to report". Callers for which 0 is a real value pass zeroCounts,
    // as CanPlayHub_NO does for the organisation code.
    if (value == 0 && !zeroCounts) return false;
    for (int v : list)
        if (v == value) return false;
    // The value is recorded before the caller tries its line, so a topic counts as told even if
    // the line then turns out not to be said.
    list.push_back(value);
    return true;
}

// Only tests; the caller appends the pair itself after checking the room left. Since a pair holds
// the speaker and a subject, each speaker may raise the same subject once.
bool PairUnused(const PersistantSpeechData::PairList& list, const SpeechEventParmPair& p) {
    for (const SpeechEventParmPair& q : list)
        if (q == p) return false;
    return true;
}


} // namespace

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

// Grades the share of races won as 4 (up to half), 2 (up to 0.9) or 1 (above that); 0 means no
// grade. Three wins in four races give 0.75 and so 2.
int PAAnnouncer::GetWinLoseRatio() const {
    if (!CareerRaceDay()) return 0;
    const CareerFacts c = ReadCareer();
    if (!c.mExists) return 0;
    const int org = ReadHub().mOrg;
    unsigned raced = 0, won = 0;
    static constexpr int kModeOfOrg[] = {AnnouncerInternal::kSpkSpeed, AnnouncerInternal::kSpkDrift, AnnouncerInternal::kSpkGrip, AnnouncerInternal::kSpkDrag};
    // Organisations 0 to 3 are judged on one mode's record, and 4 to 6 on the sum over the range
    // of modes. Any other number gets no grade.
    if (org >= 0 && org <= 3) {
        raced = c.mModeRaces[kModeOfOrg[org]];
        won = c.mModeWon[kModeOfOrg[org]];
    } else if (org >= 4 && org <= 6) {
        for (int m = AnnouncerInternal::kSpkGrip; m <= AnnouncerInternal::kSpkDrift; ++m) {
            raced += c.mModeRaces[m];
            won += c.mModeWon[m];
        }
    } else {
        return 0;
    }
    // With no races run the ratio is taken as 0, which avoids dividing by zero and yields grade 4.
    const float ratio = raced == 0 ? 0.0f : float(won) / float(raced);
    return ratio <= 0.5f ? 4 : ratio <= 0.9f ? 2 : 1;
}

int PAAnnouncer::GetKingHubID() const {
    return CareerRaceDay() ? CodeOfKey(kKingHubs, int(std::size(kKingHubs)), ReadHub().mKey) : 0;
}

int PAAnnouncer::GetShowdownHubID() const {
    return CareerRaceDay() ? CodeOfKey(kShowdownHubs, int(std::size(kShowdownHubs)), ReadHub().mKey) : 0;
}

// Turns the count of beaten kings into a code. The showdown king is tested first and overrides the
// count with 0x10, which is why five kings map to 0x20 rather than continuing the doubling. A
// count of 0 or above 5 gives 0.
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

// Grades the share of career hubs won: 1 above 0.85, 2 above 0.4, otherwise 4, also when there are
// no career hubs. Five of ten gives 2, four of twenty gives 4. EnterHubReturn compares the result
// with the last one to notice a change.
int PAAnnouncer::GetCsisHubsOwned() const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mExists) return 0;
    const float ratio = c.mCareerHubs == 0 ? 0.0f : float(c.mWonHubs) / float(c.mCareerHubs);
    return ratio > 0.85f ? 1 : ratio > 0.4f ? 2 : 4;
}

// The count output is left untouched on the early return, so the caller must initialise it, as
// GetTracksOwned does. At most 32 events are read.
int PAAnnouncer::GetNumRacesWonInThisHub(unsigned& count) const {
    if (!CareerRaceDay() || !ReadCareer().mExists) return 0;
    HubEventFacts events[32];
    const int n = ReadHubEvents(true, events, 32);
    count = unsigned(n);
    int won = 0;
    for (int i = 0; i < n; ++i) won += events[i].mWon;
    return won;
}

// The meaning of the returned code depends on the event asked about, so codes from different
// events can't be compared. Zero is returned when there is nothing to report or the event is not
// handled.
int PAAnnouncer::GetTracksOwned(int event) const {
    if (!CareerRaceDay() || !ReadCareer().mExists || SoundAI::Get() == nullptr) return 0;
    const HubFacts hub = ReadHub();
    const Attrib::Gen::SpeechTuneLayout& t = SoundAI::Get()->GetTuning();
    const float score = float(hub.mScore), win = float(hub.mWinThreshold), dom = float(hub.mDominateThreshold);
    HubEventFacts events[32];
    switch (event) {
    case AnnouncerInternal::kEvStanding: {
        // A dominated hub gets its own code before any score or win count is looked at.
        if (hub.mDominated) return 1;
        if (GetKingHubID() != 0) {
            unsigned n = 0;
            const float won = float(GetNumRacesWonInThisHub(n));
            // King hubs are graded by races won, with easier shares when there are three or fewer.
            // With three races the marks are 1.8 and 0.9, so two wins give 2, one gives 4 and none
            // gives 8. With four they are 3.2 and 2.4, so three wins give only 4.
            const float hi = n <= 3 ? 0.6f : 0.8f, lo = n <= 3 ? 0.3f : 0.6f;
            return won >= hi * float(n) ? 2 : won >= lo * float(n) ? 4 : 8;
        }
        // Other hubs are graded by score against tuned shares of the dominate and win thresholds,
        // the higher grade being tested first.
        return score >= dom * t.HubDominateShare ? 2 : score >= win * t.HubWinShare ? 4 : 8;
    }
    case AnnouncerInternal::kEvKings: {
        // One row per king code 1, 2, 4, 8. Winning the race in the first column decides the
        // answer, and the second column counts only when the first is not won.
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
        // Maps the king code to a row: code 4 gives row 2. Codes 0x10 and 0x20 give -1 and fall
        // through to the five-race table.
        const int two = king == 1 ? 0 : king == 2 ? 1 : king == 4 ? 2 : king == 8 ? 3 : -1;
        if (two >= 0) return won(kTwoRaces[two][0]) ? 2 : won(kTwoRaces[two][1]) ? 8 : 0;
        const int five = king == 0x10 ? 0 : king == 0x20 ? 1 : -1;
        if (five < 0) return 0;
        // Walks the events in the order they were read, not in table order, and the first listed
        // race that isn't ranked first and isn't skipped settles the answer.
        for (int i = 0; i < n; ++i) {
            int k = -1;
            for (int j = 0; j < 5; ++j)
                if (events[i].mKey == kFiveRaces[five][j]) k = j;
            // Events that don't belong to this king's row have no say in the result.
            if (k < 0) continue;
            const int r = events[i].mRanking;
            if (r == 1) continue;
            if (k == 0) return 8; // the first race not won says the king still waits
            // A negative ranking passes the decision to the next event, except for the race in
            // column 0, which was already handled above.
            if (r < 0) continue;
            if (r > 1) return 8;
            // Reached only with a ranking of exactly 0, indexed by the race's column: column 1
            // gives 4 and column 4 gives 2. The zeros for columns 2 and 3 end the scan with
            // nothing to say. Column 0 has already returned 8.
            static constexpr int kUnranked[5] = {8, 4, 0, 0, 2};
            return kUnranked[k];
        }
        return 0;
    }
    case AnnouncerInternal::kEvShowdown: {
        if (score >= dom * t.ShowdownBestShare) return 2;
        if (score >= dom * t.ShowdownGoodShare) return 4;
        const int n = ReadHubEvents(true, events, 32);
        int firsts = 0;
        // Counting stops at two, since only "exactly one first place" matters: one gives 8, while
        // none or several give 0.
        for (int i = 0; i < n && firsts < 2; ++i) firsts += events[i].mRanking == 1;
        return firsts == 1 ? 8 : 0;
    }
    default: return 0;
    }
}

// Needs both hub counts, won and dominated, to reach nine tenths of the tier's thresholds. The
// product is cut down to a whole number, so a threshold of 5 gives 4.5 and is met at 4.
bool PAAnnouncer::ExceedSDHubRepValue() const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mTier) return false;
    return c.mTierHubsWon >= unsigned(0.9f * c.mTierHubWonThreshold) &&
           c.mTierHubsDominated >= unsigned(0.9f * c.mTierHubDominateThreshold);
}

// The mode indexes both career arrays directly, so it must be a valid mode number. The nine-tenths
// mark is truncated: a threshold of 5 is reached with 4 records.
bool PAAnnouncer::ReachesRecordThreshold(int mode) const {
    const CareerFacts c = ReadCareer();
    return c.mTrackRecords[mode] >= int(0.9f * float(c.mRecordThreshold[mode]));
}

// One mode near its record threshold is enough.
bool PAAnnouncer::ExceedEliteHubRepValue() const {
    if (!ReadRace().mStatus) return false;
    for (int m = AnnouncerInternal::kSpkGrip; m <= AnnouncerInternal::kSpkDrift; ++m)
        if (ReachesRecordThreshold(m)) return true;
    return false;
}

// For the showdown the code comes from the current tier's key. Otherwise it is picked at random
// from the modes near their record threshold, so two calls may differ; callers should keep the
// value, as CanPlayHub_EliteInvt does.
int PAAnnouncer::GetRepPointValue(bool showdown) const {
    const CareerFacts c = ReadCareer();
    if (!ReadRace().mStatus || !c.mTier) return 0;
    if (showdown) return CodeOfKey(kShowdownTiers, int(std::size(kShowdownTiers)), c.mTierKey);
    int candidates[4];
    int n = 0;
    // Pairs each mode with the code its line expects, which is not the mode number. If only the
    // grip and speed modes qualify, the candidates are 4 and 8 and one of them is drawn.
    static constexpr int kOrder[4][2] = {{AnnouncerInternal::kSpkGrip, 4}, {AnnouncerInternal::kSpkDrag, 1}, {AnnouncerInternal::kSpkDrift, 2}, {AnnouncerInternal::kSpkSpeed, 8}};
    for (const auto& o : kOrder)
        if (ReachesRecordThreshold(o[0])) candidates[n++] = o[1];
    return n == 0 ? 0 : candidates[SpeechRandom(n) % n];
}

// This and the other CanPlayHub_ methods use up the topic when they succeed, so call them last,
// after every condition that could still rule the line out.
bool PAAnnouncer::CanPlayHub_NO() { return TellOnce(AnnouncerInternal::Data().mOrgsToldHubNO, GetOrgBody(), true); }
bool PAAnnouncer::CanPlayHub_CrrProg() { return TellOnce(AnnouncerInternal::Data().mKingsToldHubCrrProg, GetKingsDefeated(), false); }
// Returns the code to speak, or 0 when there is none or it was told before. The list is separate
// from the one for CanPlayHub_EliteInvt.
int PAAnnouncer::CanPlayHub_SDInvite() {
    const int v = GetRepPointValue(true);
    return TellOnce(AnnouncerInternal::Data().mRepToldHubSDInvite, v, false) ? v : 0;
}
int PAAnnouncer::CanPlayHub_EliteInvt() {
    const int v = GetRepPointValue(false);
    return TellOnce(AnnouncerInternal::Data().mRepToldHubEliteInvt, v, false) ? v : 0;
}

// Finds the first opponent who was beaten in the last race, has samples and has not yet been named
// by this speaker for this topic, records the pair and returns the name. Zero means nobody
// qualifies or the pair list is full.
int PAAnnouncer::CanPlayHub_EntDefeat() {
    PersistantSpeechData& data = AnnouncerInternal::Data();
    for (const SpeechRaceOpponentInfo& o : data.mRaceOpponents) {
        if (!o.PlayerBeatInLastRaceEvent(data.mLastRanking) || !HaveSamplesForThisRacer(AnnouncerInternal::kEvDefeat, o.mName)) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), o.mName};
        if (!PairUnused(data.mDefeatPairs, pair)) continue;
        if (data.mDefeatPairs.size() >= PersistantSpeechData::kParmPairs) return 0;
        data.mDefeatPairs.push_back(pair);
        return o.mName;
    }
    return 0;
}

// Works like CanPlayHub_EntDefeat, but over the hub's named opponents and with its own pair list,
// so the two topics don't block each other.
int PAAnnouncer::CanPlayHub_Ba() {
    PersistantSpeechData& data = AnnouncerInternal::Data();
    for (const SpeechHubOpponentInfo& o : data.mNamedHubOpponents) {
        if (!HaveSamplesForThisRacer(AnnouncerInternal::kEvBa, o.mName)) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), o.mName};
        if (!PairUnused(data.mBaPairs, pair)) continue;
        if (data.mBaPairs.size() >= PersistantSpeechData::kParmPairs) return 0;
        data.mBaPairs.push_back(pair);
        return o.mName;
    }
    return 0;
}

// The three outputs are meaningful only when this returns true; on false they may hold leftovers
// from a skipped car.
bool PAAnnouncer::CanPlayHub_Cc(int& kind, int& value, int& carClass) {
    PersistantSpeechData& data = AnnouncerInternal::Data();
    NewCarFacts cars[16];
    const int n = ReadNewCars(cars, 16);
    for (int i = 0; i < n; ++i) {
        carClass = cars[i].mRacingClass >= 0 ? AnnouncerCodes::CarClass(cars[i].mRacingClass) : 0;
        const CarSpeechFacts& car = cars[i].mCar;
        if (!car.mExists) continue;
        kind = value = 0;
        // Only the first nonzero code is used, and its position gives the kind. Codes {0, 5, 7}
        // give kind 2 and value 5.
        for (int k = 0; k < 3; ++k)
            if (car.mCarCode[k] != 0) {
                kind = k + 1;
                // A first code of 1 is turned into value 0, which makes the test below skip the
                // car. Its later codes are not consulted, because the loop has already stopped.
                value = k == 0 && car.mCarCode[0] == 1 ? 0 : car.mCarCode[k];
                break;
            }
        if (kind == 0 || value == 0) continue;
        const SpeechEventParmPair pair{GetSpeakerID(), value};
        // A car already mentioned by this speaker doesn't end the search; the next car gets its
        // turn.
        if (PairUnused(data.mCcPairs, pair) && data.mCcPairs.size() < PersistantSpeechData::kParmPairs) {
            data.mCcPairs.push_back(pair);
            return true;
        }
        kind = value = carClass = 0;
    }
    return false;
}

// Room for a single car is enough, as only the presence of one matters.
bool PAAnnouncer::PlayerBringsNewCarToHub() const {
    NewCarFacts cars[1];
    return ReadNewCars(cars, 1) > 0;
}

namespace {
// Index into mTriggeredInHub for the four events limited per hub. Both callers treat -1 as "not
// tracked", which keeps it from being used as an index.
int TriggeredSlot(int event) {
    switch (event) {
    case AnnouncerInternal::kEvBa: return 0;
    case AnnouncerInternal::kEvBc: return 1;
    case AnnouncerInternal::kEvDefeat: return 2;
    case AnnouncerInternal::kEvLose: return 3;
    default: return -1;
    }
}
} // namespace

// Each slot holds just one hub key, so triggering the event in another hub makes it available
// again here.
bool PAAnnouncer::HasTriggeredInThisHub(int event) const {
    const int slot = TriggeredSlot(event);
    return slot >= 0 && u32(AnnouncerInternal::Data().mTriggeredInHub[slot]) == ReadHub().mKey;
}

// EnterHubReturn calls this only after the line was said, so a line that failed may be tried again
// in the same hub.
void PAAnnouncer::SetHubThisEventTriggeredInLast(int event) {
    const int slot = TriggeredSlot(event);
    if (slot < 0 || !ReadRace().mStatus) return;
    AnnouncerInternal::Data().mTriggeredInHub[slot] = int(ReadHub().mKey);
}

// Counts 0 to 2 pass unchanged; three or more, and negative counts, become 4.
int PAAnnouncer::GetCsisConsecPinks() const {
    const int n = AnnouncerInternal::Data().mConsecutivePinks;
    return n < 0 || n >= 3 ? 4 : n;
}

// Tells whether the winner of the last race has won once (1) or more often (2) among the hub's
// named opponents. Zero covers a winner who is not listed or has no wins recorded.
int PAAnnouncer::GetCsisFirstSub() const {
    const int w = GetCsisNamedWinnerOfLastRace();
    for (const SpeechHubOpponentInfo& o : AnnouncerInternal::Data().mNamedHubOpponents) {
        if (o.mName != w || o.mWins == 0) continue;
        return o.mWins == 1 ? 1 : 2;
    }
    return 0;
}

// Takes the first named opponent who is neither a king nor the player.
int PAAnnouncer::GetCsisTeamToTalkAbout() const {
    for (const SpeechHubOpponentInfo& o : AnnouncerInternal::Data().mNamedHubOpponents)
        if (!AnnouncerCodes::IsKing(o.mName) && o.mName != AnnouncerInternal::kPlayerName) return GetCsisRacerInfo(o.mCharacter, 1);
    return 0;
}

void PAAnnouncer::EnterHub() {
    Record(AnnouncerCall::EnterHub);
    if (!CareerRaceDay()) return;
    PersistantSpeechData& data = AnnouncerInternal::Data();
    const HubFacts hub = ReadHub();
    // The opponent list is rebuilt only when the hub changes. This must come before the greeting,
    // since the return topics read that list.
    if (u32(data.mLastHubEntered) != hub.mKey) {
        data.mLastHubEntered = int(hub.mKey);
        StoreNamedHubOpponents();
    }
    bool defeatTried = false;
    if (ReadCareer().mArrival)
        EnterHubArrival();
    else
        EnterHubReturn(defeatTried);
    // Cleared only after the greeting, because the return branch reads them. Left set, they would
    // bring the same crash up again on the next entry.
    data.mCrashRacer = data.mDamageLineChoice = data.mDamageValue = 0;
    Say(AnnouncerLine::Hub_Int_);
    // Left out when the crash topic already tried the defeat line, whether or not that line was
    // said.
    if (!defeatTried) Say(AnnouncerLine::Hub_E_, {GetOrgBody()});
    Say(AnnouncerLine::Hub_Exit_, {GetOrgBody()});
}

// Each step says its line(s) or hands on to the next; true once one is said.
bool PAAnnouncer::EnterHubArrival() {
    PersistantSpeechData& data = AnnouncerInternal::Data();
    // CanPlayHub_NO comes after the hub test so that an ordinary hub doesn't use up the
    // organisation's single telling.
    if (FirstHubInNewTier() && CanPlayHub_NO() &&
        AnnouncerInternal::Said(Say(AnnouncerLine::Hub_NO, {GetOrgBody(), GetCsisTrackRegion(), GetWinLoseRatio()})))
        return true;
    if (GetKingHubID() != 0 && data.mLastRanking == 1 && CanPlayHub_CrrProg() &&
        AnnouncerInternal::Said(Say(AnnouncerLine::Hub_CrrProg, {GetKingsDefeated()})))
        return true;
    if (ExceedSDHubRepValue())
        if (const int v = CanPlayHub_SDInvite(); v != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_SDInvite, {v}))) return true;
    if (ExceedEliteHubRepValue())
        if (const int v = CanPlayHub_EliteInvt(); v != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EliteInvt, {v}))) return true;
    if (const int sd = GetShowdownHubID(); sd != 0) {
        // Arrival sets the remembered standing to 8, the same code it speaks. EnterHubReturn
        // compares against this value to tell whether the standing has changed.
        data.mTracksOwnedSaid = 8;
        if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_SDH_, {1, sd, 8}))) return true;
    }
    if (const int king = GetKingHubID(); king != 0) {
        data.mKingsSaid = 8;
        if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Kings_, {1, king, 8}))) return true;
    }
    int kind = 0, value = 0, carClass = 0;
    // CanPlayHub_Cc records its pair, so it is tried only once the cheaper tests have passed.
    if (!ReadHub().mChallengeHub && PlayerBringsNewCarToHub() && CanPlayHub_Cc(kind, value, carClass)) {
        bool said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Ca_, {1}));
        if (kind >= 1 && kind <= 3) {
            static constexpr AnnouncerLine kCarLines[3] = {AnnouncerLine::Hub_Cc1, AnnouncerLine::Hub_Cc2, AnnouncerLine::Hub_Cc3};
            // Say stands to the left of || so that it runs even when an earlier line was already
            // said; swapping the operands would drop the later lines.
            said = AnnouncerInternal::Said(Say(kCarLines[kind - 1], {value})) || said;
        }
        said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Cd, {carClass})) || said;
        if (said) return true;
    }
    if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Aa_, {1, GetOrgBody(), GetCsisTrackRegion()}))) return true;
    Say(AnnouncerLine::Hub_Ab, {1, GetOrgBody(), GetTracksOwned(AnnouncerInternal::kEvStanding)});
    return true;
}

bool PAAnnouncer::EnterHubReturn(bool& defeatTried) {
    PersistantSpeechData& data = AnnouncerInternal::Data();
    // After a pink slip race this topic comes before all others, provided there are samples for
    // the winner.
    if (data.mPinkSlipRace) {
        const int w = GetCsisNamedWinnerOfLastRace();
        if (HaveSamplesForThisRacer(AnnouncerInternal::kEvPink, w) && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Pnk, {2, w, GetCsisConsecPinks()}))) return true;
    }
    if (const int c = data.mCrashRacer; c != 0) {
        bool said = false;
        // A damage choice replaces the crash and defeat lines with a set of damage lines. Several
        // lines may be said here, and one is enough to end the search.
        if (data.mDamageLineChoice != 0) {
            said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Ca_, {2}));
            static constexpr AnnouncerLine kDamageLines[3] = {AnnouncerLine::Hub_DamgAa1, AnnouncerLine::Hub_DamgAa2, AnnouncerLine::Hub_DamgAa3};
            if (data.mDamageLineChoice >= 1 && data.mDamageLineChoice <= 3)
                said = AnnouncerInternal::Said(Say(kDamageLines[data.mDamageLineChoice - 1], {data.mDamageValue})) || said;
            said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_DamgAb_, {data.mLastRaceMode})) || said;
        } else {
            if (HaveSamplesForThisRacer(AnnouncerInternal::kEvCrash, c)) said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EntCrash, {c}));
            if (data.mLastRanking == 1 && HaveSamplesForThisRacer(AnnouncerInternal::kEvDefeat, c)) {
                said = AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EntDefeat, {c})) || said;
                // Set without regard to whether the line was said; EnterHub uses it to drop
                // Hub_E_.
                defeatTried = true;
            }
        }
        if (said) return true;
    }
    if (const int sd = GetShowdownHubID(); sd != 0 && !ReadHub().mDominated) {
        const int t = GetTracksOwned(AnnouncerInternal::kEvShowdown);
        // Code 8 may be repeated, while others are spoken only on a change. If 4 was remembered
        // and the standing is still 4, the topic is passed over; moving to 2 brings it back.
        if (t == 8 || t != data.mTracksOwnedSaid) {
            data.mTracksOwnedSaid = t;
            if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_SDH_, {2, sd, t}))) return true;
        }
    }
    if (const int king = GetKingHubID(); king != 0) {
        // Zero means there is nothing to say about this king, and the remembered code is then left
        // alone.
        if (const int t = GetTracksOwned(AnnouncerInternal::kEvKings); t != 0) {
            data.mKingsSaid = t;
            if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Kings_, {2, king, t}))) return true;
        }
    }
    // The two invitations come in the opposite order to the arrival list, so this one wins when
    // both are due.
    if (ExceedEliteHubRepValue())
        if (const int v = CanPlayHub_EliteInvt(); v != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EliteInvt, {v}))) return true;
    if (ExceedSDHubRepValue())
        if (const int v = CanPlayHub_SDInvite(); v != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_SDInvite, {v}))) return true;
    if (!HasTriggeredInThisHub(AnnouncerInternal::kEvLose)) {
        const int w = GetCsisNamedWinnerOfLastRace();
        if (HaveSamplesForThisRacer(AnnouncerInternal::kEvLose, w) && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EntLose, {GetCsisFirstSub(), w}))) {
            SetHubThisEventTriggeredInLast(AnnouncerInternal::kEvLose);
            return true;
        }
    }
    // CanPlayHub_EntDefeat is asked last because it records the opponent it returns.
    if (!HasTriggeredInThisHub(AnnouncerInternal::kEvDefeat) && data.mLastRanking == 1)
        if (const int n = CanPlayHub_EntDefeat(); n != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_EntDefeat, {n}))) {
            SetHubThisEventTriggeredInLast(AnnouncerInternal::kEvDefeat);
            return true;
        }
    if (const int h = GetCsisHubsOwned(); h != data.mHubsOwnedCodeSaid) {
        // Stored before the line is tried, so an unsaid line isn't attempted again until the grade
        // changes.
        data.mHubsOwnedCodeSaid = h;
        if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Prog_, {GetOrgBody(), h}))) return true;
    }
    if (!data.mNamedHubOpponents.empty()) {
        // The two topics take turns: Hub_Bc is considered only on a visit after Hub_Ba has been
        // said in this hub, and only for organisation codes 1, 2 and 4.
        if (!HasTriggeredInThisHub(AnnouncerInternal::kEvBa)) {
            if (const int n = CanPlayHub_Ba(); n != 0 && AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Ba_, {2, n}))) {
                SetHubThisEventTriggeredInLast(AnnouncerInternal::kEvBa);
                return true;
            }
        } else if (const int o = GetOrgBody(); !HasTriggeredInThisHub(AnnouncerInternal::kEvBc) && (o == 1 || o == 2 || o == 4)) {
            if (AnnouncerInternal::Said(Say(AnnouncerLine::Hub_Bc, {GetCsisTeamToTalkAbout(), o}))) {
                SetHubThisEventTriggeredInLast(AnnouncerInternal::kEvBc);
                return true;
            }
        }
    }
    // The fallback when no topic was said; its result is not checked.
    Say(AnnouncerLine::Hub_Ab, {2, GetOrgBody(), GetTracksOwned(AnnouncerInternal::kEvStanding)});
    return true;
}

} // namespace Speech
