// A hub: one race day of the career map, its collection read through its
// accessor, with the player's progress in it during a visit: scores, the best
// score and ranking of each event, the races won, the visit's status flags
// and the event being played. Custom hubs (player-made race days) carry a
// writer that holds their saved record and builds their races from it.
#pragma once
#include "gameplay/career/hub_record.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/race/race_parameters.h"

#include <map>

class GTier;
class GHub;

namespace HubKeys {
inline constexpr u32 kHubID = 0xEBDFE511u;           // text
inline constexpr u32 kTrack = 0xD5F6FDCCu;           // collection key
inline constexpr u32 kHubType = 0xD335030Bu;         // int32
inline constexpr u32 kRaces = 0x68E54E10u;           // race keys
inline constexpr u32 kEvents = 0xB4BA7399u;          // further event keys
inline constexpr u32 kWinThreshold = 0x8A2D102Cu;
inline constexpr u32 kDominateThreshold = 0x5187BF01u;
inline constexpr u32 kRecordThreshold = 0x6C6B7DB8u;
inline constexpr u32 kDifficultyLevel = 0x88A7E3BEu;
inline constexpr u32 kChallengeHub = 0x9AEAAF86u;
inline constexpr u32 kShowDownHub = 0x69DB2C6Du;
inline constexpr u32 kKingHub = 0x97D64B08u;         // one race at a time
inline constexpr u32 kDominateToUnlock = 0x6C6F052Du;
inline constexpr u32 kExitAfterRewards = 0x650BE38Eu;
inline constexpr u32 kUnlockHubs = 0x4F21C83Cu;
inline constexpr u32 kCareerMapLocation = 0x66F40B55u;
inline constexpr u32 kLocalizationTag = 0xDB89AB5Cu;
inline constexpr u32 kOrgBody = 0xB9CB167Eu;
inline constexpr u32 kOrganization = 0x439456C3u;
inline constexpr u32 kRecordHolder = 0xA71FBA02u;
inline constexpr u32 kRacerName = 0xBEAB64C5u;
inline constexpr u32 kRespawnMarker = 0x2241F4CDu;
inline constexpr u32 kSunAndSky = 0xF0DE5021u;
inline constexpr u32 kEnableSelectionSet = 0xF4540F2Eu;
inline constexpr u32 kHubOnlySelectionSet = 0x0B730889u;
inline constexpr u32 kDebugName = 0x6ADABCFAu;
inline constexpr u32 kEventID = 0xA78403ECu;
inline constexpr u32 kTrackRegion = 0xF77B36C2u;     // on a track collection
inline constexpr u32 kInitiallyUnlocked = 0xEA855EAFu;

inline constexpr int kHubTypeCareer = 6;
inline constexpr int kHubTypeCustomBit = 0x8;
inline constexpr int kHubTypeRecordableBit = 0x2;
} // namespace HubKeys

// The active hub's visit as the career save keeps it: 172 bytes of
// big-endian words.
struct GActiveHubSaveData {
    static constexpr unsigned kSize = 172;
    static constexpr unsigned kMaxEvents = 8;
    u8 mBytes[kSize] = {};
    u32 GetHubKey() const;
    void SetHubKey(u32 key);
};

// The accessor of a career element's collection.
class GCareerElement : public Attrib::Gen::gameplay {
public:
    explicit GCareerElement(u32 key) : gameplay(key, 0) {}
    GCareerElement() : gameplay(static_cast<const Attrib::Collection*>(nullptr), 0) {}
    virtual ~GCareerElement() = default;
    // The collection's DebugName; "" when missing.
    virtual const char* GetName() const;

protected:
    bool mFlag = false;
};

class GHubWriter {
public:
    explicit GHubWriter(GHub* hub) : mHub(hub) {}
    void LoadCustomizationData(const Gameplay::GHubRecord& record);
    void LoadEventData();
    void ClearCustomizations() { mRecord.Clear(); }
    Gameplay::GHubRecord GetRecord() const { return mRecord; }

private:
    Gameplay::GHubRecord mRecord;
    GHub* mHub;
};

class GHub : public GCareerElement {
public:
    static constexpr unsigned kMaxWonRaces = 8;
    static constexpr unsigned kNumPlayers = 2;
    enum StatusFlag : u32 {
        kPractice = 0x1,
        kWonThisVisit = 0x4,
        kDominatedThisVisit = 0x8,
        kRecordThisVisit = 0x10,
        kWonFirstTime = 0x20,
        kDominatedFirstTime = 0x40,
        kRecordFirstTime = 0x80,
        kTrackRecordBroken = 0x100,
    };
    enum CareerFlag : int { kDoneIntroNIS = 0x200, kDoneDelayedNIS = 0x400, kDoneUnlockNIS = 0x800 };

    static bool sDontResetScore;
    // The hub-world car operations, the game-mode root's; null without a root.
    static class GHubSimHelper* mHubSimHelper;

    explicit GHub(const unsigned long& key);
    // A new collection of class gameplay keyed by the name, cloned from the
    // template, under the template's parent, with hub_id the name. The
    // collection outlives this object (the class holds it).
    GHub(const Attrib::Instance* templ, const char* name);
    ~GHub() override;
    GHub(const GHub&) = delete;
    GHub& operator=(const GHub&) = delete;

    // ---- Identity ----
    const char* GetHubID() const;
    const char* GetTrackName() const;
    u32 GetTrack() const { return Value<u32>(HubKeys::kTrack); }
    int GetHubType() const { return Value<s32>(HubKeys::kHubType); }
    bool IsCareerHub() const { return GetHubType() == HubKeys::kHubTypeCareer; }
    bool IsCustomHub() const { return (GetHubType() & HubKeys::kHubTypeCustomBit) != 0; }
    bool IsChallenge() const { return Value<bool>(HubKeys::kChallengeHub); }
    bool IsShowdown() const { return Value<bool>(HubKeys::kShowDownHub); }
    bool IsKingHub() const { return Value<bool>(HubKeys::kKingHub); }
    bool InitiallyUnlocked() const { return Value<bool>(HubKeys::kInitiallyUnlocked); }
    // The map's custom race-day slots place their hubs themselves (16-20).
    int GetHubTierLocation() const { return mTierLocation >= 0 ? mTierLocation : Value<s32>(HubKeys::kCareerMapLocation); }
    void SetHubTierLocation(int location) { mTierLocation = location; }
    GTier* GetTier() const { return mTier; }
    void SetTier(GTier* tier) { mTier = tier; }
    u32 GetLocalizationNameHash() const;
    u32 GetRecordHolder() const;
    const char* GetOrgBody() const;
    // The organising body's number, 0 to 6; -1 for a body named otherwise.
    int GetOrgBodyNumber() const;
    int GetDifficultyLevel() const { return Value<s32>(HubKeys::kDifficultyLevel); }
    u32 GetRespawnMarker() const { return Value<u32>(HubKeys::kRespawnMarker); }
    int GetSelectedEventIndex() const { return mSelectedEventIndex; }
    void SetSelectedEventIndex(int index) { mSelectedEventIndex = index; }
    u32 GetSelectedEventKey() const { return mSelectedEventKey; }
    void SetSelectedEventKey(u32 key) { mSelectedEventKey = key; }
    u32 GetRunningEventKey() const { return mRunningEventKey; }
    GHubWriter* GetWriter() const { return mWriter; }

    // ---- Scores and progress ----
    void AppendScore(int player, unsigned points);
    unsigned GetScore(int player) const;
    u32 GetWinThreshold() const { return Value<u32>(HubKeys::kWinThreshold); }
    u32 GetDominateThreshold() const { return Value<u32>(HubKeys::kDominateThreshold); }
    u32 GetRecordThreshold() const;
    static float GetDifficultyPercent(int difficulty);
    bool IsWon() const;
    bool IsDominated() const;
    bool IsRecordBeat() const;
    void SetEventData(unsigned eventKey, unsigned score, unsigned ranking);
    unsigned GetEventScore(u32 key) const;
    unsigned GetEventRanking(u32 key) const;
    bool IsEventRaced(u32 key) const { return mEventRankings.count(key) != 0; }
    bool HasRaceBeenWon(u32 key) const;
    void SetRaceWon(u32 key);
    bool HaveAllRacesBeenWon() const;
    bool HasTrackRecordBeenBroken() const { return (mFlags & kTrackRecordBroken) != 0; }
    void SetTrackRecordHasBeenBroken() { mFlags |= kTrackRecordBroken; }
    void ClearTrackRecordHasBeenBroken() { mFlags &= ~u32(kTrackRecordBroken); }
    bool IsWonFirstTime_ThisVisit() const { return (mFlags & kWonFirstTime) != 0; }
    bool IsDominatedFirstTime_ThisVisit() const { return (mFlags & kDominatedFirstTime) != 0; }
    void SetPracticeMode(bool on) { mFlags = on ? mFlags | kPractice : mFlags & ~u32(kPractice); }
    bool GetPracticeMode() const { return (mFlags & kPractice) != 0; }
    u32 GetStatusFlags() const { return mFlags; }
    void SetStatusFlags(u32 flags) { mFlags = flags; }
    void IncrementEventCount() { ++mEventCount; }
    unsigned GetEventCount() const { return mEventCount; }
    bool Unlock(bool giveRewards);
    bool GetExitAfterRewards() const;

    // ---- Events ----
    unsigned GetNumEvents(bool all) const;
    u32 GetEventKey(unsigned index, bool all) const;
    unsigned GetEventIndex(u32 key) const;
    const char* GetEventIDFromKey(u32 key) const;
    const char* GetEventID(unsigned index) const { return GetEventIDFromKey(GetEventKey(index, false)); }
    u32 GetEventHash(unsigned index) const;
    void StartEventFromIndex(unsigned index);
    // The key written back: the event activity's key (the key itself until the
    // event system picks one).
    void StartEventFromKey(u32& key);
    void StartCurrentEvent();
    // False (nothing started) when the running event names no race for the heat.
    bool StartRace(unsigned heat);

    // ---- Visit ----
    void Reset();
    void OnEnterHubSelect();
    // Every player's hub-world car made (or kept) as the career's car at the
    // respawn marker, the front end told (MHubCarChanged).
    void UpdateCars();
    // The player's car (kNoCar: the career's car) made the career's car and
    // put at the respawn marker.
    void SetupPlayerCar(unsigned carHandle, int player);
    void OnExitHubSelect(bool) {}
    void Prepare();
    void Cleanup();
    void UpdateSunAndSky();
    int GetSunAndSkyIndex() const { return mSunAndSkyIndex; }
    void DoTutorial();
    bool IsCareerFlagSet(int mask) const;
    void SetCareerFlag(int mask);

    // ---- Saving ----
    void Save(GActiveHubSaveData& data) const;
    void Load(const GActiveHubSaveData& data);

    // ---- Custom hubs ----
    Gameplay::GHubRecord GetCustomizationData() const;
    void LoadCustomizationData(const Gameplay::GHubRecord& record);
    void ClearCustomizations();
    void SetTrack(unsigned long key);
    void AddEvent(unsigned long raceKey, unsigned laps, unsigned heats, unsigned index);

private:
    void ClearFields();
    u32 ListEntry(u32 key, unsigned i) const { return Value<u32>(key, i); }
    void EmptyList(u32 key);

    u32 mFlags = 0;
    u32 mScores[kNumPlayers] = {};
    u32 mEventCount = 0;
    u32 mRunningEventKey = 0;
    u32 mSelectedEventKey = 0;
    s32 mSelectedEventIndex = 0;
    GTier* mTier = nullptr;
    GHubWriter* mWriter = nullptr; // custom hubs only; kept for the run
    std::map<u32, u32> mEventScores;
    std::map<u32, u32> mEventRankings;
    s32 mSunAndSkyIndex = -1;
    s32 mTierLocation = -1; // -1: the collection's
    u32 mRacesWon[kMaxWonRaces] = {};
};
