// The career commands the career front end, the pause and post-race screens
// and the gameplay layer run: the career progress, a car's repair cost,
// starting and resuming a career, the end of the first-day flow, a car's
// damage after a race and in the garage, leaving car select into a hub and
// quitting a hub to the front end. They read the career ids and the game
// source (dal_game_source.h). The reward commands are dal_rewards.h's.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

namespace DALOnlineCommands {
// Online reporting: absent, so they do nothing.
class SendRVarCareerRepairCosts : public DLCommandObject {
public:
    explicit SendRVarCareerRepairCosts(int amount) : mAmount(amount) {}
    void Execute() override {}
    int mAmount;
};
class SendRVarCareerWinnings : public DLCommandObject {
public:
    void Execute() override {}
};
} // namespace DALOnlineCommands

namespace DALCareerCommands {

// Tier and hub keys of the career.
inline constexpr uint32_t kRegularTiers[4] = {0x7ACAB1AF, 0x446F3129, 0xDE21C019, 0xF4BBD847};
// Showdown, grip, drag, drift, speed.
inline constexpr uint32_t kKingTiers[5] = {0xF76227D9, 0xB770D315, 0x7CE41326, 0x269AD4A7, 0x053833F3};
inline constexpr uint32_t kTopTiers[3] = {0xC48E4F03, 0xE74EA27B, 0x710DC39F};
inline constexpr uint32_t kUncountedHub = 0x605EDDD2;
// The three flags that keep a career race day out of the count.
inline constexpr uint32_t kUncountedAttribs[3] = {0x73A5392A, 0xCFBB1A59, 0xA38CE91E};
inline constexpr uint32_t kRepairMarkerCount = 0x810D614B, kTotalledRepairMarkerCount = 0xEEDBA1DB;

class CalcCareerProgression : public DLCommandObject {
public:
    void Execute() override;
    int mPercentComplete = 0;
    uint8_t mSpeedKingsDefeated = 0, mDriftKingsDefeated = 0, mGripKingsDefeated = 0, mDragKingsDefeated = 0,
            mShowdownsDefeated = 0;
};

class GetCarRepairCost : public DLCommandObject {
public:
    GetCarRepairCost(unsigned carHandle, float damage, int player)
        : mCarHandle(carHandle), mDamage(damage), mPlayer(player) {}
    void Execute() override;
    int mRepairCost = 0;
    unsigned mCarHandle;
    float mDamage;
    int mPlayer;
};

class StartCareer : public DLCommandObject {
public:
    void Execute() override;
};
class ResumeCareer : public DLCommandObject {
public:
    void Execute() override;
};
// The end of the first-day flow.
class DDayFlowDone : public DLCommandObject {
public:
    void Execute() override;
};
class ExitForwardFromCarSelect : public DLCommandObject {
public:
    void Execute() override;
};
class CareerHubQuitToFE : public DLCommandObject {
public:
    void Execute() override;
    int mEntryPoint = 0; // the entry point quit with, kept for callers and tests
};
class CareerHubQuitToFEAchievments : public DLCommandObject {
public:
    void Execute() override;
};

enum eRepairType : int { kRepairWithCash = 0, kRepairWithMarker = 1 };

// What the damage screens show of a car: the player's markers and cash, the
// car's damage level and its repair cost.
class CarDamageInfo : public DLCommandObject {
public:
    int mRepairMarkers = 0;
    int mTotalledRepairMarkers = 0;
    unsigned mCash = 0;
    int mDamageLevel = 0;
    unsigned mRepairCost = 0;

protected:
    void Clear();
    // Whether the repair can be paid: cash for the cost, or a marker of the
    // level's kind (a totalled-repair marker for a totalled car).
    bool CanPay(eRepairType type) const;
};

class CarDamageInfoFromRace : public CarDamageInfo {
public:
    explicit CarDamageInfoFromRace(int player) : mPlayer(player) {}
    void Execute() override;
    void Repair(eRepairType type);
    int mPlayer;
    float mDamage = 0.0f;
    unsigned mCarHandle = 0;
    bool mHasOpponent = false; // the player's opponent record was found
};

class CarDamageInfoFromFE : public CarDamageInfo {
public:
    explicit CarDamageInfoFromFE(unsigned carHandle) : mCarHandle(carHandle) {}
    void Execute() override;
    void Repair(eRepairType type);
    unsigned mCarHandle;
};

// Clears the damage of every car in player 0's career-hub slots.
void RepairAllCarsInCareerHub();

} // namespace DALCareerCommands
