// The showdown kings' race days: before one, an intro on "FEKingFlow.fng"
// (the king's streamed background, emblem, texts and the hub's events) that
// leads on to the car choice; after one is won, the reward on
// "FEKingFlowRewards.fng" (the cash paid once, the reward car in the garage)
// and, when every king is beaten, the closing movie.
#pragma once
#include "data/dal_hub_commands.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FEShowdownKingStateManager : public FEStateManager {
public:
    enum State : int { kStateIntro = 0, kStateReward = 1, kStateWaiting = 2, kStateCarSelect = 3, kStateMovie = 4 };
    static constexpr int kEntryIntro = 0, kEntryReward = 2;
    static constexpr const char* kIntroPackage = "FEKingFlow.fng";
    static constexpr const char* kRewardPackage = "FEKingFlowRewards.fng";
    static constexpr const char* kClosingMovie = "FMV18_All_Kings_Defeat";
    static constexpr u32 kRewardPrompt = 0xEE048814;
    static constexpr int kSoundAccept = 1, kSoundBack = 2;

    FEShowdownKingStateManager(FEStateManager* parent, int entry, u32 hubKey);
    ~FEShowdownKingStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entry, u32 hubKey) {
        return new FEShowdownKingStateManager(parent, entry, hubKey);
    }
    const char* GetFlowName() const override { return "FEShowdownKingStateManager"; }

    void Start() override;
    void HandleChildFlowDone(int code) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandleScreenConstructed(MenuScreen* screen) override;

    void PushKingFlowScreen();
    // The renderer's texture-loaded callback: context is the flow that asked.
    static void MyFinishedLoadingTextureCallbackBridge(void* context);
    const DALHubCommands::GetKingHubData& GetKingData() const { return mKingData; }

    static FEShowdownKingStateManager* sInstance;
    static u32 sDynamicTexture; // the intro's background being streamed or in, 0 none

private:
    static void UnloadDynamicTexture();
    u32 mHubKey;
    DALHubCommands::GetKingHubData mKingData;
};

// The intro screen.
class FEShowdownKing : public MenuScreen {
public:
    // The package's objects, by name.
    static constexpr const char* kBackground = "KING_BACKGROUND";
    static constexpr const char* kTitle = "KING_TITLE";
    static constexpr const char* kBody = "KING_BODY";
    static constexpr const char* kShowdownEmblem[2] = {"SHOWDOWN_EMBLEM_1", "SHOWDOWN_EMBLEM_2"};
    static constexpr const char* kKingEmblem = "KING_EMBLEM";
    explicit FEShowdownKing(ScreenConstructorData* data);
    ~FEShowdownKing() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEShowdownKing(data); }
    void Init(const DALHubCommands::GetKingHubData& kingData);
    static FEShowdownKing* sInstance;
};

// The reward screen.
class FEShowdownKingReward : public MenuScreen {
public:
    static constexpr const char* kCashText = "CASH_DATA";
    static constexpr const char* kModeIcon = "MODE_ICON";
    explicit FEShowdownKingReward(ScreenConstructorData* data);
    ~FEShowdownKingReward() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEShowdownKingReward(data); }
    void Init(const DALHubCommands::GetKingHubRewardData& rewardData);
    static FEShowdownKingReward* sInstance;
};
