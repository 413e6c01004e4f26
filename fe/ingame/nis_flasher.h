// The captions over the race's cinematics and the drag staging: before and
// after staging (with the launch's rating), over the intro (the target, the
// car and the driver, or the drag matchup), over the outro (the verdict of
// the race) and after a crash. The screen is bound to "HUD_NISFlashers.fng";
// each flasher event sets the state and sets the screen up again. The pause
// rules read whether its package is loading and its state (4: a crash).
#pragma once
#include "fe/ui/menu_screen.h"

#include <cstdint>

class IPlayer;
struct DALRacerView;

// What the flashers ask of gameplay beyond the data layer; empty: false.
struct NISFlasherCalls {
    bool (*mKingPresent)() = nullptr; // a boss opponent races
    bool (*mDDayRace)() = nullptr;    // GRaceParameters::GetIsDDayRace
};
inline constinit NISFlasherCalls gNISFlasherCalls;

class FENISFlasher : public MenuScreen {
public:
    enum eState { kPreStaging = 0, kPostStaging = 1, kIntro = 2, kOutro = 3, kCrash = 4 };
    // What the last set-up filled (tests and traces read it).
    enum eShown {
        kShownNothing = 0, kShownPreStaging, kShownPostStaging, kShownIntro, kShownMatchup, kShownWinner,
        kShownRanking, kShownDragMessage, kShownDragResult, kShownDriftScore, kShownCrash,
    };
    static constexpr const char* kPackageName = "HUD_NISFlashers.fng";
    static constexpr uint32_t kRatings[4] = {0x363765D5, 0x362ECC16, 0x02B6ADFE, 0x5EBBB153};
    static constexpr uint32_t kCrashText = 0x195F04B8;
    // The intro's captions and formats: the time and best-lap targets, the
    // drift target, "<car> <horsepower>", the drag heat and the drift heat of heats.
    static constexpr uint32_t kTimeTarget = 0xF545B4D4, kBestLapTarget = 0xD83162D0, kDriftTarget = 0xDA5DE198;
    static constexpr uint32_t kCarFormat = 0x7AF91F86, kHeatFormat = 0xF497AA7A, kDriftHeatFormat = 0x35A66EB8;
    static constexpr float kMetresToFeet = 3.2808f;
    static constexpr int kCaptionBytes = 64;

    static inline FENISFlasher* sInstance = nullptr;
    static inline bool mPackageIsLoading = false;
    static inline int mCurrentState = 0;
    // A push held back until the HUD bundle brings the package; it counts as
    // loading for the pause rules and for later requests.
    static inline bool sPushWaiting = false;

    // A flasher event: the state to set up, on the live screen at once, or
    // once the pushed package makes the screen.
    static void Request(int state);
    // A HUD bundle has loaded: a held-back push goes now.
    static void PackagesArrived();
    // The cinematic that raised the flashers is over: their package goes
    // when it is the top screen or its push is still queued (the pop follows
    // the push), so one raise is matched by one pop and no one else's screen
    // is taken. Nothing when the flashers are not up.
    static void Dismiss();

    explicit FENISFlasher(ScreenConstructorData* data);
    ~FENISFlasher() override;
    void Init();

    // The rating string of a launch's drag boost: up to 0.33, 0.66, 0.95, above.
    static uint32_t LaunchRating(float dragBoost);
    // The grid number a drag racer meets: 0 with 1, 2k with 2k + 1.
    static int MatchupGrid(int grid);
    // Whether the player fills the matchup's second slot (the rival the first).
    static bool PlayerTakesSecondSlot(int playerGrid, int hubAttribute) { return !(playerGrid % 2 == 0 && hubAttribute != 2); }
    // The outro of a race variant for the racer's finish reason and ranking.
    static eShown OutroFor(int variant, uint32_t finishReason, int ranking);
    // A drag distance as the player reads it: feet, or metres with the metric option.
    static float DragDistance(float metres, int speedUnits) { return speedUnits == 1 ? metres : metres * kMetresToFeet; }

    eShown GetShown() const { return mShown; }
    const char* GetCaption() const { return mCaption; }

private:
    void SetupPreStagingFlasher();
    void SetupPostStagingFlasher();
    void SetupIntroNISFlasher();
    void SetupOutroNISFlasher();
    void SetupCrashFlasher();
    void Script(const char* object, const char* script);
    void Print(const char* object, const char* text);
    void PrintCar(const char* object, int racer, int horsepowerOf);

    IPlayer* mPlayer = nullptr;
    IPlayer* mSecondPlayer = nullptr; // split screen only
    int mRaceVariant = -1;
    int mRacerIndex = -1;
    bool mSplitScreen = false;
    eShown mShown = kShownNothing;
    char mCaption[kCaptionBytes] = {};
};
