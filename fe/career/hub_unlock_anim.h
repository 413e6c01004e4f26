// The career map's celebration on coming back from a won or dominated race
// day: the map pans to the completed hub and plays its won or dominated
// animation, then visits every newly unlocked hub in turn with its unlock
// animation, then the showdown hub that became available, then the newly
// unlocked hubs of the king tiers; only then does the player get control.
// Each pan waits until the view is at rest, or at most a set time.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/fe_map_hub.h"

#include <vector>

// What the sequence does to the map; the map screen is one.
class FEHubAnimTarget {
public:
    enum class HubLook { kReset, kWinning, kDominating, kUnlocking };
    virtual ~FEHubAnimTarget() = default;
    // Wall-clock seconds.
    virtual float AnimNow() const = 0;
    // Makes the hub the selected one and pans and zooms to it.
    virtual void AnimSelect(FEMapHub* hub) = 0;
    virtual FEMapHub* AnimSelected() const = 0;
    virtual void AnimSetZoomMode(int mode) = 0;
    // All pan and zoom curves at rest.
    virtual bool AnimViewSettled() const = 0;
    virtual void AnimHubLook(FEMapHub& hub, HubLook look) = 0;
    virtual void AnimHideNavigation() = 0;
    virtual void AnimRestoreHubs() = 0;
    // No selection, zoom mode 0, the initial hub selected and the navigation back.
    virtual void AnimHandOver() = 0;
};

// What the last race unlocked, as the data layer reports it.
struct FEHubUnlocks {
    std::vector<FEMapHub*> mUnlocked;   // ordinary hubs, in list order
    FEMapHub* mCompleted = nullptr;     // the hub just won or dominated
    std::vector<FEMapHub*> mKingTier;   // newly unlocked hubs of the king tiers
    FEMapHub* mShowdown = nullptr;      // the showdown hub that became available
};

class FEHubAnimController {
public:
    enum State : int {
        kStart = 1, kPanToUnlocked = 2, kUnlocking = 3, kPanToCompleted = 4, kWonAnim = 6, kDominatedAnim = 7,
        kBeforeShowdown = 8, kPanToShowdown = 9, kShowdownAnim = 10, kPanToKing = 11, kKingAnim = 12, kDone = 13,
    };
    static constexpr float kPanSeconds = 0.45f, kAnimSeconds = 1.25f, kShowdownPauseSeconds = 1.0f,
                           kKingPanSeconds = 0.55f;
    static constexpr int kZoomModeAnimating = 2;

    // Runs the data command (which also clears the career's record of what is
    // new, so the sequence plays once); null tiers (the race-day map): nothing.
    static FEHubAnimController* Create(FEHubAnimTarget* target, std::vector<FEMapTier*>* tiers);
    FEHubAnimController(FEHubAnimTarget* target, const FEHubUnlocks& unlocks);

    bool HubsToAnimate() const;
    void Start();
    void Update();
    int GetState() const { return mState; }
    bool IsDone() const { return mState == kDone; }

private:
    void SetNextHubsToUnlock();
    void Select(FEMapHub* hub);
    void Finish();
    float Elapsed() const;

    FEHubAnimTarget* mTarget;
    FEHubUnlocks mUnlocks;
    const std::vector<FEMapHub*>* mList = nullptr; // the list mNode walks
    size_t mNode = 0;
    int mState = 0;
    float mTime = 0.0f;
    float mStartTime = 0.0f;
};
