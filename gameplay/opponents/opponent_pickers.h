// The opponent pickers: which characters race on a race day. A hub names its
// own opponents; the rest of the field comes from the character pool
// (collection 0xED12C9AF's Children) of those whose difficulty range covers
// the hub's. Every draw takes the one bRandom sequence, so a seeded run
// picks the same field again.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <vector>

class GHub;

namespace OpponentKeys {
inline constexpr u32 kCharacterPool = 0xED12C9AFu;      // gameplay collection
inline constexpr u32 kOpponentType = stringhash32("OpponentType"); // int32
inline constexpr u32 kSkip = 0xE70A6E27u;               // bool
inline constexpr u32 kMinDifficulty = 0x97C268E1u;      // int32
inline constexpr u32 kMaxDifficulty = 0x681B145Eu;      // int32
inline constexpr u32 kPresetRide = stringhash32("PresetRide");     // text array
inline constexpr u32 kOpponents = stringhash32("Opponents");       // on a hub: character keys
inline constexpr u32 kChancePercent = 0x617018EFu;      // u32, on a hub
inline constexpr int kTypeOrdinary = 0;
inline constexpr int kTypeChance = 2;
inline constexpr int kTypeKing = 3;
} // namespace OpponentKeys

using GCharacterKeys = std::vector<unsigned>;

// Reads of a character collection, missing attributes reading 0 or false.
namespace GCharacterAttribs {
int OpponentType(unsigned characterKey);
bool IsSkipped(unsigned characterKey);
bool CoversDifficulty(unsigned characterKey, int difficulty);
unsigned NumPresetRides(unsigned characterKey);
const char* PresetRide(unsigned characterKey, unsigned index); // null past the end
} // namespace GCharacterAttribs

// The characters of the race list that own a preset ride usable in the
// current race, in list order, each once. wheelie: the race is a drag
// wheelie race (the car must be able to wheelie).
GCharacterKeys PickUsable(const GCharacterKeys& list, int blueprintType, bool wheelie);

class GOfflineOpponentPicker {
public:
    struct Exclusion {
        unsigned mCharacterKey;
        unsigned mRideKey;
    };

    void SetupHubOpponents(GHub* hub);
    void PopulateRaceList(GHub* hub);
    GCharacterKeys PickOpponents() const;
    // Named opponents, chance pool, ordinary pool.
    GCharacterKeys GetHubOpponents() const;
    void ExcludeOpponentRide(unsigned characterKey, unsigned rideKey);
    bool CheckIfExcluded(unsigned characterKey, unsigned rideKey) const;
    // The exclusions and the king flag stay.
    void Clear();

    bool IsKingPresent() const { return mKingPresent; }
    const GCharacterKeys& GetNamed() const { return mNamed; }
    const GCharacterKeys& GetChancePool() const { return mChance; }
    const GCharacterKeys& GetPool() const { return mPool; }
    const GCharacterKeys& GetRaceList() const { return mRaceList; }

private:
    GCharacterKeys mNamed;
    GCharacterKeys mChance;
    GCharacterKeys mPool;
    std::vector<Exclusion> mExclusions;
    GCharacterKeys mRaceList;
    bool mKingPresent = false;
};

class GOnlineOpponentPicker {
public:
    virtual ~GOnlineOpponentPicker() = default;
    void SetupHubOpponents(GHub* hub);
    GCharacterKeys PickOpponents();
    GCharacterKeys GetHubOpponents() const { return mPool; }
    void Clear() { mPool.clear(); }

private:
    GCharacterKeys mPool;
};
