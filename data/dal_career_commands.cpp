// The career commands and what the reward commands were asked.
#include "data/dal_career_commands.h"

#include "data/dal_career.h"
#include "data/dal_game_access.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"

#include <algorithm>

namespace {

using DALGameAccess::Game;
using DALGameAccess::InFrontEnd;
using DALGameAccess::Record;

constexpr int kEntryPointQuit = 25;

// Takes a null hub and answers false, so callers can pass the current hub unchecked.
bool IsCareerRaceDay(DALGameSource& g, DALHub_t hub) {
    return hub && g.HubAttribInt(hub, DALCareer::kHubStyleKey) == DALCareer::kCareerRaceDay;
}
// A career race day that counts towards the progress.
bool IsCounted(DALGameSource& g, DALHub_t hub) {
    if (!IsCareerRaceDay(g, hub)) return false;
    // One of these attributes is enough to leave the race day out.
    for (uint32_t key : DALCareerCommands::kUncountedAttribs)
        if (g.HubAttribBool(hub, key)) return false;
    return true;
}

// A current hub that is a career hub and no challenge hub.
bool InCareerHubOf(DALGameSource& g) {
    DALHub_t hub = g.GetCurrentHub();
    return hub && DALHub::IsCareerHub() && !g.HubIsChallenge(hub);
}

// The repair percentages of damage_global, with the defaults of a missing collection.
void RepairPercentages(DALGameSource& g, float p[5]) {
    // In order: the percentages at the start and end of level 1, at the start and end of level 2,
    // and for a totalled car.
    static constexpr float kDefaults[5] = {1.0f, 3.0f, 5.0f, 7.0f, 30.0f};
    if (!g.DamagePercentages(p)) std::copy(kDefaults, kDefaults + 5, p);
}

// A statistics batch: the numbers set on it, submitted whole.
struct StatBatch {
    // Set does not check its index, so a statistic must be 0 to 31. mSet tells a value set to 0
    // from one never set. Nothing is sent until Submit is called; a batch that goes out of scope
    // is lost.
    static constexpr int kStats = 32;
    float mValues[kStats] = {};
    bool mSet[kStats] = {};
    void Set(int stat, float value) {
        mValues[stat] = value;
        mSet[stat] = true;
    }
    void Submit(DALGameSource& g) { g.SubmitStatBatch(mValues, mSet, kStats); }
};
} // namespace

namespace DALCareerCommands {

// Goes through all hubs for the organisations, then through the tiers for the dominated hubs, and
// adds the weighted parts up. Without a game only the percentage is reset; the defeat counters
// keep their values.
void CalcCareerProgression::Execute() {
    mPercentComplete = 0;
    DALGameSource* source = Game();
    if (source == nullptr) return;
    DALGameSource& g = *source;

    // An organisation counts once none of its counted race days is left undominated.
    bool orgDone[7] = {true, true, true, true, true, true, true};
    for (int i = 0; i < g.GetHubCount(); ++i) {
        DALHub_t hub = g.GetHubFromIndex(i);
        // Starts from done and looks for a reason against it, so an organisation without counted
        // race days counts as done. Bodies outside 0 to 6 are ignored.
        if (!IsCounted(g, hub) || g.HubKey(hub) == kUncountedHub || g.CareerIsHubDominated(hub)) continue;
        const int org = g.HubOrgBody(hub);
        if (org >= 0 && org < 7) orgDone[org] = false;
    }
    const int orgs = int(std::count(orgDone, orgDone + 7, true));

    int tops = 0;
    for (uint32_t tier : kTopTiers) tops += g.CareerIsTierDominated(tier);

    constexpr int kMaxTierHubs = 64;
    DALHub_t hubs[kMaxTierHubs];
    int dominatedHubs = 0;
    for (uint32_t tier : kRegularTiers) {
        const int n = g.TierHubs(tier, hubs, kMaxTierHubs);
        for (int i = 0; i < n; ++i)
            dominatedHubs += IsCounted(g, hubs[i]) && g.CareerIsHubDominated(hubs[i]) && !g.HubIsShowdown(hubs[i]);
    }
    int kings = 0;
    for (uint32_t tier : kKingTiers) {
        kings += g.CareerIsTierDominated(tier);
        // Showdown hubs are left out of the hub count in the first king tier only; the other king
        // tiers do not test for them.
        const bool showdownTier = tier == kKingTiers[0];
        const int n = g.TierHubs(tier, hubs, kMaxTierHubs);
        int dominated = 0;
        for (int i = 0; i < n; ++i)
            dominated += IsCounted(g, hubs[i]) && g.CareerIsHubDominated(hubs[i]) &&
                         !(showdownTier && g.HubIsShowdown(hubs[i]));
        dominatedHubs += std::clamp(dominated, 0, 4); // a king tier adds at most 4
    }
    // Two king tiers, 30 hubs, 4 top tiers and 3 organisations make 10 + 30 + 8 + 9 = 57. The
    // clamp keeps the sum a percentage.
    mPercentComplete = std::clamp(5 * kings + dominatedHubs + 2 * tops + 3 * orgs, 0, 100);

    mSpeedKingsDefeated = uint8_t(g.TierHubDominatedCount(kKingTiers[4]));
    mDriftKingsDefeated = uint8_t(g.TierHubDominatedCount(kKingTiers[3]));
    mGripKingsDefeated = uint8_t(g.TierHubDominatedCount(kKingTiers[1]));
    mDragKingsDefeated = uint8_t(g.TierHubDominatedCount(kKingTiers[2]));
    // A dominated top tier counts as a showdown too.
    mShowdownsDefeated = uint8_t(g.TierHubDominatedCount(kKingTiers[0]) + tops);
}

// Takes a share of the car's value that grows with the damage. Each early return leaves the cost
// at 0, which means a free repair.
void GetCarRepairCost::Execute() {
    mRepairCost = 0;
    DALGameSource* source = Game();
    if (source == nullptr) return;
    DALGameSource& g = *source;
    int allKings = 0;
    // Both tests are needed: the call can succeed with kings left to beat, and when it fails the
    // repair is charged as usual.
    if (DALCareer::GetIsAllKingsDefeated(allKings) && allKings == 1) return; // repairs are free

    float value = 0.0f;
    if (InFrontEnd()) {
        const int blueprint = g.ActiveBlueprintNumber(mCarHandle);
        if (blueprint == 3) return;
        // The front end asks for the value of the active blueprint; in a career hub the resale
        // value noted in the hub's car slots is used.
        value = float(g.CarTotalValue(mCarHandle, blueprint));
    } else {
        if (!InCareerHubOf(g)) return;
        const int player = mPlayer == -1 ? 0 : mPlayer;
        if (const DALCareerRecord* r = g.CareerRecord(); r && (player == 0 || player == 1))
            for (int slot = 0; slot < DALCareerRecord::kHubCarSlots; ++slot)
                if (r->mHubCarHandle[player][slot] == mCarHandle) {
                    // A car found in no slot keeps the value 0, and so costs nothing.
                    value = r->mHubCarResale[player][slot];
                    break;
                }
    }

    float p[5];
    RepairPercentages(g, p);
    const float d = mDamage, l1 = Tweak_Level1Damage, l2 = Tweak_Level2Damage, lt = Tweak_TotalledDamage;
    // The share rises evenly within a level and jumps between levels. With the default percentages
    // a car worth 20000 costs 2% or 400 at damage 1.5, 6% or 1200 at 2.5, and 30% or 6000 from 3.0
    // on.
    float factor = 0.0f;
    if (d < l1)
        factor = 0.0f;
    else if (d < l2)
        factor = p[0] / 100.0f + (d - l1) / (l2 - l1) * (p[1] / 100.0f - p[0] / 100.0f);
    else if (d < lt)
        factor = p[2] / 100.0f + (d - l2) / (lt - l2) * (p[3] / 100.0f - p[2] / 100.0f);
    else
        factor = p[4] / 100.0f;
    // 2147483520 is the largest float below 2^31; converting anything greater to int would be
    // undefined.
    const float raw = factor * value;
    // A car worth more than an int holds is not a car of this game: keep the cost in range.
    const int cost = raw >= 2147483520.0f ? 2147483520 : int(raw);
    // Whole division drops the last digit, so 1234 becomes 1230 and a cost under 10 becomes 0.
    mRepairCost = cost / 10 * 10;
}

void StartCareer::Execute() {
    DALGameSource* g = Game();
    if (g == nullptr) return;
    g->SetUpCarsForTheFirstChallengeHub(DALCareer::kFirstChallengeHub);
    g->SetMessageAdapterOffline();
    // The value must not be 0, which DALCareer::SetInt refuses for this flag.
    gTheDALManager.SetInt(DALCareer::kCareerStarted, 1);
    g->CareerStartNew();
}

void ResumeCareer::Execute() {
    DALGameSource* g = Game();
    if (g == nullptr) return;
    g->CareerResume();
    g->SelectCareerCar(0, 0);
    // The resumed career goes into its saved hub from the front end, as the
    // car choice sends the player in: the hub's race day opens there.
    if (g->GetCurrentHub() != nullptr)
        if (DALCareerRecord* r = g->CareerRecord()) r->mHubEntered = true;
}

void DDayFlowDone::Execute() {
    DALGameSource* g = Game();
    if (g == nullptr) return;
    // Stays -1 if the start car cannot be read, and is then stored as the handle 0xFFFFFFFF, which
    // the code below and RepairAllCarsInCareerHub take as no car.
    int car = -1;
    gTheDALManager.GetInt(DALCareer::kCareerStartCar, car);
    gTheDALManager.SetInt(DALCareer::kCar, car, 0);
    for (int i = 0; i < 5; ++i) g->AddPlayerMarker(DALCareer::kRepairMarkerKind);
    for (int i = 0; i < 5; ++i) g->AddPlayerMarker(DALCareer::kTotalledRepairMarkerKind);
    const uint32_t preset = g->PresetCarHandle(DALCareer::kCareerStartCarPreset);
    if (preset != 0xFFFFFFFFu) g->CreateCustomizableCar(preset, 0);
    g->SetUpCareerCarForTheFirstChallengeHub(DALCareer::kFirstChallengeHub);
    g->SetStat(12, 1.0f);
    if (DALCareerRecord* r = g->CareerRecord()) r->mHubEntered = true;
}

void ExitForwardFromCarSelect::Execute() {
    DALGameSource* g = Game();
    if (g == nullptr) return;
    // Noted before the race-day test, so it holds for every kind of hub; only the markers below
    // are limited to career race days.
    if (DALCareerRecord* r = g->CareerRecord()) r->mHubEntered = true;
    DALHub_t hub = g->GetCurrentHub();
    if (!IsCareerRaceDay(*g, hub)) return;
    // The hub's data says how many markers it gives; a count of 0 or less adds none.
    for (int i = g->HubAttribInt(hub, kRepairMarkerCount); i > 0; --i) g->AddPlayerMarker(DALCareer::kRepairMarkerKind);
    for (int i = g->HubAttribInt(hub, kTotalledRepairMarkerCount); i > 0; --i)
        g->AddPlayerMarker(DALCareer::kTotalledRepairMarkerKind);
}

// Repairs player 0's cars in the hub's slots. Call it while the career hub is still current:
// outside the hub and the front end the same SetFloat changes the custom race-day level instead.
// An amount of 0 also clears the stored repair cost.
void RepairAllCarsInCareerHub() {
    const DALCareerRecord* r = Record();
    if (r == nullptr) return;
    for (int slot = 0; slot < DALCareerRecord::kHubCarSlots; ++slot) {
        const uint32_t car = r->mHubCarHandle[0][slot];
        if (car != 0xFFFFFFFFu) gTheDALManager.SetFloat(DALCareer::kCarFloatDamage, 0.0f, int(car), 0);
    }
}

// Chooses the front end's entry point from the hub being left. The plain quit stands unless a hub
// that matters to the story was dominated for the first time on this visit.
void CareerHubQuitToFE::Execute() {
    int entry = kEntryPointQuit;
    DALGameSource* g = Game();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (g && IsCareerRaceDay(*g, hub)) {
        StatBatch batch;
        if (g->HubIsDominatedFirstTimeThisVisit(hub)) {
            // The last showdown, speed, drift, drag and grip hubs, with their flags and entry points.
            static constexpr uint32_t kLastHubs[5] = {0x5DD504CF, 0xF4F1EED5, 0x113C58BB, 0xCDD4355A, 0x08F5565D};
            static constexpr int kLastEntries[5] = {28, 31, 32, 33, 34};
            // King progress and the speed, drift, drag and grip king intros, with their statistics.
            static constexpr uint32_t kProgressHubs[5] = {0xB417E552, 0xFA5D360A, 0xB1C976EF, 0x882A5A72, 0x258D62FC};
            static constexpr int kProgressStats[5] = {16, 25, 24, 26, 23};
            constexpr uint32_t kKingIntroHub = 0xD8243C7C;
            const uint32_t key = g->HubKey(hub);
            for (int i = 0; i < 5; ++i) {
                if (key == kLastHubs[i]) {
                    int set = 0;
                    // The index ties the hub to its id: kLastHubs has to keep the order of ids
                    // 6030 to 6034. A flag already raised keeps the plain entry point and skips
                    // the repairs.
                    gTheDALManager.GetInt(DALCareer::kLastShowdownDefeated + i, set);
                    if (set == 0) {
                        RepairAllCarsInCareerHub();
                        gTheDALManager.SetInt(DALCareer::kLastShowdownDefeated + i, 1);
                        entry = kLastEntries[i];
                    }
                }
                if (key == kProgressHubs[i]) {
                    batch.Set(kProgressStats[i], 1.0f);
                    entry = 30;
                }
            }
            if (key == kKingIntroHub) {
                RepairAllCarsInCareerHub();
                entry = 29;
            }
        }
        // Runs on every quit from a career race day, not just after a first domination. It submits
        // a batch of its own, apart from the one here.
        CareerHubQuitToFEAchievments achievements;
        achievements.Execute();
        // Submitted before it goes, so the statistics it holds are kept.
        batch.Submit(*g);
    }
    // Kept even when there is no game to quit, so the caller can read the choice.
    mEntryPoint = entry;
    if (g) g->QuitToFE(entry);
}

void CareerHubQuitToFEAchievments::Execute() {
    DALGameSource* g = Game();
    if (g == nullptr) return;
    StatBatch batch;
    static constexpr uint32_t kTiers[7] = {0xDE21C019, 0xF4BBD847, 0xF76227D9, 0xB770D315,
                                           0x269AD4A7, 0x053833F3, 0x7CE41326};
    // Matches kTiers by position: a tier and its statistic must be moved together.
    static constexpr int kStats[7] = {13, 14, 15, 17, 18, 19, 20};
    for (int i = 0; i < 7; ++i)
        if (g->CareerIsTierUnlocked(kTiers[i])) batch.Set(kStats[i], 1.0f);
    if (g->CareerNumDominatedHubs() == g->CareerNumCareerHubs()) batch.Set(21, 1.0f);
    batch.Submit(*g);
}

// Leaves mCarHandle alone, because CarDamageInfoFromFE::Execute clears first and reads the handle
// afterwards.
void CarDamageInfo::Clear() {
    mRepairMarkers = mTotalledRepairMarkers = 0;
    mCash = mRepairCost = 0;
    mDamageLevel = 0;
}

// Cash equal to the cost is enough. The two marker kinds do not stand in for each other: a
// totalled car needs a totalled marker, whatever the number of ordinary ones.
bool CarDamageInfo::CanPay(eRepairType type) const {
    if (type == kRepairWithCash) return mCash >= mRepairCost;
    if (type != kRepairWithMarker) return false;
    return (mDamageLevel == DALCareer::kDamageTotalled ? mTotalledRepairMarkers : mRepairMarkers) > 0;
}

void CarDamageInfoFromRace::Execute() {
    Clear();
    DALGameSource* g = Game();
    if (g == nullptr || g->GetCurrentHub() == nullptr) return;
    int car = 0;
    gTheDALManager.GetInt(DALCareer::kCar, car, mPlayer);
    mCarHandle = unsigned(car);
    gTheDALManager.GetInt(DALCareer::kRepairMarkers, mRepairMarkers, mPlayer);
    gTheDALManager.GetInt(DALCareer::kTotalRepairMarkers, mTotalledRepairMarkers, mPlayer);
    float damage = 0.0f;
    mHasOpponent = g->PlayerDamage(mPlayer, damage);
    // The damage level is still 0 here, which Repair takes as nothing to do.
    if (!mHasOpponent) return;
    mDamage = damage;
    // Elsewhere cash and cost both stay 0.
    if (InCareerHubOf(*g)) {
        int cash = 0;
        gTheDALManager.GetInt(DALCareer::kCash, cash);
        mCash = unsigned(cash);
        GetCarRepairCost cost(mCarHandle, mDamage, 0);
        cost.Execute();
        mRepairCost = unsigned(cost.mRepairCost);
    }
    mDamageLevel = DALCareerHelpers::DamageFloatToLevel(mDamage);
}

void CarDamageInfoFromRace::Repair(eRepairType type) {
    DALGameSource* g = Game();
    if (g == nullptr || g->GetCurrentHub() == nullptr || mDamageLevel == 0) return;
    const bool totalled = mDamageLevel == DALCareer::kDamageTotalled;
    // On a custom race day 0 cash covers a cost of 0, so CanPay alone would allow a cash repair;
    // the hub test stops it.
    if (!CanPay(type) || (type == kRepairWithCash && !DALHub::IsCareerHub()) || !mHasOpponent) return;
    g->RepairPlayerCareerDamage(mPlayer);
    if (type == kRepairWithCash) {
        // Uses the cost noted by Execute, so the player pays the price shown. The noted values are
        // not refreshed here; only another Execute does that.
        gTheDALManager.IncrementInt(DALCareer::kCash, -int(mRepairCost));
        DALOnlineCommands::SendRVarCareerRepairCosts report{int(mRepairCost)};
        report.Execute();
    } else {
        // One at a time is the only amount the marker manager accepts in a career hub; on a custom
        // race day it lowers the player's count in the record.
        gTheDALManager.IncrementInt(totalled ? DALCareer::kTotalRepairMarkers : DALCareer::kRepairMarkers, -1, mPlayer);
    }
}

void CarDamageInfoFromFE::Execute() {
    Clear();
    DALGameSource* g = Game();
    if (!InFrontEnd()) return;
    // Asked of the marker manager directly, because outside a career hub the marker ids read the
    // record's counts.
    mRepairMarkers = g->NumMarkers(DALCareer::kRepairMarkerKind);
    mTotalledRepairMarkers = g->NumMarkers(DALCareer::kTotalledRepairMarkerKind);
    int cost = 0, cash = 0;
    gTheDALManager.GetInt(DALCareer::kCarDamageCost, cost, int(mCarHandle));
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    mRepairCost = unsigned(cost);
    mCash = unsigned(cash);
    float damage = 0.0f;
    // Reads the amount and converts it, since the level ids look at the car's record only in a
    // career hub.
    gTheDALManager.GetFloat(DALCareer::kCarFloatDamage, damage, int(mCarHandle));
    mDamageLevel = DALCareerHelpers::DamageFloatToLevel(damage);
}

void CarDamageInfoFromFE::Repair(eRepairType type) {
    if (!InFrontEnd() || mDamageLevel == 0) return;
    DALGameSource& g = *Game();
    const bool totalled = mDamageLevel == DALCareer::kDamageTotalled;
    if (!CanPay(type)) return;
    // This sets the car's stored cost to 0 as well; the payment below uses the copy Execute made
    // in mRepairCost.
    gTheDALManager.SetFloat(DALCareer::kCarFloatDamage, 0.0f, int(mCarHandle));
    if (type == kRepairWithCash) {
        gTheDALManager.IncrementInt(DALCareer::kCash, -int(mRepairCost));
        DALOnlineCommands::SendRVarCareerRepairCosts report{int(mRepairCost)};
        report.Execute();
    } else {
        // Goes straight to the marker manager, the place Execute counted them; IncrementInt would
        // lower the record's count when no career hub is current.
        g.UtilizeMarker(totalled ? DALCareer::kTotalledRepairMarkerKind : DALCareer::kRepairMarkerKind);
    }
}

} // namespace DALCareerCommands
