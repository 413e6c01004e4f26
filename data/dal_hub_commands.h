// The hub commands of the career map and of the flows inside a race day: the
// map's tiers and hubs with their state and events, the custom race-day
// slots, the hubs the last race unlocked and the preview texts; a hub's race
// modes and cars, event start and change and car choice (game messages),
// scores against the thresholds, practice, the starter cars and the king
// hubs' data. They read the game source (dal_game_source.h); a key that names
// no hub leaves the results as constructed.
#pragma once
#include "sim/iface/dal_interface.h"
#include "sim/iface/fe_map_hub.h"

#include <cstdint>
#include <vector>

namespace DALHubCommands {

// The king-introduction hub and the one that takes its place once it is won or dominated.
inline constexpr uint32_t kKingIntroHub = 0xD8243C7C, kKingReplacementHub = 0xB417E552;
inline constexpr uint32_t kGarageLabel = 0xF53A1C67;
inline constexpr uint32_t kAttribNotRequired = 0xCFBB1A59; // hubs of the special edition only
inline constexpr uint32_t kAttribRaceMode = 0xE9467937;    // 1 grip, 2 speed, 3 drag, 4 drift
inline constexpr uint32_t kAttribPreset = 0x6762B873;      // a challenge hub's preset name
inline constexpr uint32_t kAttribTrack = 0xD5F6FDCC;
inline constexpr uint32_t kAttribModePreset[4] = {0xADC9658F, 0x61739EA2, 0x790E34E3, 0xB2F598CD}; // by 0xE9467937 1-4
inline constexpr uint32_t kCustomTier = 0xCDC737D6;
inline constexpr uint32_t kNoText = 0x136E857F;

// Attribute 0xE9467937 to the vehicle race mode: 1 to 0, 2 to 3, 3 to 2, 4 to 1, else 4.
int HubRaceModeToVehicleMode(int mode);

// ---- The map ----

class GetMapHubs : public DLCommandObject {
public:
    GetMapHubs(const char* package, std::vector<FEMapTier*>* tiers, bool careerMap, bool showAll)
        : mPackage(package), mTiers(tiers), mCareerMap(careerMap), mShowAll(showAll) {}
    void Execute() override;
    FEMapHub* mHubToSelect = nullptr;  // not owned
    uint32_t mHubToSelectKey = 0;
    bool mMetLockedOrPreview = false; // a showdown shown as preview, or a hub of a locked tier

private:
    void AddFETierFromGTier(uint32_t tierKey, uint8_t number, uint32_t featured, bool featuredFlag, bool recordFlag);
    void AddFETierFromCustomHubs(uint8_t number, uint32_t featured);
    void AddHub(void* hub, FEMapTier& tier);
    const char* mPackage;
    std::vector<FEMapTier*>* mTiers;
    bool mCareerMap;
    bool mShowAll;
    bool mShowdownPreviewGiven = false;
};

class InitNewCustomMapHub : public DLCommandObject {
public:
    InitNewCustomMapHub(FEMapHub* hub, bool flag) : mHub(hub), mFlag(flag) {}
    void Execute() override;

private:
    FEMapHub* mHub;
    bool mFlag;
};

class DeleteCustomMapHub : public DLCommandObject {
public:
    explicit DeleteCustomMapHub(FEMapHub* hub) : mHub(hub) {}
    void Execute() override;

private:
    FEMapHub* mHub;
};

class GetNewlyUnlockedHubs : public DLCommandObject {
public:
    GetNewlyUnlockedHubs(std::vector<FEMapTier*>* tiers, bool keep) : mTiers(tiers), mKeep(keep) {}
    void Execute() override;
    std::vector<FEMapHub*> mUnlocked;       // not owned
    std::vector<FEMapHub*> mUnlockedRecord; // hubs of record tiers
    FEMapHub* mFeaturedHub = nullptr;
    FEMapHub* mCountsRoseHub = nullptr;
    FEMapTier* mTierDominated = nullptr;
    FEMapTier* mCountsRoseTier = nullptr;

private:
    std::vector<FEMapTier*>* mTiers;
    bool mKeep;
};

// Texts of up to 63 characters.
class GetHubPreviewDisplay : public DLCommandObject {
public:
    explicit GetHubPreviewDisplay(uint32_t key) : mKey(key) {}
    void Execute() override;
    char mTitle[64] = "";
    char mSubtitle[64] = "";

private:
    uint32_t mKey;
};

// A text of up to 63 characters about the hub of a key; empty for a key that names no hub.
class HubTextCommand : public DLCommandObject {
public:
    char mText[64] = "";

protected:
    explicit HubTextCommand(uint32_t key) : mKey(key) {}
    uint32_t mKey;
};

class GetHubOrgName : public HubTextCommand {
public:
    explicit GetHubOrgName(uint32_t key) : HubTextCommand(key) {}
    void Execute() override;
};

class GetHubLocationName : public HubTextCommand {
public:
    explicit GetHubLocationName(uint32_t key) : HubTextCommand(key) {}
    void Execute() override;
};

class GetHubRecordHolder : public HubTextCommand {
public:
    explicit GetHubRecordHolder(uint32_t key) : HubTextCommand(key) {}
    void Execute() override;
    int mValue = 0;
};

// ---- Inside a hub ----

struct FEHubRaceModeType {
    uint32_t mHash1;
    uint32_t mHash2;
    uint8_t mCount; // events of the mode in the hub
    uint8_t mMode;  // vehicle race mode 0-3
};

class GetRaceModeTypesFromHub : public DLCommandObject {
public:
    explicit GetRaceModeTypesFromHub(uint32_t hubKey) : mHubKey(hubKey) {}
    void Execute() override;
    std::vector<FEHubRaceModeType> mTypes;
    uint32_t mPresetCarHandle = 0xFFFFFFFFu; // none
    uint32_t mPresetCarNameHash = 0;
    int mPresetRaceMode = 4;
    uint32_t mPresetKey = 0;

private:
    uint32_t mHubKey;
};

class GetAllFirstTimeInHubCars : public DLCommandObject {
public:
    void Execute() override;
    std::vector<uint32_t> mVehicleKeys;
};

class GetRequiredCarsToRaceHub : public DLCommandObject {
public:
    explicit GetRequiredCarsToRaceHub(uint32_t hubKey) : mHubKey(hubKey) {}
    void Execute() override;
    bool mNeeded[4] = {}; // grip, drift, drag, speed
    bool mHasCars[4] = {};

private:
    uint32_t mHubKey;
};

class SelectCar : public DLCommandObject {
public:
    SelectCar(bool toFrontEnd, uint32_t carKey, int index) : mToFrontEnd(toFrontEnd), mCarKey(carKey), mIndex(index) {}
    void Execute() override;

private:
    bool mToFrontEnd;
    uint32_t mCarKey;
    int mIndex;
};

class StartEvent : public DLCommandObject {
public:
    explicit StartEvent(unsigned index) : mIndex(index) {}
    void Execute() override;

private:
    unsigned mIndex;
};

class ChangeEvent : public DLCommandObject {
public:
    ChangeEvent(unsigned key, int index, bool f1, bool f2, bool f3, bool f4, bool f5, bool f6)
        : mKey(key), mIndex(index), mFlags{f1, f2, f3, f4, f5, f6} {}
    void Execute() override;

private:
    unsigned mKey;
    int mIndex;
    bool mFlags[6];
};

class GetEventIndex : public DLCommandObject {
public:
    explicit GetEventIndex(uint32_t key) : mKey(key) {}
    void Execute() override;
    int mIndex = 0;

private:
    uint32_t mKey;
};

class GetHubIsType : public DLCommandObject {
public:
    GetHubIsType(uint32_t key, int style) : mKey(key), mStyle(style) {}
    void Execute() override;
    bool mIsType = false;

private:
    uint32_t mKey;
    int mStyle;
};

class GetScoresAndConditions : public DLCommandObject {
public:
    void Execute() override;
    int mScore0 = 0, mScore1 = 0, mWinThreshold = 0, mDominateThreshold = 0;
};

class GetHasPlayerWonOrDominated : public DLCommandObject {
public:
    void Execute() override;
    bool mWon = false, mDominated = false;
};

class SetPracticeMode : public DLCommandObject {
public:
    explicit SetPracticeMode(bool on) : mOn(on) {}
    void Execute() override;

private:
    bool mOn;
};

// The four starter cars of a career begun without its introduction, made
// once a run.
class CreateHubCars : public DLCommandObject {
public:
    static constexpr uint32_t kStarterPresets[4] = {0x54C61724, 0xA49599E5, 0x087AE035, 0x0003F292};
    void Execute() override;
    static void ResetForTests();
};

class GetKingHubRewardData : public DLCommandObject {
public:
    explicit GetKingHubRewardData(uint32_t key) : mKey(key) {}
    void Execute() override;
    float mReward = 0.0f;
    uint32_t mCarHandle = 0xFFFFFFFFu;
    int mRaceMode = 4;

private:
    uint32_t mKey;
};

class GetKingHubData : public DLCommandObject {
public:
    static constexpr int kMaxEvents = 5;
    explicit GetKingHubData(uint32_t key) : mKey(key) {}
    void Execute() override;
    struct Event {
        uint32_t mNameHash = 0;
        uint32_t mObjectHash = 0;
    } mEvents[kMaxEvents];
    int mNumEvents = 0;
    uint32_t mBackground = 0;
    uint32_t mHash1 = 0, mHash2 = 0;
    int mKingIndex = -1;

private:
    uint32_t mKey;
};

} // namespace DALHubCommands

