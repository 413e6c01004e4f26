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

private:
    friend class GOpponentManager;
    char mName[kNameSize] = {};
    int mOfflineID = -1;
    bool mHuman = false;
    bool mHidden = false;
    IPlayer* mPlayer = nullptr; // not owned
    int mGridNumber = kNotInGrid;
};

class GOpponentManager {
public:
    static constexpr int kMaxOpponents = 16;
    static GOpponentManager& Get();

    // Null when the table is full; the name is cut to 32 characters.
    GOpponent* CreateLocalHumanOpponent(const char* name, int offlineID);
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
