// What the hub and career interfaces and the career commands read and change
// of the layers above this one: the game-mode root with its hubs and tiers,
// the career, the saved career record, the car records, the marker manager,
// the statistics and the garage's shopping cart. Those layers include this
// one, so they answer through one registered source; with none registered
// there is no hub, no career and no record, and the ids report not handled.
// Every method has the answer of a missing object, so a source (or a test's
// fake) gives only what it has.
#pragma once
#include "data/dal_marker_calls.h"
#include <cstdint>

// A hub of the game-mode root, as the source knows it; null is no hub.
using DALHub_t = void*;

// The fields of the saved career record that the career ids touch.
struct DALCareerRecord {
    static constexpr int kTips = 67;
    uint32_t mFlags = 0;
    uint8_t mBin = 0;
    int32_t mCash = 0;
    int32_t mRep = 0;
    int16_t mAdaptiveDifficulty = 0; // full scale 32767
    uint32_t mCurrentCar[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t mRepairMarkers[2] = {};
    int32_t mTotalRepairMarkers[2] = {};
    uint8_t mTutorial = 0;
    uint8_t mControllerConfigLoads = 0;
    uint8_t mFeLocation = 0;
    uint8_t mTips[(kTips + 7) / 8] = {};
    bool mHubEntered = false;
    int32_t mCustomHubDamage[2] = {}; // the level of each player's car on custom race days
    // The five career-hub car slots of each player: handle (-1 none) and resale value.
    static constexpr int kHubCarSlots = 5;
    uint32_t mHubCarHandle[2][kHubCarSlots] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                               {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    float mHubCarResale[2][kHubCarSlots] = {};
};

// The vehicle commands run over the player car database, a layer above this
// one, which installs them at start-up; empty, they answer as for a missing car.
struct DALVehicleCalls {
    int (*mActiveBlueprintNumber)(uint32_t car) = nullptr;
    int (*mCarTotalValue)(uint32_t car, int blueprint) = nullptr;
    bool (*mCreateCustomizableCar)(uint32_t templateCar, int mode) = nullptr;
    void (*mSetUpCarsForTheFirstChallengeHub)(uint32_t hub) = nullptr;
    void (*mSetUpCareerCarForTheFirstChallengeHub)(uint32_t hub) = nullptr;
    uint32_t (*mPresetCarHandle)(uint32_t presetKey) = nullptr; // 0xFFFFFFFF none
    // The hub commands' needs. A preset's car for a race mode (0-4): its
    // handle and its name and short-name hashes; false when no car is found.
    bool (*mPresetCarInfo)(uint32_t presetKey, int mode, uint32_t& handle, uint32_t& nameHash,
                           uint32_t& shortNameHash) = nullptr;
    // Whether the hub offers any car for the vehicle race mode.
    bool (*mHubHasCars)(uint32_t hubKey, int mode) = nullptr;
    // A customizable copy of the template car; the new handle, 0 when none was made.
    uint32_t (*mCreateCustomizableCarHandle)(uint32_t templateCar, int mode) = nullptr;
    uint32_t (*mCarVehicleKey)(uint32_t car) = nullptr; // 0 for a missing car
    uint32_t (*mCarPresetKey)(uint32_t car) = nullptr; // the car record's preset key; 0 without one
    // The last king car awarded and its race mode; false without a database.
    bool (*mLastKingCar)(uint32_t& car, int& mode) = nullptr;
    // The parts the car can take in a package slot at the tier or below, as
    // (part id hash, tier); answers how many were written (at most max).
    int (*mMarkerPartList)(uint32_t car, int slot, int tier, uint32_t* hashes, int* tiers, int max) = nullptr;
};
inline constinit DALVehicleCalls gDALVehicleCalls;

// A custom race day's saved record as the race-day commands read and build
// it (the hub's record of the game-mode root, copied field by field). A hub
// that takes one applies the record's own rules: an event's heats come from
// its race, a backup mode outside 0-3 and 5 is dropped, the save name keeps
// 30 characters and the identifier 20.
struct DALHubRecord {
    static constexpr int kMaxEvents = 8, kCarModes = 5;
    static constexpr int kGUIDSize = 21, kSaveNameSize = 32;
    struct Event {
        uint32_t mRace = 0; // 0: empty
        int mLaps = 0, mHeats = 0;
    };
    uint32_t mTrack = 0;
    int mDifficulty = 0;    // 1-4
    int mRepairMarkers = 0; // 0-6
    int mEventCount = 0;
    Event mEvents[kMaxEvents];
    int mPlayMode = 0;
    int mShared = 0;
    bool mInUse = false; // a saved race day
    char mGUID[kGUIDSize] = {};
    char mSaveName[kSaveNameSize] = {};
    uint32_t mCars[kCarModes] = {}; // preset keys; 0 none
    int mBackupCarMode = 5;         // 5 none
    bool mChallenge = false;
    uint32_t mCreatorID = 0;
};

class DALGameSource {
public:
    virtual ~DALGameSource() = default;

    // The game flow: 3 in the front end, 6 racing.
    virtual int GameFlowState() { return 0; }

    // The game-mode root's hubs.
    virtual DALHub_t GetCurrentHub() { return nullptr; }
    virtual DALHub_t GetHub(uint32_t) { return nullptr; } // by collection key
    virtual DALHub_t GetHubFromIndex(int) { return nullptr; }
    virtual int GetHubCount() { return 0; }
    // Routes front-end hub messages to the offline gameplay port (mode 1).
    virtual void SetMessageAdapterOffline() {}
    virtual void SetCurrentHub(DALHub_t) {}

    // One hub. Attributes of its gameplay collection read 0 (false) when missing.
    virtual uint32_t HubKey(DALHub_t) { return 0; }
    virtual int HubAttribInt(DALHub_t, uint32_t) { return 0; }
    virtual bool HubAttribBool(DALHub_t, uint32_t) { return false; }
    virtual uint32_t HubNameHash(DALHub_t) { return 0; }
    virtual int HubNumEvents(DALHub_t) { return 0; }
    virtual int HubScore(DALHub_t, int) { return 0; }
    virtual int HubWinThreshold(DALHub_t) { return 0; }
    virtual int HubDominateThreshold(DALHub_t) { return 0; }
    virtual const char* HubEventID(DALHub_t, int) { return nullptr; } // null past the events
    virtual uint32_t HubEventKey(DALHub_t, int) { return 0; }
    virtual bool HubIsWon(DALHub_t) { return false; }       // by its score
    virtual bool HubIsDominated(DALHub_t) { return false; } // by its score
    virtual bool HubIsDominatedFirstTimeThisVisit(DALHub_t) { return false; }
    virtual int HubOrgBody(DALHub_t) { return -1; }
    virtual bool HubIsChallenge(DALHub_t) { return false; }
    virtual bool HubIsShowdown(DALHub_t) { return false; }
    virtual bool HubIsCustom(DALHub_t) { return false; }
    // A custom race day's saved record: its play mode, challenge flag and identifier.
    virtual int HubRecordPlayMode(DALHub_t) { return 0; }
    virtual bool HubRecordIsChallenge(DALHub_t) { return false; }
    // The saved record's car of race mode 0-3 (a preset key); 0 for none.
    virtual uint32_t HubRecordCarForMode(DALHub_t, int) { return 0; }
    // The collection key a text attribute of the hub names (its stringhash32); 0 without the text.
    virtual uint32_t HubAttribStringKey(DALHub_t, uint32_t) { return 0; }
    // Any of the hub's events (its hidden ones included) is a wheelie race.
    virtual bool HubHasWheelieEvents(DALHub_t) { return false; }
    // The hub's events with the hidden ones, and the vehicle race mode (0-4)
    // of event i's race among them; -1 when the event has no race.
    virtual int HubNumAllEvents(DALHub_t) { return 0; }
    virtual int HubEventVehicleMode(DALHub_t, int) { return -1; }
    virtual const char* HubRecordGUID(DALHub_t) { return ""; }
    virtual const char* HubID(DALHub_t) { return ""; }
    virtual bool HubTrackRecordBroken(DALHub_t) { return false; }
    virtual void HubClearTrackRecordBroken(DALHub_t) {}
    virtual int HubRecordHolder(DALHub_t) { return -1; } // a language hash, -1 none
    // The map and hub commands (dal_hub_commands.h).
    virtual const char* HubAttribText(DALHub_t, uint32_t) { return nullptr; }
    virtual int HubRecordBackupCarMode(DALHub_t) { return 5; }
    virtual bool HubRecordInUse(DALHub_t) { return false; }
    virtual int HubRecordDifficulty(DALHub_t) { return 0; }
    virtual uint32_t HubRecordTrack(DALHub_t) { return 0; }
    virtual const char* HubRecordSaveName(DALHub_t) { return ""; }
    virtual int HubRecordNumEvents(DALHub_t) { return 0; }
    // Event i of the record (0-7): race key, laps and heats; false past its events.
    virtual bool HubRecordEvent(DALHub_t, int, uint32_t&, int&, int&) { return false; }
    virtual int HubEventIndex(DALHub_t, uint32_t) { return 0; }
    virtual void HubSetPracticeMode(DALHub_t, bool) {}
    // Event i among all the hub's events (the hidden ones too): its key, and
    // the event hash of its race; false when the event has no race.
    virtual uint32_t HubEventKeyAll(DALHub_t, int) { return 0; }
    virtual bool HubEventRaceHash(DALHub_t, int, uint32_t&) { return false; }
    virtual int HubTierLocation(DALHub_t) { return 0; }
    virtual int HubRecordThreshold(DALHub_t) { return 0; }
    // The event hash of the race of a race key; false without the race.
    virtual bool RaceEventHashFromKey(uint32_t, uint32_t&) { return false; }
    virtual void SetHubTierLocation(DALHub_t, int) {}
    virtual uint32_t HubTierKey(DALHub_t) { return 0; } // 0 without a tier
    virtual bool CareerIsHubUnlocked(DALHub_t) { return false; }
    virtual bool IsSpecialEdition() { return false; }
    // Custom race-day hubs 0-4 (-1 and any other index: the sixth).
    virtual DALHub_t GetCustomHub(int) { return nullptr; }
    virtual int CustomHubIndexFromKey(uint32_t) { return -1; }

    // The race-day commands: a custom hub's whole record (false when the hub
    // takes none); loading one makes it the hub's and rebuilds its events.
    virtual bool HubRecord(DALHub_t, DALHubRecord&) { return false; }
    virtual void LoadHubRecord(DALHub_t, const DALHubRecord&) {}
    virtual void HubPrepare(DALHub_t) {}
    virtual uint32_t HubEventHash(DALHub_t, int) { return 0; } // of event i of all the hub's events
    virtual void HubClearCustomizations(DALHub_t) {}
    // Forgets the race statistics of an event hash; forgets the career's progress in a hub.
    virtual void ResetRaceStatistics(uint32_t) {}
    virtual void CareerResetHub(DALHub_t) {}
    // The profile's count of race days ever saved; false without a profile.
    virtual bool RaceDaySavesTotal(int&) { return false; }
    virtual void SetRaceDaySavesTotal(int) {}
    // The career's backup car type of a player and hub type; 5 without a career.
    virtual int BackupCarType(int, int) { return 5; }
    // The preset key of the car record of a handle; 0 without the record.
    virtual uint32_t CarPresetKey(uint32_t) { return 0; }

    // The career (GCareer); false for every hub and tier without one.
    virtual bool HasCareer() { return false; }
    virtual bool CareerIsHubWon(DALHub_t) { return false; }
    virtual bool CareerIsHubDominated(DALHub_t) { return false; }
    // The third word of the hub's save entry; false without an entry.
    virtual bool CareerHubSaveWord(DALHub_t, int&) { return false; }
    virtual bool CareerHasNewlyUnlockedHubs() { return false; }
    virtual bool CareerHasTier(uint32_t) { return false; }
    virtual bool CareerIsTierUnlocked(uint32_t) { return false; }
    // The tier index byte of a car's front-end entry (by its FE key), 0 when
    // the entry has none; false without the entry, the game-mode root or the career.
    virtual bool FrontEndCarTierIndex(uint32_t, int&) { return false; }
    virtual bool CareerIsTierDominated(uint32_t) { return false; }
    // The hubs of a tier, at most max of them into out; answers the count.
    virtual int TierHubs(uint32_t, DALHub_t*, int) { return 0; }
    virtual int TierHubDominatedCount(uint32_t) { return 0; }
    // A tier's counts now and before the last race, and its three thresholds; false without the tier.
    struct TierInfo {
        int mWon = 0, mDominated = 0, mRecords = 0;
        int mPrevWon = 0, mPrevDominated = 0, mPrevRecords = 0;
        int mWonThreshold = 0, mDominatedThreshold = 0, mRecordThreshold = 0;
    };
    virtual bool GetTierInfo(uint32_t, TierInfo&) { return false; }
    virtual void TierResetPrevHubData(uint32_t) {}
    virtual int TrackRecordCount(int) { return 0; }
    // The career's hubs unlocked since the map last looked (keys, at most max),
    // and the tier last dominated (0 none).
    virtual int CareerNewlyUnlockedHubs(uint32_t*, int) { return 0; }
    virtual void CareerClearNewlyUnlockedHubs() {}
    virtual uint32_t CareerNewlyDominatedTier() { return 0; }
    virtual void CareerClearNewTierDominated() {}
    // The career's backup car type of a player and hub type (5 none).
    virtual void SetBackupCarType(int, int, int) {}
    // Stores a car in a hub car slot; without a career front end, hub type 0's
    // slots are the record's own.
    virtual void SetHubCarSlot(int player, int type, int slot, uint32_t handle) {
        DALCareerRecord* record = CareerRecord();
        if (record && type == 0 && player >= 0 && player < 2 && slot >= 0 && slot < DALCareerRecord::kHubCarSlots)
            record->mHubCarHandle[player][slot] = handle;
    }
    // Everything unlocked, or a career begun without its introduction: the
    // starter cars are made at the first hub.
    virtual bool StarterCarsWanted() { return false; }
    virtual int CareerNumDominatedHubs() { return 0; }
    virtual int CareerNumCareerHubs() { return 0; }
    virtual bool CareerCanResume() { return false; }
    virtual bool CareerHasStartupHub() { return false; }
    virtual void CareerStartNew() {}
    virtual void CareerResume() {}
    // The career front end's car select: select the career car of player, hub type.
    virtual void SelectCareerCar(int, int) {}

    // The saved career record; null without one.
    virtual DALCareerRecord* CareerRecord() { return nullptr; }
    // The career's car in hub car slot 0-4 of a player for a hub type (0 the
    // hubs of style 6, 1 the others): its handle and its name's text hash;
    // false when the slot holds none.
    virtual bool HubCarSlot(int /*player*/, int /*hubType*/, int /*slot*/, uint32_t& /*handle*/, uint32_t& /*nameHash*/) {
        return false;
    }

    // The active profile's car records.
    virtual bool HasProfile() { return false; }
    // The car-career record of a car: damage amount and repair cost; false
    // when the car or its car-career record is missing.
    virtual bool CarCareerDamage(uint32_t, float&, int&) { return false; }
    virtual bool SetCarCareerDamage(uint32_t, float, int) { return false; }
    // The first-hub flag of the car's career record; false when the car has none.
    virtual bool CarFirstHub(uint32_t, bool&) { return false; }
    virtual bool SetCarFirstHub(uint32_t, bool) { return false; }
    virtual uint32_t PresetCarHandle(uint32_t key) { // by preset key
        return gDALVehicleCalls.mPresetCarHandle ? gDALVehicleCalls.mPresetCarHandle(key) : 0xFFFFFFFFu;
    }
    virtual int NumCareerCars() { return 0; }
    // The garage's shopping cart total (total kind 0).
    virtual int CartTotal() { return 0; }

    // The vehicle commands: a car's active blueprint (3 none) and its total
    // value. They run where the car database is installed them (DALVehicleCalls).
    virtual int ActiveBlueprintNumber(uint32_t car) {
        return gDALVehicleCalls.mActiveBlueprintNumber ? gDALVehicleCalls.mActiveBlueprintNumber(car) : 3;
    }
    virtual int CarTotalValue(uint32_t car, int blueprint) {
        return gDALVehicleCalls.mCarTotalValue ? gDALVehicleCalls.mCarTotalValue(car, blueprint) : 0;
    }
    virtual bool CreateCustomizableCar(uint32_t templ, int mode) {
        return gDALVehicleCalls.mCreateCustomizableCar && gDALVehicleCalls.mCreateCustomizableCar(templ, mode);
    }
    virtual void SetUpCarsForTheFirstChallengeHub(uint32_t hub) {
        if (gDALVehicleCalls.mSetUpCarsForTheFirstChallengeHub) gDALVehicleCalls.mSetUpCarsForTheFirstChallengeHub(hub);
    }
    virtual void SetUpCareerCarForTheFirstChallengeHub(uint32_t hub) {
        if (gDALVehicleCalls.mSetUpCareerCarForTheFirstChallengeHub)
            gDALVehicleCalls.mSetUpCareerCarForTheFirstChallengeHub(hub);
    }

    // The repair percentages of the damage_global collection: level-one start
    // and end, level-two start and end, totalled. False without the collection.
    virtual bool DamagePercentages(float[5]) { return false; }

    // The marker manager, through the calls its layer installs (no markers without them).
    virtual int NumMarkers(int kind) { return gDALMarkerCalls.mGetNumMarkers ? gDALMarkerCalls.mGetNumMarkers(kind) : 0; }
    virtual bool UtilizeMarker(int kind) {
        if (NumMarkers(kind) == 0 || !gDALMarkerCalls.mUtilizeMarker) return false;
        gDALMarkerCalls.mUtilizeMarker(kind);
        return true;
    }
    virtual void AddPlayerMarker(int kind) {
        if (gDALMarkerCalls.mAddPlayerMarker) gDALMarkerCalls.mAddPlayerMarker(kind, 0, 0, 0);
    }
    // Its baskets of markers waiting for the player's choice (0-3, at most 5 each).
    virtual int MarkersForLaterSelection(int basket) {
        return gDALMarkerCalls.mGetNumMarkersForLaterSelection ? gDALMarkerCalls.mGetNumMarkersForLaterSelection(basket) : 0;
    }
    virtual bool MarkerForLaterSelection(int basket, int index, int& kind, uint32_t& first, uint32_t& second) {
        return gDALMarkerCalls.mGetMarkerForLaterSelection &&
               gDALMarkerCalls.mGetMarkerForLaterSelection(basket, index, kind, first, second);
    }
    virtual void AddMarkerForLaterSelection(int basket, int kind, uint32_t first, uint32_t second) {
        if (gDALMarkerCalls.mAddMarkerForLaterSelection) gDALMarkerCalls.mAddMarkerForLaterSelection(basket, kind, first, second);
    }
    // A reward's award name to its marker kind (0 none).
    virtual int MarkerFromAward(const char* name) { return gDALMarkerCalls.mMarkerFromAward ? gDALMarkerCalls.mMarkerFromAward(name) : 0; }
    // The performance package chosen for a car in basket 1 or 2.
    virtual void SetPackageMarkerInfo(int basket, uint32_t car, uint32_t tier, uint32_t slot, uint32_t part) {
        if (gDALMarkerCalls.mSetPackageMarkerInfo) gDALMarkerCalls.mSetPackageMarkerInfo(basket, car, tier, slot, part);
    }
    virtual void ClearPackageMarkerInfo(int basket) {
        if (gDALMarkerCalls.mClearPackageMarkerInfo) gDALMarkerCalls.mClearPackageMarkerInfo(basket);
    }
    // The kind of the marker picked on the win screen (0 none).
    virtual int WinSelectedMarkerKind() { return gDALMarkerCalls.mGetWinSelectedMarkerKind ? gDALMarkerCalls.mGetWinSelectedMarkerKind() : 0; }
    virtual void ClearWinSelectedMarker() {
        if (gDALMarkerCalls.mClearWinSelectedMarker) gDALMarkerCalls.mClearWinSelectedMarker();
    }
    // What an award event does: the reward collection into the basket (part
    // rewards carry the part id and the car).
    virtual void AwardMarker(int basket, uint32_t reward, int partId, int second) {
        if (gDALMarkerCalls.mAwardMarker) gDALMarkerCalls.mAwardMarker(basket, reward, partId, second);
    }
    // Gameplay collections: the children of one (at most max keys), a text
    // attribute of one (null when missing), an int attribute of a tier.
    virtual int GameplayChildren(uint32_t, uint32_t*, int) { return 0; }
    virtual const char* GameplayText(uint32_t, uint32_t) { return nullptr; }
    virtual int TierAttribInt(uint32_t, uint32_t) { return 0; }

    // The statistics: the saved record's, and a batch the race statistics submit.
    virtual float GetStat(int) { return 0.0f; }
    virtual void SetStat(int, float) {}
    virtual void SubmitStatBatch(const float*, const bool*, int) {}

    // A local player's opponent record: its damage; false without one.
    virtual bool PlayerDamage(int, float&) { return false; }
    virtual bool RepairPlayerCareerDamage(int) { return false; }

    // Quits the hub to the front end at an entry point.
    virtual void QuitToFE(int) {}
    virtual const char* LocalizedString(uint32_t) { return nullptr; }
    virtual const char* LoadedTrackName() { return nullptr; }
    virtual const char* ProfileName() { return nullptr; }
};

namespace DALGame {
// The source the hub and career interfaces ask; null unregisters.
void SetSource(DALGameSource* source);
DALGameSource* GetSource();
} // namespace DALGame
