// GCareer: the career's durable progress: per hub whether it is unlocked,
// won, dominated and brought to its record; per tier whether it is unlocked
// and how many of its hubs were; the race counts per discipline; the visit of
// the hub the player stood in when the game was saved; and the hubs unlocked
// since the front end last looked. It decides unlocks and first wins, and
// writes and reads the career section of the saved gameplay record.
#pragma once
#include "gameplay/career/hub.h"
#include "gameplay/career/tier.h"
#include "gameplay/race/race_parameters.h"
#include "platform/os_types.h"

#include <cstddef>
#include <vector>

struct DataFault;

// Development setting: non-zero writes no career section.
extern float Tweak_DisableCareerDataSaving;

namespace CareerKeys {
inline constexpr u32 kLockedWithoutTier = 0x73A5392Au; // bool on a hub
inline constexpr u32 kNotRequired = 0xCFBB1A59u;       // bool: not needed to dominate its tier, not counted
inline constexpr u32 kNotCounted = 0xA38CE91Eu;        // bool: not counted in the career totals
inline constexpr u32 kStartHub = 0x605EDDD2u;
inline constexpr u32 kShowdownKingTier = 0xF76227D9u;
inline constexpr u32 kKingTiers[5] = {kShowdownKingTier, 0xB770D315u, 0x7CE41326u, 0x269AD4A7u, 0x053833F3u};
inline constexpr u32 kMarkerHubBig = 0xD8243C7Cu;
inline constexpr u32 kMarkerHubs[4] = {0xFA5D360Au, 0xB1C976EFu, 0x882A5A72u, 0x258D62FCu};
inline constexpr u32 kMarkerTiers[3] = {0xC48E4F03u, 0xE74EA27Bu, 0x710DC39Fu};
inline constexpr int kMarkerKindA = 15, kMarkerKindB = 16;
inline constexpr u8 kBlockMarker = 0xCE;
} // namespace CareerKeys

// What the career asks of the services around it: the marker manager that
// grants player markers, the code-entry unlocks a new career restores and the
// game flow's state. Empty entries grant nothing, restore nothing and answer
// "in game".
struct GCareerServiceCalls {
    void (*mAddPlayerMarker)(int kind, int a, int b, int basket) = nullptr;
    void (*mRestoreEntitledEggs)() = nullptr;
};
inline constinit GCareerServiceCalls gCareerServiceCalls;

struct GCareerHubEntry {
    enum Flag : u32 {
        kUnlocked = 0x2,
        kWon = 0x4,
        kDominated = 0x8,
        kRecord = 0x10,
        kIntroNIS = 0x200,
        kDelayedNIS = 0x400,
        kUnlockNIS = 0x800,
    };
    u32 mKey;
    u32 mFlags;
    u32 mBestScore; // player 0's best hub score
};
static_assert(sizeof(GCareerHubEntry) == 12 && offsetof(GCareerHubEntry, mBestScore) == 8);

struct GCareerTierEntry {
    static constexpr u32 kUnlocked = 0x2;
    u32 mKey;
    u32 mFlags;
    u32 mHubsDominated;
    u32 mHubsWon;
    u32 mHubsRecord;
};
static_assert(sizeof(GCareerTierEntry) == 20 && offsetof(GCareerTierEntry, mHubsRecord) == 16);

// The career data block (208 bytes saved): races and races won per
// discipline, the active hub's visit and the started flag.
struct GCareerData {
    static constexpr unsigned kSize = 208;
    // Pairs (races, won) in the saved order: grip, drift, drag, speed.
    u32 mModeRaces[4][2];
    GActiveHubSaveData mActiveHub;
    u8 mStarted; // the D-Day flow has finished
    u8 mPad[3];
};
static_assert(sizeof(GCareerData) == GCareerData::kSize && offsetof(GCareerData, mActiveHub) == 32 &&
              offsetof(GCareerData, mStarted) == 204);

class GCareer {
public:
    static GCareer* mObj;
    // The run's career over the game-mode root's lists; also fills the calls
    // hubs and tiers make of it.
    static void Init();
    static void Shutdown(); // tests

    // Entries for the root's hubs and tiers, in list order (none without it).
    GCareer();
    // Entries for the given keys: a career without a game-mode root (fuzzing, tests).
    GCareer(const u32* hubKeys, unsigned numHubs, const u32* tierKeys, unsigned numTiers);

    // ---- Life ----
    void BuildHubList();
    void BuildTierList();
    void ResetTierList();
    void ResetHubList();
    void ResetCareerData();
    void StartNewCareer();
    void ResumeCareer();
    bool CanResumeCareer() const { return mData.mStarted != 0; }
    void SetStarted() { mData.mStarted = 1; }
    bool HasStartupHub() const { return mData.mActiveHub.GetHubKey() != 0; }
    void ClearSavedActiveHubKey() { mData.mActiveHub = GActiveHubSaveData(); }
    void SetActiveHubKeyOnSave(bool on) { mSaveActiveHubKey = on; }
    void ClearNewTierDominated();
    void SetNewlyDominatedTier(GTier* tier) { mNewlyDominatedTier = tier; }
    GTier* GetNewlyDominatedTier() const { return mNewlyDominatedTier; }
    void SetPlayerCarDestroyed(bool destroyed) { mPlayerCarDestroyed = destroyed; }
    bool GetPlayerCarDestroyed() const { return mPlayerCarDestroyed; }

    // The hubs unlocked since the data-access layer last emptied the list.
    unsigned GetNumNewlyUnlockedHubs() const { return unsigned(mNewlyUnlocked.size()); }
    GHub* GetNewlyUnlockedHub(unsigned i) const { return i < mNewlyUnlocked.size() ? mNewlyUnlocked[i] : nullptr; }
    void ClearNewlyUnlockedHubs() { mNewlyUnlocked.clear(); }

    // ---- Queries ----
    GCareerHubEntry* GetHubSaveFromKey(unsigned long key);
    GCareerTierEntry* GetTierSaveInfoFromKey(unsigned long key);
    GCareerTierEntry* GetTierSaveInfoFromIndex(unsigned i) { return i < mTiers.size() ? &mTiers[i] : nullptr; }
    unsigned GetNumHubEntries() const { return unsigned(mHubs.size()); }
    unsigned GetNumTierEntries() const { return unsigned(mTiers.size()); }
    bool IsHubWon(const GHub* hub) { return hub && IsHubWon(hub->GetCollection()); }
    bool IsHubWon(unsigned long key) { return HubFlag(key, GCareerHubEntry::kWon); }
    bool IsHubDominated(const GHub* hub) { return hub && IsHubDominated(hub->GetCollection()); }
    bool IsHubDominated(unsigned long key) { return HubFlag(key, GCareerHubEntry::kDominated); }
    bool IsTierUnlocked(const GTier* tier) { return tier && IsTierUnlocked(tier->GetCollectionKey()); }
    bool IsTierUnlocked(unsigned long key);
    bool IsHubUnlocked(GHub* hub);
    bool IsTierDominated(unsigned long key);
    unsigned GetNumCareerHubs() const { return CountHubs(0); }
    unsigned GetNumWonHubs() const { return CountHubs(GCareerHubEntry::kWon); }
    unsigned GetNumDominatedHubs() const { return CountHubs(GCareerHubEntry::kDominated); }
    unsigned GetNumKingsDefeated() const;
    bool IsShowdownKingDefeated() const { return KingDefeated(CareerKeys::kShowdownKingTier); }
    unsigned GetNumModeRaces(GRace::Mode mode) const;
    unsigned GetNumModeRacesWon(GRace::Mode mode) const;

    // ---- Progress ----
    void CareerRaceFinished();
    // Counts a finished race of the mode; won with a winning player.
    void CountModeRace(GRace::Mode mode, bool won);
    unsigned UpdateData(GHub* hub);
    void UpdateData(GTier* tier);
    void Reset(GHub* hub);
    void UnlockHub(GHub* hub);
    void UnlockTier(GTier* tier);

    // ---- Saving ----
    // The bytes the section takes (marker to end).
    unsigned GetCareerDataSize() const;
    // Writes the section at cursor inside [buffer, buffer + size) and moves
    // cursor past it. False (nothing written) when it does not fit; true and
    // written 0 when saving is switched off.
    bool SerializeCareerData(unsigned char*& cursor, unsigned char* buffer, unsigned size, unsigned& written);
    // Reads a section from the size bytes at cursor and moves cursor past
    // it. A section without the marker, cut short or with counts its bytes
    // cannot hold is refused with the fault (reported and, when asked for,
    // copied out): the career is then reset and cursor stays.
    bool DeserializeCareerData(unsigned char*& cursor, unsigned size, DataFault* fault = nullptr);
    // The checks of DeserializeCareerData without reading anything in.
    static bool CheckCareerData(const u8* data, unsigned size, DataFault& fault);

    const GCareerData& GetData() const { return mData; }
    GCareerData& GetData() { return mData; }

private:
    bool HubFlag(unsigned long key, u32 flag);
    unsigned CountHubs(u32 flag) const;
    bool KingDefeated(u32 tierKey) const;
    static int ModeSlot(GRace::Mode mode);
    void GrantMarkers(int kindA, int kindB);

    std::vector<GCareerHubEntry> mHubs;
    std::vector<GCareerTierEntry> mTiers;
    std::vector<GHub*> mNewlyUnlocked;
    GCareerData mData = {};
    GTier* mNewlyDominatedTier = nullptr;
    bool mPlayerCarDestroyed = false;
    bool mSaveActiveHubKey = true;
};

// The damage meter's view of the racers' opponents.
class ISimable;
class GIOpponent;
GIOpponent* GetOpponentForRacer(ISimable* simable);
float GetOpponentDamage(GIOpponent* opponent);
float GetOpponentInitialDamage(GIOpponent* opponent);
