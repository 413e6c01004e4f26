// The race runtime as the race activities, the players and the cinematics
// reach it: the race parameters' variant, the racers with their opponent
// records and groups, and the loading flags. GRaceStatus::fObj is null
// outside a race; nothing makes one until the race runtime comes.
#pragma once
#include "gameplay/race/race_parameters.h"

class ISimable;
class GOpponent;
class GRaceBin;

struct GRacerInfo {
    ISimable* mSimable = nullptr;  // not owned; null while the racer has no car
    GOpponent* mOpponent = nullptr; // not owned; null for none
    int mGroup = 0;
};

class GRaceStatus {
public:
    static constexpr int kMaxRacers = 8;
    static GRaceStatus* fObj; // null outside a race; not owned by the pointer's readers

    GRaceStatus() { fObj = this; }
    ~GRaceStatus() {
        if (fObj == this) fObj = nullptr;
    }
    GRaceStatus(const GRaceStatus&) = delete;
    GRaceStatus& operator=(const GRaceStatus&) = delete;

    int GetRacerCount() const { return mRacerCount; }
    // Null outside 0..count-1.
    GRacerInfo* GetRacerInfoByIndex(int i) { return i >= 0 && i < mRacerCount ? &mRacers[i] : nullptr; }
    // False when the racer table is full.
    bool AddRacer(const GRacerInfo& racer);

    GRaceParameters* GetRaceParameters() const { return mRaceParameters; }
    void SetRaceParameters(GRaceParameters* parameters) { mRaceParameters = parameters; }
    bool IsLoading() const { return mAudioLoading || mModelsLoading; }
    bool IsAudioLoading() const { return mAudioLoading; }
    bool IsModelsLoading() const { return mModelsLoading; }
    // 3: adaptive difficulty on.
    int GetRaceContext() const { return mRaceContext; }
    // Free roaming: no race is being run.
    bool IsFreeRoaming() const { return mRaceParameters == nullptr; }
    // Racing ends: no current race, the career context. (The race runtime adds
    // the rest of the hand-over to roaming.)
    void SetRoaming() {
        mRaceParameters = nullptr;
        mRaceContext = GRace::kRaceContext_Career;
    }
    void SetRaceContext(int context) { mRaceContext = context; }
    // The race bin the player is in; null for none.
    GRaceBin* GetCurrentBin() const { return mCurrentBin; }
    void SetCurrentBin(GRaceBin* bin) { mCurrentBin = bin; }

    bool mAudioLoading = false;
    bool mModelsLoading = false;
    bool mNotifyLoadingFinishedPending = false; // the race script is yet to hear that loading finished
    int mRaceContext = 0;

private:
    GRacerInfo mRacers[kMaxRacers] = {};
    int mRacerCount = 0;
    GRaceParameters* mRaceParameters = nullptr; // not owned
    GRaceBin* mCurrentBin = nullptr;             // the race database's
};
