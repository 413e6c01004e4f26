// Opponent records: one per racer the race knows by name, human or AI. The
// race activities make a local human opponent for each local player; the
// records live in a fixed table, so making one never allocates.
#pragma once

class IPlayer;

class GOpponent {
public:
    static constexpr int kNameSize = 33; // 32 characters and the terminator

    const char* GetName() const { return mName; }
    int GetOfflineID() const { return mOfflineID; }
    bool IsHuman() const { return mHuman; }
    bool IsHidden() const { return mHidden; }
    void SetHidden(bool hidden) { mHidden = hidden; }
    // The local player bound to a human opponent; null for none.
    IPlayer* GetPlayer() const { return mPlayer; }
    void BindPlayer(IPlayer* player) { mPlayer = player; }
    // The racer index on the grid; kNotInGrid while not on it.
    static constexpr int kNotInGrid = -1;
    int GetGridNumber() const { return mGridNumber; }
    void SetGridNumber(int number) { mGridNumber = number; }

    // What the race's results and pacing read of an opponent. Until the
    // opponents build their own cars these are set by whoever puts the car
    // on the grid; a fresh opponent has no vehicle key, levels 0 and damage 0.
    enum PerformanceLevel { kPerformanceStock = 0, kPerformanceCurrent = 1, kPerformanceTop = 2 };
    unsigned GetVehicleKey() const { return mVehicleKey; }
    void SetVehicleKey(unsigned key) { mVehicleKey = key; }
    // 0..1; levels outside 0..2 read 0.
    float GetPerformanceLevel(int level) const { return level >= 0 && level < 3 ? mPerformance[level] : 0.0f; }
    void SetPerformanceLevels(float stock, float current, float top) {
        mPerformance[0] = stock;
        mPerformance[1] = current;
        mPerformance[2] = top;
    }
    float GetDynamicTargetTime() const { return mDynamicTargetTime; }
    void SetDynamicTargetTime(float seconds) { mDynamicTargetTime = seconds; }
    // 0 intact .. 4 wrecked.
    int GetDamageSeverity() const { return mDamageSeverity; }
    void SetDamageSeverity(int severity) { mDamageSeverity = severity; }
    // Every human opponent the table makes plays at this console.
    bool IsLocalHuman() const { return mHuman; }

private:
    friend class GOpponentManager;
    char mName[kNameSize] = {};
    int mOfflineID = -1;
    bool mHuman = false;
    bool mHidden = false;
    IPlayer* mPlayer = nullptr; // not owned
    int mGridNumber = kNotInGrid;
    unsigned mVehicleKey = 0;
    float mPerformance[3] = {};
    float mDynamicTargetTime = 0.0f;
    int mDamageSeverity = 0;
};

class GOpponentManager {
public:
    static constexpr int kMaxOpponents = 16;
    static GOpponentManager& Get();

    // Null when the table is full; the name is cut to 32 characters.
    GOpponent* CreateLocalHumanOpponent(const char* name, int offlineID);
    // A computer opponent; null when the table is full.
    GOpponent* CreateAIOpponent(const char* name, int offlineID);
    // Ids count up from 1 for each opponent made since the table was last emptied.
    int GetNextOfflineID() const { return mNextOfflineID; }
    void RemoveAllOpponents();
    int GetCount() const { return mCount; }
    GOpponent* GetOpponent(int i) { return i >= 0 && i < mCount ? &mOpponents[i] : nullptr; }
    // The opponent bound to the player, or null.
    GOpponent* FindByPlayer(const IPlayer* player);

private:
    GOpponent mOpponents[kMaxOpponents];
    int mCount = 0;
    int mNextOfflineID = 1;
};
