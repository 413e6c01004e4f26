// The race day's hub screen "FEHubOnline.fng": the hub menu with its
// previews, title, cash, the score bar with its win and dominate marks and
// crowns, the car damage and repair markers, the events' track details and
// the help bar; and the hub progress screen "FEHubProgress.fng".
#pragma once
#include "fe/ui/widgets/anim_menu.h"

#include <vector>

class FEImage;
class FEString;

// The score bar: a strip texture scrolled by its U coordinates (U 0-256 a
// full bar, 216-472 an empty one), filled one step per notification of the
// screen until it reaches the score, then the crowns appear.
class FEHubBarWidget {
public:
    enum CrownStatus : int { kNoCrown = 0, kDominatedAppear = 1, kDominated = 2, kWonAppear = 3, kWon = 4 };
    static constexpr u32 kFillToWin = 0xB23FC76A, kFillToScore = 0xFD10FF86, kBarStart = 0x75C56F86,
                         kWinText = 0xA148A926, kEndText = 0x86B8AA09, kBarEnd = 0x0A1996C9, kWinMark = 0x3D3582F4,
                         kNoCrownObject = 0x86F72F5C, kWonCrown = 0x83AD1129, kDominatedCrown = 0x271D8BEC;
    static constexpr u32 kMsgDominated = 0x6C9DB7AC, kMsgWon = 0x9FA43445;
    static constexpr float kAnimationLength = 20.0f; // Twk_Hub_Bar_Animation_Length: steps to a full bar
    static constexpr float kEmptyU = 216.0f, kStripU = 256.0f;

    // The objects are found in the package (any may be missing).
    explicit FEHubBarWidget(const char* package);
    FEHubBarWidget(const FEHubBarWidget&) = delete;
    FEHubBarWidget& operator=(const FEHubBarWidget&) = delete;

    void Init(int score, int win, int dominate, CrownStatus crown);
    void Update();
    void StartWinDominateCrownAnimations();

    bool IsDone() const { return mDone; }
    int GetFill() const { return mFill; }
    int GetScore() const { return mScore; }
    int GetWinMark() const { return mWin; }
    int GetDominateMark() const { return mDominate; }
    // The fill's share of the bar (0-1) and the top-left U the score fill last got.
    float GetFillFraction() const { return mFillFraction; }
    float GetScoreU() const { return mScoreU; }
    float GetWinU() const { return mWinU; }
    bool IsWinMarkShown() const { return mWinMarkShown; }
    int GetEndValue() const { return mEndValue; }
    CrownStatus GetCrown() const { return mCrown; }
    int GetCrownsStarted() const { return mCrownsStarted; }

private:
    void SetFillU(FEImage* image, float fraction, float& shownU);

    FEImage* mFillToWin;
    FEImage* mFillToScore;
    FEObject* mBarStart;
    FEString* mWinText;
    FEString* mEndText;
    FEObject* mBarEnd;
    FEObject* mWinMarkObject;
    FEObject* mNoCrown;
    FEObject* mWonCrownObject;
    FEObject* mDominatedCrownObject;
    bool mDone = true;
    int mScore = -1, mFill = -1, mDominate = -1, mWin = -1;
    CrownStatus mCrown = kNoCrown;
    char mPackage[256] = {};
    float mFillFraction = 0.0f, mScoreU = kEmptyU, mWinU = kEmptyU;
    bool mWinMarkShown = false;
    int mEndValue = 0;
    int mCrownsStarted = 0;
};

class FEHubScreen : public FEAnimMenu {
public:
    struct TrackInfo {
        char mRouteName[64];
        u32 mEventNameHash;
        char mLapsText[64];
        u32 mPlayerRecord;
        u32 mBestRecord;
        char mHolderText[64];
        u32 mModeIcon;
        u32 mEventScore;
        u32 mRanking;
        u8 mRaced;
        u8 mShowAltRecord;
        u32 mAltRecord;
    };
    static constexpr int kFlyInfos = 9; // raced markers on the event list
    static constexpr u32 kTrackIcon = 0x804FBAF8, kTrackPreview = 0x7199A18E;
    static constexpr int kSoundPreviewOn = 351, kSoundPreviewOff = 352;

    static FEHubScreen* spInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubScreen(data); }

    explicit FEHubScreen(ScreenConstructorData* data);
    ~FEHubScreen() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    virtual void UpdateDamageLevel(int level, int player);
    // The level the player's damage bars last showed (-1: none yet).
    int GetDamageShown(int player) const { return player == 1 ? mDamageShown[1] : mDamageShown[0]; }

    void SetHubTitle(const char* text) { SetTitle(text); }
    void HideCashWidget();
    void HideProgressBar();
    void HideCompareButton();
    void SetChallengeHub();
    void ShowNonCareerMarkerDisplay();
    void SetSplitScreen();
    void UpdateScoreWinDominateInfo(int score, int win, int dominate, int crown);
    void UpdateSplitScreenScore(int score, int player);
    void ShowEventsFlyInfos();
    void HideEventsFlyInfos();
    void RefreshTrackPreview(int index);
    void SetTrackPreviewVisibility(bool visible);
    void DisplayTrackPreviewIcon(u32 texture);
    void HideTrackPreviewIcon();
    void ShowYHelp(bool show);
    void ShowYHelpLong(bool show);
    void ShowDefaultsButton(bool show);

    std::vector<TrackInfo>& GetTrackInfos() { return mTrackInfos; }
    FEHubBarWidget& GetBar() { return *mBar; }
    bool IsTrackPreviewVisible() const { return mTrackPreviewVisible; }
    u32 GetShownTrackIcon() const { return mShownTrackIcon; }

private:
    FEHubBarWidget* mBar; // owned
    std::vector<TrackInfo> mTrackInfos;
    bool mTrackPreviewVisible = false;
    bool mSplitScreen = false;
    int mDamageShown[2] = {-1, -1};
    bool mNonCareerMarkersShown = false;
    u32 mShownTrackIcon = 0; // the icon on the preview; 0 hidden
};

class FEHubProgress : public MenuScreen {
public:
    struct HubProgressData {
        int mScore, mWin, mDominate, mBest;
    };
    static FEHubProgress* spInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubProgress(data); }
    explicit FEHubProgress(ScreenConstructorData* data) : MenuScreen(data) { spInstance = this; }
    ~FEHubProgress() override {
        if (spInstance == this) spInstance = nullptr;
    }
    void Update(const HubProgressData& data, bool challengeOrShowdown);
    void HideTopFriendScoreData();
};
