// The flow above every race day: it hands the race's damage back to the
// career, autosaves on entry, runs the hub flow and acts on how the hub flow
// ends (save and quit, restart the hub, reopen it with the forced repair,
// leave for a race). The single-player root adds a slide show of the hub's
// pictures on the backdrop screen.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FEHubRootStateManager : public FEStateManager {
public:
    // States: the hub flow runs, the autosave at entry, the saves before leaving, the backdrop pushed.
    static constexpr int kStateHubFlow = 0, kStateAutosave = 1, kStateSaveAfterQuitNoCheck = 2,
                         kStateSaveAfterQuit = 3, kStateSaveAfterRewards = 4, kStateBackdrop = 5;
    static constexpr int kMemcardAutosave = 1;
    // EQuitToFE of a custom or freestyle hub, and of the quit saved with option 8.
    static constexpr int kQuitEntryPoint = 26, kQuitAchievementsEntryPoint = 3;
    static constexpr int kBasketWon = 1, kBasketDominated = 2;

    // The single-player root under the parent (the base is never made on its own).
    static FEStateManager* CreateHubRootStateManager(FEStateManager* parent);

    explicit FEHubRootStateManager(FEStateManager* parent);
    ~FEHubRootStateManager() override = default;
    const char* GetFlowName() const override { return "FEHubRootStateManager"; }

    void Start() override;
    void HandleChildFlowDone(int exitCode) override;
    virtual void StartAutoSaveOnHubEnter();
    virtual void QuitFromHub();

    bool IsEnteringFromMap() const { return mEnteringFromMap; }

protected:
    void PushHubFlow(int entryMode);
    void PushSave(int state);

    bool mEnteringFromMap = false;
    bool mCustom = false, mCareer = false, mChallenge = false, mShowdown = false, mFreestyle = false,
         mSplitScreen = false, mKing = false;
    int mNumPlayers = 1;
};

class FESDHubRootStateManager : public FEHubRootStateManager {
public:
    static constexpr const char* kBackdropPackage = "FEHubBackdrop.fng";
    static constexpr const char* kZoneOwner = "FEHubBackdrop";
    static constexpr int kTextures = 8, kRows = 2, kColumns = 4, kImageSets = 5;
    static constexpr int kPoolSpace = 0x300000;
    static constexpr int kShowdownPictureId = 7;
    static constexpr float kSecondsPerSet = 15.0f;
    static constexpr float kSecondsPerTick = 0.00025f; // the wall clock's 1/4000 s
    // The backdrop has finished changing pictures.
    static constexpr u32 kPicturesChanged = 0xF4117C67;

    static FESDHubRootStateManager* spInstance;
    // The names of the set being loaded (0: none).
    static u32 sPendingTextureHash[kTextures];

    explicit FESDHubRootStateManager(FEStateManager* parent);
    ~FESDHubRootStateManager() override;
    const char* GetFlowName() const override { return "FESDHubRootStateManager"; }

    void Start() override;
    void OnEvent(int event) override;
    void OnScreenTick() override;
    void HandleScreenConstructed(MenuScreen* screen) override;

    void SetHubId();
    void LoadTexture();
    static void TextureLoadCallback(void* param);

    int GetImageSet() const { return mImageSet; }
    int GetHubPictureId() const { return mHubPictureId; }
    const u32* GetShownTextures() const { return mShownTextures; }
    const u32* GetNextTextures() const { return mNextTextures; }
    bool IsLoadingSet() const { return mLoadingSet; }

private:
    static void UnloadSet(u32* set);
    // With --trace-fe: one line per set loaded, how many of its pictures are in memory.
    void TraceLoadedSet() const;
    int mImageSet = 0;
    u32 mShownTextures[kTextures] = {};
    u32 mNextTextures[kTextures] = {};
    int mHubPictureId = -1;
    u32 mShownSince = 0;
    // A set is being loaded (or shown) and no next one may be asked for: a
    // flag, not a far-off stamp, which an unsigned tick count would pass.
    bool mLoadingSet = true;
};
