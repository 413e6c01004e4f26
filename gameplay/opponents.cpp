// The opponent table.
#include "gameplay/opponents.h"

#include <cstring>

// Keeps the opponents in one fixed table, filled from the front up to mCount, beside a counter of
// the next free offline ID; a computer opponent is made as a human one and then switched.
GOpponentManager& GOpponentManager::Get() {
    static GOpponentManager sManager;
    return sManager;
}

GOpponent* GOpponentManager::CreateLocalHumanOpponent(const char* name, int offlineID) {
    if (mCount >= kMaxOpponents) return nullptr;
    GOpponent& o = mOpponents[mCount++];
    o = GOpponent();
    std::strncpy(o.mName, name ? name : "", GOpponent::kNameSize - 1);
    o.mOfflineID = offlineID;
    o.mHuman = true;
    // Keeps the counter above the ID just used: ID 5 moves a counter of 3 to 6, while ID 2 leaves
    // it at 3.
    if (offlineID >= mNextOfflineID) mNextOfflineID = offlineID + 1;
    return &o;
}

GOpponent* GOpponentManager::CreateAIOpponent(const char* name, int offlineID) {
    GOpponent* o = CreateLocalHumanOpponent(name, offlineID);
    if (o) o->mHuman = false;
    return o;
}

void GOpponentManager::RemoveAllOpponents() {
    for (GOpponent& o : mOpponents) o = GOpponent();
    mCount = 0;
    mNextOfflineID = 1;
}

GOpponent* GOpponentManager::FindByPlayer(const IPlayer* player) {
    for (int i = 0; i < mCount; ++i)
        if (mOpponents[i].mPlayer == player) return &mOpponents[i];
    return nullptr;
}
