// A game source for the data tests: hubs and tiers as plain records the test
// fills, the career record, car records, markers, statistics and the cart.
#pragma once
#include "data/dal_game_source.h"

#include <map>
#include <string>
#include <vector>

// Keeps the game's state in plain memory and answers the data layer's questions from it. A test
// adds hubs and fills their fields and the maps of the fake; the overrides read those fields back,
// and calls that change something either write the same fields or add to counters and lists the
// test can inspect. A hub handle is a pointer to an element of one vector, so hubs are added first
// and handles taken afterwards. The scoped holder puts the fake in place as the registered source
// and restores the earlier one when it ends.
struct FakeHub {
    uint32_t mKey = 0;
    std::map<uint32_t, int> mAttribs; // ints and bools alike
    std::vector<std::string> mEvents;
    int mScore[4] = {};
    int mOrg = 0;
    bool mChallenge = false, mShowdown = false, mCustom = false;
    bool mWon = false, mDominated = false;             // by score
    bool mCareerWon = false, mCareerDominated = false; // the career's view
    bool mDominatedFirstTime = false;
    int mPlayMode = 0;
    bool mTrackRecordBroken = false;
    bool mRecordChallenge = false;
    uint32_t mRecordCars[4] = {};
    std::map<uint32_t, uint32_t> mStringKeys; // text attributes by the key they name
    bool mWheelie = false;
    std::vector<int> mEventModes; // vehicle race mode of each event's race, -1 none
    // The map and hub commands.
    std::map<uint32_t, std::string> mTexts;
    std::vector<uint32_t> mEventHashes; // event hash of each event's race (all events), 0 none
    int mLocation = 0;
    uint32_t mTierKey = 0;
    bool mUnlocked = false;
    bool mPractice = false;
    int mBackupMode = 5;
    // Car for mode 4, kept apart because mRecordCars holds modes 0 to 3; HubRecordCarForMode joins
    // the two.
    uint32_t mRecordCar4 = 0;
    bool mRecordInUse = false;
    struct RecordEvent {
        uint32_t mRace;
        int mLaps, mHeats;
    };
    std::vector<RecordEvent> mRecordEvents;
    int mCleared = 0; // times its race day was cleared
};

struct FakeGame : DALGameSource {
    std::vector<FakeHub> mHubs;
    // Index into mHubs, not a pointer, so it still names the same hub after the vector grows; -1
    // means no current hub.
    int mCurrent = -1;
    int mFlow = 3;
    bool mCareer = true;
    DALCareerRecord mRecord;
    bool mHasRecord = true;
    int mCart = 0;
    struct Car {
        float mDamage = 0.0f;
        int mCost = 0;
        int mBlueprint = 0;
        int mValue = 0;
    };
    std::map<uint32_t, Car> mCars;
    int mMarkers[17] = {};
    std::map<uint32_t, bool> mTierDominated, mTierUnlocked;
    std::map<uint32_t, int> mCarTierIndex; // by FE key; absent: no front-end entry
    std::map<uint32_t, std::vector<int>> mTierHubs; // hub indices
    std::map<uint32_t, int> mTierDominatedCount;
    std::map<int, float> mStats;
    std::vector<std::pair<int, float>> mSubmitted;
    std::vector<int> mQuits;
    bool mHasPercentages = false;
    float mPercentages[5] = {};
    float mPlayerDamage = 0.0f;
    int mRepairs = 0;
    std::map<uint32_t, TierInfo> mTierInfo;
    std::vector<uint32_t> mNewlyUnlocked;
    uint32_t mNewlyDominatedTier = 0;
    std::vector<int> mCustomHubs; // hub indices of the custom race days 0-4
    bool mSpecialEdition = false;
    // Handles by type row and slot; 0xFFFFFFFF marks an empty slot, which is why the rows are
    // spelled out instead of zeroed.
    uint32_t mSlots[2][5] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                             {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    std::map<uint32_t, bool> mFirstHub; // cars with a career record: its first-hub flag
    int mBackup = -1;
    bool mStarterCarsWanted = false;
    std::map<uint32_t, std::string> mStrings;

    // The reference, like any handle taken earlier, holds only until the next AddHub, because
    // push_back may move the vector's elements.
    FakeHub& AddHub(uint32_t key) {
        mHubs.push_back(FakeHub{});
        mHubs.back().mKey = key;
        return mHubs.back();
    }
    // Unchecked cast back from handle to record: the handle must be non-null and point to a
    // FakeHub. The hub overrides that go through H share this precondition.
    static FakeHub& H(DALHub_t hub) { return *static_cast<FakeHub*>(hub); }

    int GameFlowState() override { return mFlow; }
    // The range check in GetHubFromIndex turns an mCurrent of -1 into null.
    DALHub_t GetCurrentHub() override { return GetHubFromIndex(mCurrent); }
    // Linear search; with duplicate keys the hub added first wins.
    DALHub_t GetHub(uint32_t key) override {
        for (FakeHub& h : mHubs)
            if (h.mKey == key) return &h;
        return nullptr;
    }
    DALHub_t GetHubFromIndex(int i) override { return i >= 0 && i < int(mHubs.size()) ? &mHubs[i] : nullptr; }
    int GetHubCount() override { return int(mHubs.size()); }
    // Matches by address, not by key. Null or a pointer from outside mHubs matches nothing and
    // leaves no current hub, since the index is reset first.
    void SetCurrentHub(DALHub_t hub) override {
        mCurrent = -1;
        for (size_t i = 0; i < mHubs.size(); ++i)
            if (&mHubs[i] == hub) mCurrent = int(i);
    }
    uint32_t HubKey(DALHub_t h) override { return H(h).mKey; }
    // A missing attribute reads as 0, the same as one stored as 0. HubAttribBool builds on this,
    // so missing also means false.
    int HubAttribInt(DALHub_t h, uint32_t key) override {
        auto it = H(h).mAttribs.find(key);
        return it == H(h).mAttribs.end() ? 0 : it->second;
    }
    bool HubAttribBool(DALHub_t h, uint32_t key) override { return HubAttribInt(h, key) != 0; }
    // Derived so that the name hash differs from the key: key 0x1000 gives 0x0234.
    uint32_t HubNameHash(DALHub_t h) override { return H(h).mKey ^ 0x1234u; }
    int HubNumEvents(DALHub_t h) override { return int(H(h).mEvents.size()); }
    // An index outside 0 to 3 gives -99, which can be told apart from an unset score of 0.
    int HubScore(DALHub_t h, int i) override { return i >= 0 && i < 4 ? H(h).mScore[i] : -99; }
    const char* HubEventID(DALHub_t h, int i) override {
        return i >= 0 && i < int(H(h).mEvents.size()) ? H(h).mEvents[i].c_str() : nullptr;
    }
    // Event keys follow the hub's key: hub 100 has 101 for event 0 and 102 for event 1. Hub keys
    // in a test need enough distance between them for these not to collide.
    uint32_t HubEventKey(DALHub_t h, int i) override { return H(h).mKey + uint32_t(i) + 1; }
    bool HubIsWon(DALHub_t h) override { return H(h).mWon; }
    bool HubIsDominated(DALHub_t h) override { return H(h).mDominated; }
    bool HubIsDominatedFirstTimeThisVisit(DALHub_t h) override { return H(h).mDominatedFirstTime; }
    int HubOrgBody(DALHub_t h) override { return H(h).mOrg; }
    bool HubIsChallenge(DALHub_t h) override { return H(h).mChallenge; }
    bool HubIsShowdown(DALHub_t h) override { return H(h).mShowdown; }
    bool HubIsCustom(DALHub_t h) override { return H(h).mCustom; }
    int HubRecordPlayMode(DALHub_t h) override { return H(h).mPlayMode; }
    bool HubRecordIsChallenge(DALHub_t h) override { return H(h).mRecordChallenge; }
    // Modes 0 to 3 come from the array and 4 from its own field; any other mode gives 0, the same
    // as no car.
    uint32_t HubRecordCarForMode(DALHub_t h, int m) override {
        return m >= 0 && m < 4 ? H(h).mRecordCars[m] : m == 4 ? H(h).mRecordCar4 : 0;
    }
    const char* HubAttribText(DALHub_t h, uint32_t key) override {
        auto it = H(h).mTexts.find(key);
        return it == H(h).mTexts.end() ? nullptr : it->second.c_str();
    }
    int HubRecordBackupCarMode(DALHub_t h) override { return H(h).mBackupMode; }
    bool HubRecordInUse(DALHub_t h) override { return H(h).mRecordInUse; }
    int HubRecordNumEvents(DALHub_t h) override { return int(H(h).mRecordEvents.size()); }
    // On a bad index the three outputs keep what the caller had in them.
    bool HubRecordEvent(DALHub_t h, int i, uint32_t& race, int& laps, int& heats) override {
        if (i < 0 || i >= int(H(h).mRecordEvents.size())) return false;
        race = H(h).mRecordEvents[i].mRace, laps = H(h).mRecordEvents[i].mLaps, heats = H(h).mRecordEvents[i].mHeats;
        return true;
    }
    // The hash is written even for key 0, where the result is false; key 1 gives 0xE001.
    bool RaceEventHashFromKey(uint32_t key, uint32_t& hash) override {
        hash = key ^ 0xE000u;
        return key != 0;
    }
    // Inverse of HubEventKey: for hub 100, key 101 gives 0. There is no range check, so the hub's
    // own key gives -1 and a foreign key gives a meaningless index.
    int HubEventIndex(DALHub_t h, uint32_t key) override { return int(key - H(h).mKey) - 1; }
    void HubSetPracticeMode(DALHub_t h, bool on) override { H(h).mPractice = on; }
    // Keys over all events start 0x100 above the hub's key, apart from the HubEventKey range as
    // long as a hub has fewer than 256 events.
    uint32_t HubEventKeyAll(DALHub_t h, int i) override { return H(h).mKey + 0x100u + uint32_t(i); }
    // A stored 0 counts as no race, so it fails like a bad index and leaves the output alone.
    bool HubEventRaceHash(DALHub_t h, int i, uint32_t& hash) override {
        if (i < 0 || i >= int(H(h).mEventHashes.size()) || H(h).mEventHashes[i] == 0) return false;
        hash = H(h).mEventHashes[i];
        return true;
    }
    int HubTierLocation(DALHub_t h) override { return H(h).mLocation; }
    void SetHubTierLocation(DALHub_t h, int location) override { H(h).mLocation = location; }
    uint32_t HubTierKey(DALHub_t h) override { return H(h).mTierKey; }
    bool CareerIsHubUnlocked(DALHub_t h) override { return mCareer && H(h).mUnlocked; }
    bool IsSpecialEdition() override { return mSpecialEdition; }
    // Two lookups: the position picks a hub index, and GetHubFromIndex checks that index in turn,
    // so a bad entry gives null.
    DALHub_t GetCustomHub(int i) override {
        return i >= 0 && i < int(mCustomHubs.size()) ? GetHubFromIndex(mCustomHubs[i]) : nullptr;
    }
    // Returns the position in mCustomHubs, not the hub index: with {4, 2}, the key of hub 2 gives
    // 1. Entries index mHubs directly here, so each must be a valid hub index.
    int CustomHubIndexFromKey(uint32_t key) override {
        for (size_t i = 0; i < mCustomHubs.size(); ++i)
            if (mHubs[mCustomHubs[i]].mKey == key) return int(i);
        return -1;
    }
    bool GetTierInfo(uint32_t key, TierInfo& info) override {
        auto it = mTierInfo.find(key);
        if (it == mTierInfo.end()) return false;
        info = it->second;
        return true;
    }
    // Copies the present values over the previous ones, so a comparison of the two shows no change
    // afterwards. An unknown key gains a new entry, and GetTierInfo then succeeds for it.
    void TierResetPrevHubData(uint32_t key) override {
        TierInfo& t = mTierInfo[key];
        t.mPrevWon = t.mWon, t.mPrevDominated = t.mDominated, t.mPrevRecords = t.mRecords;
    }
    // Returns how many keys were written, not how many exist: three keys with a max of 2 give 2.
    // Reading does not empty the list; that takes the clear call.
    int CareerNewlyUnlockedHubs(uint32_t* out, int max) override {
        int n = 0;
        for (uint32_t k : mNewlyUnlocked)
            if (n < max) out[n++] = k;
        return n;
    }
    void CareerClearNewlyUnlockedHubs() override { mNewlyUnlocked.clear(); }
    uint32_t CareerNewlyDominatedTier() override { return mNewlyDominatedTier; }
    void CareerClearNewTierDominated() override { mNewlyDominatedTier = 0; }
    // Only player 0 has slots. The type is reduced to its lowest bit to pick a row, the handle is
    // written even for an empty slot, and the name is 0 throughout, so a caller must look at the
    // result to know whether a car is there.
    bool HubCarSlot(int player, int type, int slot, uint32_t& handle, uint32_t& name) override {
        if (player != 0 || slot < 0 || slot >= 5) return false;
        handle = mSlots[type & 1][slot];
        name = 0;
        return handle != 0xFFFFFFFFu;
    }
    // A wrong player or slot is ignored without a sign. Storing 0xFFFFFFFF empties the slot again.
    void SetHubCarSlot(int player, int type, int slot, uint32_t handle) override {
        if (player == 0 && slot >= 0 && slot < 5) mSlots[type & 1][slot] = handle;
    }
    // False means the car has no record; the flag itself comes back through the output.
    bool CarFirstHub(uint32_t car, bool& first) override {
        auto it = mFirstHub.find(car);
        if (it == mFirstHub.end()) return false;
        first = it->second;
        return true;
    }
    // Packs the call into one number for a test to compare: player 0, type 1, value 4 gives 14.
    // This stays unambiguous while type and value are single digits; -1 means it was not called.
    void SetBackupCarType(int player, int type, int value) override { mBackup = player * 100 + type * 10 + value; }
    bool StarterCarsWanted() override { return mStarterCarsWanted; }
    uint32_t PresetCarHandle(uint32_t key) override { return key; }
    const char* LocalizedString(uint32_t hash) override {
        auto it = mStrings.find(hash);
        return it == mStrings.end() ? nullptr : it->second.c_str();
    }
    uint32_t HubAttribStringKey(DALHub_t h, uint32_t key) override {
        auto it = H(h).mStringKeys.find(key);
        return it == H(h).mStringKeys.end() ? 0 : it->second;
    }
    bool HubHasWheelieEvents(DALHub_t h) override { return H(h).mWheelie; }
    // Counts mEventModes, while HubNumEvents counts mEvents. The two lists are filled separately,
    // and so is mEventHashes, so a test sets their lengths itself.
    int HubNumAllEvents(DALHub_t h) override { return int(H(h).mEventModes.size()); }
    int HubEventVehicleMode(DALHub_t h, int i) override {
        return i >= 0 && i < int(H(h).mEventModes.size()) ? H(h).mEventModes[i] : -1;
    }
    // Only counts the call; the hub's events and other fields stay as they were.
    void HubClearCustomizations(DALHub_t h) override { ++H(h).mCleared; }
    bool HubTrackRecordBroken(DALHub_t h) override { return H(h).mTrackRecordBroken; }
    void HubClearTrackRecordBroken(DALHub_t h) override { H(h).mTrackRecordBroken = false; }

    bool HasCareer() override { return mCareer; }
    bool CareerIsHubWon(DALHub_t h) override { return mCareer && H(h).mCareerWon; }
    bool CareerIsHubDominated(DALHub_t h) override { return mCareer && H(h).mCareerDominated; }
    // Indexing the map adds a false entry for an unknown tier, so it reads as locked. Unlike the
    // hub checks, this one does not look at mCareer.
    bool CareerIsTierUnlocked(uint32_t k) override { return mTierUnlocked[k]; }
    bool FrontEndCarTierIndex(uint32_t feKey, int& index) override {
        auto it = mCarTierIndex.find(feKey);
        if (it == mCarTierIndex.end()) return false;
        index = it->second;
        return true;
    }
    bool CareerIsTierDominated(uint32_t k) override { return mTierDominated[k]; }
    // Turns stored indices into handles, at most max of them, and returns the number written. The
    // indices are not checked, so they must name hubs already added.
    int TierHubs(uint32_t k, DALHub_t* out, int max) override {
        int n = 0;
        for (int i : mTierHubs[k])
            if (n < max) out[n++] = &mHubs[i];
        return n;
    }
    // Comes from its own map and is not counted from the hubs' flags, so a test must keep the two
    // in step.
    int TierHubDominatedCount(uint32_t k) override { return mTierDominatedCount[k]; }
    // Hands out the member itself, so a caller's writes show up in mRecord; clearing mHasRecord
    // simulates a missing record.
    DALCareerRecord* CareerRecord() override { return mHasRecord ? &mRecord : nullptr; }

    bool HasProfile() override { return true; }
    bool CarCareerDamage(uint32_t car, float& damage, int& cost) override {
        auto it = mCars.find(car);
        if (it == mCars.end()) return false;
        damage = it->second.mDamage;
        cost = it->second.mCost;
        return true;
    }
    // Refuses an unknown car instead of creating it, so a car must be put in mCars first.
    bool SetCarCareerDamage(uint32_t car, float damage, int cost) override {
        auto it = mCars.find(car);
        if (it == mCars.end()) return false;
        it->second.mDamage = damage;
        it->second.mCost = cost;
        return true;
    }
    int CartTotal() override { return mCart; }
    // An unknown car gives 3, while a car in mCars starts at 0. The count check comes first so
    // that asking does not add the car.
    int ActiveBlueprintNumber(uint32_t car) override { return mCars.count(car) ? mCars[car].mBlueprint : 3; }
    int CarTotalValue(uint32_t car, int) override { return mCars.count(car) ? mCars[car].mValue : 0; }
    bool DamagePercentages(float p[5]) override {
        if (!mHasPercentages) return false;
        for (int i = 0; i < 5; ++i) p[i] = mPercentages[i];
        return true;
    }
    int NumMarkers(int kind) override { return kind >= 0 && kind < 17 ? mMarkers[kind] : 0; }
    // NumMarkers gives 0 for a kind outside 0 to 16, so this one test guards both the array index
    // and the count against going below zero.
    bool UtilizeMarker(int kind) override {
        if (NumMarkers(kind) == 0) return false;
        --mMarkers[kind];
        return true;
    }
    void AddPlayerMarker(int kind) override {
        if (kind >= 0 && kind < 17) ++mMarkers[kind];
    }
    // The marker manager's baskets and awards, the reward groups and the tiers' attributes.
    struct Award {
        int mBasket;
        uint32_t mReward;
        int mValue1, mValue2;
        // Lets a test compare whole awards, and lists of them, with ==.
        bool operator==(const Award&) const = default;
    };
    std::vector<Award> mAwards;
    std::vector<FakeGame::Award> mBaskets[4]; // kind in mReward
    std::map<uint32_t, std::vector<uint32_t>> mChildren;
    std::map<uint32_t, std::string> mAwardNames; // a reward's award-name text by its key
    std::map<uint32_t, std::map<uint32_t, int>> mTierAttribs;
    int mWinSelected = 0;
    std::vector<std::string> mPackageLog;
    int MarkersForLaterSelection(int b) override { return b >= 0 && b < 4 ? int(mBaskets[b].size()) : 0; }
    // Values come back as unsigned from the ints they were stored as; 0xFFFFFFFF is held as -1 and
    // returns unchanged.
    bool MarkerForLaterSelection(int b, int i, int& kind, uint32_t& v1, uint32_t& v2) override {
        if (b < 0 || b >= 4 || i < 0 || i >= int(mBaskets[b].size())) return false;
        kind = int(mBaskets[b][i].mReward), v1 = uint32_t(mBaskets[b][i].mValue1), v2 = uint32_t(mBaskets[b][i].mValue2);
        return true;
    }
    // A basket holds five markers; a sixth, or a basket outside 0 to 3, is dropped silently.
    void AddMarkerForLaterSelection(int b, int kind, uint32_t v1, uint32_t v2) override {
        if (b >= 0 && b < 4 && mBaskets[b].size() < 5) mBaskets[b].push_back({b, uint32_t(kind), int(v1), int(v2)});
    }
    // The name must not be null, since a std::string is built from it. Matching is exact and
    // case-sensitive, and an unknown name gives 0.
    int MarkerFromAward(const char* name) override {
        const std::string n = name;
        return n == "cash" ? 12 : n == "freerepair" ? 15 : n == "freetotalrepair" ? 16 : n == "freecar" ? 17 : 0;
    }
    // Logged as text, in call order together with the clears, for example "set 1 car 5 tier 2 slot
    // 0 part 9" and then "clear 1". Changing the wording changes what a test has to expect.
    void SetPackageMarkerInfo(int b, uint32_t car, uint32_t tier, uint32_t slot, uint32_t part) override {
        mPackageLog.push_back("set " + std::to_string(b) + " car " + std::to_string(car) + " tier " +
                              std::to_string(tier) + " slot " + std::to_string(slot) + " part " + std::to_string(part));
    }
    void ClearPackageMarkerInfo(int b) override { mPackageLog.push_back("clear " + std::to_string(b)); }
    int WinSelectedMarkerKind() override { return mWinSelected; }
    void ClearWinSelectedMarker() override { mWinSelected = 0; }
    // Only records the award; marker counts and baskets are not touched.
    void AwardMarker(int b, uint32_t reward, int v1, int v2) override { mAwards.push_back({b, reward, v1, v2}); }
    int GameplayChildren(uint32_t key, uint32_t* out, int max) override {
        int n = 0;
        for (uint32_t c : mChildren[key])
            if (n < max) out[n++] = c;
        return n;
    }
    const char* GameplayText(uint32_t key, uint32_t) override {
        auto it = mAwardNames.find(key);
        return it == mAwardNames.end() ? nullptr : it->second.c_str();
    }
    // Two levels of defaults: an unknown tier gains an empty attribute map, and a missing
    // attribute reads as 0.
    int TierAttribInt(uint32_t tier, uint32_t key) override {
        auto& a = mTierAttribs[tier];
        auto it = a.find(key);
        return it == a.end() ? 0 : it->second;
    }
    float GetStat(int n) override { return mStats[n]; }
    void SetStat(int n, float v) override { mStats[n] = v; }
    // Keeps only the flagged entries, each with its index: values 1, 2, 3 with flags true, false,
    // true add (0, 1) and (2, 3). Later batches append, and mStats is not changed.
    void SubmitStatBatch(const float* values, const bool* set, int count) override {
        for (int i = 0; i < count; ++i)
            if (set[i]) mSubmitted.emplace_back(i, values[i]);
    }
    bool PlayerDamage(int, float& d) override {
        d = mPlayerDamage;
        return true;
    }
    // Counts the request and reports success; mPlayerDamage and the damage in mCars stay as they
    // were.
    bool RepairPlayerCareerDamage(int) override {
        ++mRepairs;
        return true;
    }
    void QuitToFE(int entry) override { mQuits.push_back(entry); }
};

// Registers the fake for a test's life, then gives the source back to what
// it was (the game's own, in a binary that links gameplay).
struct ScopedGame {
    FakeGame mGame;
    // Read before the constructor body installs the fake, because member initialisers run first.
    // Nested scopes therefore unwind in the right order.
    DALGameSource* mBefore = DALGame::GetSource();
    ScopedGame() { DALGame::SetSource(&mGame); }
    // The body runs before mGame is destroyed, so the registered source does not point to a dead
    // object.
    ~ScopedGame() { DALGame::SetSource(mBefore); }
};
