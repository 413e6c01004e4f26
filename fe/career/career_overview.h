// The career overview on "FECareerOverview.fng": how far the career has come
// as a percentage and a bar, and which kings and showdowns are beaten. A
// read-only screen the career map's tree opens; the garage camera turns
// while it is up.
#pragma once
#include "data/dal_career_commands.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FECareerOverviewStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FECareerOverview.fng";

    FECareerOverviewStateManager(FEStateManager* parent, int entry);
    ~FECareerOverviewStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entry) { return new FECareerOverviewStateManager(parent, entry); }
    const char* GetFlowName() const override { return "FECareerOverviewStateManager"; }

    void Start() override;
    void HandleFlowDone() override;
    void HandlePadAccept() override {}
    void HandlePadBack() override;
    void HandleScreenConstructed(MenuScreen* screen) override;

    static FECareerOverviewStateManager* sInstance;
};

class FECareerOverview : public MenuScreen {
public:
    static constexpr u32 kPictureHash = 0x420F6CE7; // the picture object and the texture it streams
    static constexpr u32 kPercentFormat = 0x5C9D9C7A;
    static constexpr const char* kPercentText = "PERCENT_DATA";
    static constexpr const char* kBar = "PROGRESS_BAR";
    static constexpr const char* kBarEnd = "PROGRESS_BAR_END";
    static constexpr const char* kAllKingsDefeated = "ALL_KINGS_DEFEAT";
    static constexpr const char* kRiredKingsDefeated = "RIRED_DEFEATED_%d";
    static constexpr const char* kDriftKingsDefeated = "DRIFT_DEFEATED_%d";
    static constexpr const char* kGripKingsDefeated = "GRIP_DEFEATED_%d";
    static constexpr const char* kDragKingsDefeated = "DRAG_DEFEATED_%d";
    static constexpr const char* kShowdownsDefeated = "SHOWDOWN_DEFEATED_%d";
    static constexpr int kKingsPerDiscipline = 4, kShowdowns = 5;

    explicit FECareerOverview(ScreenConstructorData* data);
    ~FECareerOverview() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FECareerOverview(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override {
        MenuScreen::NotificationMessage(message, object, param1, param2);
    }

    void Init(const DALCareerCommands::CalcCareerProgression& progression);
    int GetPreviewIcon() const { return mPreviewIcon; }

    static FECareerOverview* sInstance;

private:
    int mPreviewIcon = 0; // the picture's streamed icon handle, 0 none
    // The bar's full extent as the package draws it, read once: Init may run
    // again and the bar is narrower by then.
    float mBarLeft = 0.0f, mBarRight = 0.0f, mBarHeight = 0.0f;
};
