// The race records: for every race the player has touched, which contexts it
// was completed in, its unlock bits, the best event score, up to three
// race-specific best values and the best top and average speeds. One table of
// (race count + 40) records, saved as one block of big-endian records.
#pragma once
#include "gameplay/race/race_parameters.h"
#include "platform/os_types.h"

#include <cstddef>

struct DataFault;
class GRacerInfo;
class GIOpponent;

// One record, 28 bytes as the save block holds it (there big-endian; here in
// host order). Best values are float bits or unsigned counts by race variant.
struct GRaceSaveInfo {
    u32 mRaceHash;       // GetEventHash of the race; 0: a free record
    u32 mFlags;          // GRaceStatistics::ScoreFlags
    u32 mBestEventScore; // points
    u32 mBest[3];
    u16 mBestTopSpeed;   // metres per second x 100, truncated
    u16 mBestAverageSpeed;

    float BestFloat(unsigned i) const;
    unsigned BestUnsigned(unsigned i) const { return i < 3 ? mBest[i] : 0; }
};
static_assert(sizeof(GRaceSaveInfo) == 28 && offsetof(GRaceSaveInfo, mFlags) == 4 &&
              offsetof(GRaceSaveInfo, mBestEventScore) == 8 && offsetof(GRaceSaveInfo, mBest) == 12 &&
              offsetof(GRaceSaveInfo, mBestTopSpeed) == 24 && offsetof(GRaceSaveInfo, mBestAverageSpeed) == 26);

// What a finished race offers the records, from the racer record; zeros for
// what it did not measure (times of 0 or below count as none).
struct GRaceRecordValues {
    float mTopSpeed = 0.0f;     // metres per second
    float mAverageSpeed = 0.0f; // metres per second
    float mRaceTime = 0.0f;     // seconds
    float mBestLap = 0.0f;      // seconds
    float mTrapSpeedSum = 0.0f;
    unsigned mTrapsWon = 0;
    float mHighestCheckpointSpeed = 0.0f;
    float mPoints = 0.0f;
    unsigned mSectorsClaimed = 0;
    float mBestSector = 0.0f;
    float mLaunchTime = 0.0f;
    float mZeroTo60 = 0.0f;
    float mRaceResult = 0.0f;

    static GRaceRecordValues FromRacer(const GRacerInfo& racer, GRaceParameters* race);
};

class GRaceStatistics {
public:
    enum ScoreFlags : u32 {
        kCompletedOutsideCareer = 0x01,
        kCompletedInCareer = 0x02,
        kUnlockedQuickRace = 0x04, // race context 0
        kUnlockedCareer = 0x08,    // race context 3
        kUnlockedOnline = 0x10,    // race context 2
        kNewlyCompleted = 0x20,
        kNewBestScore = 0x40,
        kAllFlags = 0x7F,
    };
    static constexpr unsigned kSpareRecords = 40;
    static constexpr unsigned kRecordSize = sizeof(GRaceSaveInfo);

    static GRaceStatistics* mObj;
    // Made once for the run by the race database's start-up, sized by its race count.
    static void Init();
    static void Shutdown(); // tests

    explicit GRaceStatistics(unsigned raceCount);
    ~GRaceStatistics();
    GRaceStatistics(const GRaceStatistics&) = delete;
    GRaceStatistics& operator=(const GRaceStatistics&) = delete;

    unsigned GetCount() const { return mCount; }
    const GRaceSaveInfo& GetRecord(unsigned i) const { return mRecords[i]; }

    // Zero-fills the table, then the races' default unlocks.
    void Reset();
    // Frees the race's record (nothing when it has none).
    void Reset(unsigned raceHash);

    // The record of the race, claimed from the first free one when it has
    // none; null when the table is full. For what writes a record.
    GRaceSaveInfo* GetScoreInfo(unsigned raceHash);
    // The race's record, or null: a question claims nothing.
    const GRaceSaveInfo* FindScoreInfo(unsigned raceHash) const;

    // After a race: best speeds and the race's best values from the racer.
    void Update(unsigned raceHash, const GRacerInfo* racer);
    void Update(unsigned raceHash, const GRaceRecordValues& values);
    // After an event: 0 nothing beaten, 1 the track record beaten, 2 the
    // player's own best (which stood above the track record) beaten.
    int Update(unsigned raceHash, GIOpponent* opponent);
    // The event score as the event gives it; Update above without the event.
    int UpdateEventScore(unsigned raceHash, unsigned score, float trackRecord);
    void SetComplete(unsigned raceHash, GRace::Context context);
    unsigned GetBestScore(unsigned raceHash) const;
    bool CheckRaceScoreFlags(unsigned raceHash, unsigned mask) const;
    void ClearNewlyCompleted(unsigned raceHash);
    // A copy of the race's record; false (out zeroed, with the hash) when it has none.
    bool GetRaceData(unsigned raceHash, GRaceSaveInfo& out) const;

    // ---- The saved block: records of 28 big-endian bytes ----
    unsigned GetSaveSize() const { return mCount * kRecordSize; }
    // min(count, n) records at dest, which moves past them.
    void Save(u8*& dest, unsigned n) const;
    // n records in the size bytes at src. A block that is short of its n
    // records or carries a record no writer makes is refused with the fault:
    // the table is then fresh (Reset) and src stays. Records beyond the
    // table's count are ignored; records missing from the block stay free.
    bool Load(const u8*& src, unsigned n, unsigned size, DataFault* fault = nullptr);
    static bool CheckBlock(const u8* src, unsigned n, unsigned size, DataFault& fault);

    // One line per record that holds more than its unlock bits.
    void PrintRecords() const;

    // Speeds as the records keep them: metres per second x 100, truncated,
    // 0 for none, at most 65535.
    static u16 EncodeSpeed(float metresPerSecond);

private:
    GRaceSaveInfo* Find(unsigned raceHash);

    GRaceSaveInfo* mRecords = nullptr; // owned (bMalloc)
    unsigned mCount = 0;
};
