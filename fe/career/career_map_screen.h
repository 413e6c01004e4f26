// The career map screen behind "FEHubMap.fng" (the career map) and
// "FERaceDayHubMap.fng" (the race-day map): the selected hub and its tier,
// the stick moving the selection to the nearest hub the player points at,
// the triggers stepping from tier to tier, the pan and zoom to the selected
// hub's part of the map, and the map's backing picture. The career map flow
// owns the tiers and hubs; the screen only reads them.
#pragma once
#include "fe/career/hub_unlock_anim.h"
#include "fe/career/map_backing_streamer.h"
#include "fe/ui/menu_screen.h"
#include "foundation/math/bvector.h"
#include "sim/iface/fe_map_hub.h"

#include <vector>

class ActionQueue;
class FEGroup;
class FEImage;
class FEMapHubPopupWindow;

// What the map asks of the layers around it. Empty entries: the front end's
// tick counter, every hub's position from its package objects, and no
// garage-scene cover to lift.
struct FEMapScreenCalls {
    // The free-running tick counter, 4000 ticks a second.
    int (*mNow)() = nullptr;
    // Where a hub's selection stands on the map; false when it has no objects.
    bool (*mSelectionCenter)(const FEMapHub& hub, bVector2& out) = nullptr;
    // The pan group (1..11) of a hub, 0 for none.
    int (*mPanGroup)(const FEMapHub& hub) = nullptr;
    // Uncovers the garage scene once the backing is in (FeGarageMain::HideBlackPoly).
    void (*mHideBlackPoly)() = nullptr;
};
extern FEMapScreenCalls gFEMapScreenCalls;

// The selection over the flow's tiers: the choice by direction and tier
// stepping. Kept apart from the screen so its rules hold without a package.
class FEMapSelection {
public:
    static constexpr float kSecondsPerTick = 0.00025f;
    static constexpr float kMinPush = 0.95f;
    static constexpr float kRepeatSeconds = 0.25f;
    static constexpr float kReach = 92.5f;
    struct Rules {
        float mMinDot, mMaxVertical, mKeyHubReach;
    };
    static constexpr Rules kCareerRules{0.95f, 40.0f, 600.0f};
    static constexpr Rules kRaceDayRules{0.72f, 100.0f, 150.0f};
    // Sound ids.
    static constexpr int kSoundMove = 7, kSoundNoMove = 22, kSoundNextTier = 8, kSoundNoNextTier = 23,
                         kSoundPrevTier = 7, kSoundNoPrevTier = 22;

    void SetTiers(std::vector<FEMapTier*>* tiers, bool careerMap) {
        mTiers = tiers;
        mCareerMap = careerMap;
    }
    std::vector<FEMapTier*>* GetTiers() const { return mTiers; }
    bool IsCareerMap() const { return mCareerMap; }
    FEMapHub* GetSelectedHub() const { return mSelected; }
    FEMapTier* GetSelectedTier() const;
    // Selects a hub (and its tier); null clears. Plays nothing, scripts nothing.
    void Select(FEMapHub* hub);
    FEMapTier* FindTierOf(const FEMapHub* hub) const;
    FEMapHub* FindHub(u32 key) const;
    bool IsKeyHubOfAnyTier(const FEMapHub* hub) const;

    static float Now();
    void MarkSelectionTime() { mLastSelection = Now(); }
    // Moves the selection to the best hub in the direction; false (sound 22
    // when something was looked for) when nothing moved.
    bool SelectHubGivenDirection(const bVector2& dir);
    // The tier that stepping reaches, or null.
    FEMapTier* FindNextTier() const;
    FEMapTier* FindPrevTier() const;
    // The key hub of a tier when it is there and selectable.
    FEMapHub* SelectableKeyHub(const FEMapTier* tier) const;
    // Selects the next (or previous) tier's key hub with sound 8 (7); null,
    // with sound 23 (22) and the selection kept, when there is none.
    FEMapHub* StepTier(bool next);

private:
    std::vector<FEMapTier*>* mTiers = nullptr;
    bool mCareerMap = true;
    FEMapHub* mSelected = nullptr;
    int mSelectedTier = -1;
    float mLastSelection = 0.0f;
};

class FEMapScreen : public MenuScreen, public FEHubAnimTarget {
public:
    static constexpr u32 kSoundTemplate = 0xAE8F1C93;
    static constexpr u32 kConfig = 0x82D21520, kConfigRightStick = 0x58364113;
    static constexpr u32 kMsgTick = 0xC98356BA;
    static constexpr u32 kMsgTierArrowsOn = 0x74EA7610, kMsgTierArrowsOff = 0xD1E6FF09;
    static constexpr int kDalSpecialEdition = 6027;
    static constexpr float kPanSpeed = 0.5f;
    static constexpr int kPopupShort = 1, kPopupDetails = 2;

    explicit FEMapScreen(ScreenConstructorData* data);
    ~FEMapScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEMapScreen(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void HubsLoaded(std::vector<FEMapTier*>* tiers, bool careerMap);
    void RestoreScreen(u32 hubKey);
    void RestoreHubs();
    void SelectInitialHub(bool animatePan, bool animateZoom);
    bool SelectHubGivenDirection(const bVector2& dir);
    bool NextTier();
    bool PrevTier();
    void SetMapPanZoom(bool animatePan, bool animateZoom);
    void SetDetailsDisplay(bool show);
    bool IsDetailsShown() const { return mSelection.GetSelectedHub() != nullptr && GetPopupMode() == kPopupDetails; }
    void ChangePopopWindowMode();
    // The popup's event highlight, with the details shown.
    void MoveHightLightLeft();
    void MoveHightLightRight();
    // The popup shows the selected hub afresh.
    void UpdatedDetailsForSelectedHub();
    void ShowNavigation();
    void HideNavigation();
    void UpdateTierButtons();
    void Update();
    // The unlock animation (made with the first hubs loaded) has something to show.
    bool HubsToAnimate() const { return mAnimation != nullptr && mAnimation->HubsToAnimate(); }
    FEHubAnimController* GetAnimation() const { return mAnimation; }
    FEMapHubPopupWindow* GetPopup() const { return mPopup; }
    int GetZoomMode() const { return mZoomMode; }

    // What the unlock animation does to the map.
    float AnimNow() const override;
    void AnimSelect(FEMapHub* hub) override;
    FEMapHub* AnimSelected() const override { return SelectedHub(); }
    void AnimSetZoomMode(int mode) override { mZoomMode = mode; }
    bool AnimViewSettled() const override { return mStreamer == nullptr || !mStreamer->IsMoving(); }
    void AnimHubLook(FEMapHub& hub, HubLook look) override;
    void AnimHideNavigation() override { HideNavigation(); }
    void AnimRestoreHubs() override { RestoreHubs(); }
    void AnimHandOver() override;

    bool IsCustomHubSelected() const { return SelectedHas(FEMapHub::kCustom); }
    bool IsPreviewOnlyHubSelected() const { return SelectedHas(FEMapHub::kPreviewOnly); }
    bool IsHubDefeatOneTimeOnly() const { return SelectedHas(FEMapHub::kOnceOnly); }
    bool IsHubDefeated() const { return SelectedHas(FEMapHub::kWon | FEMapHub::kDominated); }
    bool IsChallengeHubSelected() const { return SelectedHas(FEMapHub::kChallenge); }
    bool IsGarageSelected() const { return SelectedHas(FEMapHub::kGarage); }
    bool IsStartRaceDaySelected() const { return SelectedHub() != nullptr; }
    int GetCustomHubSlotId() const;
    FEMapHub* SelectedHub() const;

    // Targets by pan group (1..11); another group takes group 1's row.
    static void GetDesiredPanZoom(int panGroup, bool careerMap, bVector2& pan, float& zoom);
    FEMapStreamer* GetStreamer() const { return mStreamer; }
    FEMapSelection& GetSelection() { return mSelection; }
    int GetPopupMode() const;
    bool IsEntered() const { return mEntered; }

    static FEMapScreen* sInstance;

private:
    bool SelectedHas(u32 flags) const;
    void Setup();
    void UpdateActionQueues(float frameSeconds);
    void UpdateForNewTier(FEMapHub* old);
    void QueueMessage(const char* name);
    void QueueMessage(u32 hash);
    bool IsCareerMapEntry() const;
    static void BackingIn(void* screen);
    void HubHighlighted(const FEMapHub& hub);
    void PlacePopup(const bVector2& zoom, const bVector2& pan);

    FEMapSelection mSelection;
    ActionQueue* mQueues[2] = {};
    bVector2 mStick{0.0f, 0.0f};
    FEGroup* mMainGroup = nullptr;
    FEMapStreamer* mStreamer = nullptr;
    FEMapHubPopupWindow* mPopup = nullptr;       // owned
    FEHubAnimController* mAnimation = nullptr;   // owned, made once
    bool mAnimationMade = false;
    int mZoomMode = 0;
    bool mEntered = false;
    bool mPanning = false;
    bool mHubsLoaded = false;
    int mPanGroup = -1;
};
