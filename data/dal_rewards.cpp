// The rewards interface and the reward commands: the marker baskets, the
// pending push that waits for the front-end vault, and the rolls of repair,
// cash, free-car and performance-part rewards.
#include "data/dal_rewards.h"

#include "data/dal_game_source.h"
#include "foundation/base/name_hash.h"
#include "sim/sim/sim_random.h"

#include <new>
#include <utility>

namespace {

// Null when no game source is set. Each caller here checks for that before using it.
DALGameSource* RewardSource() { return DALGame::GetSource(); }

// Reward icons by marker kind 12, 15, 16, 17, 18.
uint32_t RewardIcon(int kind) {
    switch (kind) {
    case DALRewardsCommands::kCash: return bStringHashUpper("CASH_ICON");
    case DALRewardsCommands::kRepairCar: return bStringHashUpper("MARKER_REPAIR_CAR");
    case DALRewardsCommands::kRepairTotalledCar: return bStringHashUpper("MARKER_TOTAL_CAR");
    case DALRewardsCommands::kFreeCar: return bStringHashUpper("MARKER_FREE_CAR");
    case DALRewardsCommands::kFreePackage: return bStringHashUpper("MARKER_FREE_PACKAGE");
    // Zero means no icon. GetInt turns it into an unanswered read, so kChallengeCar, which has no
    // case above, gets none.
    default: return 0;
    }
}

// Sizes of the stack arrays, passed along as the maximum. The loops index by the count that comes
// back, so the source and the part list must not return more than they were given room for.
constexpr int kMaxGroupChildren = 64;
constexpr int kMaxMarkerParts = 64;

} // namespace

// a1 is a basket for kNumRewardsForLaterSelection and a marker kind for the other two ids. With no
// game source the first two still answer, with 0, and the icon needs no source at all.
int DALRewards::GetInt(int id, int& out, int a1, int a2, int a3) {
    if (!IsInterfaceValid(id, a1, a2, a3)) return 0;
    DALGameSource* g = RewardSource();
    switch (id) {
    case kNumRewardsForLaterSelection: out = g ? g->MarkersForLaterSelection(a1) : 0; return 1;
    case kHasPlayerMarker: out = g && g->NumMarkers(a1) > 0 ? 1 : 0; return 1;
    case kRewardIcon: {
        const uint32_t icon = RewardIcon(a1);
        if (icon == 0) return 0;
        out = int(icon);
        return 1;
    }
    default: return 0;
    }
}

// Constructing the event is what makes the award; nothing is left for a later dispatch to do.
// Building a second one for the same reward would award it twice.
EAwardMarker::EAwardMarker(int basket, uint32_t award, int value1, int value2)
    : Event(sizeof(EAwardMarker)), mBasket(basket), mAward(award), mValue1(value1), mValue2(value2) {
    if (DALGameSource* g = RewardSource()) g->AwardMarker(mBasket, mAward, mValue1, mValue2);
}

const EventSys::EventDefinition EAwardMarker::EventDefinition{stringhash32("EAwardMarker"), "EAwardMarker", 0, nullptr,
                                                              0, nullptr, 4};
namespace {
// Registers the definition during static initialisation. It stands below the definition because
// objects in one source file are initialised in the order they are written.
const EventSys::EventRegistration sRegisterAwardMarker(EAwardMarker::EventDefinition);
} // namespace

const char* EAwardMarker::GetEventName() const { return EventDefinition.mName; }

// Builds the event in the queue's own memory, and its constructor makes the award. The return is
// needed so that the direct call below runs just when Allocate gave no room; with both, the reward
// would be filed twice.
void EAwardMarker::Fire(int basket, uint32_t award, int value1, int value2) {
    if (void* at = EventSys::Event::Allocate(sizeof(EAwardMarker), EventSys::kQueueGeneral)) {
        new (at) EAwardMarker(basket, award, value1, value2);
        return;
    }
    if (DALGameSource* g = RewardSource()) g->AwardMarker(basket, award, value1, value2);
}

namespace DALRewardsCommands {

WaitFEVaultLoad mWaitingForVEVaule;

// Scaling example for n = 100: bits 32768 give 3276800 >> 16 = 50, and the highest, 65535, give
// 99, so n itself is not reached. The test hook is asked first and therefore also sees an n of 0
// or less.
int RewardRandom(int n) {
    if (gRandomHookForTests) return gRandomHookForTests(n);
    if (n <= 0) return 0;
    return int((Sim::GetRandom()->Generate() * unsigned(n)) >> 16); // 16 random bits scaled to [0, n)
}

void DL_RW_UtilizePlayerMarker::Execute() {
    if (DALGameSource* g = RewardSource()) g->UtilizeMarker(mKind);
}

void DL_RW_GetListOfRewards::Execute() {
    DALGameSource* g = RewardSource();
    if (g == nullptr) return;
    mCount = g->MarkersForLaterSelection(mBasket);
    // The count is held to 0 to 5 because mList has five entries. Further markers in the basket
    // are left out of the list.
    if (mCount < 0) mCount = 0;
    if (mCount > 5) mCount = 5;
    for (int i = 0; i < mCount; ++i) {
        MarkerInfo& m = mList[i];
        g->MarkerForLaterSelection(mBasket, i, m.mKind, m.mValue1, m.mValue2);
    }
}

void DL_RW_AwardChallengeCar::Execute() {
    if (DALGameSource* g = RewardSource()) g->AddMarkerForLaterSelection(mBasket, kChallengeCar, 0, 0);
}

void DL_RW_PushRewards::Execute() {
    // A push that arrives while another waits is dropped and its flags are not merged into the
    // first.
    if (mWaitingForVEVaule.mWaiting) return;
    mWaitingForVEVaule.mFlags = mFlags;
    mWaitingForVEVaule.mWaiting = true;
    mWaitingForVEVaule.mPrevious =
        gSetFEVaultLoadCallback ? gSetFEVaultLoadCallback(&PushRewardsFEVaultLoadCallBack) : nullptr;
}

// Ends the wait whether or not the load worked: the earlier callback goes back in and the slot is
// cleared, so a later push can start. A failed load gives no rewards and is not retried.
void PushRewardsFEVaultLoadCallBack(int loaded) {
    if (gSetFEVaultLoadCallback) gSetFEVaultLoadCallback(mWaitingForVEVaule.mPrevious);
    // Copied out first, because the reset on the next line sets the stored flags to 0.
    const unsigned flags = mWaitingForVEVaule.mFlags;
    mWaitingForVEVaule = WaitFEVaultLoad();
    if (!loaded) return;
    if (flags & 1u) PushRewards(1, kWinGroup);
    if (flags & 2u) PushRewards(2, kDominateGroup);
    else if (flags & 4u) PushRewards(2, kShowdownGroup);
}

// The cash children of a group, in order; at most max.
static int CashChildren(DALGameSource& g, uint32_t groupKey, uint32_t* out, int max) {
    uint32_t children[kMaxGroupChildren];
    const int count = g.GameplayChildren(groupKey, children, kMaxGroupChildren);
    int n = 0;
    for (int i = 0; i < count && n < max; ++i) {
        // A child without a name, or whose name maps to another marker kind, is skipped. For
        // children cash, repair, cash the result has two entries, and index 1 is the third child.
        const char* name = g.GameplayText(children[i], kAwardName);
        if (name != nullptr && g.MarkerFromAward(name) == kCash) out[n++] = children[i];
    }
    return n;
}

int GetNumCashRewardsFromGroup(uint32_t groupKey) {
    DALGameSource* g = RewardSource();
    uint32_t cash[kMaxGroupChildren];
    return g ? CashChildren(*g, groupKey, cash, kMaxGroupChildren) : 0;
}

// The index counts cash children alone, matching GetNumCashRewardsFromGroup. An index outside that
// count gives 0, which callers read as no reward.
uint32_t GetCashRewardFromGroupIndex(uint32_t groupKey, int index) {
    DALGameSource* g = RewardSource();
    if (g == nullptr) return 0;
    uint32_t cash[kMaxGroupChildren];
    const int n = CashChildren(*g, groupKey, cash, kMaxGroupChildren);
    return index >= 0 && index < n ? cash[index] : 0;
}

void AwardRepairMarker(uint32_t groupKey, int basket, int chance) {
    // The roll runs from 1 to 100, so a chance of 30 is met by draws 0 to 29 and a chance of 0 by
    // none. The win group gets the plain repair whatever the roll, but the number is still drawn.
    const int roll = RewardRandom(100) + 1;
    EAwardMarker::Fire(basket, roll <= chance && groupKey != kWinGroup ? kTotalRepairAward : kRepairAward, 0, 0);
}

// Gives the car one part and returns 1, or returns 0 when no slot offers any, so PushRewards can
// add up the results.
int AwardPartForCar(int basket, uint32_t car, int chance1, int chance2, int chance3, int chance4) {
    DALGameSource* g = RewardSource();
    const int roll = RewardRandom(100) + 1;
    const int chances[4] = {chance1, chance2, chance3, chance4};
    // The last chance that reaches the roll wins. With chances 100, 60, 30, 0 a roll of 45 gives
    // tier 2 and a roll of 20 tier 3. If none reaches it the tier stays 0 and the slots are still
    // asked.
    int tier = 0;
    for (int n = 1; n <= 4; ++n)
        if (chances[n - 1] >= roll) tier = n;
    if (g == nullptr || gDALVehicleCalls.mMarkerPartList == nullptr) return 0;
    // Up to 16 slots at random, then every slot in the list's order.
    constexpr int kRandomAttempts = 16, kSlots = 7;
    // The random attempts may hit the same slot twice, so the last seven visit each slot once and
    // a part on offer in just one slot is still found. They make no slot draw.
    for (int attempt = 0; attempt < kRandomAttempts + kSlots; ++attempt) {
        const int slot = kPackageSlots[attempt < kRandomAttempts ? RewardRandom(kSlots) : attempt - kRandomAttempts];
        uint32_t hashes[kMaxMarkerParts];
        int tiers[kMaxMarkerParts];
        const int count = gDALVehicleCalls.mMarkerPartList(car, slot, tier, hashes, tiers, kMaxMarkerParts);
        // Keeps the parts of the highest tier on offer, which may be below the tier asked for.
        // Tiers 1, 2, 2 leave two parts to draw from. An empty list leaves kept at 0 and the
        // search moves on.
        int best = -1, kept = 0;
        for (int i = 0; i < count; ++i) best = tiers[i] > best ? tiers[i] : best;
        uint32_t keptHashes[kMaxMarkerParts];
        for (int i = 0; i < count; ++i)
            if (tiers[i] == best) keptHashes[kept++] = hashes[i];
        if (kept == 0) continue;
        const uint32_t part = keptHashes[RewardRandom(kept)];
        // The package details are stored before Fire, which files the award at once.
        g->SetPackageMarkerInfo(basket, car, uint32_t(best), uint32_t(slot), part);
        EAwardMarker::Fire(basket, kPartAward, int(part), int(car));
        return 1;
    }
    return 0;
}

// A cash award of the group at random, fired when there is one. A group with
// no cash child draws nothing.
static void AwardRandomCash(int basket, uint32_t groupKey) {
    const int n = GetNumCashRewardsFromGroup(groupKey);
    if (n == 0) return;
    const uint32_t key = GetCashRewardFromGroupIndex(groupKey, RewardRandom(n));
    if (key != 0) EAwardMarker::Fire(basket, key, 0, 0);
}

// Rolls one basket's rewards: a repair, then a free car or cash, then parts for the hub's cars
// with cash for whatever is missing. Each step draws from the same generator, so adding, dropping
// or moving a draw changes all the later results.
void PushRewards(int basket, uint32_t groupKey) {
    DALGameSource* g = RewardSource();
    if (g == nullptr) return;
    g->ClearPackageMarkerInfo(basket);
    DALHub_t hub = g->GetCurrentHub();
    const uint32_t tier = hub ? g->HubTierKey(hub) : 0;
    // A tier of 0 also covers having no current hub. The basket's old package details are gone by
    // then, even though nothing new is awarded.
    if (tier == 0) return;
    const bool challenge = g->HubIsChallenge(hub);
    // Must run before the selected kind is read below, since that kind decides which rewards are
    // left out.
    if (groupKey == kWinGroup || g->HubIsShowdown(hub) || challenge) g->ClearWinSelectedMarker();
    const int awardChance = g->TierAttribInt(tier, kTierAwardChance);
    const int repairChance = g->TierAttribInt(tier, kTierRepairChance);
    const uint32_t* keys = groupKey == kWinGroup ? kWinPartChances : kOtherPartChances;
    int chance[4];
    for (int i = 0; i < 4; ++i) {
        chance[i] = g->HubAttribInt(hub, keys[i]);
        // -1 from the hub means it sets no chance of its own, and the tier's is used. A hub chance
        // of 0 stands.
        if (chance[i] == -1) chance[i] = g->TierAttribInt(tier, keys[i]);
    }
    const int selected = g->WinSelectedMarkerKind();
    // A repair already selected skips this step with its draw.
    if (selected != kRepairCar && selected != kRepairTotalledCar) AwardRepairMarker(groupKey, basket, repairChance);
    if (selected != kCash && selected != kFreeCar) {
        const int roll = RewardRandom(100) + 1;
        // A win group push draws this number too, but goes on to the cash branch whatever it is.
        if (awardChance >= roll && groupKey != kWinGroup) EAwardMarker::Fire(basket, kFreeCarAward, 0, 0);
        else AwardRandomCash(basket, groupKey);
    }

    uint32_t cars[5];
    int count = 0;
    for (int slot = 0; slot < 5; ++slot) {
        uint32_t handle = 0xFFFFFFFFu, name = 0;
        // Empty slots, marked by the handle 0xFFFFFFFF, are left out, so cars[0] to cars[count -
        // 1] are all real cars.
        if (g->HubCarSlot(0, 0, slot, handle, name) && handle != 0xFFFFFFFFu) cars[count++] = handle;
    }
    // Mixes the cars, which matters when there are more cars than rewards: the loop below stops
    // once enough parts are given. It takes one draw per car.
    for (int i = 0; i < count; ++i) std::swap(cars[i], cars[RewardRandom(count)]);

    const int wanted = selected == kFreePackage ? 2 : 3;
    int given = 0;
    if (!challenge)
        for (int i = 0; i < count && given < wanted; ++i)
            given += AwardPartForCar(basket, cars[i], chance[0], chance[1], chance[2], chance[3]);
    // Counts tries and not awards, so it ends even when the group has no cash child to give.
    for (; given < wanted; ++given) AwardRandomCash(basket, groupKey);
}

} // namespace DALRewardsCommands
