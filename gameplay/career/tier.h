// A tier of the career map: a group of hubs, with how many of them the player
// has won, dominated and brought to their record (now and before the last
// visit of the map) and the streaks of races won and lost.
#pragma once
#include "gameplay/race/race_database.h"

#include <map>

class GHub;

namespace TierKeys {
inline constexpr u32 kHubs = 0x0260968Fu;             // list of hub collection keys
inline constexpr u32 kUnlocksTier = 0xDA8CDAFBu;      // collection key
inline constexpr u32 kInitiallyUnlocked = 0xEA855EAFu; // bool, also on hubs
inline constexpr u32 kHubWonThreshold = 0xB6D66D6Au;
inline constexpr u32 kHubDominateThreshold = 0x0F539E91u;
inline constexpr u32 kHubRecordThreshold = 0xA0F0A5BCu;
} // namespace TierKeys

class GTier : public GProgressionActivityWrapper {
public:
    explicit GTier(const unsigned long& key);

    void Reset();
    void IncrementHubWon();
    void IncrementHubDominated();
    void IncrementHubRecordReached();
    void ResetPrevHubData();
    void IncrementConsecutiveRacesWon();
    void IncrementConsecutiveRacesLost();
    void ResetConsecutiveRacesWon() { mConsecutiveWon = 0; }
    void ResetConsecutiveRacesLost() { mConsecutiveLost = 0; }

    // Every hub of Hubs the game-mode root has; nothing without the root.
    void GetHubs(std::map<u32, GHub*>& out) const;
    // The tier UnlocksTier names, unlocked in the career with its children.
    void Unlock();
    // The InitiallyUnlocked hubs of Hubs, unlocked in the career in list order.
    void UnlockChildren();
    void Initialize();

    unsigned GetNumHubs() const { return GetGameplayObj().Count(TierKeys::kHubs); }
    u32 GetHubKey(unsigned i) const { return GetGameplayObj().Value<u32>(TierKeys::kHubs, i); }
    u32 GetHubWonThreshold() const { return GetGameplayObj().Value<u32>(TierKeys::kHubWonThreshold); }
    u32 GetHubDominatedThreshold() const { return GetGameplayObj().Value<u32>(TierKeys::kHubDominateThreshold); }
    u32 GetHubRecordThreshold() const { return GetGameplayObj().Value<u32>(TierKeys::kHubRecordThreshold); }

    int GetHubsWon() const { return mHubsWon; }
    int GetHubsDominated() const { return mHubsDominated; }
    int GetHubsRecord() const { return mHubsRecord; }
    int GetPrevHubsWon() const { return mPrevHubsWon; }
    int GetPrevHubsDominated() const { return mPrevHubsDominated; }
    int GetPrevHubsRecord() const { return mPrevHubsRecord; }
    int GetConsecutiveRacesWon() const { return mConsecutiveWon; }
    int GetConsecutiveRacesLost() const { return mConsecutiveLost; }
    // What a career save restores: current and previous counts both.
    void SetCounts(int won, int dominated, int record);

private:
    int mHubsWon = 0;
    int mHubsDominated = 0;
    int mHubsRecord = 0;
    int mPrevHubsWon = 0;
    int mPrevHubsDominated = 0;
    int mPrevHubsRecord = 0;
    int mConsecutiveWon = 0;
    int mConsecutiveLost = 0;
};
