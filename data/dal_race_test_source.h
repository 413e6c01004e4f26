// A settable race for the data interfaces' tests: a race status of up to six
// racer records, their drift lap scores, a current event with heat
// statistics and points, an opponent registry and a race-day record.
#pragma once
#include "data/dal_race_source.h"

#include <map>
#include <string>
#include <vector>

// Answers the race source's queries from plain public fields, so a test fills in a race and the
// data interfaces read it back. Flags such as mRaceStatus, mParameters, mRegistry, mHub and
// mProfile switch whole parts of the race off, while maps hold sparse values whose absence means
// no report or a zero. Racers go in through Add, which keeps the view list and the name list in
// step. Queries that are not overridden here keep the base class's answers of a missing object.
// The source reaches the interfaces once a test registers it with DALRace::SetSource.
struct TestRaceSource : DALRaceSource {
    struct Opponent {
        std::string mName;
        bool mLocalAI = false;
        struct Heat {
            // While this is false, HeatStat reports no statistics for the heat, whatever the other
            // fields hold.
            bool mHas = false;
            int mPosition = 0;
            float mScore = 0.0f;
            uint32_t mReason = 0;
        } mHeats[4];
        bool mHasPoints = false;
        // In the order EventPoints hands them out: ranking, damage, time.
        int mPoints[3] = {};
    };

    bool mRaceStatus = true;
    std::vector<DALRacerView> mRacers;
    // It must stay as long as mRacers, since GetRacer uses one index for both; adding racers
    // through Add keeps that true.
    std::vector<std::string> mNames; // kept beside the views: mName points into them
    // Array indexes into mRacers, not selectors or rankings. Equal values describe a race with one
    // local player.
    int mFirstLocal = 0, mLastLocal = 0;
    int mContext = 0;
    bool mParameters = true;
    int mRaceType = 1, mEventStyle = 1, mNumLaps = 3;
    float mTimeLimit = 0.0f, mRemaining = 0.0f;
    unsigned mSectors = 0;
    float mDominationPoints = 0.0f;
    std::map<std::pair<int, int>, int> mDriftLaps; // (racer, lap) -> score
    std::map<std::pair<int, int>, float> mTimeAtPercent; // (racer, percent) -> seconds
    bool mSkipFE = false, mEvent = true;
    bool mRaceCash = false;
    float mCash = 0.0f;
    bool mRegistry = true, mKing = false;
    std::map<int, Opponent> mOpponents;
    bool mHub = false, mCustomHub = false;
    std::map<uint32_t, int> mHubAttribs;
    std::map<uint32_t, int> mTrackLocations;
    std::map<uint32_t, int> mRaces; // key -> race type
    bool mProfile = true;
    // A plain record: the interface's own rules show, the record's are gameplay's.
    struct RaceDayRecord : DALRaceDayRecord {
        uint32_t mTrack = 0, mCars[5] = {};
        int mDifficulty = 0, mRepair = 0, mBackup = 0, mPlayMode = 0, mEvents = 0;
        bool mChallenge = false;
        uint32_t mKeys[8] = {};
        int mLaps[8] = {}, mHeats[8] = {};
        std::string mName;
        // Folds an event index outside 0 to 7 onto event 0, for reads and writes alike: index 9
        // reads event 0, and a write to -1 replaces event 0.
        static int At(int i) { return i >= 0 && i < 8 ? i : 0; }
        uint32_t GetTrack() const override { return mTrack; }
        void SetTrack(uint32_t t) override { mTrack = t; }
        int GetDifficulty() const override { return mDifficulty; }
        void SetDifficulty(int d) override { mDifficulty = d; }
        int GetRepairMarkers() const override { return mRepair; }
        void SetRepairMarkers(int n) override { mRepair = n; }
        // Unlike event indexes, a mode outside 0 to 4 does not fold onto slot 0; it reads 0, and
        // the setter ignores it.
        uint32_t GetCarForMode(int m) const override { return m >= 0 && m < 5 ? mCars[m] : 0; }
        void SetCarForMode(int m, uint32_t car) override {
            if (m >= 0 && m < 5) mCars[m] = car;
        }
        int GetBackupCarMode() const override { return mBackup; }
        void SetBackupCarMode(int m) override { mBackup = m; }
        bool GetChallenge() const override { return mChallenge; }
        void SetChallenge(bool on) override { mChallenge = on; }
        int GetPlayMode() const override { return mPlayMode; }
        void SetPlayMode(int m) override { mPlayMode = m; }
        int GetNumEvents() const override { return mEvents; }
        void SetNumEvents(int n) override { mEvents = n; }
        uint32_t GetEventKey(int i) const override { return mKeys[At(i)]; }
        int GetEventLaps(int i) const override { return mLaps[At(i)]; }
        int GetEventHeats(int i) const override { return mHeats[At(i)]; }
        // Leaves the event count alone, so a test that fills slots also calls SetNumEvents.
        void SetEventData(int i, uint32_t key, int laps) override {
            mKeys[At(i)] = key;
            mLaps[At(i)] = laps;
        }
        void SetSaveName(const char* n) override { mName = n ? n : ""; }
        // Starts non-empty and Clear empties it, which lets a test tell a cleared record from an
        // untouched one.
        std::string mGUID = "unset";
        void Clear() override {
            // The assignment below resets the base class's fields too, so the profile's save count
            // is carried across it.
            const int saves = mNumSaves;
            *this = RaceDayRecord();
            mNumSaves = saves;
            // Has to follow the assignment, which puts the initial text back.
            mGUID.clear();
        }
        void SetGUID(const char* g) override { mGUID = g ? g : ""; }
        void RemoveEventByIndex(int i) override {
            if (i < 0 || i >= mEvents) return;
            // Later events move up one slot: removing event 0 of 3 puts events 1 and 2 in slots 0
            // and 1, and the count becomes 2. The old key stays in slot 2, beyond the count. This
            // needs mEvents to be at most 8.
            for (int k = i + 1; k < mEvents; ++k) mKeys[k - 1] = mKeys[k], mLaps[k - 1] = mLaps[k];
            --mEvents;
        }
    } mRaceDay;

    // Adds a racer ranked by its place in the list (1 first).
    DALRacerView& Add(const char* name) {
        mNames.emplace_back(name);
        mRacers.emplace_back();
        // The size already includes the new racer, so the third one added ranks 3 and is found by
        // selector 4.
        mRacers.back().mRanking = int(mRacers.size());
        // Growing mNames can move its strings, which would leave earlier views pointing at freed
        // text, so every view is pointed at its name again.
        for (size_t i = 0; i < mRacers.size(); ++i) mRacers[i].mName = mNames[i].c_str();
        // The reference holds only until the next Add, which may reallocate mRacers.
        return mRacers.back();
    }

    bool HasRaceStatus() override { return mRaceStatus; }
    int RacerCount() override { return int(mRacers.size()); }
    bool GetRacer(int i, DALRacerView& out) override {
        if (i < 0 || i >= int(mRacers.size())) return false;
        out = mRacers[size_t(i)];
        // Takes the name from mNames again, so the result does not depend on the pointer stored in
        // the view.
        out.mName = mNames[size_t(i)].c_str();
        return true;
    }
    int LocalPlayerRacer(bool last) override { return last ? mLastLocal : mFirstLocal; }
    int RaceContext() override { return mContext; }
    bool HasRaceParameters() override { return mParameters; }
    int RaceType() override { return mParameters ? mRaceType : -1; }
    int EventStyle() override { return mEventStyle; }
    float TimeLimit() override { return mTimeLimit; }
    int NumLaps() override { return mNumLaps; }
    float RaceTimeRemaining() override { return mRemaining; }
    unsigned NumSectors() override { return mSectors; }
    float SectorDominationPoints() override { return mDominationPoints; }
    bool DriftLapScore(int racer, int lap, int& score) override {
        auto it = mDriftLaps.find({racer, lap});
        if (it == mDriftLaps.end()) return false;
        score = it->second;
        return true;
    }
    float TimeAtPercent(int racer, int percent) override {
        auto it = mTimeAtPercent.find({racer, percent});
        return it == mTimeAtPercent.end() ? 0.0f : it->second;
    }
    bool SkipFE() override { return mSkipFE; }
    bool EventExists() override { return mEvent; }
    bool EventRaceCash(float& cash) override {
        // The amount is written even when the answer is false; callers must go by the return
        // value.
        cash = mCash;
        return mRaceCash;
    }
    bool HasOpponentManager() override { return mRegistry; }
    bool OpponentExists(int id) override { return mOpponents.count(id) != 0; }
    // The existence check comes first because operator[] on the map would insert a blank opponent,
    // and the id would then count as existing.
    const char* OpponentName(int id) override { return OpponentExists(id) ? mOpponents[id].mName.c_str() : ""; }
    bool OpponentIsLocalAI(int id) override { return OpponentExists(id) && mOpponents[id].mLocalAI; }
    bool IsKingPresent() override { return mKing; }
    bool HeatStat(int id, int heat, int& position, float& score, uint32_t& reason) override {
        // The heat range is checked before the array of four is indexed.
        if (!OpponentExists(id) || heat < 0 || heat > 3 || !mOpponents[id].mHeats[heat].mHas) return false;
        const Opponent::Heat& h = mOpponents[id].mHeats[heat];
        position = h.mPosition;
        score = h.mScore;
        reason = h.mReason;
        return true;
    }
    bool EventPoints(int id, int& ranking, int& damage, int& time) override {
        if (!OpponentExists(id) || !mOpponents[id].mHasPoints) return false;
        ranking = mOpponents[id].mPoints[0];
        damage = mOpponents[id].mPoints[1];
        time = mOpponents[id].mPoints[2];
        return true;
    }
    bool CurrentHubAttribInt(uint32_t key, int& value) override {
        if (!mHub) return false;
        value = mHubAttribs.count(key) ? mHubAttribs[key] : 0;
        return true;
    }
    bool CurrentHubIsCustom() override { return mHub && mCustomHub; }
    const char* LocalizedString(uint32_t) override { return "Did not finish"; }
    bool TrackLocation(uint32_t key, int& number) override {
        auto it = mTrackLocations.find(key);
        if (it == mTrackLocations.end()) return false;
        number = it->second;
        return true;
    }
    bool RaceTypeOfKey(uint32_t key, int& type) override {
        auto it = mRaces.find(key);
        if (it == mRaces.end()) return false;
        type = it->second;
        return true;
    }
    DALRaceDayRecord* RaceDay() override { return mProfile ? &mRaceDay : nullptr; }
};
