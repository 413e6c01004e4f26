// The catalogue of every race: one GRaceParameters and index record per race
// collection of the gameplay pack, the race bins, the custom races made at run
// time and the startup race the next gameplay begins with. Built once at
// start-up while every gameplay vault is still loaded from its measuring.
#pragma once
#include "gameplay/race/race_parameters.h"

#include <map>

// A copy of a race made at run time: its own index record, flagged custom.
class GRaceCustom : public GRaceParameters {
public:
    explicit GRaceCustom(const GRaceParameters& source);
    // Marked when the database was asked to free it while it was the startup race.
    bool IsFreed() const { return mFreed; }
    void SetFreed(bool freed) { mFreed = freed; }

private:
    GRaceIndexData mOwnIndex;
    bool mFreed = false;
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
