// Opponents: the participants of the current race day, local humans bound to
// a player and local computer racers bound to a character whose car they
// build from its preset rides. They outlive single races (an event keeps
// them across its heats). The opponent manager owns every opponent in 12
// fixed records, indexes them by opponent id and fronts the pickers.
#pragma once
#include "foundation/ucom/ucom.h"
#include "gameplay/opponents/car_calls.h"
#include "sim/iface/sim_handles.h"

#include <map>
#include <vector>

class IPlayer;
class ISimable;
class IVehicle;
class GCharacter;
class GHub;
struct GHubCarRecord;
class GOfflineOpponentPicker;
class GOnlineOpponentPicker;

// Development settings: computer cars by name ("a, b c"), taken by AI number
// in a start without the front end; and whether computer cars are matched to
// the players' performance.
inline constexpr int kSkipFEAICarsSize = 256;
extern char SkipFEAICars[kSkipFEAICarsSize];   // ""
extern bool SkipFEDoAIPerformanceMatching;     // true

// Damage thresholds of the severity levels.
extern float Tweak_CosmeticDamage; // 0.01
extern float Tweak_Level1Damage;   // 1.0
extern float Tweak_Level2Damage;   // 2.0
extern float Tweak_TotalledDamage; // 3.0

// What the performance matching of computer cars asks; installed with the
// matching tables (empty: no shift, no clamp, an average of 0).
struct GPerformanceMatchCalls {
    int (*mGetShift)(int difficulty, int opponentType, int gridNumber) = nullptr; // signed percentage
    float (*mClampPerformance)(int difficulty, float target) = nullptr;
    float (*mAveragePlayerPerformance)() = nullptr;
    // Whether the game means to go online (GIMessageAdapter::IsOnlineIntended).
    bool (*mIsOnlineIntended)() = nullptr;
};
inline constinit GPerformanceMatchCalls gPerformanceMatchCalls;

class GIOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GIOpponent"; }
    explicit GIOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GIOpponent() override {}

    enum Flags : unsigned { kFlagNone = 0, kFlagGhostly = 2 };
    enum PerformanceLevel : int { kPerformanceStock = 0, kPerformanceLive = 1, kPerformanceTop = 2 };
    enum Status : int { kStatusNone = 0, kStatusCreated = 1, kStatusInHub = 2, kStatusInRace = 3,
                        kStatusDisconnected = 4, kStatusDestroyed = 5 };

    virtual unsigned Id() const = 0;
    virtual void Prepare(Flags flags) = 0;
    virtual void Cleanup() = 0;
    virtual void Disconnect() = 0;
    virtual void Destroy() = 0;
    virtual const char* GetOpponentName() const = 0;
    virtual int GetStatus() const = 0;
    virtual void EnterHub() = 0;
    virtual void EnterRace() = 0;
    virtual ISimable* GetSimable() const = 0;
    virtual u32 GetVehicleKey() const = 0;
    virtual float GetPerformanceLevel(PerformanceLevel which) const = 0;
    virtual void StoreDamageData() = 0;
    virtual void RestoreDamage() = 0;
    virtual float GetDamageLevel() const = 0;
    virtual void SetDamageLevel(float level) = 0;
    virtual float GetInitialDamageLevel() const = 0;
    virtual void SetInitialDamageLevel(float level) = 0;
    virtual void RepairDamage() = 0;
    virtual void RepairCareerDamage() = 0;
    virtual void RepairEngineDamage() = 0;
    virtual float GetDynamicTargetTime() const = 0;
    virtual void SetDynamicTargetTime(float seconds) = 0;
    virtual int GetDamageSeverity() const = 0;
    virtual int GetGridNumber() const = 0;
    virtual void SetGridNumber(int number) = 0;
    virtual bool IsHidden() const = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual void RequestDamageStoreAndRepair() = 0;
    virtual void RequestDamageRepair() = 0;
    virtual int GetIndex() const = 0;
};

class GIHumanOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GIHumanOpponent"; }
    explicit GIHumanOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GIHumanOpponent() override {}
    // The customisation of the car (its preset ride key; 0 none).
    virtual u32 GetVehicleCustomizations() const = 0;
};

class GIArtificalOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GIArtificalOpponent"; }
    explicit GIArtificalOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GIArtificalOpponent() override {}
    virtual GCharacter* GetCharacter() const = 0;
    virtual unsigned GetCharacterKey() const = 0;
};

class GILocalOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GILocalOpponent"; }
    explicit GILocalOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GILocalOpponent() override {}
};

class GILocalHumanOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GILocalHumanOpponent"; }
    explicit GILocalHumanOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GILocalHumanOpponent() override {}
    virtual void SetPlayer(IPlayer* player) = 0;
    virtual IPlayer* GetPlayer() const = 0;
    virtual int GetPlayerIndex() const = 0;
    virtual unsigned GetCarHandle() const = 0;
    virtual void SetCarHandle(unsigned handle) = 0;
};

class GILocalArtificalOpponent : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "GILocalArtificalOpponent"; }
    explicit GILocalArtificalOpponent(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~GILocalArtificalOpponent() override {}
};

// The damage severity of a damage level: 0 none, 1 cosmetic, 2 and 3 the
// damage levels, 4 totalled.
int GetDamageSeverityOf(float damage);

class GOpponent : public UCOM::Object, public GIOpponent {
public:
    static constexpr int kNameSize = 32; // NUL-terminated within
    static constexpr int kNotInGrid = -1;

    GOpponent(int index, unsigned id, unsigned interfaceCount);
    ~GOpponent() override;

    unsigned Id() const override { return mId; }
    void Disconnect() override { mStatus = kStatusDisconnected; }
    void Destroy() override { mStatus = kStatusDestroyed; }
    const char* GetOpponentName() const override { return mName; }
    int GetStatus() const override { return mStatus; }
    void EnterHub() override { mStatus = kStatusInHub; }
    void EnterRace() override { mStatus = kStatusInRace; }
    ISimable* GetSimable() const override;
    float GetPerformanceLevel(PerformanceLevel which) const override;
    void StoreDamageData() override {}
    void RestoreDamage() override {}
    float GetDamageLevel() const override { return mDamageLevel; }
    void SetDamageLevel(float level) override { mDamageLevel = level; }
    float GetInitialDamageLevel() const override { return mInitialDamageLevel; }
    void SetInitialDamageLevel(float level) override { mInitialDamageLevel = level; }
    void RepairDamage() override { mDamageLevel = 0.0f; }
    void RepairCareerDamage() override { mDamageLevel = 0.0f; }
    void RepairEngineDamage() override;
    float GetDynamicTargetTime() const override { return mDynamicTargetTime; }
    void SetDynamicTargetTime(float seconds) override { mDynamicTargetTime = seconds; }
    int GetDamageSeverity() const override { return GetDamageSeverityOf(mDamageLevel); }
    int GetGridNumber() const override { return mGridNumber; }
    void SetGridNumber(int number) override { mGridNumber = number; }
    bool IsHidden() const override { return mHidden; }
    void SetHidden(bool hidden) override { mHidden = hidden; }
    // Posted to the car's attachment system; its answer repairs (after
    // storing the damage). Nothing without the car or the interface.
    void RequestDamageStoreAndRepair() override { PostRepair(true); }
    void RequestDamageRepair() override { PostRepair(false); }
    int GetIndex() const override { return mIndex; }
    virtual void SetSimable(ISimable* simable);

    int GetPendingRepairs() const { return mPendingRepairs; }
    // The race code's older names.
    const char* GetName() const { return mName; }
    int GetOfflineID() const { return int(mId); }
    bool IsHuman() const;
    bool IsLocalHuman() const;
    IPlayer* GetPlayer() const; // the local human's player; null otherwise
    float GetPerformanceLevel(int level) const { return GetPerformanceLevel(PerformanceLevel(level)); }

    // Whoever puts a car on the grid may tell its vehicle key (over the
    // opponent's own). Levels given outright (stock, current, top) stand over
    // the car's ratings from then on, for a racer whose car has none to give.
    void SetVehicleKey(u32 key) { mVehicleKey = key; }
    void SetPerformanceLevels(float stock, float current, float top) {
        mPerformance[0] = stock;
        mPerformance[1] = current;
        mPerformance[2] = top;
        mPerformanceGiven = true;
    }
    // The damage level at the severity's threshold (0 intact .. 4 totalled).
    void SetDamageSeverity(int severity);

    // The attachment system's answer to a posted repair.
    void OnRepairAnswered(bool store);

protected:
    void PostRepair(bool store);
    // Kills the driver entity and/or the car, unlinks the racer on the grid
    // and takes the opponent off the grid.
    void CleanupOpponent(bool killEntity, bool killCar);
    void SetName(const char* name);

    HSIMABLE mSimable = nullptr;
    int mStatus = kStatusCreated;
    char mName[kNameSize] = {};
    unsigned mId = 0;
    int mIndex = -1;
    float mDamageLevel = 0.0f;
    float mInitialDamageLevel = 0.0f;
    float mDynamicTargetTime = 0.0f;
    int mGridNumber = kNotInGrid;
    bool mHidden = false;
    int mPendingRepairs = 0;
    u32 mVehicleKey = 0;         // set by the grid; 0: the opponent's own
    float mPerformance[3] = {};  // given outright
    bool mPerformanceGiven = false;
    // The stock and top ratings of the records last asked for: the same
    // records rate the same while the car and the race's types stay.
    struct RecordLevels {
        bool mKnown = false;
        u32 mVehicleKey = 0;
        int mPerformanceType = 0, mBlueprintType = 0;
        float mStock = 0.0f, mTop = 0.0f;
    };
    mutable RecordLevels mRecordLevels;

private:
    friend class GOpponentManager;
};

class GHumanOpponent : public GOpponent, public GIHumanOpponent {
public:
    GHumanOpponent(int index, unsigned id, const char* name, unsigned interfaceCount);
};

class GLocalHumanOpponent : public GHumanOpponent, public GILocalOpponent, public GILocalHumanOpponent {
public:
    GLocalHumanOpponent(int index, unsigned id, const char* name);

    void Prepare(Flags flags) override;
    void Cleanup() override { CleanupOpponent(false, false); }
    ISimable* GetSimable() const override;
    // The vehicle of the profile's record of the career car; without a
    // record (no profile, or a handle naming no car) the key the grid set, else 0.
    u32 GetVehicleKey() const override;
    // Taken from the car's record when the career car is set; 0 before.
    u32 GetVehicleCustomizations() const override { return mCustomizations; }
    void SetPlayer(IPlayer* player) override { mPlayer = player; }
    IPlayer* GetPlayer() const override { return mPlayer; }
    int GetPlayerIndex() const override;
    // The career's car of this player, as the data-access layer keeps it
    // (0xFFFFFFFF when it has none).
    unsigned GetCarHandle() const override;
    void SetCarHandle(unsigned handle) override;
    // The profile's car database record of the career car; false without one.
    bool GetCarRecord(GHubCarRecord* out) const;

private:
    IPlayer* mPlayer = nullptr; // not owned
    u32 mCustomizations = 0;
};

class GArtificalOpponent : public GOpponent, public GIArtificalOpponent {
public:
    GArtificalOpponent(int index, unsigned characterKey, unsigned id, unsigned interfaceCount);

    void Cleanup() override;
    u32 GetVehicleKey() const override;
    GCharacter* GetCharacter() const override;
    unsigned GetCharacterKey() const override { return mCharacterKey; }
    // The car of the character's preset ride for the race; null without one.
    virtual IVehicle* CreateVehicle(int driverClass, Flags flags);
    virtual IVehicle* CreateVehicle(u32 pvehicleKey, const GVehicleRequest& ride, int driverClass, Flags flags);

    // What the creation record of a computer car carries: the matching
    // record and the creation flags. Exposed for the tests.
    static u32 CreationFlags(bool hidden, Flags flags);
    // The match: disabled without matching; else shifted from the players'
    // average and clamped unless the race's handicap mode is 2.
    static GPerformanceMatch MakeMatch(bool matching, int performanceType, int difficulty, int opponentType,
                                       int gridNumber, int handicapMode);

protected:
    unsigned mCharacterKey = 0;
};

class GLocalArtificalOpponent : public GArtificalOpponent, public GILocalOpponent, public GILocalArtificalOpponent {
public:
    GLocalArtificalOpponent(int index, unsigned characterKey, unsigned id, int aiNumber);

    void Prepare(Flags flags) override;
    // With the development override of SkipFEAICars, and a vehicle-only car
    // name cut at its first underscore.
    IVehicle* CreateVehicle(int driverClass, Flags flags) override;
    int GetAINumber() const { return mAINumber; }

    // The token of SkipFEAICars at position aiNumber - 1 (0 and 1 take the
    // first), at most 31 characters; false when there is none.
    static bool GetDebugCarName(const char* list, int aiNumber, char (&out)[32]);

private:
    int mAINumber = 0;
};

class GOpponentIterator {
public:
    using Set = std::map<unsigned, GIOpponent*>;
    GOpponentIterator(Set::const_iterator at, Set::const_iterator end) : mAt(at), mEnd(end) {}
    bool IsValid() const { return mAt != mEnd; }
    void Advance() { ++mAt; }
    unsigned GetId() const { return mAt->first; }
    GIOpponent* GetOpponent() const { return mAt->second; }

private:
    Set::const_iterator mAt, mEnd;
};

class GOpponentManager {
public:
    static constexpr int kMaxOpponents = 12;
    enum OpponentRecordState : int { kRecordFree = 0, kRecordLocalHuman = 1, kRecordLocalAI = 2 };

    static GOpponentManager* sOpponentManager;
    static void Init();
    static void Shutdown();
    // The manager, made on first use.
    static GOpponentManager& Get();

    GOpponentManager();
    ~GOpponentManager();
    GOpponentManager(const GOpponentManager&) = delete;
    GOpponentManager& operator=(const GOpponentManager&) = delete;

    // ---- Picking --------------------------------------------------------------------
    void SetupHubOpponents();
    void PopulateRaceList();
    std::vector<unsigned> GetHubOpponents() const;
    void ClearOpponentPickers();
    // Entry index of the picked list; 0 at or past its end.
    unsigned GetCharacter(unsigned index) const;
    void OpponentTotalled(unsigned characterKey);
    bool IsKingPresent() const;
    // The first PresetRide name of the character whose presetride exists
    // with the race's blueprint type; null when none.
    static const char* GetPresetRide(unsigned characterKey);
    GOfflineOpponentPicker* GetOfflinePicker() const { return mOffline; }
    GOnlineOpponentPicker* GetOnlinePicker() const { return mOnline; }

    // ---- The opponent set -------------------------------------------------------------
    // The opponent with this id, made in the lowest free record when the id
    // is new; null when all 12 records are in use.
    GIOpponent* CreateLocalHuman(const char* name, unsigned id);
    GIOpponent* CreateLocalAI(unsigned characterKey, unsigned id, int aiNumber);
    GIOpponent* Find(unsigned id) const;
    bool Contains(unsigned id) const { return mSet.count(id) != 0; }
    GOpponentIterator GetIterator() const { return GOpponentIterator(mSet.begin(), mSet.end()); }
    int GetOpponentCount() const { return int(mSet.size()); }
    static unsigned GetNextOfflineId() { return sNextOfflineId++; }
    GIOpponent* GetOpponent(IPlayer* player) const;
    GIOpponent* GetPlayerOpponentByIndex(int i) const;
    void RemoveFlaggedOpponents();
    void RemoveAllOpponents();
    OpponentRecordState GetRecordState(int index) const { return mRecords[index].mState; }

    // The race code's older names: the quick race numbers its players from 1
    // (one past the highest id in the set), and walks the set in id order.
    GOpponent* CreateLocalHumanOpponent(const char* name, int id);
    // A computer racer without a character (the development race's), named so.
    GOpponent* CreateAIOpponent(const char* name, int id);
    unsigned GetNextOfflineID() const { return mSet.empty() ? 1u : mSet.rbegin()->first + 1u; }
    int GetCount() const { return GetOpponentCount(); }
    GOpponent* GetOpponent(int i) const; // i-th in id order; null outside
    GOpponent* FindByPlayer(const IPlayer* player) const;

private:
    struct alignas(16) Record {
        OpponentRecordState mState = kRecordFree;
        alignas(16) unsigned char mObject[sizeof(GLocalArtificalOpponent) > sizeof(GLocalHumanOpponent)
                                              ? sizeof(GLocalArtificalOpponent)
                                              : sizeof(GLocalHumanOpponent)] = {};
    };
    int FreeRecord() const;
    void Remove(GIOpponent* opponent);

    GOpponentIterator::Set mSet;
    Record mRecords[kMaxOpponents];
    GOpponent* mObjects[kMaxOpponents] = {}; // the constructed object of each record
    GOfflineOpponentPicker* mOffline = nullptr; // owned
    GOnlineOpponentPicker* mOnline = nullptr;   // owned
    static unsigned sNextOfflineId;
};
