// The career map's hubs and tiers as the data layer makes them and the map
// screen reads them: a hub's state bits, its display record and up to eight
// events; a tier's counts and its hubs. Both live in the small-block
// allocator; a tier owns its hubs, a hub its events. The screen finds a hub's
// package object through the hook below (null until the career front end
// fills it: a hub is then never selectable and has no object).
#pragma once
#include "foundation/memory/fast_mem.h"

#include <cstdint>
#include <new>
#include <vector>

// What the data command gives a map hub to show.
struct FEMapHubData {
    FEMapHubData() = default;
    FEMapHubData(const char* id, uint32_t location, uint32_t key, uint32_t nameHash)
        : mId(id), mLocation(location), mKey(key), mNameHash(nameHash) {}
    const char* mId = "";       // the hub id string; lives with the hub's collection
    uint32_t mLocation = 0;     // map index: tier location 1-20, 99 the garage
    uint32_t mKey = 0;          // hub collection key; 0 for the garage
    uint32_t mNameHash = 0;     // language hash of the hub's name
    uint32_t mSecondCarName = 0; // short-name hash of a challenge hub's race-mode preset car
    float mDominateReward = 0.0f;
    uint32_t mInfo = 0; // a language hash, or for other hubs the win reward's float bits
};

// One event of a map hub.
struct EventDisplayData {
    static constexpr uint8_t kFlagSpecialType = 0x1, kFlagHeats = 0x2;
    uint32_t mEventHash = 0xFFFFFFFFu; // -1 without a race
    uint32_t mModeIcon = 0;
    uint32_t mTrackIcon = 0;
    int32_t mCount = 0; // laps, or heats when kFlagHeats
    uint32_t mNameHash = 0xFFFFFFFFu;
    float mLength = 0.0f; // metres
    uint8_t mFlags = 0;
};

struct FEMapEvent {
    uint32_t mKey;
    EventDisplayData mData;
};

// The package-object lookup of the map screen: the hub object "HUB_%02d" of
// a map index under a package; null when the package or object is missing.
struct FEMapHubCalls {
    const void* (*mFindHubObject)(const char* package, uint32_t location) = nullptr;
};
inline constinit FEMapHubCalls gFEMapHubCalls;

class FEMapHub {
public:
    enum State : uint32_t {
        kUnlocked = 0x001, kWon = 0x002, kDominated = 0x004, kChallenge = 0x008, kShowdown = 0x010,
        kPreviewOnly = 0x020, kCustom = 0x040, kCareer = 0x080, kOnceOnly = 0x100,
        kDetails1 = 0x200, kDetails2 = 0x400, kDetails3 = 0x800, kDetailsAll = 0xE00, kGarage = 0x1000,
    };
    static constexpr int kMaxEvents = 8;

    FEMapHub(const char* package, uint32_t state, const FEMapHubData& data)
        : mPackage(package), mData(data), mState(state) {
        mHubObject = gFEMapHubCalls.mFindHubObject ? gFEMapHubCalls.mFindHubObject(package, data.mLocation) : nullptr;
    }
    virtual ~FEMapHub() { ClearAllEvents(); }
    FEMapHub(const FEMapHub&) = delete;
    FEMapHub& operator=(const FEMapHub&) = delete;

    // Null when the allocator has no room.
    static FEMapHub* Create(const char* package, uint32_t state, const FEMapHubData& data) {
        void* at = gFastMem.Alloc(sizeof(FEMapHub), "FEMapHub");
        return at ? new (at) FEMapHub(package, state, data) : nullptr;
    }
    static void Kill(FEMapHub* hub) {
        if (hub == nullptr) return;
        hub->~FEMapHub();
        gFastMem.Free(hub, sizeof(FEMapHub), "FEMapHub");
    }

    // A ninth event is ignored.
    void AddEvent(uint32_t key, const EventDisplayData& data) {
        if (mEventCount >= kMaxEvents) return;
        void* at = gFastMem.Alloc(sizeof(FEMapEvent), "FEMapEvent");
        if (at != nullptr) mEvents[mEventCount++] = new (at) FEMapEvent{key, data};
    }
    void ClearAllEvents() {
        for (int i = 0; i < mEventCount; ++i) gFastMem.Free(mEvents[i], sizeof(FEMapEvent), "FEMapEvent");
        mEventCount = 0;
    }
    // The state scripts of the map screen run here once it exists.
    void SetUnlockState() {}
    bool HasObject() const { return mHubObject != nullptr; }
    bool IsHubSelectable() const {
        return mHubObject != nullptr && (mState & (kUnlocked | kWon | kDominated | kPreviewOnly)) != 0;
    }

    const char* mPackage;
    FEMapHubData mData;
    const void* mHubObject = nullptr; // not owned: the package's object, null when none
    uint32_t mState;
    uint8_t mEventCount = 0;
    FEMapEvent* mEvents[kMaxEvents] = {}; // owned
};

class FEMapTier {
public:
    FEMapTier(uint32_t key, uint32_t featuredHub, uint8_t number, bool featured, bool record)
        : mTierKey(key), mFeaturedHubKey(featuredHub), mNumber(number), mFeatured(featured), mRecord(record) {}
    ~FEMapTier() {
        for (FEMapHub* hub : mHubs) FEMapHub::Kill(hub);
    }
    FEMapTier(const FEMapTier&) = delete;
    FEMapTier& operator=(const FEMapTier&) = delete;

    // Null when the allocator has no room.
    static FEMapTier* Create(uint32_t key, uint32_t featuredHub, uint8_t number, bool featured, bool record) {
        void* at = gFastMem.Alloc(sizeof(FEMapTier), "FEMapTier");
        return at ? new (at) FEMapTier(key, featuredHub, number, featured, record) : nullptr;
    }
    static void Kill(FEMapTier* tier) {
        if (tier == nullptr) return;
        tier->~FEMapTier();
        gFastMem.Free(tier, sizeof(FEMapTier), "FEMapTier");
    }

    uint32_t mTierKey;
    uint32_t mFeaturedHubKey;
    std::vector<FEMapHub*> mHubs; // owned, in the order added
    uint8_t mNumber;
    bool mFeatured; // showdown tiers 2, 4 and 6 of the career map
    bool mRecord;   // king tiers 7 to 10
    int32_t mWon = 0, mDominated = 0, mRecords = 0;
    int32_t mPrevWon = 0, mPrevDominated = 0, mPrevRecords = 0;
    int32_t mWonThreshold = 0, mDominatedThreshold = 0, mRecordThreshold = 0;
    int32_t mTrackRecordCount = 0;
};

// Frees every tier of a list (with their hubs) and empties it.
inline void KillFEMapTiers(std::vector<FEMapTier*>& tiers) {
    for (FEMapTier* tier : tiers) FEMapTier::Kill(tier);
    tiers.clear();
}
