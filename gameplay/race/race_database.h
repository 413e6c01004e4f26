// The catalogue of every race: one GRaceParameters and index record per race
// collection of the gameplay pack, the race bins, the custom races made at run
// time and the startup race the next gameplay begins with. Built once at
// start-up while every gameplay vault is still loaded from its measuring.
#pragma once
#include "gameplay/race/race_parameters.h"

#include "foundation/memory/heap.h"
#include "foundation/utl/listable.h"

#include <map>

class GRuntimeInstance;

// A copy of a race made at run time: its own index record, flagged custom, and
// its own run-time collection (parented to the source race) that the setters
// write, so laps, opponents, difficulty, traffic and flags can change without
// touching the race the disc holds.
class GRaceCustom : public GRaceParameters {
public:
    static constexpr unsigned kMaxOpponents = 6;
    // Filled in for opponents a race names none of.
    static constexpr u32 kDefaultOpponentKey = 0x9F3B88C5u;

    explicit GRaceCustom(const GRaceParameters& source);
    ~GRaceCustom() override;
    // Scripts hold the race by a 4-byte address ("GRaceParameters"): custom
    // races live in the pooled heap, below 4 GB, as the database's own do.
    static void* operator new(size_t size) { return bMalloc(int(size), 0); }
    static void operator delete(void* p) { bFree(p); }

    // Reversed: checkpoint i answers as checkpoint (count - 1 - i), turned round.
    void GetCheckpointPosition(unsigned index, UMath::Vector3& out) override;
    void GetCheckpointDirection(unsigned index, UMath::Vector3& out) override;

    // Marked when the database was asked to free it while it was the startup race.
    bool IsFreed() const { return mFreed; }
    void SetFreed(bool freed) { mFreed = freed; }

    void SetNumLaps(int laps);
    void SetTrafficDensity(int density); // 0..100
    void SetNumOpponents(int count) { mNumOpponents = count < 0 ? 0u : unsigned(count); }
    unsigned GetNumOpponents() const { return mNumOpponents; }
    void SetDifficulty(GRace::Difficulty difficulty);
    void SetCopsEnabled(bool enabled);
    void SetIsPracticeMode(bool practice);
    void SetIsSlotcarRace(bool slotcar);
    void SetEventId(const char* id); // at most 9 characters kept
    void SetForceHeatLevel(int level);
    int GetForceHeatLevel() const { return mForceHeatLevel; }
    void SetReversed(bool reversed) { mReversed = reversed; }
    bool IsReversed() const { return mReversed; }

    // The opponent list the race's activity is made with: the listed opponents
    // (none for a boss race outside the career), repeated or cut to the wanted
    // number, at most six; the race's forced heat level written when it has one.
    void BuildOpponentList();

    // The run-time collection the setters write (reads through to the source).
    const Attrib::Gen::gameplay* GetRuntimeObj() const { return mRuntime; }

private:
    template <class T>
    void SetAttribute(u32 key, T value, unsigned element = 0);
    void SetIndexFlag(u32 flag, bool on);
    unsigned ReversedIndex(unsigned index);

    Attrib::Gen::gameplay* mRuntime = nullptr; // owned
    unsigned mNumOpponents = 0;
    bool mReversed = false;
    bool mFreed = false;
    int mForceHeatLevel = -1;
    GRaceIndexData mOwnIndex;
};

// A gameplay object whose progress is saved as one 32-bit value of two 16-bit
// halves and refreshed after every race (the race database walks them all).
class GProgressionActivityWrapper : public UTL::Listable<GProgressionActivityWrapper, 100> {
public:
    explicit GProgressionActivityWrapper(u32 collectionKey);
    virtual ~GProgressionActivityWrapper() = default;
    GProgressionActivityWrapper(const GProgressionActivityWrapper&) = delete;
    GProgressionActivityWrapper& operator=(const GProgressionActivityWrapper&) = delete;

    u32 GetCollectionKey() const { return mKey; }
    const Attrib::Gen::gameplay& GetGameplayObj() const { return mObj; }
    u16 GetProgress(unsigned half) const { return half < 2 ? mProgress[half] : 0; }
    void SetProgress(unsigned half, u16 value) {
        if (half < 2) mProgress[half] = value;
    }

    virtual void RefreshProgress() {}
    // The four bytes of the progress value; both return 4.
    virtual int Serialize(unsigned char* out) const;
    virtual int Deserialize(const unsigned char* in);

private:
    u32 mKey;
    Attrib::Gen::gameplay mObj;
    u16 mProgress[2] = {0, 0};
};

// What a start without the front end asks of its race (the debug start settings).
struct GSkipFERaceOptions {
    const char* mRaceID = "";   // the race's event id, by its attribute hash
    bool mReversed = false;
    int mNumLaps = 0;           // looping races only
    bool mPracticeMode = false;
    bool mSlotcarRace = false;
    int mTrafficDensity = 0;    // 0..100
    int mNumOpponents = 0;
    int mDifficulty = 1;
    bool mCopsEnabled = true;
    GRace::Context mContext = 0;
};

// A race bin: the vault its races live in (flagged for the bin slot).
class GRaceBin {
public:
    explicit GRaceBin(u32 collectionKey);
    u32 GetCollectionKey() const { return mKey; }
    GVault* GetChildVault() const { return mChildVault; }
    int GetBinNumber() const { return mBinNumber; }
    static void SetRaceBinFlag(GVault* vault);

private:
    u32 mKey = 0;
    GVault* mChildVault = nullptr;
    int mBinNumber = 0;
};

class GRaceDatabase {
public:
    static GRaceDatabase* mObj;
    static constexpr unsigned kMaxCustomRaces = 8;

    // The run's database, built from the gameplay class as the loaded vaults give it. Once.
    static void Init();
    static GRaceDatabase* Get() { return mObj; }

    // Builds the bins, the races and the track flags from the attribute class
    // "gameplay" (nothing without it). Tests make their own.
    GRaceDatabase();
    ~GRaceDatabase();
    GRaceDatabase(const GRaceDatabase&) = delete;
    GRaceDatabase& operator=(const GRaceDatabase&) = delete;

    unsigned GetRaceCount() const { return mStaticCount + mCustomCount; }
    unsigned GetStaticRaceCount() const { return mStaticCount; }
    // Null at or beyond GetRaceCount().
    GRaceParameters* GetRaceParameters(unsigned position) const;
    GRaceParameters* GetRaceFromKey(u32 collectionKey) const;
    GRaceParameters* GetRaceFromHash(u32 eventHash) const;
    // The race of an activity's collection; null for null or an activity that is no race.
    GRaceParameters* GetRaceFromActivity(const GRuntimeInstance* activity) const;
    // The race of that key; else, when the key names a collection, the race its
    // "races" names first (an event naming its race).
    GRaceParameters* GetRaceFromEventKey(u32 key) const;
    GRaceCustom* GetCustomRaceFromHash(u32 eventHash) const;
    unsigned GetBinCount() const { return mBinCount; }
    GRaceBin* GetBin(unsigned i) const { return i < mBinCount ? &mBins[i] : nullptr; }
    GRaceBin* GetBinNumber(int number) const;
    int GetLocTagForTrackLayout(u32 layoutKey) const;

    static bool CollectionIsRaceActivity(const Attrib::Gen::gameplay& c);
    static bool CollectionIsRaceBin(const Attrib::Gen::gameplay& c);
    static bool CollectionIsRaceTrack(const Attrib::Gen::gameplay& c);
    static bool CollectionIsTrackLayout(const Attrib::Gen::gameplay& c);

    void NotifyVaultLoaded(GVault* vault);
    void NotifyVaultUnloading(GVault* vault);

    // ---- Custom races and the startup race ------------------------------------------
    // A copy of the race (its vaults loaded first); null for null or when all eight exist.
    GRaceCustom* AllocCustomRace(GRaceParameters* race);
    void DestroyCustomRace(GRaceCustom* custom);
    // The startup race is only marked freed and kept.
    void FreeCustomRace(GRaceCustom* custom);
    void FreeCustomRaces();
    void SetStartupRace(GRaceCustom* custom, GRace::Context context);
    void ClearStartupRace();
    GRaceCustom* GetStartupRace() const { return mStartupRace; }
    GRace::Context GetStartupRaceContext() const { return mStartupContext; }
    unsigned GetCustomRaceCount() const { return mCustomCount; }

    // The start without the front end: the race named by the options' id made a
    // custom race with the options applied and the startup race (freed, so the
    // session's end destroys it). Null, with a message, when a startup race
    // already exists, the id names no race, or no custom race can be made.
    GRaceCustom* HandleSkipFEOptions(const GSkipFERaceOptions& options);

    // RefreshProgress of every living progression wrapper, in registration order.
    static void RefreshProgression();

    // ---- Results into the race records (career races only) --------------------------
    // The first local player's racer record into the current race's record;
    // with complete, the race counts as completed in its context.
    void UpdateRaceScore(bool complete);
    // The first local player's event points into the current event's race
    // record; a beaten track record is counted in a career hub.
    void UpdateEventScore(bool complete);

private:
    void BuildBinList();
    void BuildRaceList();
    void BuildTrackList();

    unsigned mStaticCount = 0;
    unsigned mCustomCount = 0;
    GRaceIndexData* mIndex = nullptr;   // owned (bFree)
    GRaceParameters* mRaces = nullptr;  // owned: placement-built in bMalloc memory
    GRaceCustom* mCustom[kMaxCustomRaces] = {};
    unsigned mBinCount = 0;
    GRaceBin* mBins = nullptr;          // owned (delete[])
    Attrib::Class* mClass = nullptr;
    GRaceCustom* mStartupRace = nullptr;
    GRace::Context mStartupContext = 0;
    std::map<u32, int> mLayoutTags;
};
