/*
 * Plays the map's hub reveals as a state machine that Update polls. Create collects the hubs
 * through the data command, the constructor resets their looks, and Update does nothing until
 * Start has set the first state. Each Update call handles one state and returns, so a state
 * entered in one call is acted on in the next at the earliest. Waits are measured from mTime,
 * which is restamped as the sequence moves on. The ordinary hubs and the king tiers share mList
 * and mNode as their cursor, and a run ends in Finish, which gives the map back to its target.
 */
#include "fe/career/hub_unlock_anim.h"

#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"

// Returns a controller even for null tiers, with empty results, so the thing to test is
// HubsToAnimate and not the pointer. The caller owns it.
FEHubAnimController* FEHubAnimController::Create(FEHubAnimTarget* target, std::vector<FEMapTier*>* tiers) {
    FEHubUnlocks unlocks;
    if (tiers != nullptr) {
        DALHubCommands::GetNewlyUnlockedHubs command(tiers, false);
        gTheDALManager.HandleCommand(&command, -1);
        unlocks.mUnlocked = command.mUnlocked;
        unlocks.mKingTier = command.mUnlockedRecord;
        unlocks.mCompleted = command.mCountsRoseHub;
        unlocks.mShowdown = command.mFeaturedHub;
    }
    return new FEHubAnimController(target, unlocks);
}

FEHubAnimController::FEHubAnimController(FEHubAnimTarget* target, const FEHubUnlocks& unlocks)
    : mTarget(target), mUnlocks(unlocks) {
    // With nothing to play the target is not touched at all, so the navigation stays as it was.
    if (!HubsToAnimate()) return;
    mTarget->AnimHideNavigation();
    mTarget->AnimRestoreHubs();
    // Every hub to be revealed stays hidden until its turn.
    for (const std::vector<FEMapHub*>* list : {&mUnlocks.mUnlocked, &mUnlocks.mKingTier})
        for (FEMapHub* hub : *list) mTarget->AnimHubLook(*hub, FEHubAnimTarget::HubLook::kReset);
    for (FEMapHub* hub : {mUnlocks.mShowdown, mUnlocks.mCompleted})
        if (hub) mTarget->AnimHubLook(*hub, FEHubAnimTarget::HubLook::kReset);
}

// A showdown hub does not count by itself. The sequence never empties the two lists or clears
// mCompleted, so the answer stays the same after the run.
bool FEHubAnimController::HubsToAnimate() const {
    return !mUnlocks.mUnlocked.empty() || !mUnlocks.mKingTier.empty() || mUnlocks.mCompleted != nullptr;
}

float FEHubAnimController::Elapsed() const { return mTarget->AnimNow() - mTime; }

void FEHubAnimController::Select(FEMapHub* hub) { mTarget->AnimSelect(hub); }

void FEHubAnimController::Start() {
    mState = kStart;
    // mList points into this object's own mUnlocks, so those vectors must stay in place while the
    // sequence runs.
    mList = &mUnlocks.mUnlocked;
    mNode = 0;
    mTime = mStartTime = mTarget->AnimNow();
}

// Picks the first group that has hubs, after the completed hub or straight from kStart. Both
// callers stamp mTime first, since the state chosen here begins its wait from that moment. The
// king tiers are entered directly only when there are neither ordinary hubs nor a showdown hub.
void FEHubAnimController::SetNextHubsToUnlock() {
    if (!mUnlocks.mUnlocked.empty()) {
        mState = kPanToUnlocked;
        mList = &mUnlocks.mUnlocked;
        mNode = 0;
        Select(mUnlocks.mUnlocked.front());
    } else if (mUnlocks.mShowdown != nullptr) {
        mState = kBeforeShowdown;
    } else if (!mUnlocks.mKingTier.empty()) {
        mList = &mUnlocks.mKingTier;
        mNode = 0;
        mState = kPanToKing;
        Select(mUnlocks.mKingTier.front());
    } else {
        Finish();
    }
}

void FEHubAnimController::Finish() {
    mState = kDone;
    mTarget->AnimHandOver();
}

void FEHubAnimController::Update() {
    using Look = FEHubAnimTarget::HubLook;
    const float now = mTarget->AnimNow();
    // A wait that ends once the view is at rest, or after the time given.
    auto panned = [&](float seconds) { return Elapsed() >= seconds || mTarget->AnimViewSettled(); };
    switch (mState) {
    case kStart:
        mTime = now;
        mTarget->AnimSetZoomMode(kZoomModeAnimating);
        if (mUnlocks.mCompleted) {
            mState = kPanToCompleted;
            Select(mUnlocks.mCompleted);
        } else {
            SetNextHubsToUnlock();
        }
        return;
    case kPanToCompleted:
        if (!panned(kPanSeconds)) return;
        // Only the dominated bit is tested, so a hub flagged both won and dominated plays the
        // domination.
        if (mUnlocks.mCompleted->mState & FEMapHub::kDominated) {
            mState = kDominatedAnim;
            mTarget->AnimHubLook(*mUnlocks.mCompleted, Look::kDominating);
        } else {
            mState = kWonAnim;
            mTarget->AnimHubLook(*mUnlocks.mCompleted, Look::kWinning);
        }
        mTime = now;
        return;
    case kWonAnim:
    case kDominatedAnim:
        // Animations run their full time whether or not the view is at rest: at 64 frames a
        // second, 1.25 s is 80 frames.
        if (Elapsed() < kAnimSeconds) return;
        mTime = now;
        SetNextHubsToUnlock();
        return;
    case kPanToUnlocked:
        if (!panned(kPanSeconds)) return;
        mState = kUnlocking;
        mTime = now;
        mTarget->AnimHubLook(*(*mList)[mNode], Look::kUnlocking);
        return;
    case kUnlocking:
        if (Elapsed() < kAnimSeconds) return;
        ++mNode;
        mTime = now;
        // The bound is checked before the next Select, so mNode is a valid index whenever
        // kPanToUnlocked is entered. With three hubs, mNode reaching 3 moves on to the showdown.
        if (mNode >= mList->size()) {
            mState = kBeforeShowdown;
        } else {
            mState = kPanToUnlocked;
            Select((*mList)[mNode]);
        }
        return;
    case kBeforeShowdown:
        if (!panned(kShowdownPauseSeconds)) return;
        mTime = now;
        if (mUnlocks.mShowdown) {
            mState = kPanToShowdown;
            Select(mUnlocks.mShowdown);
            // The pointer is dropped once the hub is selected, so the next state has to fetch the
            // hub from the target's selection.
            mUnlocks.mShowdown = nullptr;
        } else {
            // Without a showdown hub the state is still passed through, because the king tiers are
            // started from there.
            mState = kShowdownAnim;
        }
        return;
    // The reveal starts on the next call without waiting for the pan; the wait comes afterwards,
    // in kShowdownAnim.
    case kPanToShowdown:
        mState = kShowdownAnim;
        mTime = now;
        if (FEMapHub* hub = mTarget->AnimSelected()) mTarget->AnimHubLook(*hub, Look::kUnlocking);
        return;
    case kShowdownAnim:
        if (!panned(kPanSeconds)) return;
        mTime = now;
        if (!mUnlocks.mKingTier.empty()) {
            mState = kPanToKing;
            mList = &mUnlocks.mKingTier;
            mNode = 0;
            Select(mUnlocks.mKingTier.front());
        } else {
            Finish();
        }
        return;
    case kPanToKing:
        if (!panned(kKingPanSeconds)) return;
        mState = kKingAnim;
        mTime = now;
        mTarget->AnimHubLook(*(*mList)[mNode], Look::kUnlocking);
        return;
    case kKingAnim:
        if (Elapsed() < kAnimSeconds) return;
        ++mNode;
        if (mNode >= mList->size()) {
            Finish();
        } else {
            mState = kPanToKing;
            mTime = now;
            Select((*mList)[mNode]);
        }
        return;
    default: return;
    }
}
