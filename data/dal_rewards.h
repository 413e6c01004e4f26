// Slot 16 and the reward commands: after a won race day the rewards are
// rolled from the current hub's and tier's chances and the reward groups,
// filed in the marker manager's baskets and announced with EAwardMarker, once
// the front-end vault (which holds the reward collections) has loaded. The
// marker manager, the collections and the hub are the game source's
// (dal_game_source.h). Every roll draws from the simulation's generator, so a
// replay rolls the same rewards.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/iface/dal_interface.h"

#include <cstdint>

class DALRewards : public DALInterface {
public:
    enum Id : int { kNumRewardsForLaterSelection = 16000, kHasPlayerMarker = 16002, kRewardIcon = 16003 };
    explicit DALRewards(int number) : DALInterface(number) {}
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
};

// Announces a reward marker: acts when fired, handing the reward collection
// (with a part reward's part id and car) to the marker manager.
class EAwardMarker : public EventSys::Event {
public:
    EAwardMarker(int basket, uint32_t award, int value1, int value2);
    const char* GetEventName() const override;
    // Made by code only: data cannot fire it.
    static const EventSys::EventDefinition EventDefinition;
    // Places one in the general queue; without an event system (before
    // start-up, in tests) the award is made all the same.
    static void Fire(int basket, uint32_t award, int value1, int value2);
    int mBasket;
    uint32_t mAward;
    int mValue1, mValue2;
};

namespace DALRewardsCommands {

// The marker kinds the rewards use.
enum : int { kCash = 12, kRepairCar = 15, kRepairTotalledCar = 16, kFreeCar = 17, kFreePackage = 18, kChallengeCar = 19 };
inline constexpr uint32_t kWinGroup = 0x090ED3E0;       // basket 1
inline constexpr uint32_t kDominateGroup = 0x91AA8510;  // basket 2
inline constexpr uint32_t kShowdownGroup = 0xDFBF952F;  // basket 2
inline constexpr uint32_t kAwardName = 0x06A077D5;      // text attribute of a reward
inline constexpr uint32_t kTotalRepairAward = 0xC056B6F6, kRepairAward = 0x35C5F78F;
inline constexpr uint32_t kFreeCarAward = 0xBD02F558, kPartAward = 0xD0C994E5;
inline constexpr uint32_t kTierAwardChance = 0xBAFADF61, kTierRepairChance = 0xD40E01C0;
inline constexpr uint32_t kWinPartChances[4] = {0xBC3BBD22, 0x5E7B4CCB, 0xFE43A8A3, 0xCF226FD0};
inline constexpr uint32_t kOtherPartChances[4] = {0x3C0C67DB, 0xD6DCC662, 0xAEC58E39, 0xCFF31925};
// The package slots part rewards are drawn from, in this order.
inline constexpr int kPackageSlots[7] = {124, 125, 147, 123, 149, 10, 131};

struct MarkerInfo {
    int mKind = 0;
    unsigned mValue1 = 0, mValue2 = 0;
};
static_assert(sizeof(MarkerInfo) == 12);

class DL_RW_UtilizePlayerMarker : public DLCommandObject {
public:
    explicit DL_RW_UtilizePlayerMarker(int kind) : mKind(kind) {}
    void Execute() override;
    int mKind;
};

class DL_RW_GetListOfRewards : public DLCommandObject {
public:
    explicit DL_RW_GetListOfRewards(int basket) : mBasket(basket) {}
    void Execute() override;
    MarkerInfo mList[5];
    int mCount = 0;
    int mBasket;
};

class DL_RW_AwardChallengeCar : public DLCommandObject {
public:
    explicit DL_RW_AwardChallengeCar(int basket) : mBasket(basket) {}
    void Execute() override;
    int mBasket;
};

// Flags: bit 0 the win group into basket 1; bit 1 the domination group, or
// else bit 2 the showdown group, into basket 2.
class DL_RW_PushRewards : public DLCommandObject {
public:
    explicit DL_RW_PushRewards(unsigned flags) : mFlags(flags) {}
    void Execute() override;
    unsigned mFlags;
};

// The pending push: one at a time, until the front-end vault reports.
using FEVaultLoadedFn = void (*)(int loaded);
struct WaitFEVaultLoad {
    bool mWaiting = false;
    FEVaultLoadedFn mPrevious = nullptr;
    unsigned mFlags = 0;
};
extern WaitFEVaultLoad mWaitingForVEVaule;
// The front-end vault's load callback, installed by the game flow above this
// layer; null, a push waits for a call its test makes.
inline FEVaultLoadedFn (*gSetFEVaultLoadCallback)(FEVaultLoadedFn callback) = nullptr;
void PushRewardsFEVaultLoadCallBack(int loaded);

int GetNumCashRewardsFromGroup(uint32_t groupKey);
uint32_t GetCashRewardFromGroupIndex(uint32_t groupKey, int index); // 0 when none
void AwardRepairMarker(uint32_t groupKey, int basket, int chance);
int AwardPartForCar(int basket, uint32_t car, int chance1, int chance2, int chance3, int chance4);
void PushRewards(int basket, uint32_t groupKey);

// A draw in [0, n) of the simulation's generator (0 for n <= 0); tests may script it.
int RewardRandom(int n);
inline int (*gRandomHookForTests)(int n) = nullptr;

} // namespace DALRewardsCommands
