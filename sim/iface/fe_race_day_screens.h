// The custom race-day editor's screen records as the race-day commands fill
// them: the manage screen's four option lists and eight events, the event
// screen's races by race mode and race type, and the settings screen's list
// options. The career front end owns them; the commands only write.
#pragma once
#include <cstdint>
#include <vector>

// One choice of a manage-screen list: its value and its label's language hash.
struct FERaceDayManageListOptionData {
    uint32_t mValue = 0;
    uint32_t mLabelHash = 0;
};

struct FERaceDayManageList {
    std::vector<FERaceDayManageListOptionData> mOptions;
    int mSelected = 0;
    int mCount = 0;
};

// One event as the editor shows it. Copied whole.
struct FERaceDayEventData {
    enum CountKind : uint8_t { kSingleRace = 0, kLaps = 1, kHeats = 2 };
    uint32_t mRaceKey = 0;
    uint32_t mModeIcon = 0;   // event id 3058
    uint32_t mTrackIcon = 0;  // event id 3051
    uint32_t mLayoutName = 0; // "TRACK_CONFIG_%03d" of the layout's localisation tag
    uint32_t mEventName = 0;  // event id 3047
    uint8_t mCountKind = kSingleRace;
    uint8_t mCountLimit = 0;
    uint8_t mCount = 0;
};

struct FERaceDayManageScreenOptions {
    enum List { kLocation = 0, kChallenge = 1, kDifficulty = 2, kRepairMarkers = 3, kNumLists = 4 };
    static constexpr int kMaxEvents = 8;
    FERaceDayManageList mLists[kNumLists]; // location: track key; challenge 0/1; difficulty 1-4; markers 0-5
    int8_t mCurrentRow = 0; // the settings row 0-3 the editor shows highlighted; negative: nothing to show
    uint8_t mInUse = 0;
    FERaceDayEventData mEvents[kMaxEvents];
    uint8_t mSelectedEvent = 0;
    uint8_t mEventCount = 0;
    uint8_t mPlayMode = 0;
    uint8_t mShared = 0;
};

// The races of one race type and the type's label (event id 3060).
struct FERaceDayEventManageEventTypes {
    std::vector<FERaceDayEventData> mRaces;
    int mCount = 0;
    uint32_t mLabelHash = 0;
};

struct FERaceDayEventManageModeScreenOptions {
    enum Mode { kGrip = 0, kSpeed = 1, kDrag = 2, kDrift = 3, kNumModes = 4 };
    struct ModeEntry {
        std::vector<FERaceDayEventManageEventTypes> mTypes;
        int mCount = 0;
    } mModes[kNumModes];
};

// The settings screen's list options; the screen class itself is the
// career front end's.
struct FERaceDaySettingsScreen {
    struct FESettingsListOption {
        static constexpr int kTextSize = 64;
        char mText[kTextSize] = {}; // at most 63 characters
        uint32_t mValue = 0;
    };
    using FESettingsList = std::vector<FESettingsListOption>;
};

// One saved race day as the share screen lists it: its slot and save name.
// (The share screen's tree menu makes its nodes from these.)
struct FERaceDayShareOption {
    static constexpr int kNameSize = 32;
    int mSlot = -1;
    char mName[kNameSize] = {};
};
