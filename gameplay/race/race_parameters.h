// One race definition (a collection of class gameplay) with the compact index
// record the race database keeps beside it, so that type, laps, event id,
// flags, length and cash value read without loading the race's vaults; the
// race type codes and the packed numbers of the index.
#pragma once
#include "foundation/math/umath.h"
#include "gameplay/gen_gameplay.h"
#include "platform/os_types.h"

class GVault;
class GTrigger;
class GMarker;
class GActivity;
class GRuntimeInstance;

namespace GRace {
// The race type code 0..35; -1 (and -1 plus a handicap offset) for none.
typedef int Type;
enum Mode { kRaceMode_None = 0, kRaceMode_Grip = 1, kRaceMode_Speed = 2, kRaceMode_Drag = 3, kRaceMode_Drift = 4 };
enum Difficulty { kRaceDifficulty_Easy = 0, kRaceDifficulty_Medium = 1, kRaceDifficulty_Hard = 2 };
typedef int Context; // 3: career
inline constexpr Context kRaceContext_Career = 3;

// Base by "Variant" (1..10; else -1) plus 0, 1 or 2 by handicap mode.
Type TypeFromVariant(int variant, int handicapMode);
} // namespace GRace

// 10^n as the packed numbers scale (1, 10, 100, then 10^(n-3) x 1,000).
float RaiseToPower10(int n);

// A signed decimal float kept to three significant digits in 16 bits: bits
// 15..11 the exponent (-16..15), bits 10..0 the mantissa.
struct FloatingPointCash {
    static u16 Encode(float value);
    static float Decode(u16 bits);
    static int Mantissa(u16 bits) { return int(s16(u16(bits << 5))) >> 5; }
    static int Exponent(u16 bits) { return int(s16(bits)) >> 11; }
};
// Hundredths in 16 unsigned bits (values above 655.35 wrap).
struct FixedPointHundredths {
    static u16 Encode(float value) { return u16(u32(s64(value * 100.0f))); }
    static float Decode(u16 bits) { return float(bits) / 100.0f; }
};

// Index flag bits.
enum GRaceIndexFlag : u32 {
    kRaceFlag_AvailableQR = 1u << 0,
    kRaceFlag_AvailableOnline = 1u << 1,
    kRaceFlag_InitiallyUnlocked = 1u << 2,
    kRaceFlag_DDayRace = 1u << 4,
    kRaceFlag_BossRace = 1u << 5,
    kRaceFlag_PursuitRace = 1u << 7,
    kRaceFlag_IsLoopingRace = 1u << 8,
    kRaceFlag_RankByPoints = 1u << 9,
    kRaceFlag_RankByDistance = 1u << 10,
    kRaceFlag_CopsInRace = 1u << 11,
    kRaceFlag_ScriptedCops = 1u << 12,
    kRaceFlag_NeverInQuickRace = 1u << 13,
    kRaceFlag_ChallengeSeriesRace = 1u << 14,
    kRaceFlag_SpecialEdition = 1u << 15,
    kRaceFlag_TutorialRace = 1u << 16,
    kRaceFlag_OnlineOnly = 1u << 17,
    kRaceFlag_RaceWarsRace = 1u << 18,
    kRaceFlag_UsePresetRide = 1u << 19,
    kRaceFlag_IsPracticeMode = 1u << 20,
    kRaceFlag_IsSlotcarRace = 1u << 21,
    kRaceFlag_CustomRace = 1u << 22,
};

struct GRaceIndexData {
    u32 mCollectionKey;
    char mEventID[10];    // zero-filled, at most 9 significant
    u32 mEventHash;
    u32 mFlags;
    float mRaceLength;    // metres
    s16 mLocalizationTag;
    u16 mCashValue;       // FloatingPointCash
    u16 mRivalBestTime;   // FixedPointHundredths
    u8 mNumLaps;
    s8 mRaceType;
    u8 mNumHeats;
    u32 mPlayerCarTypeHash;
    float mTrackRecord;
    u32 mTrack;
    u32 mTrackLayout;
    u32 mParentCollectionKey;
    u32 mTrackRecordHolder;
};

// Attribute keys of races, bins and track layouts.
namespace RaceKeys {
inline constexpr u32 kGameplayVault = stringhash32("gameplayvault");
inline constexpr u32 kTrackLayout = stringhash32("TrackLayout");
inline constexpr u32 kEventID = stringhash32("EventID");
inline constexpr u32 kCashValue = stringhash32("CashValue");
inline constexpr u32 kRivalBestTime = stringhash32("RivalBestTime");
inline constexpr u32 kNumLaps = stringhash32("NumLaps");
inline constexpr u32 kNumHeats = stringhash32("NumHeats");
inline constexpr u32 kTrackRecord = stringhash32("TrackRecord");
inline constexpr u32 kLocalizationTag = stringhash32("LocalizationTag");
inline constexpr u32 kVariant = stringhash32("Variant");
inline constexpr u32 kHandicapMode = stringhash32("HandicapMode");
inline constexpr u32 kTrackLength = stringhash32("TrackLength");
inline constexpr u32 kPlayerCarType = stringhash32("PlayerCarType");
inline constexpr u32 kTrackRecordHolder = stringhash32("TrackRecordHolder");
inline constexpr u32 kRaceStart = stringhash32("racestart");
inline constexpr u32 kRaceFinish = stringhash32("racefinish");
inline constexpr u32 kCheckpoint = stringhash32("Checkpoint");
inline constexpr u32 kSectorTriggers = stringhash32("SectorTriggers");
inline constexpr u32 kBarriers = stringhash32("Barriers");
inline constexpr u32 kBarriersExtra = stringhash32("BarriersExtra");
inline constexpr u32 kBarrierExemptions = stringhash32("BarrierExemptions");
inline constexpr u32 kShortcuts = stringhash32("Shortcuts");
inline constexpr u32 kEnableSelectionSet = stringhash32("EnableSelectionSet");
inline constexpr u32 kSectorSelectionSet = stringhash32("SectorSelectionSet");
inline constexpr u32 kOpponents = stringhash32("Opponents");
inline constexpr u32 kDifficultyLevel = stringhash32("DifficultyLevel");
inline constexpr u32 kTimeLimit = stringhash32("TimeLimit");
inline constexpr u32 kRollingStart = stringhash32("RollingStart");
inline constexpr u32 kStartTime = stringhash32("StartTime");
inline constexpr u32 kTargetTime = stringhash32("TargetTime");
inline constexpr u32 kBinIndex = stringhash32("BinIndex");
inline constexpr u32 kLoopingRace = stringhash32("IsLoopingRace");
inline constexpr u32 kTrafficLevel = stringhash32("TrafficLevel");
inline constexpr u32 kCopsInRace = stringhash32("CopsInRace");
inline constexpr u32 kIsPracticeMode = stringhash32("IsPracticeMode");
inline constexpr u32 kIsSlotcarRace = stringhash32("IsSlotcarRace");
inline constexpr u32 kForceHeatLevel = stringhash32("ForceHeatLevel");
inline constexpr u32 kRaces = stringhash32("races");
// The race's speed traps: one gameplay trigger key per trap.
inline constexpr u32 kRiredTrapList = 0x822179D1u;
} // namespace RaceKeys

class GRaceParameters {
public:
    // An accessor on the race's collection and its vaults (flagged with their
    // slot classes); the index record, when given, filled and read from then on.
    GRaceParameters(u32 collectionKey, GRaceIndexData* index);
    virtual ~GRaceParameters();
    GRaceParameters(const GRaceParameters&) = delete;
    GRaceParameters& operator=(const GRaceParameters&) = delete;

    virtual void GetCheckpointPosition(unsigned index, UMath::Vector3& out);
    // Where the race's sector index ends: the trigger its SectorTriggers list
    // names there. False when the list names none.
    bool GetSectorTriggerPosition(unsigned index, UMath::Vector3& out);
    virtual void GetCheckpointDirection(unsigned index, UMath::Vector3& out);

    // ---- Values (from the index when there is one) ------------------------------
    u32 GetCollectionKey() const;
    const char* GetEventID() const;
    u32 GetEventHash();
    float GetCashValue() const;
    float GetRivalBestTime() const;
    int GetNumLaps() const;
    int GetNumRaceLaps() const { return GetNumLaps(); }
    int GetNumHeats() const;
    float GetTrackRecord() const;
    int GetLocalizationTag() const;
    GRace::Type GetRaceType();
    float GetRaceLengthMeters();
    u32 GetPlayerCarTypeHash();
    u32 GetTrackLayout();
    u32 GetTrack();
    u32 GetTrackRecordHolder();
    bool GetFlag(u32 flag); // an index flag bit, or its attribute
    bool GetIsLoopingRace() { return GetFlag(kRaceFlag_IsLoopingRace); }
    bool GetUsePresetRide() { return GetFlag(kRaceFlag_UsePresetRide); }
    bool GetIsDDayRace() { return GetFlag(kRaceFlag_DDayRace); }
    bool GetIsBossRace() { return GetFlag(kRaceFlag_BossRace); }
    bool GetInitiallyUnlockedQuickRace() { return GetFlag(kRaceFlag_AvailableQR); }
    bool GetInitiallyUnlockedOnline() { return GetFlag(kRaceFlag_AvailableOnline); }
    bool GetInitiallyUnlockedChallenge() { return GetFlag(kRaceFlag_InitiallyUnlocked); }
    bool GetIsTutorialRace() { return GetFlag(kRaceFlag_TutorialRace); }
    bool GetIsPursuitRace() { return GetFlag(kRaceFlag_PursuitRace); }
    bool GetIsOnlineOnlyRace() { return GetFlag(kRaceFlag_OnlineOnly); }
    bool GetRankPlayersByPoints() { return GetFlag(kRaceFlag_RankByPoints); }
    bool GetRankPlayersByDistance() { return GetFlag(kRaceFlag_RankByDistance); }
    bool GetCopsEnabled() { return GetFlag(kRaceFlag_CopsInRace); }
    bool GetScriptedCopsInRace() { return GetFlag(kRaceFlag_ScriptedCops); }
    bool GetNeverInQuickRace() { return GetFlag(kRaceFlag_NeverInQuickRace); }
    bool GetIsChallengeSeriesRace() { return GetFlag(kRaceFlag_ChallengeSeriesRace); }
    bool GetIsSpecialEditionRace() { return GetFlag(kRaceFlag_SpecialEdition); }
    bool GetIsRaceWarsRace() { return GetFlag(kRaceFlag_RaceWarsRace); }
    bool GetIsPracticeMode() { return GetFlag(kRaceFlag_IsPracticeMode); }
    bool GetIsSlotcarRace() { return GetFlag(kRaceFlag_IsSlotcarRace); }

    // ---- Values read from the attributes (the vaults loaded first) ---------------
    // A stored 2 reads as 0; multi-class (2) comes from races that override this.
    virtual int GetHandicapMode();
    GRace::Difficulty GetDifficulty();
    float GetTimeLimit();
    bool GetIsRollingStart();
    float GetStartTime();
    float GetTargetTime();
    int GetNumOpponents();
    bool GetNoPostRaceScreen() { return Loaded<bool>(stringhash32("NoPostRaceScreen")); }
    float GetInitialPlayerRired() { return Loaded<float>(stringhash32("InitialPlayerRired")); }
    int GetKnockoutsPerLap() { return Loaded<s32>(stringhash32("KnockoutsPerLap")); }
    bool GetCatchUp() { return Loaded<bool>(stringhash32("CatchUp")); }
    // The catch-up tables as text (numbers between separators); null when missing.
    const char* GetCatchUpSkill() {
        EnsureLoaded();
        return mAccessor ? mAccessor->Text(stringhash32("CatchUpSkill")) : nullptr;
    }
    const char* GetCatchUpSpread() {
        EnsureLoaded();
        return mAccessor ? mAccessor->Text(stringhash32("CatchUpSpread")) : nullptr;
    }
    float GetCatchUpIntegral() { return Loaded<float>(stringhash32("CatchUpIntegral")); }
    float GetCatchUpDerivative() { return Loaded<float>(stringhash32("CatchUpDerivative")); }
    bool GetCheckpointsVisible() { return Loaded<bool>(stringhash32("CheckpointsVisible")); }
    int GetTrafficPattern() { return Loaded<s32>(stringhash32("TrafficPattern")); }
    int GetTrafficDensity() { return Loaded<s32>(stringhash32("TrafficLevel")); }
    int GetForcePlayerAtGridPosition() { return Loaded<s32>(stringhash32("ForcePlayerAtGridPosition")); }
    int GetWheelsAllowedOffTrack() { return Loaded<s32>(0x1388CC5Au); }
    float GetPointsPerSecond() { return Loaded<float>(stringhash32("PointsPerSecond")); }
    float GetSectorDominationPoints() { return Loaded<float>(stringhash32("DominationPoints")); }
    bool GetIsFinalKingRace() { return Loaded<bool>(0x22B910A8u); }
    bool GetIsPinkSlipRace() { return Loaded<bool>(stringhash32("IsPinkSlipRace")); }
    bool GetHeadsupStart() { return Loaded<bool>(stringhash32("HeadsupStart")); }
    int GetPerformanceMatchOverrideMaxPercent() { return Loaded<s32>(0xCDD89C94u); }
    int GetPerformanceMatchOverrideMinPercent() { return Loaded<s32>(0x33A6E282u); }
    int GetEventStyle() { return Loaded<s32>(stringhash32("EventStyle")); }
    int GetBehaviour() { return Loaded<s32>(stringhash32("RaceBehaviour")); }
    int GetTutorialMovie() { return Loaded<s32>(stringhash32("TutorialMovie")); }

    // ---- Codes ------------------------------------------------------------------------
    static int GetRaceVariant(GRace::Type type);
    static GRace::Mode GetRaceMode(GRace::Type type);
    static int GetScoreUnitType(GRace::Type type);
    int GetRaceVariant() { return GetRaceVariant(GetRaceType()); }
    GRace::Mode GetRaceMode() { return GetRaceMode(GetRaceType()); }
    int GetScoreUnitType() { return GetScoreUnitType(GetRaceType()); }

    // ---- The track layout --------------------------------------------------------------
    // At most kMaxCheckpoints of the layout's list.
    static constexpr unsigned kMaxCheckpoints = 16;
    unsigned GetNumCheckpoints();
    GTrigger* GetCheckpoint(unsigned index);
    bool HasFinishLine();
    GTrigger* GetFinishTrigger();
    void GetStartPosition(UMath::Vector3& out);
    void GetStartDirection(UMath::Vector3& out);
    void GetFinishPosition(UMath::Vector3& out);
    void GetFinishDirection(UMath::Vector3& out);
    // The instance's place among the checkpoints, then the finish; 0 when none.
    unsigned GetCheckpointIndex(const GRuntimeInstance* instance);
    unsigned GetNumBarrierExemptions();
    unsigned GetNumShortcuts();
    GMarker* GetShortcut(unsigned index);        // the marker element i of the layout's "Shortcuts" names
    GMarker* GetBarrierExemption(unsigned index); // the marker element i of the race's "BarrierExemptions" names
    unsigned GetBarrierCount();
    // "BARRIER_SPLINE_%d" of a numbered barrier's magnitude, or an extra barrier's
    // name without its leading '*'; false (out empty) outside the list.
    bool GetBarrierName(unsigned index, char* out, unsigned outSize);
    bool GetBarrierIsFlipped(unsigned index);
    unsigned GetEnabledSelectionSetCount();
    const char* GetEnabledSelectionSetName(unsigned index);

    // ---- Objects and loading -------------------------------------------------------
    const Attrib::Gen::gameplay* GetGameplayObj() const { return mAccessor; }
    GActivity* GetActivity() const;
    GVault* GetParentVault() const { return mParentVault; }
    GVault* GetRaceVault() const { return mRaceVault; }
    GVault* GetTrackVault() const { return mTrackVault; }
    GVault* GetRegionVault() const { return mRegionVault; }
    const GRaceIndexData* GetIndex() const { return mIndex; }
    // Each of the parent, region, track and race vault that is not loaded,
    // loaded in that order.
    void EnsureLoaded();
    // The other races' vaults of the race slot classes dropped, then the four
    // loaded together.
    void BlockUntilLoaded();
    bool IsLoaded() const;
    void NotifyParentVaultUnloading();
    void NotifyParentVaultLoaded();

    // Same direction rule as triggers and markers, plus extra degrees.
    static void ExtractDirection(const Attrib::Gen::gameplay& collection, UMath::Vector3& out, float extraDegrees);

protected:
    void GenerateIndex(GRaceIndexData* index);
    // The race's own attribute (no loading).
    template <class T>
    T Attr(u32 key, unsigned element = 0) const {
        return mAccessor ? mAccessor->Value<T>(key, element) : T();
    }
    // The race's own attribute, its vaults loaded first.
    template <class T>
    T Loaded(u32 key, unsigned element = 0) {
        EnsureLoaded();
        return Attr<T>(key, element);
    }
    bool RawFlag(u32 flag) const;
    float LayoutTrackLength() const;
    void PositionOf(u32 key, UMath::Vector3& out) const;
    void DirectionOf(u32 key, UMath::Vector3& out, float extraDegrees) const;
    u32 CheckpointKey(unsigned index);

    GRaceIndexData* mIndex = nullptr;           // the database's; not owned
    Attrib::Gen::gameplay* mAccessor = nullptr; // owned; null while the parent vault is out
    u32 mKey = 0;
    GVault* mParentVault = nullptr;
    GVault* mRaceVault = nullptr;
    GVault* mTrackVault = nullptr;
    GVault* mRegionVault = nullptr;
    bool mCheckpointCapReported = false;
};
