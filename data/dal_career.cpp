// The career ids and the damage-level conversions.
#include "data/dal_career.h"

#include "data/dal_career_commands.h"
#include "data/dal_game_access.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "foundation/base/bstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// Keep the three strictly ascending: DamageFloatToLevel tests them in this order, and
// GetCarRepairCost divides by the gaps between them.
float Tweak_Level1Damage = 1.0f;
float Tweak_Level2Damage = 2.0f;
float Tweak_TotalledDamage = 3.0f;

namespace {

using DALGameAccess::Game;
using DALGameAccess::InFrontEnd;
using DALGameAccess::Record;
constexpr int kRacing = 6; // the game flow state of a race

// 6029's king hubs, in the order they are looked at.
constexpr uint32_t kKingHubs[6] = {0xB1C976EF, 0x882A5A72, 0xD8243C7C, 0xFA5D360A, 0xB417E552, 0x258D62FC};
// 6035 to 6040: king intro, speed, drift, drag and grip king intros, king progress.
constexpr uint32_t kKingIntroHubs[6] = {0xD8243C7C, 0xFA5D360A, 0xB1C976EF, 0x882A5A72, 0x258D62FC, 0xB417E552};
// 6044 to 6048: the statistics that remember the seen screens.
constexpr int kSeenStats[5] = {13, 17, 18, 19, 20};
// Nothing in this game sets it, so 6027 answers 0.
bool IsSpecialEdition = false;

// -1 is player 0; the record holds two.
int PlayerIndex(int a) { return a == -1 ? 0 : a; }
// Meant for an index that has been through PlayerIndex: a raw -1 is refused here. It guards the
// two-entry arrays of the record.
bool ValidPlayer(int p) { return p == 0 || p == 1; }

// Null both without a game and without a current hub, so a hub that is not null also proves that
// Game() can be used.
DALHub_t CurrentHub() { return Game() ? Game()->GetCurrentHub() : nullptr; }
// A current hub that is a career hub and no challenge hub.
bool InCareerHub() {
    DALHub_t hub = CurrentHub();
    return hub && DALHub::IsCareerHub() && !Game()->HubIsChallenge(hub);
}
// The car-career record holds the damage in the front end and in a career hub.
bool DamageInCarRecord() { return InFrontEnd() || InCareerHub(); }

// With evenZero a value of 0 raises the bit too; without it 0 is refused and the answer is 0.
int SetFlag(uint32_t bit, int value, bool evenZero) {
    DALCareerRecord* r = Record();
    if (r == nullptr || (value == 0 && !evenZero)) return 0;
    r->mFlags |= bit; // raised, never cleared
    return 1;
}

// The return value says whether the question could be answered, out holds the answer. It is 1 in a
// career race day other than the first challenge hub, once that first hub is won or dominated and
// until SetInt(kRaceWeekend) has raised the shown flag.
int RaceWeekendCanShow(int& out) {
    out = 0;
    DALGameSource* g = Game();
    DALHub_t hub = CurrentHub();
    DALHub_t first = g ? g->GetHub(DALCareer::kFirstChallengeHub) : nullptr;
    DALCareerRecord* r = Record();
    if (hub == nullptr || first == nullptr || r == nullptr) return 0;
    if (g->HubAttribInt(hub, DALCareer::kHubStyleKey) == DALCareer::kCareerRaceDay && first != hub &&
        (g->HubIsWon(first) || g->HubIsDominated(first)))
        out = (r->mFlags & DALCareer::kFlagRaceWeekendShown) == 0;
    return 1;
}

// Looks for a race day with the first uncounted attribute off and the second on. Without a game
// the count is 0, and the answer is still a valid 0.
int SpecialEditionHubs(int& out) {
    out = 0;
    DALGameSource* g = Game();
    const int count = g ? g->GetHubCount() : 0;
    for (int i = 0; i < count; ++i) {
        DALHub_t hub = g->GetHubFromIndex(i);
        if (hub && g->HubAttribInt(hub, DALCareer::kHubStyleKey) == DALCareer::kCareerRaceDay &&
            !g->HubAttribBool(hub, DALCareerCommands::kUncountedAttribs[0]) &&
            g->HubAttribBool(hub, DALCareerCommands::kUncountedAttribs[1]) && IsSpecialEdition) {
            out = 1;
            break;
        }
    }
    return 1;
}

// 6017 and 6018: the marker manager's markers in a career hub, else the record's count.
int* MarkerCount(int id, int player) {
    // Hands out a pointer into the record so that reading, setting and adding share one lookup.
    // Callers deal with the career hub first, since the counts are not kept here then.
    DALCareerRecord* r = Record();
    if (r == nullptr || !ValidPlayer(player)) return nullptr;
    return id == DALCareer::kRepairMarkers ? &r->mRepairMarkers[player] : &r->mTotalRepairMarkers[player];
}
// Any id but kRepairMarkers gives the totalled kind, so call it only for the two marker ids.
int MarkerKind(int id) {
    return id == DALCareer::kRepairMarkers ? DALCareer::kRepairMarkerKind : DALCareer::kTotalledRepairMarkerKind;
}

// On failure car keeps the caller's value. The player must already have been through PlayerIndex.
int CurrentCar(int player, uint32_t& car) {
    DALCareerRecord* r = Record();
    if (r == nullptr || !ValidPlayer(player)) return 0;
    car = r->mCurrentCar[player];
    return 1;
}

} // namespace

// A threshold belongs to the level it opens: with the default values 0.99 is no damage, 1.0 is
// level 1, 2.7 is level 2 and 3.0 is totalled.
int DALCareerHelpers::DamageFloatToLevel(float amount) {
    if (amount < Tweak_Level1Damage) return DALCareer::kDamageNone;
    if (amount < Tweak_Level2Damage) return DALCareer::kDamageLevel1;
    if (amount < Tweak_TotalledDamage) return DALCareer::kDamageLevel2;
    return DALCareer::kDamageTotalled;
}

// Gives the lowest amount of the level, so level to amount and back is exact, while an amount of
// 2.7 comes back as 2.0. Levels outside 1 to 3 give 0.0.
float DALCareerHelpers::DamageLevelToFloat(int level) {
    switch (level) {
    case DALCareer::kDamageLevel1: return Tweak_Level1Damage;
    case DALCareer::kDamageLevel2: return Tweak_Level2Damage;
    case DALCareer::kDamageTotalled: return Tweak_TotalledDamage;
    default: return 0.0f;
    }
}

int DALCareerHelpers::DamageVehicleDBToDALCareerLevel(int level) { return level >= 0 && level <= 3 ? level : 0; }

// This and GetCarDamageLevel call each other, but cannot loop: the call below is reached only
// outside a career hub, and GetCarDamageLevel calls back only inside one. A change to either
// condition has to keep that.
int DALCareer::GetCarFloatDamageLevel(float& out, uint32_t car, int player) {
    out = 0.0f;
    if (!InFrontEnd() && CurrentHub() == nullptr) return 0;
    if (DamageInCarRecord()) {
        // The record gives damage and cost together; the cost is not needed here.
        int cost = 0;
        return Game()->CarCareerDamage(car, out, cost) ? 1 : 0;
    }
    int level = 0;
    GetCarDamageLevel(level, car, player);
    // Custom race days keep a whole level, so the amount is one of the thresholds or 0.0.
    out = DALCareerHelpers::DamageLevelToFloat(level);
    return 1;
}

// Only a career hub leads to the car's record here. In the front end, without such a hub, the
// level comes from mCustomHubDamage, although GetCarFloatDamageLevel reads the car's record there.
// Without a record or a valid player the answer is a valid level 0.
int DALCareer::GetCarDamageLevel(int& out, uint32_t car, int player) {
    out = 0;
    int level = 0;
    if (InCareerHub()) {
        float amount = 0.0f;
        GetCarFloatDamageLevel(amount, car, player);
        level = DALCareerHelpers::DamageFloatToLevel(amount);
    } else if (DALCareerRecord* r = Record(); r && ValidPlayer(PlayerIndex(player))) {
        level = r->mCustomHubDamage[PlayerIndex(player)];
    }
    out = DALCareerHelpers::DamageVehicleDBToDALCareerLevel(level);
    return 1;
}

// Writes to the place GetCarFloatDamageLevel reads from, so the two must keep the same tests in
// the same order.
int DALCareer::SetCarFloatDamageLevel(uint32_t car, int player, float amount) {
    if (!InFrontEnd() && CurrentHub() == nullptr) return 0;
    if (DamageInCarRecord()) {
        float old = 0.0f;
        int cost = 0;
        // The read checks that the car has a record to write to; the old amount itself is not
        // used.
        if (!Game()->CarCareerDamage(car, old, cost)) return 0;
        // The read has put the stored cost in here. It must go, or a repaired car would keep its
        // old price.
        cost = 0;
        if (amount != 0.0f) {
            // The cost is worked out now and stored beside the damage; GetInt(kCarDamageCost)
            // later returns that stored number without a new calculation.
            DALCareerCommands::GetCarRepairCost c(car, amount, 0);
            c.Execute();
            cost = c.mRepairCost;
        }
        Game()->SetCarCareerDamage(car, amount, cost);
        return 1;
    }
    DALCareerRecord* r = Record();
    const int p = PlayerIndex(player);
    if (r == nullptr || !ValidPlayer(p)) return 0;
    // The fraction is lost here: 2.7 is kept as level 2.
    r->mCustomHubDamage[p] = DALCareerHelpers::DamageFloatToLevel(amount);
    return 1;
}

// Stops at the first king hub that decides the matter. An undefeated king answers 0 with success,
// even if a later hub is missing; a missing hub that is met first makes the call fail.
int DALCareer::GetIsAllKingsDefeated(int& out) {
    out = 0;
    DALGameSource* g = Game();
    if (g == nullptr) return 0;
    for (uint32_t key : kKingHubs) {
        DALHub_t hub = g->GetHub(key);
        if (hub == nullptr) return 0;
        if (!g->CareerIsHubDominated(hub) && !g->CareerIsHubWon(hub)) return 1;
    }
    out = 1;
    return 1;
}

int DALCareer::GetFloat(int id, float& out, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    DALCareerRecord* r = Record();
    switch (id) {
    case kAdaptiveDifficulty:
        if (r == nullptr) return 0;
        // The record keeps a signed 16-bit fraction of 32767. The clamp is for -32768, which would
        // otherwise come out slightly below -1.
        out = std::clamp(float(r->mAdaptiveDifficulty) / 32767.0f, -1.0f, 1.0f);
        return 1;
    case kCareerPercent: {
        // Nothing is cached: each read runs the whole calculation over the hubs and tiers.
        DALCareerCommands::CalcCareerProgression c;
        c.Execute();
        out = float(c.mPercentComplete);
        return 1;
    }
    case kGamePercent:
        if (Game() == nullptr || !Game()->HasCareer()) return 0;
        out = 0.0f;
        return 1;
    case kCurrentCarFloatDamage: {
        uint32_t car = 0;
        if (!CurrentCar(PlayerIndex(a1), car)) return 0;
        // a1 goes on as it came, since the damage functions turn -1 into player 0 themselves.
        return GetCarFloatDamageLevel(out, car, a1);
    }
    case kCarFloatDamage: return GetCarFloatDamageLevel(out, uint32_t(a1), a2);
    default: return 0;
    }
}

int DALCareer::SetFloat(int id, float value, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    DALCareerRecord* r = Record();
    switch (id) {
    case kAdaptiveDifficulty:
        if (r == nullptr) return 0;
        // Clamped before the cast, because a larger value would not fit in 16 bits. The cast cuts
        // the fraction: 0.5 is stored as 16383.
        r->mAdaptiveDifficulty = int16_t(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
        return 1;
    case kCurrentCarFloatDamage: {
        uint32_t car = 0;
        if (!CurrentCar(PlayerIndex(a1), car)) return 0;
        return SetCarFloatDamageLevel(car, a1, value);
    }
    case kCarFloatDamage: return SetCarFloatDamageLevel(uint32_t(a1), a2, value);
    default: return 0;
    }
}

namespace {
// Rows 0 to sCareerMovieCount - 1 hold the waiting names, and row 0 is the next to play.
char sCareerMovies[DALCareer::kMovieQueueSize][DALCareer::kMovieNameSize];
int sCareerMovieCount = 0;
} // namespace

bool DALCareer::QueueCareerMovie(const char* name) {
    if (name == nullptr || sCareerMovieCount >= kMovieQueueSize) return false;
    // A name longer than 63 characters is cut and still terminated, which GetString relies on when
    // it copies the row.
    std::snprintf(sCareerMovies[sCareerMovieCount++], kMovieNameSize, "%s", name);
    return true;
}

// Only the count is reset; the old names stay in their rows until new ones overwrite them.
void DALCareer::ClearCareerMovies() { sCareerMovieCount = 0; }

// Runs in stages by what an id needs: first the movie queue, then the ids answered by the game
// source or a helper, then those that read the record. A new id that uses r must come after the
// null test or make its own.
int DALCareer::GetInt(int id, int& out, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    if (id == kIsMovieToPlay) {
        out = sCareerMovieCount > 0 ? 1 : 0;
        return 1;
    }
    DALGameSource* g = Game();
    DALCareerRecord* r = Record();
    switch (id) {
    case kCareerIsActive: out = 1; return 1;
    case kNumCareerCars:
        if (g == nullptr) return 0;
        out = g->NumCareerCars();
        return 1;
    case kCareerPercent:
    case kGamePercent:
    case kCurrentCarFloatDamage:
    case kCarFloatDamage:
    case kAdaptiveDifficulty: return 0; // floats only
    case kRaceWeekend: return RaceWeekendCanShow(out);
    case kCarUnlocked: {
        int tier = 0;
        if (g == nullptr || !g->HasCareer() || !g->FrontEndCarTierIndex(uint32_t(a1), tier)) return 0;
        // The index comes from the car's data, so it is checked against the nine tiers before it
        // picks one.
        if (tier < 0 || tier >= int(std::size(kCarTiers))) return 0;
        out = g->CareerIsTierUnlocked(kCarTiers[tier]) ? 1 : 0;
        return 1;
    }
    case kCurrentCarDamageLevel: {
        uint32_t car = 0;
        if (!CurrentCar(PlayerIndex(a1), car)) return 0;
        return GetCarDamageLevel(out, car, a1);
    }
    case kCarDamageLevel: return GetCarDamageLevel(out, uint32_t(a1), a2);
    case kCarDamageCost: {
        float damage = 0.0f;
        int cost = 0;
        if (g == nullptr || !g->CarCareerDamage(uint32_t(a1), damage, cost)) {
            out = 0;
            return 0;
        }
        out = cost;
        return 1;
    }
    case kCareerStartCar:
        if (g == nullptr) return 0;
        out = int(g->PresetCarHandle(kCareerStartCarPreset));
        return 1;
    case kSpecialEditionHubs: return SpecialEditionHubs(out);
    case kCrownAnimation: out = 0; return 1;
    case kAllKingsDefeated: return GetIsAllKingsDefeated(out);
    case kCanResumeCareer:
    case kHasStartupHub:
        if (g == nullptr || !g->HasCareer()) return 0;
        out = id == kCanResumeCareer ? g->CareerCanResume() : g->CareerHasStartupHub();
        return 1;
    default: break;
    }
    if (id >= kCareerMapSeen && id <= kTunerLeaderboardSeen) {
        if (g == nullptr) return 0;
        // The ids run without a gap, so the offset picks the statistic: 6046 is offset 2,
        // statistic 18.
        out = int(g->GetStat(kSeenStats[id - kCareerMapSeen]));
        return 1;
    }
    if (id == kRepairMarkers || id == kTotalRepairMarkers) {
        if (DALHub::IsCareerHub()) {
            if (g == nullptr) return 0;
            // A career hub has one set of markers, so the player in a1 plays no part here.
            out = g->NumMarkers(MarkerKind(id));
            return 1;
        }
        int* count = MarkerCount(id, PlayerIndex(a1));
        if (count == nullptr) return 0;
        out = *count;
        return 1;
    }
    if (r == nullptr) return 0;
    switch (id) {
    case kCar: {
        const int p = PlayerIndex(a1);
        if (!ValidPlayer(p)) return 0;
        out = int(r->mCurrentCar[p]);
        return 1;
    }
    case kBin: out = r->mBin; return 1;
    // What is left to spend after the cart: 5000 with 1200 in the cart reads as 3800. SetInt and
    // IncrementInt work on the stored 5000, so do not write this number back.
    case kCash: out = r->mCash - (g ? g->CartTotal() : 0); return 1;
    case kRep: out = r->mRep; return 1;
    case kCareerStarted: out = (r->mFlags & kFlagStarted) != 0; return 1;
    case kGameOver: out = (r->mFlags & kFlagGameOver) != 0; return 1;
    case kCareerCompleted: out = (r->mFlags & kFlagCompleted) != 0; return 1;
    // a1 is a mask and the matching bits come back as they are: 6 with mask 4 gives 4, not 1.
    case kTutorial: out = r->mTutorial & a1; return 1;
    case kControllerConfigLoads: out = r->mControllerConfigLoads; return 1;
    case kFeLocation: out = r->mFeLocation; return 1;
    case kTipShown:
        if (a1 < 0 || a1 >= DALCareerRecord::kTips) return 0;
        // Eight tips share a byte: tip 10 is bit 2 of byte 1.
        out = (r->mTips[a1 / 8] >> (a1 % 8)) & 1;
        return 1;
    case kCustomizationMovieSeen: out = (r->mFlags & kFlagCustomizationMovie) != 0; return 1;
    default: break;
    }
    if (id >= kLastShowdownDefeated && id <= kLastGripKingDefeated) {
        // Ids 6030 to 6034 map to bits 5 to 9 in order, right below the customisation movie's bit
        // 10. A further id in this range would run into that bit.
        out = (r->mFlags & (kFlagLastShowdown << (id - kLastShowdownDefeated))) != 0;
        return 1;
    }
    return 0;
}

int DALCareer::SetInt(int id, int value, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    DALGameSource* g = Game();
    DALCareerRecord* r = Record();
    // These ids are requests to go to a king hub, not stored values; a value of 0 asks for nothing
    // and is refused.
    if (id >= kKingIntro && id <= kKingProgress) {
        if (value == 0) return 0;
        // Answered even when the hub slot is empty.
        if (g) {
            g->SetMessageAdapterOffline();
            g->SetCurrentHub(g->GetHub(kKingIntroHubs[id - kKingIntro]));
        }
        return 1;
    }
    if (id >= kCareerMapSeen && id <= kTunerLeaderboardSeen) {
        if (g == nullptr) return 0;
        // Whatever the value, 0 included, the screen is marked as seen.
        g->SetStat(kSeenStats[id - kCareerMapSeen], 1.0f);
        return 1;
    }
    switch (id) {
    case kCurrentCarDamageLevel: {
        uint32_t car = 0;
        if (!CurrentCar(PlayerIndex(a1), car)) return 0;
        // The level is stored as its threshold amount, so a level outside 1 to 3 repairs the car.
        SetCarFloatDamageLevel(car, a1, DALCareerHelpers::DamageLevelToFloat(value));
        return 1;
    }
    case kCarDamageLevel: SetCarFloatDamageLevel(uint32_t(a1), a2, DALCareerHelpers::DamageLevelToFloat(value)); return 1;
    case kRepairMarkers:
    case kTotalRepairMarkers: {
        // In a career hub the counts belong to the marker manager and cannot be set; IncrementInt
        // can only use one up.
        if (DALHub::IsCareerHub()) return 0;
        int* count = MarkerCount(id, PlayerIndex(a1));
        if (count == nullptr) return 0;
        *count = value;
        return 1;
    }
    default: break;
    }
    if (r == nullptr) return 0;
    switch (id) {
    case kCar: {
        const int p = PlayerIndex(a1);
        if (!ValidPlayer(p)) return 0;
        r->mCurrentCar[p] = uint32_t(value);
        return 1;
    }
    case kBin: r->mBin = uint8_t(value); return 1;
    case kCash: r->mCash = value; return 1;
    case kRep: r->mRep = value; return 1;
    case kCareerStarted: return SetFlag(kFlagStarted, value, false);
    case kRaceWeekend: return SetFlag(kFlagRaceWeekendShown, value, false);
    case kGameOver: return SetFlag(kFlagGameOver, value, false);
    // Unlike the flags above, this one and the customisation movie's are raised by a value of 0 as
    // well.
    case kCareerCompleted: return SetFlag(kFlagCompleted, value, true);
    case kCustomizationMovieSeen: return SetFlag(kFlagCustomizationMovie, value, true);
    // Adds bits to those already set and keeps the low eight; a bit cannot be taken back this way.
    case kTutorial: r->mTutorial |= uint8_t(value); return 1;
    case kTipShown:
        // The tip number comes in value here, while GetInt takes it in a1.
        if (value < 0 || value >= DALCareerRecord::kTips) return 0;
        r->mTips[value / 8] |= uint8_t(1u << (value % 8));
        return 1;
    default: break;
    }
    if (id >= kLastShowdownDefeated && id <= kLastGripKingDefeated)
        return SetFlag(kFlagLastShowdown << (id - kLastShowdownDefeated), value, false);
    return 0;
}

int DALCareer::IncrementInt(int id, int amount, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    DALGameSource* g = Game();
    DALCareerRecord* r = Record();
    if (id == kRepairMarkers || id == kTotalRepairMarkers) {
        if (DALHub::IsCareerHub()) {
            // In a career hub the marker manager holds them: only one at a time is used.
            if (g == nullptr || amount != -1 || g->NumMarkers(MarkerKind(id)) < 1) return 0;
            // The marker manager has the last word, so the answer can be 0 even though a marker
            // was counted.
            return g->UtilizeMarker(MarkerKind(id)) ? 1 : 0;
        }
        int* count = MarkerCount(id, PlayerIndex(a1));
        if (count == nullptr) return 0;
        *count += amount;
        return 1;
    }
    if (r == nullptr) return 0;
    switch (id) {
    // The amount may be negative: the repair commands pay by adding minus the cost.
    case kCash: r->mCash += amount; return 1;
    case kRep: r->mRep += amount; return 1;
    case kControllerConfigLoads: ++r->mControllerConfigLoads; return 1; // one whatever the amount
    default: return 0;
    }
}

int DALCareer::GetString(int id, char* buffer, int length, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3) || buffer == nullptr || length <= 0) return 0;
    if (id == kNameOfMovieToPlay) {
        // Also guards the move below, where a count of 0 would turn the size into a huge unsigned
        // number.
        if (sCareerMovieCount == 0) return 0;
        std::snprintf(buffer, size_t(length), "%s", sCareerMovies[0]);
        // The queue moves up a row; every row is a terminated name of its own.
        std::memmove(sCareerMovies[0], sCareerMovies[1], size_t(sCareerMovieCount - 1) * sizeof sCareerMovies[0]);
        // With one movie waiting the move above covers no rows, and this alone empties the queue.
        --sCareerMovieCount;
        return 1;
    }
    DALGameSource* g = Game();
    switch (id) {
    case kMinimapFilename: {
        const char* track = g ? g->LoadedTrackName() : nullptr;
        if (track == nullptr) return 0;
        std::snprintf(buffer, size_t(length), "MINI_MAPS\\%s_MINI_MAP.BIN", track);
        return 1;
    }
    case kProfileName:
    case kPlayerName: {
        const char* name = g ? (id == kProfileName ? g->ProfileName() : g->LocalizedString(kPlayerNameHash)) : nullptr;
        // An empty name counts as none, and the caller's buffer stays as it was.
        if (name == nullptr || *name == '\0') return 0;
        bSafeStrCpy(buffer, name, length);
        return 1;
    }
    case kCarName:
        // The name is given only during a race and only to a buffer that can take all 64 bytes, so
        // it is not cut.
        if (g == nullptr || g->GameFlowState() != kRacing || length < kCarNameSize) return 0;
        bSafeStrCpy(buffer, mCarName, length);
        return 1;
    default: return 0;
    }
}

int DALCareer::SetString(int id, const char* text, int a1, int a2, int a3, int) {
    if (!IsInterfaceValid(id, a1, a2, a3) || id != kCarName || text == nullptr) return 0;
    // A name that does not fit whole is refused, not cut.
    if (std::strlen(text) >= size_t(kCarNameSize)) return 0;
    bSafeStrCpy(mCarName, text, kCarNameSize);
    return 1;
}
