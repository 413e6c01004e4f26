// Slot 14: the current hub (race day) and its scores, thresholds, kinds and
// players, read through the game source (dal_game_source.h).
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

class DALHub : public DALInterface {
public:
    enum Id : int {
        kSetCurrentHub = 14000, kCurrentHubKey = 14001, kHubNameHash = 14002, kNumEvents = 14003,
        kScore = 14004, kWinCondition = 14005, kDominateCondition = 14006, kEventHash = 14007,
        kEventKey = 14008, kIsHubWon = 14009, kIsHubDominated = 14010, kIsHubWonByScore = 14011,
        kIsHubDominatedByScore = 14012, kCashRewardDominated = 14013, kCashRewardWon = 14014, kOrgId = 14015,
        kMaxCarTier = 14016, kIsKingHub = 14017, kIsChallengeHub = 14018, kIsCustomChallengeHub = 14019,
        kIsShowdownHub = 14020, kIsCustomHub = 14021, kIsCareerHub = 14022, kIsFreeStyleHub = 14023,
        kIsSplitScreenHub = 14024, kIsFirstHubForCar = 14025, kNumPlayers = 14026, kHubKey = 14027,
        kIsNewlyUnlockedHubs = 14028, kRepairMarkersFreeStyle = 14029, kEventRecordJustBroken = 14030,
        kLocalPlayerRecord = 14031, kEventId = 14032, kCurrentHubId = 14033, kEventGUID = 14034,
        kHubRecordHolder = 14035,
    };
    // Keys of the hub's gameplay collection.
    static constexpr uint32_t kAttribCashDominated = 0x2DF84207, kAttribCashWon = 0x964EAFBE,
                              kAttribDifficulty = 0x88A7E3BE, kAttribHubStyle = 0xD335030B,
                              kAttribKingHub = 0x97D64B08;
    static constexpr int kFreeStyle = 2;

    // Whether the player chose split-screen play for a hub that is not a
    // custom race day; not saved.
    static bool m_IsSplitScreen;

    explicit DALHub(int number) : DALInterface(number) {}
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;

    // The local players of the current hub (14026).
    static int GetNumPlayers();
    // Whether the current hub is neither free-style nor custom (14022).
    static bool IsCareerHub();
};
