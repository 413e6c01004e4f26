// The event records ("FeEventRecords.fng"): the player picks a track, a race
// type and a layout among the race database's races, and sees the best
// results the race records hold for that layout's events, with the track's
// streamed preview; and the general statistics on the same screen, eleven
// totals from the statistics record.
#pragma once
#include "fe/ui/fe_state_manager.h"

#include <vector>

class FEStatsScreen;

// One static race of the race database as the records choose among them.
struct FEStatsRace {
    u32 mTrack = 0, mLayout = 0, mEvent = 0;
    int mRaceType = -1; // GRace::Type, -1 none
    bool mTutorial = false, mDDay = false;
};

// The gameplay side the records read, a layer above the front end; it
// installs them at start-up. Empty entries answer nothing.
struct FECareerStatsCalls {
    // The race database's static races, in index order.
    void (*mStaticRaces)(std::vector<FEStatsRace>& out) = nullptr;
    // The event's record's three best values as stored (float bits or
    // counts by the event's variant); false, leaving them, when it has none.
    bool (*mRaceData)(u32 eventHash, u32 best[3]) = nullptr;
    // GRaceDatabase::GetLocTagForTrackLayout: -1 for a layout without one.
    int (*mLocTagForTrackLayout)(u32 layoutKey) = nullptr;
    // The track collection's track number (gameplay attribute 0xF77B36C2);
    // false when the track has no collection.
    bool (*mTrackNumber)(u32 trackKey, int& number) = nullptr;
};
inline FECareerStatsCalls gFECareerStatsCalls;

class FECareerStatsStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FeEventRecords.fng";
    static constexpr u32 kNoPreview = 0xFFFFFFFFu;
    static constexpr u32 kSkippedKey = 0x90A4D09A; // never a track, type or layout to choose
    static constexpr u32 kTitle = 0xDEB33B6C;
    static constexpr u32 kCaptionObjects[2] = {0x6FBADA12, 0xBF19E393}, kCaptionTexts[2] = {0xDD0493F6, 0xE5D7AC49};
    static constexpr int kDalEventVariant = 3014, kDalTrackInfoIcon = 3051, kDalSpeedoUnits = 5052;
    static constexpr int kSoundBack = 2, kSoundLeft = 7, kSoundRight = 8, kSoundConfig = 10, kSoundRaceType = 14,
                         kSoundFirstTrack = 22, kSoundLastTrack = 23;
    static constexpr int kValueChars = 32;

    FECareerStatsStateManager(FEStateManager* parent, int entry);
    ~FECareerStatsStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entry) { return new FECareerStatsStateManager(parent, entry); }
    const char* GetFlowName() const override { return "FECareerStatsStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadBack() override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadRight(u32 hash) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;

    void LoadTexturePreview(u32 texture);
    void ShowTexturePreview(u32 texture);
    // The renderer's load callback: param is the texture's hash.
    static void TextureLoadedCallback(void* param);

    const char* GetCurrentTrackName() const;
    const char* GetCurrentModeName() const;
    const char* GetCurrentConfigName() const;
    void CreateData();
    void FilterForTrack();
    void FilterForRaceType();
    void FilterForConfig();
    void SetupStats();

    const std::vector<u32>& GetTracks() const { return mTracks; }
    const std::vector<int>& GetRaceTypes() const { return mRaceTypes; }
    const std::vector<u32>& GetLayouts() const { return mLayouts; }
    const std::vector<u32>& GetEvents() const { return mEvents; }
    u32 GetCurrentEvent() const { return mCurrentEvent; }
    int GetCurrentTrackIndex() const { return mCurrentTrack; }
    int GetCurrentRaceTypeIndex() const { return mCurrentRaceType; }
    int GetCurrentLayoutIndex() const { return mCurrentLayout; }
    u32 GetShownPreview() const { return mShownPreview; }
    u32 GetPendingPreview() const { return mPendingPreview; }
    u32 GetQueuedPreview() const { return mQueuedPreview; }

    // The language text of a race type code's caption; 0 for none.
    static u32 ModeNameHash(int raceType);
    // The language text of a track number's caption; 0 for none.
    static u32 TrackNameHash(int trackNumber);

    static FECareerStatsStateManager* sInstance;

private:
    // The race qualifies for the records' choices.
    static bool Qualifies(const FEStatsRace& race);
    u32 CurrentTrack() const;
    int CurrentRaceType() const;
    u32 CurrentLayout() const;
    void RefreshCaptions(bool track, bool mode, bool config) const;

    u32 mPendingPreview = kNoPreview, mShownPreview = kNoPreview, mQueuedPreview = kNoPreview;
    std::vector<u32> mEvents, mTracks, mLayouts; // ascending, no repeats
    std::vector<int> mRaceTypes;                 // ascending, no repeats
    u32 mCurrentEvent = 0;
    int mCurrentTrack = 0, mCurrentRaceType = 0, mCurrentLayout = 0; // indices into the sets
};

class FEPersonalStatsStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FeEventRecords.fng";
    static constexpr u32 kTitle = 0x5E97A9AE, kGeneralPage = 0x87B5EABA;
    static constexpr u32 kDialogTexts[3] = {0x5168E9D4, 0x23ADE81B, 0xCB494073};
    static constexpr int kSoundBack = 2, kSoundPage = 7;
    // The rows: statistic id and label, the first a race time, the rest whole numbers.
    struct Row {
        int mStat;
        u32 mLabel;
    };
    static constexpr Row kGeneralRows[11] = {{0, 0x2BD76D76}, {2, 0xD07408C9}, {3, 0x62567249}, {4, 0xF5284896},
                                             {5, 0x8B51AD49}, {8, 0xD22DCB62}, {9, 0xB10C0695}, {6, 0xA04DDC7D},
                                             {7, 0xCE90E050}, {10, 0xDACFF415}, {11, 0xFEE264E8}};

    FEPersonalStatsStateManager(FEStateManager* parent, int entry);
    ~FEPersonalStatsStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entry) { return new FEPersonalStatsStateManager(parent, entry); }
    const char* GetFlowName() const override { return "FEPersonalStatsStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;

    void SetupGeneralStats();
    void SetupPersonalStats();
    const char* GetCurrentStatType() const;
    void SetupStats();
    void ScrollNext();
    void PushGeneralStats();
    int GetStatType() const { return mStatType; }

    static FEPersonalStatsStateManager* sInstance;

private:
    int mStatType = 0; // the page shown: 1, the general statistics, is the only one
};
