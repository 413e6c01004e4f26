// A game and a race database for the race-day editor's tests: career hubs
// with listed event keys, custom hubs holding whole records, the profile's
// save count, the challenge cars' preset keys, and races by key with the
// gameplay layer's race mode of each race type.
#pragma once
#include "data/dal_race_test_source.h"
#include "data/dal_test_game.h"

#include <map>
#include <vector>

// Hubs with listed event keys and custom hubs with whole records; the
// profile's save count, the challenge cars' preset keys and the backup type.
struct RaceDayGame : FakeGame {
    std::map<uint32_t, std::vector<uint32_t>> mEventKeys; // by hub key
    std::map<uint32_t, DALHubRecord> mRecords;            // custom hubs, by hub key
    bool mHasProfile = true;
    int mSavesTotal = 0;
    std::map<uint32_t, uint32_t> mPresetKeys; // car handle -> preset key
    int mBackupType = 5;

    int HubNumEvents(DALHub_t h) override { return int(mEventKeys[H(h).mKey].size()); }
    uint32_t HubEventKey(DALHub_t h, int i) override { return mEventKeys[H(h).mKey].at(size_t(i)); }
    bool HubRecord(DALHub_t h, DALHubRecord& r) override {
        if (!H(h).mCustom) return false;
        r = mRecords[H(h).mKey];
        return true;
    }
    void LoadHubRecord(DALHub_t h, const DALHubRecord& r) override { mRecords[H(h).mKey] = r; }
    bool RaceDaySavesTotal(int& n) override {
        n = mSavesTotal;
        return mHasProfile;
    }
    void SetRaceDaySavesTotal(int n) override { mSavesTotal = n; }
    uint32_t CarPresetKey(uint32_t car) override { return mPresetKeys.count(car) ? mPresetKeys[car] : 0; }
    int BackupCarType(int, int) override { return mBackupType; }
    // Custom hubs 0-4 are the slots; any other index is the sixth hub (0xC05), index -1.
    DALHub_t GetCustomHub(int i) override { return i >= 0 && i < 5 ? FakeGame::GetCustomHub(i) : GetHub(0xC05); }
    int CustomHubIndexFromKey(uint32_t key) override {
        return key == 0xC05 ? -1 : key >= 0xC00 && key < 0xC05 ? int(key - 0xC00) : 0x7FFFFFFD;
    }
};

struct RaceDayRaces : TestRaceSource {
    std::map<uint32_t, DALEventRace> mDatabase;
    DALEventRace& Race(uint32_t key, uint32_t track, int type, uint32_t layout) {
        DALEventRace& r = mDatabase[key];
        r.mKey = key, r.mTrack = track, r.mType = type, r.mTrackLayout = layout, r.mEventHash = key ^ 0x5000;
        return r;
    }
    bool RaceFromKey(uint32_t key, DALEventRace& out) override {
        auto it = mDatabase.find(key);
        if (it == mDatabase.end()) return false;
        out = it->second;
        return true;
    }
    GRaceMode RaceModeOfType(int t) override {
        if (t >= 6 && t <= 15) return GRaceMode::Grip;
        if (t >= 0 && t <= 5) return GRaceMode::Speed;
        if (t >= 16 && t <= 22) return GRaceMode::Drag;
        if (t >= 23 && t <= 31) return GRaceMode::Drift;
        return GRaceMode::None;
    }
};

