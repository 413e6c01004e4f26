// The player's profile: its name, the jukebox, the options records, the
// race-day save counters, the race-day editor's settings, the mask of
// activated code-entry unlocks. One profile
// exists (entry 0 of spUserProfiles); it and its records belong to the
// profile file. The player car database lies in the layer above and is
// reached through the pointer that layer installs.
#pragma once
#include "save/fe_stats.h"
#include "save/jukebox.h"
#include "save/options_settings.h"

class FEPlayerCarDB;

struct RaceDaySettings {
    u8 mA = 0, mB = 0, mC = 0;
    s32 mD = 2;
    u8 mE = 0;
    void Default() { mA = 0, mB = 0, mC = 0, mD = 2, mE = 0; }
};

class UserProfile : public Uq::Memcard::IMemcardSavable {
public:
    static constexpr int kMaxProfiles = 4;
    static constexpr int kNameSize = 32;
    static constexpr u32 kDefaultNameHash = 0x393CA814; // the localised default profile name
    static UserProfile* spUserProfiles[kMaxProfiles]; // only entry 0 is ever set

    // Clears the four entries, makes the profile, defaults it and registers
    // it as "UserProfile" with the profile file; a second call keeps the first.
    static void Init();
    // Entry 0, or null.
    static UserProfile* Get() { return spUserProfiles[0]; }

    UserProfile();
    ~UserProfile() override;

    void Default();
    // The jukebox from the attribute data the first time in the run, then
    // the licensed-music player started.
    void InitPlaylist();
    void SetName(const char* name);
    const char* GetProfileName() const { return mName; }

    void SaveData(int) override;
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }

    OptionsSettings& GetOptions() { return mOptions; }
    Jukebox& GetJukebox() { return mJukebox; }
    // Null outside 0..3.
    PlayerSettings* GetPlayerSettings(int index) {
        return index >= 0 && index < OptionsSettings::kNumPlayers ? &mOptions.mPlayers[index] : nullptr;
    }
    // The statistics record (made with the profile when it is not yet).
    FE::Stats::FEStats& GetCareerStats() { return *FE::Stats::FEStats::CreateInstance(); }
    // The database of the layer above; null when none is installed.
    FEPlayerCarDB* GetPlayerCarDB() const { return sCarDB ? sCarDB() : nullptr; }
    static inline FEPlayerCarDB* (*sCarDB)() = nullptr;

    int GetNumRaceDaySaves() const { return mRaceDaySaves; }
    void SetNumRaceDaySaves(int n) { mRaceDaySaves = n; }
    int GetNumRaceDaySavesTotal() const { return mRaceDaySavesTotal; }
    void SetNumRaceDaySavesTotal(int n) { mRaceDaySavesTotal = n; }
    RaceDaySettings& GetRaceDaySettings() { return mRaceDaySettings; }
    u32 GetActivatedUnlockMask() const { return mUnlockMask; }
    void SetActivatedUnlockMask(u32 mask) { mUnlockMask = mask; }

private:
    char mName[kNameSize] = {};
    Jukebox mJukebox;
    OptionsSettings mOptions;
    s32 mRaceDaySaves = 0;
    s32 mRaceDaySavesTotal = 0;
    RaceDaySettings mRaceDaySettings;
    u32 mUnlockMask = 0;
    static inline bool sPlaylistBuilt = false;
};
