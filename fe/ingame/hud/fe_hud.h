// A local player's in-race HUD: its bundle and package (a no-control overlay
// at priority 102), its 24 element slots, its action queue, and the masks
// that decide each frame which elements are shown (game flow, race mode,
// options, devices). Gameplay reaches the elements through the interfaces
// they register on the HUD (QueryInterface).
#pragma once
#include "fe/ingame/hud/countdown.h"
#include "fe/ingame/hud/generic_message.h"
#include "fe/ingame/hud/hud_element.h"
#include "fe/ingame/hud/race_over.h"
#include "foundation/ucom/ucom.h"
#include "messages/handler.h"

class ActionQueue;
class IPlayer;
class MShowHUD;
class MHideHUD;

// Every HUD registers in a class-wide list of at most 2.
class IHud : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IHud"; }
    static constexpr int kMaxHuds = 2;
    explicit IHud(UCOM::Object* owner);
    ~IHud() override;
    virtual void Update(IPlayer* player, float dt) = 0;
    virtual void Release() = 0;
    virtual void HideAll() = 0;
    virtual void FadeAllForRiredBreaker(bool on) = 0;
    virtual void FadeAll(bool fadeIn) = 0;
    virtual bool AreResourcesLoaded() const = 0;
    virtual bool IsHudVisible() const = 0;
    virtual bool IsRvmVisible() const = 0;
    virtual void JoyEnable() = 0;
    virtual void JoyDisable() = 0;
    virtual void RefreshMiniMapItems() = 0;
    virtual void StartNewMode(IPlayer* player) = 0;
    virtual bool ShouldDeleteHUD() const = 0;
    virtual void SetShouldDeleteHUD(bool on) = 0;
    virtual float GetRearViewMirrorAlpha() const = 0;
    virtual void SetDebugText(int line, const char* text) = 0;
    virtual int GetHudType() const = 0;
    virtual void ShowGO() = 0;
    virtual bool WasInitialized() const = 0;
    static int GetCount();
    static IHud* Get(int i);
};

// The HUD's race-start countdown (its countdown element).
class ICountdown : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ICountdown"; }
    explicit ICountdown(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICountdown() override {}
    virtual void BeginCountdown(int silent) = 0; // silent: steps, sounds and message without drawing
    virtual bool IsActive() const = 0;             // counting 3, 2, 1 (or armed)
    virtual float GetSecondsBeforeRaceStart() const = 0;
};

class FEngHud : public UCOM::Object, public IHud, public ICountdown {
public:
    static constexpr int kNumSlots = 24;
    static constexpr int kPackagePriority = 102;
    enum Slot {
        kTach = 0, kRaceOver = 1, kLeaderBoard = 2, kLeaderBoard4Up = 3, kSplitTime = 4, kWrongWay = 5,
        kSectorDisplay = 7, kCountdown = 8, kNitrous = 9, kBoost = 10, kMinimap = 11, kGenericMessage = 12,
        kTimeExtension = 13, kRaceInformation = 14, kDriftScores = 15, kRevolutionWheel = 16, kFadeToBlack = 17,
        kGameplayDebug = 18, kPositionIndicator = 19, kDragStats = 20, kTurnIndicator = 21, kStaging = 22,
        kLapTime = 23,
    };
    static constexpr u64 Bit(int slot) { return u64(1) << slot; }
    static constexpr u64 kAll = ~u64(0);
    static constexpr u64 kPreRace = 0x701; // tachometer, countdown, nitrous and boost gauges

    // type: ePlayerHudType; package: not owned (a constant name).
    FEngHud(ePlayerHudType type, const char* package, IPlayer* player, int settingsIndex);
    ~FEngHud() override;

    // IHud
    void Update(IPlayer* player, float dt) override;
    void Release() override { delete this; }
    void HideAll() override { SetHudFeatures(0); }
    void FadeAllForRiredBreaker(bool on) override;
    void FadeAll(bool fadeIn) override;
    bool AreResourcesLoaded() const override;
    bool IsHudVisible() const override { return mCurrentFeatures != 0; }
    bool IsRvmVisible() const override { return false; }
    void JoyEnable() override;
    void JoyDisable() override;
    void RefreshMiniMapItems() override {}
    void StartNewMode(IPlayer* player) override;
    bool ShouldDeleteHUD() const override { return mShouldDelete; }
    void SetShouldDeleteHUD(bool on) override { mShouldDelete = on; }
    float GetRearViewMirrorAlpha() const override;
    void SetDebugText(int line, const char* text) override; // the debug element's line, when it has one
    int GetHudType() const override { return mType; }
    void ShowGO() override;
    bool WasInitialized() const override { return mInitialised; }
    // ICountdown
    void BeginCountdown(int silent) override;
    bool IsActive() const override;
    float GetSecondsBeforeRaceStart() const override;

    static bool ShouldRearViewMirrorBeVisible(int view);
    void EnableAllHudElement() { SetHudFeatures(kAll); }
    void DisableAllHudElement() { SetHudFeatures(0); }
    void ResetCountdowns() {}
    void ClearHudElements() {}
    void ResetHudElements() {}

    const char* GetPackageName() const { return mPackage; }
    IPlayer* GetPlayer() const { return mPlayer; }
    int GetSettingsIndex() const { return mSettingsIndex; }
    u64 GetCurrentFeatures() const { return mCurrentFeatures; }
    u64 GetRaceModeFeatures() const { return mRaceModeFeatures; }
    u64 GetOptionFeatures() const { return mOptionFeatures; }
    HudElement* GetElement(int slot) const { return slot >= 0 && slot < kNumSlots ? mSlots[slot] : nullptr; }
    ActionQueue* GetActionQueue() const { return mQueue; }
    int GetVisibilityChanges() const { return mVisibilityChanges; } // element toggles made so far
    bool IsPreRace() const { return mPreRace; }
    float GetFrameSeconds() const { return mFrameSeconds; } // the wall-clock step of the update running

    // The mask wanted this frame; SetHudFeatures toggles the elements whose bit changes.
    u64 DetermineHudFeatures(IPlayer* player);
    void SetHudFeatures(u64 mask);
    void UpdateRaceModeHudFeatures();
    void UpdateOptionsHudFeatures();
    // The completion of the bundle's load (also at once without a loader).
    static void LoadBundleFileCallback(void*);
    // The fade and countdown as the pause rules ask; null without the element.
    IFadeToBlack* QueryFadeToBlack() const { return UCOM::QueryInterface<IFadeToBlack>(static_cast<const IHud*>(this)); }
    ICountdown* QueryCountdown() { return mSlots[kCountdown] ? this : nullptr; }

    // A flasher from gameplay (FEngHud::ShowFlasher and the flasher events):
    // a request on the generic message element; the text is printed as
    // "hud: TEXT". mode 1 one-shot, 2 looping; placement 1 or 2; larger priority wins.
    static constexpr int kMaxMessage = 128;
    void ShowGenericMessage(const char* text, unsigned icon, unsigned script, int mode, int placement, int priority);
    // A flasher of the HUD's own commands on this player's HUD: once (or
    // looping) in the first placement, with the front-end script of that hash.
    void ShowFlasher(const char* text, unsigned script, int priority, const IPlayer* player, bool looping);
    void ShowGenericMessageExtended(const char* text, const char* second, unsigned icon, unsigned script, int mode,
                                    int placement, int priority);
    // Every looping message of the last request's placement and priority goes.
    void HideLoopingMessage();
    // The looping message of that placement and priority goes.
    void HideLoopingMessage(int placement, int priority);
    // Whether text (or the localised string it names) is up in the placement.
    // A HUD whose package has not loaded answers from its last request: only a
    // looping message stays up.
    bool IsGenericMessageVisible(int placement, const char* text) const;
    void ShowTimeExtension(float seconds);
    const char* GetLastMessage() const { return mMessage; }
    unsigned GetLastStyle() const { return mStyle; }
    int GetMessageCount() const { return mMessages; }

    // Set while the front end lets the race make HUDs.
    static bool sShouldCreateHUD;
    static bool mIsPreStaging, mIsPostStaging;

private:
    void Init();
    void LoadBundleFile();
    void UnloadBundleFile();
    void SetWideScreenMode();
    float UpdateShake(IPlayer* player);
    void JoyHandle(IPlayer* player);
    void OnShowHUD(const MShowHUD&);
    void OnHideHUD(const MHideHUD&);
    int ReadInt(int id, int fallback) const;

    ePlayerHudType mType;
    IPlayer* mPlayer; // not owned
    int mSettingsIndex = -1;
    ActionQueue* mQueue = nullptr; // owned
    bool mShouldDelete = false;
    void* mBundle = nullptr; // owned (the loader's resource file)
    bool mBundleLoaded = false;
    const char* mPackage; // not owned
    FEObject* mMainGroup = nullptr;
    FEObject* mMirrorFader = nullptr;
    HudElement* mSlots[kNumSlots] = {}; // owned
    u64 mCurrentFeatures = 0;
    u64 mRaceModeFeatures = 0;
    u64 mOptionFeatures = 0;
    bool mInitialised = false;
    bool mWidescreen = false;
    Verude::HHANDLER mShowHandler = nullptr;
    Verude::HHANDLER mHideHandler = nullptr;
    bool mHidden = false;
    bool mPreRace = true;
    bool mKeepMessages = false;
    float mScale = 1.0f;
    unsigned mQueueConfig = 0;
    int mVisibilityChanges = 0;
    float mFrameSeconds = 0.0f;
    // The last request, kept for a HUD without its package and for the tests.
    char mMessage[kMaxMessage] = {};
    unsigned mStyle = 0;
    int mLastMode = 0, mLastPlacement = 0, mLastPriority = 0;
    bool mLoopingUp = false;
    int mMessages = 0;
};

// Hides every HUD (a front-end screen takes over).
void HideEverySingleHud();
