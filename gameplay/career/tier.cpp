// A tier's counts of won, dominated and record hubs and its race streaks.
#include "gameplay/career/tier.h"

#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "sim/iface/hook_call.h"

GTier::GTier(const unsigned long& key) : GProgressionActivityWrapper(u32(key)) {}

void GTier::Reset() {
    mHubsWon = mHubsDominated = mHubsRecord = 0;
    mPrevHubsWon = mPrevHubsDominated = mPrevHubsRecord = 0;
    mConsecutiveWon = mConsecutiveLost = 0;
}

// Current and previous get the same value, so a restored tier shows no fresh change. The streaks
// stay as they are and the career is not called.
void GTier::SetCounts(int won, int dominated, int record) {
    mHubsWon = mPrevHubsWon = won;
    mHubsDominated = mPrevHubsDominated = dominated;
    mHubsRecord = mPrevHubsRecord = record;
}

void GTier::IncrementHubWon() {
    // The post-increment keeps the count from just before this win: from 2, previous becomes 2 and
    // won 3; another win gives 3 and 4.
    mPrevHubsWon = mHubsWon++;
    Sim::Call(gCareerCalls.mUpdateTier, this);
}

void GTier::IncrementHubRecordReached() {
    mPrevHubsRecord = mHubsRecord++;
    Sim::Call(gCareerCalls.mUpdateTier, this);
}

void GTier::IncrementHubDominated() {
    mPrevHubsDominated = mHubsDominated++;
    Sim::Call(gCareerCalls.mUpdateTier, this);
    // Asked after the increment, so the answer can take in the hub just dominated; the fallback is
    // false.
    if (Sim::CallOr(false, gCareerCalls.mIsTierDominated, GetCollectionKey()))
        Sim::Call(gCareerCalls.mSetNewlyDominatedTier, this);
}

void GTier::ResetPrevHubData() {
    mPrevHubsWon = mHubsWon;
    mPrevHubsDominated = mHubsDominated;
    mPrevHubsRecord = mHubsRecord;
}

void GTier::IncrementConsecutiveRacesWon() {
    // A win ends the losing streak: after three losses, one win leaves 0 lost and 1 won.
    mConsecutiveLost = 0;
    ++mConsecutiveWon;
}

void GTier::IncrementConsecutiveRacesLost() {
    mConsecutiveWon = 0;
    ++mConsecutiveLost;
}

void GTier::GetHubs(std::map<u32, GHub*>& out) const {
    GKerblineGame* game = GKerblineGame::mObj;
    if (!game) return;
    for (unsigned i = 0; i < GetNumHubs(); ++i) {
        const u32 key = GetHubKey(i);
        // Entries are added without clearing the map; a key listed twice gives one entry, and hubs
        // not found are skipped.
        if (GHub* hub = game->GetHub(key)) out[key] = hub;
    }
}

void GTier::Unlock() {
    GKerblineGame* game = GKerblineGame::mObj;
    GTier* next = game ? game->GetTier(GetGameplayObj().Value<u32>(TierKeys::kUnlocksTier)) : nullptr;
    // Without the root, or a tier under the named key, nothing is unlocked. This tier itself is
    // never the one passed on unless its data names it.
    if (!next) return;
    Sim::Call(gCareerCalls.mUnlockTier, next);
    next->UnlockChildren();
}

void GTier::UnlockChildren() {
    GKerblineGame* game = GKerblineGame::mObj;
    if (!game) return;
    for (unsigned i = 0; i < GetNumHubs(); ++i) {
        GHub* hub = game->GetHub(GetHubKey(i));
        if (hub && hub->InitiallyUnlocked()) Sim::Call(gCareerCalls.mUnlockHub, hub);
    }
}

void GTier::Initialize() {
    GKerblineGame* game = GKerblineGame::mObj;
    if (!game) return;
    for (unsigned i = 0; i < GetNumHubs(); ++i) (void)game->GetHub(GetHubKey(i));
}
