// The gameplay manager: GManagerBase holds the generic machinery (the
// instance map through which runtime instances find each other, the object
// state store, the key-reduction shift) and GManager the steps of this game.
// One manager exists for the whole run, reached through GManagerBase::mObj.
#pragma once
#include "foundation/base/ptr32.h"
#include "gameplay/manager/object_state_map.h"
#include "gameplay/objects/gameplay_timers.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/vehicle_cache.h"

#include <map>

#include <vector>

class GRuntimeInstance;
class GVault;
class GRaceBin;
class GRaceParameters;
class GRaceCustom;
class GIcon;
struct GTrackMarkerInfo;
class GCharacter;
class ISimable;
struct GMilestone;
struct GRiredTrap;
namespace UMath {
struct Vector3;
}
class IAttribAllocator;
struct DataFault;

// Development settings (--set) read when activities start: with SkipFE set,
// world activities start only while DebugStartWorldActivities is set.
extern bool DebugStartWorldActivities;   // true
extern bool SkipFEEnableDebugActivity;   // false
// The hub ID a start without the front end makes current; empty: none.
constexpr int kSkipFEHubSelectionSetSize = 32;
extern char SkipFEForceHubSelectionSet[kSkipFEHubSelectionSetSize];
// The start-up setting SkipFE (a race started without the front end); 0 when
// start-up has not registered it.
int SkipFESetting();
// Development setting: every gameplay icon shown whatever gameplay allows.
// The track path loader's calls when its zones or position markers come or
// go: the manager, when there is one, makes its zone or marker icons again.
void NotifyGameZonesChanged();
void NotifyTrackMarkersChanged();

extern bool TWEAK_ShowAllGameplayIcons;  // false

class GManagerBase {
public:
    static GManagerBase* mObj; // null until start-up creates the manager

    static constexpr unsigned kObjectStateCapacity = 16384;
    static constexpr unsigned kMinInstanceMapSize = 256;

    GManagerBase() = default;
    virtual ~GManagerBase();
    GManagerBase(const GManagerBase&) = delete;
    GManagerBase& operator=(const GManagerBase&) = delete;

    // Looks up the gameplay class, allocates the state store and resets the
    // gameplay data.
    virtual void InitializeInternalData();
    // Empties both state maps and resets the timers.
    virtual void ResetAllGameplayData();
    // Once a tick while gameplay runs: the timers.
    virtual void Update(float seconds);

    // ---- Gameplay sessions ----------------------------------------------------------
    virtual void PreBeginGameplay() {}
    // The gameplay objects of every loaded vault made and connected, the
    // activities started, MEnteringGameplay enqueued to "Gameplay", the
    // in-gameplay flag set.
    virtual void BeginGameplay();
    // The objects of every loaded vault destroyed, the session state cleared,
    // the longest probe run reset, the in-gameplay flag cleared.
    virtual void EndGameplay();
    virtual void StartActivities() {}
    virtual void PreConnectRuntimeInstances() {}
    virtual void PostStartActivities() {}
    virtual void PreDestroyGameplayObjects() {}
    virtual void PreClearSessionData() {}
    virtual void PostClearSessionData() {}
    // A vault came in or is about to go (the race database follows its races).
    virtual void NotifyVaultLoaded(GVault*) {}
    virtual void NotifyVaultUnloading(GVault*) {}

    // Buffers for streaming transient gameplay vaults; the second half of
    // start-up once a vault table exists.
    void InitializeVaultStreaming();
    bool IsVaultStreamingInitialized() const { return mVaultStreaming; }

    Attrib::Class* GetGameplayClass() const { return mGameplayClass; }
    bool GetInGameplay() const { return mInGameplay; }

    // ---- The vault pack ---------------------------------------------------------------
    // Checks a pack image: the header, every entry's name (a terminated text
    // inside the names block) and parts (their rounded sizes inside the image).
    static bool CheckVaultPackImage(const u8* image, unsigned size, DataFault& fault);
    // The image inside a compressed twin (an LZ block whose decoded size must be
    // its header's), from the pooled heap; null on a fault.
    static u8* DecompressVaultPack(const u8* file, unsigned fileSize, unsigned* imageSize, DataFault& fault);
    // Checks the image and builds one GVault per entry, in pack order, over a
    // copy of the names. False, after reporting "FILE @0xOFFSET: fault", when
    // the image is refused (GetVaultPackFault).
    bool BuildVaultTable(const u8* image, unsigned size, const char* fileName);
    void DestroyVaults();
    static const char* GetVaultPackFault();
    unsigned GetNumVaults() const { return mNumVaults; }
    GVault* GetVault(unsigned i) const;
    // Bisection over the names (the pack is sorted by bStrCmp); null when missing.
    GVault* FindVault(const char* name) const;
    // The first loaded vault that is the source of the collection; null when none.
    GVault* FindVaultContaining(u32 collectionKey) const;

    // ---- Start-up ---------------------------------------------------------------------
    // From the decompressed pack image (kept until InitializeVaultStreaming):
    // the vault table, the resident vault "gpcore", every transient vault
    // measured, the object storage computed and the key shift chosen. False
    // when the image is refused or has no "gpcore".
    bool InitializeVaultsFromImage(u8* image, unsigned size, const char* fileName);
    // Every gameplay collection that is no template and has a TemplateBinding
    // adds its kind's padded size and 8 bytes per connection to its vault.
    void CalculateVaultStorage();
    // The map sized for the resident vault and three transient vaults' worth
    // of the largest counts, then every transient vault dropped again.
    void FinishVaultStreaming();
    // The padded object size of a TemplateBinding code; 0 for none.
    static unsigned PaddedSizeOfBinding(u8 binding);

    // ---- Gameplay timers (names compared by bStringHash) -------------------------
    static constexpr unsigned kNumTimers = 8;
    // Restarts the timer of that name with the interval, or starts the first
    // idle one under it; false when all eight run under other names.
    bool SetTimer(const char* name, float seconds);
    void KillTimer(const char* name);
    // Interval less elapsed of the running timer of that name; false when none.
    bool GetTimerTimeRemaining(const char* name, float* out) const;
    void ResetTimers();
    void UpdateTimers(float seconds);
    void SaveTimerInfo(SavedTimerInfo (&records)[kNumTimers]) const;
    void LoadTimerInfo(const SavedTimerInfo (&records)[kNumTimers]);
    const GEventTimer& GetTimer(unsigned i) const { return mTimers[i]; }

    // ---- Key reduction --------------------------------------------------------
    // Chooses the shift over the gameplay class's definition keys and the
    // stripped name keys of its collections.
    void FindKeyReductionShifts();
    // The largest shift (32 - bits down to 0) at which bits shift..shift+bits-1
    // tell every key apart; 0 for fewer than 2 keys or when none does. Sorts keys.
    static unsigned FindUniqueKeyShift(u32* keys, unsigned count, unsigned bits);
    unsigned GetKeyShift() const { return mKeyShift; }
    void SetKeyShift(unsigned shift) { mKeyShift = shift; }
    u32 ReduceKey(u32 key) const { return mKeyShift >= 32 ? 0 : key >> mKeyShift; }
    // The key of the text after its last '/' or '\'.
    static u32 GetStrippedNameKey(const char* text);

    // ---- Instance map ------------------------------------------------------------
    // The map size for a total object count: 256, doubled while below 1.5 x total.
    static unsigned InstanceMapSizeFor(unsigned totalObjects);
    // Sizes the map for these totals and allocates it (zero-filled).
    void CreateInstanceMap(unsigned totalObjects, unsigned totalCollections);
    void ReleaseInstanceMap();
    unsigned GetInstanceMapSize() const { return mMapSize; }
    unsigned GetLongestProbeRun() const { return mLongestProbe; }
    void ResetLongestProbeRun() { mLongestProbe = 0; }
    // False when the map is full or the instance lies above 4 GB.
    bool RegisterInstance(GRuntimeInstance* instance);
    void UnregisterInstance(GRuntimeInstance* instance);
    // The live instance whose collection key is key, or null.
    GRuntimeInstance* FindInstance(u32 key) const;

    // ---- Connections ----------------------------------------------------------------
    void ConnectRuntimeInstances();
    unsigned GetConnectionPassCount() const { return mConnectionPasses; } // since creation
    void ConnectInstanceReferences(GRuntimeInstance* instance, const Attrib::Collection* collection);
    void ConnectChildren(GRuntimeInstance* instance);
    bool AreChildrenLoaded(const GRuntimeInstance* instance) const;

    // ---- Object state store -----------------------------------------------------------
    void AllocateObjectStateStorage();
    void ReleaseObjectStateStorage();
    // The data of a block of size bytes under key (persistent blocks zero-filled),
    // or null when the store cannot hold it even compacted.
    void* AllocObjectStateBlock(u32 key, unsigned size, bool persistent);
    void* GetObjectStateBlock(u32 key);
    // The data bytes of the block under key; 0 when there is none.
    unsigned GetObjectStateBlockSize(u32 key);
    void ClearObjectStateBlock(u32 key);
    void ClearAllSessionData();
    void DefragObjectStateStorage();
    // Copies every persistent block (header big-endian, data, padding) to
    // cursor, which advances; false when one would end past start + size.
    bool SavePersistentStateBlocks(u8*& cursor, const u8* start, unsigned size, unsigned& count) const;
    // Reads count blocks from cursor, never past end: a block that does not fit
    // the store is skipped; a header or block running past end is refused (false,
    // cursor left at it).
    bool LoadPersistentStateBlocks(const u8*& cursor, const u8* end, unsigned count);

    // ---- Saved gameplay data ----------------------------------------------------------
    // The whole durable state in one record (gameplay/manager/saved_gameplay_format.h).
    virtual bool SerializeGameplayData(void* buffer, unsigned size) = 0;
    virtual bool DeserializeGameplayData(const void* buffer, unsigned size) = 0;
    unsigned GetObjectStateUsed() const { return mStateTop - mStateBase; }
    unsigned GetNumPersistentBlocks() const { return mPersistent.Size(); }
    unsigned GetNumSessionBlocks() const { return mSession.Size(); }

    // The per-block record of the state store.
    struct ObjectStateBlockHeader {
        u32 mKey;  // the full key
        u32 mSize; // data bytes
    };
    static_assert(sizeof(ObjectStateBlockHeader) == 8);
    static u64 OccupiedSize(u64 size) { return (size + 8 + 15) & ~u64(15); }

protected:
    // Zero-filled memory of the general heap, below 4 GB; freed with bFree.
    virtual void* AllocateInstanceMap(unsigned bytes) = 0;
    virtual void* AllocateObjectStateBuffer(unsigned bytes) = 0;
    // A fresh measuring allocator for one transient vault (placed in the
    // pooled heap; the vault owns it); null when none can be made.
    virtual IAttribAllocator* GetVaultAllocator() { return nullptr; }
    virtual void AfterUnloadTransientVaults() {}
    virtual void AllocateStreamingBuffers() {}
    virtual unsigned GetMaxTransientVaults() const { return 3; }
    u8* mStartupImage = nullptr; // the pack image during start-up; not owned

    bool mInGameplay = false;

public:
    // Tests and the begin of gameplay: sets the in-gameplay flag.
    void SetInGameplay(bool on) { mInGameplay = on; }

private:
    struct InstanceMapEntry {
        u32 mKey;                           // the full collection key; 0 when free
        Ptr32<GRuntimeInstance> mInstance;  // null when free
    };
    static_assert(sizeof(InstanceMapEntry) == 8);

    ObjectStateBlockHeader* HeaderAt(u32 offset) const {
        return reinterpret_cast<ObjectStateBlockHeader*>(mStateBase + offset);
    }

    bool mVaultStreaming = false;
    unsigned mNumVaults = 0;
    GVault* mVaults = nullptr; // owned (bFree after destruction)
    char* mVaultNames = nullptr; // owned copy of the pack's names block
    Attrib::Class* mGameplayClass = nullptr; // of the attribute database; not owned

    // Instance map.
    unsigned mKeyShift = 0;
    unsigned mTotalObjects = 0;
    unsigned mTotalCollections = 0;
    unsigned mMapSize = 0;
    unsigned mMapMask = 0;
    unsigned mLongestProbe = 0;
    InstanceMapEntry* mMap = nullptr; // owned (bFree)
    unsigned mConnectionPasses = 0;

    // Object state store.
    u8* mStateBase = nullptr; // owned (bFree)
    u8* mStateTop = nullptr;
    unsigned mStateCapacity = 0;
    ObjectStateMap mPersistent;
    ObjectStateMap mSession;

    GEventTimer mTimers[kNumTimers];
};

// What a warp asks of the world and the players' cars; installed by the game
// above gameplay (an empty entry is skipped, a missing loading test reads as
// loaded).
struct GWarpCalls {
    void (*mEnableZoneSwitching)() = nullptr;     // TrackStreamer::EnableZoneSwitching
    bool (*mIsLoadingInProgress)() = nullptr;     // TrackStreamer::IsLoadingInProgress
    // The first local player's car set on the ground there, facing there, then
    // deactivated (activate false) or activated; false without a car.
    bool (*mPlacePlayerCar)(const UMath::Vector3& position, const UMath::Vector3& direction, bool activate) = nullptr;
    void (*mRestoreProps)() = nullptr;            // World_RestoreProps
    void (*mDisengageGPS)() = nullptr;            // GPS_Disengage
    const char* (*mLoadedTrackName)() = nullptr;  // the loaded track's name; null for none
};
extern constinit GWarpCalls gWarpCalls;

// What clearing a session's data asks of the world, between events; installed
// by the game above gameplay (an empty entry is skipped).
struct GSessionWorldCalls {
    void (*mApplyTimeOfDayTickOver)() = nullptr; // ApplyTimeOfDayTickOver: a pending time of day becomes current
};
extern constinit GSessionWorldCalls gSessionWorldCalls;

class GManager : public GManagerBase, public IVehicleCache {
public:
    static GManager* mObj;
    static constexpr unsigned kNumSlots = 4;

    // vaultPack: the pack's disc name (kept, not copied); tests make their own managers.
    explicit GManager(const char* vaultPack = nullptr) : mVaultPack(vaultPack) { mCharacters.reserve(16); }

    // Creates the manager over the gameplay vault pack (a disc name), reads the
    // pack and sets up its vaults (InitializeVaults). Once.
    static void Init(const char* vaultPack);
    // The decompressed image of the pack's ".LZC" twin (the first ".BIN" of the
    // name replaced, any case), from the pooled heap; null after reporting
    // "FILE: fault" when the twin is missing or refused. *size gets its size.
    u8* LoadVaultPackImage(unsigned* size) const;
    // Start-up over the pack on disc: the image, then the vaults from it
    // (InitializeVaultsFromImage). The image stays with the manager (the
    // resident vault's description is used in place). False, after a report,
    // when there is no usable pack: the game then runs without gameplay vaults.
    bool InitializeVaults();
    const char* GetVaultPackName() const { return mVaultPack; }
    ~GManager() override;

    // A race start waiting for its time (the value), and a warp of the players waiting to happen.
    bool mPendingStart = false;
    float mPendingStartTime = 0.0f;
    bool mWarpPending = false;

    // ---- Races from inside the world ---------------------------------------------
    // The race (by event hash) the next PreBeginGameplay makes the startup race; 0 none.
    void SetStartupRaceHash(u32 hash) { mStartupRaceHash = hash; }
    u32 GetStartupRaceHash() const { return mStartupRaceHash; }
    // The startup race (by hash) copied into a custom race and made the
    // startup race in the career context; the hash cleared in any case.
    void PreBeginGameplay() override;
    void StartRaceFromInGame(u32 raceHash);
    // The race's vaults loaded, then its activity reset and run; nothing
    // without the race or its activity.
    void StartRaceActivityFromInGame(GRaceParameters* race);
    void RefreshBindings() { ConnectRuntimeInstances(); }

    // ---- Icons ----------------------------------------------------------------------------
    static constexpr unsigned kMaxIcons = 256;
    // The visibility flags per icon class.
    enum IconClass : unsigned {
        kIconClass_TrackMarkers = 0,
        kIconClass_HidingSpots = 1,
        kIconClass_EngageEvents = 2,  // copies of the availability flags
        kIconClass_MenuGates = 3,
        kIconClass_EngageEvents2 = 4,
        kIconClass_SpeedRace = 5,
        kIconClass_CheckpointRace = 6,
        kIconClass_AllowEngageEvents = 7,
        kIconClass_AllowEngageSafehouse = 8,
        kIconClass_AllowMenuGates = 9,
        kIconClass_Count = 10,
    };
    // Null when 256 icons exist. Heading in degrees.
    GIcon* AllocIcon(u8 type, const UMath::Vector3& position, bool disposable, float headingDegrees);
    void FreeIcon(GIcon* icon);
    // The array stays split into the visible icons first and the rest.
    void FreeIconAt(unsigned index);
    void FreeDisposableIcons(u8 type);
    void FreeAllIcons();
    void UnspawnAllIcons();
    bool GetIsIconVisible(const GIcon* icon) const;
    unsigned GetNumIcons() const { return mNumIcons; }
    unsigned GetNumVisibleIcons() const { return mNumVisibleIcons; }
    GIcon* GetIconAt(unsigned i) const { return i < mNumIcons ? mIcons[i] : nullptr; }
    bool GetIconClassVisible(IconClass c) const { return mIconClassVisible[c] != 0; }
    void SetIconClassVisible(IconClass c, bool on) { mIconClassVisible[c] = on ? 1 : 0; }
    // Section streaming: icons of a section spawned when it activates (no
    // cinematic playing), unspawned when it goes; then the triggers are told.
    static void NotifyCollisionPackLoaded(int section, bool loaded);
    void SpawnSectionIcons(int section);
    void UnspawnSectionIcons(int section);
    void SpawnAllLoadedSectionIcons();
    // The three availability flags follow whether race status roams.
    void UpdateTriggerAvailability();
    // Which icons show this tick, by class; the visible ones moved to the front.
    void UpdateIconVisibility();
    void PostStartActivities() override;
    void PreClearSessionData() override;
    // The timers, race status, the characters, the pending text messages, then
    // the icons' availability and visibility.
    void Update(float seconds) override;

    // ---- Characters ------------------------------------------------------------------
    // The spawned characters in attach order; a character is in once.
    void AttachCharacter(GCharacter* character);
    void DetachCharacter(GCharacter* character); // nothing when it is not in
    void UnspawnAllCharacters();
    // The first character in state 2 or 3 whose spawn attempt succeeds ends the pass.
    void ServicePendingCharacters();
    // At most one per tick: the first that is no longer useful.
    void UnspawnUselessCharacters();
    unsigned GetNumCharacters() const { return unsigned(mCharacters.size()); }
    GCharacter* GetCharacter(unsigned i) const { return i < mCharacters.size() ? mCharacters[i] : nullptr; }
    // The characters unspawned before the session's objects go.
    void PreDestroyGameplayObjects() override;

    // ---- Stock cars -----------------------------------------------------------------------
    // Parked cars keyed by car type, made before a race for the characters
    // that will borrow them. Nothing for a null or empty name or a type parked already.
    void ReserveStockCar(const char* carTypeName);
    // Taken out of the pool (the caller's until released); null when none is parked.
    ISimable* GetStockCar(const char* carTypeName);
    // Parked again under its attributes' key; a car parked there already is killed.
    void ReleaseStockCar(ISimable* car);
    void ClearStockCars();
    bool StockCarsLoaded() const;
    // Only without a race or in a drag race: a parked car that is not
    // articulated, drawn with bRandom; null for none.
    ISimable* GetRandomEmergencyStockCar();
    void PreloadStockCarsForActivity(GRuntimeInstance* activity);
    void RecursivePreloadCharacterCars(GRuntimeInstance* instance, bool force);
    unsigned GetNumStockCars() const { return unsigned(mStockCars.size()); }

    // ---- Vehicle cache ---------------------------------------------------------------------
    const char* GetCacheName() const override { return "GManager"; }
    int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* cache) const override;
    void OnRemovedVehicleCache(const IVehicle* vehicle) override;

    // ---- Respawn ------------------------------------------------------------------------------
    void SetZoneMarker(u32 key) { mZoneMarker = key; }
    void SetMenuGateMarker(u32 key) { mMenuGateMarker = key; }
    void SetReturnedFromFrontEnd(bool on) { mReturnedFromFrontEnd = on; }
    u32 GetZoneMarker() const { return mZoneMarker; }
    // The free-roam start marker, else the menu-gate (back from the front
    // end) or zone marker, when a collection has the key; else the key of
    // "career_start_<track>", kept as the zone marker.
    u32 GetRespawnMarker();
    // The respawn marker's placement (simulation axes).
    void GetRespawnLocation(UMath::Vector3& position, UMath::Vector3& direction);

    // ---- Text messages ---------------------------------------------------------------
    // Kinds 20, 21, 22 and 24 are dispatched, which shows nothing in this game.
    void AddSMS(int kind);
    // A message waiting to be shown, as saved gameplay data puts them back.
    void QueuePendingSMS(int id) { mPendingSMS.push_back(id); }
    unsigned GetNumPendingSMS() const { return unsigned(mPendingSMS.size()); }
    // Each tick: the pending messages go to the inbox once one may be shown.
    void UpdatePendingSMS();
    bool CanPlaySMS() const;
    // The first pending id (-1 for none); all pending messages are dropped.
    int PushSMSToInbox();

    // The base's, then milestone tracking, the milestones and speed traps, the
    // flag bits, the respawn marker keys and the pending messages.
    void ResetAllGameplayData() override;

    // ---- Saved gameplay data ----------------------------------------------------------
    static constexpr unsigned kNumFlagBits = 512;
    // Carried by the saved record and cleared by the reset; nothing else reads
    // them. Bits past the set read as clear and are not set.
    bool GetFlagBit(unsigned bit) const { return bit < kNumFlagBits && (mFlagBits[bit >> 3] >> (bit & 7) & 1) != 0; }
    void SetFlagBit(unsigned bit, bool on) {
        if (bit >= kNumFlagBits) return;
        if (on) mFlagBits[bit >> 3] |= u8(1u << (bit & 7));
        else mFlagBits[bit >> 3] &= u8(~(1u << (bit & 7)));
    }
    // Every live activity's variables are put in its state block first (not
    // cleared); then the buffer (zero-filled; the save layer gives 65,536
    // bytes on a 16-byte boundary) gets the durable state and, at offset 0,
    // the MD5 of everything after the digest. False when size is below 128 or
    // a section does not fit.
    bool SerializeGameplayData(void* buffer, unsigned size) override;
    // The record is checked whole first: its size, digest, magic and version,
    // every count against its limit and every section inside the buffer (the
    // digest only guards against damage; the checks hold whatever it says).
    // Refused: false, nothing changed, the reason in GetSavedGameplayFault.
    // Accepted: the gameplay data is reset and read back; true.
    bool DeserializeGameplayData(const void* buffer, unsigned size) override;
    // "@0xOFFSET: fault" of the last refused record; empty after an accepted one.
    static const char* GetSavedGameplayFault();
    // The record's sections. Each writer writes its records big-endian at out
    // and returns their count; each reader takes count records at in (the
    // caller has checked they lie inside the buffer).
    unsigned GetNumTrackedStatistics() const { return mNumTracked; }
    unsigned SaveMilestoneInfo(u8* out) const;
    // Sets the current and best values of the entries that exist (the reset
    // before it leaves none, so nothing comes back until entries are made first).
    void LoadMilestoneInfo(const u8* in, unsigned count);
    unsigned SaveMilestones(u8* out) const;
    // Each record replaces the milestone of its collection; records of
    // collections no longer present are ignored. The same for speed traps.
    void LoadMilestones(const u8* in, unsigned count);
    unsigned SaveRiredTraps(u8* out) const;
    void LoadRiredTraps(const u8* in, unsigned count);
    unsigned SaveSMSInfo(u8* out) const;
    // The pending list emptied, then the ids appended in order.
    void LoadSMSInfo(const u8* in, unsigned count);
    int GetPendingSMS(unsigned i) const { return i < mPendingSMS.size() ? mPendingSMS[i] : -1; }
    u32 GetMenuGateMarker() const { return mMenuGateMarker; }

    // ---- Milestones and speed traps ------------------------------------------------------
    // The most collections either array gathers (and a saved record may carry).
    static constexpr unsigned kMaxMilestones = 1024;
    // One record per collection under "milestones" / "speedtraps" deriving from
    // the milestone / speedtrap template; milestones unlocked and sorted.
    void AllocateMilestones();
    void ReleaseMilestones();
    void ResetMilestones();
    void AllocateRiredTraps();
    void ReleaseRiredTraps();
    void ResetRiredTraps();
    unsigned GetNumMilestones() const { return mNumMilestones; }
    const GMilestone* GetMilestone(unsigned i) const; // null outside the array
    unsigned GetNumRiredTraps() const { return mNumRiredTraps; }
    const GRiredTrap* GetRiredTrap(unsigned i) const;
    bool GetIsBiggerValueBetter(u32 statisticKey) const;

    // Milestone tracking: a current and best value per named statistic.
    struct MilestoneTypeInfo {
        u32 mKey;
        float mCurrent;
        float mBest;  // -1: none yet
        u32 mFlags;   // bit 0: a bigger value is better
    };
    static constexpr unsigned kMaxTrackedStatistics = 32;
    // Nothing for a statistic without an entry; a new best is told as MNotifyMilestoneProgress.
    void TrackValue(const char* name, float value);
    void IncValue(const char* name);
    // Entries exist only where something adds them; false when full.
    bool AddTrackedStatistic(const char* name, bool biggerIsBetter);
    void ResetMilestoneTrackingInfo() { mNumTracked = 0; }
    const MilestoneTypeInfo* FindTrackedStatistic(u32 key) const;

    // Event-start triggers that lead to an activity are kept off with their icons hidden.
    void RefreshEngageTriggerIcons();
    // Every trigger's effects, then every icon's, made again (the emitter
    // system reloaded its effects, or a cinematic ended).
    void RefreshWorldParticleEffects();
    // The hiding-spot icons (the track's zones) and the pursuit-breaker icons
    // (its "IconMarker" markers) made again; during gameplay the loaded
    // sections' icons are spawned after.
    void RefreshZoneIcons();
    void RefreshTrackMarkerIcons();
    static bool AddIconForTrackMarker(const GTrackMarkerInfo& marker, u32 typeHash); // true: go on
    // The pursuit-breaker icons of a section (-1: all) shown by class again.
    void RestorePursuitBreakerIcons(int section);

    // ---- Warp to a marker ------------------------------------------------------------
    // Moves the streaming focus and the first local player's car to the marker
    // and holds the warp pending until the world has streamed; false (nothing
    // changed) without race status, while racing, with a warp pending, or for
    // a key no instance has.
    bool WarpToMarker(u32 markerKey, bool restoreProps);
    // Each world service: completes a pending warp once streaming has finished.
    void NotifyWorldService();
    bool IsWarpPending() const { return mWarpPending; }

    // ---- Gameplay sessions ----------------------------------------------------------
    static constexpr unsigned kMaxRestartActivities = 32;
    static constexpr unsigned kMaxRestartCallbacks = 8;
    typedef void (*RestartCallback)();
    // Base begin, then the restart callbacks in list order (the list then empty).
    void BeginGameplay() override;
    void EndGameplay() override;
    // The startup race's activity, world activities unless its context is not
    // the career's or the development settings say otherwise, the race bin's,
    // and the debug activities when asked for.
    void StartActivities() override;
    // Nothing in this game: bins start through their world activities.
    void StartBinActivity(GRaceBin*) {}
    // Every activity whose DebugActivity is set.
    void StartDebugActivities();
    void PostClearSessionData() override;
    void NotifyVaultLoaded(GVault* vault) override;
    void NotifyVaultUnloading(GVault* vault) override;
    // Every live activity whose AutoStart is set, except FreeRoamOnly ones
    // outside free roam and DebugActivity ones; one in the restart list always.
    // The restart list is emptied afterwards.
    void StartWorldActivities(bool freeRoam);
    // False when the list is full.
    bool AddRestartActivity(u32 collectionKey);
    void RemoveRestartActivity(u32 collectionKey); // the first equal entry
    unsigned GetNumRestartActivities() const { return mNumRestartActivities; }
    bool HasRestartActivity(u32 collectionKey) const {
        for (unsigned i = 0; i < mNumRestartActivities; ++i)
            if (mRestartActivities[i] == collectionKey) return true;
        return false;
    }
    // Where free roam places the player's car: the current hub's respawn marker; 0 none.
    void SetFreeRoamStartMarker(u32 markerKey) { mFreeRoamStartMarker = markerKey; }
    u32 GetFreeRoamStartMarker() const { return mFreeRoamStartMarker; }
    bool AddRestartCallback(RestartCallback callback);
    void ClearRestartCallbacks() { mNumRestartCallbacks = 0; }
    unsigned GetNumRestartCallbacks() const { return mNumRestartCallbacks; }

    // ---- Slots of transient vaults --------------------------------------------------
    // Gives slot i a buffer of size bytes (from the pooled heap) and the shared
    // description buffer its size; start-up sizes them from the race database.
    void AllocateSlot(unsigned slot, unsigned size);
    void AllocateDescriptionBuffer(unsigned size);
    void ReleaseStreamingBuffers();
    // Where transient vault parts are read from: the pack file on disc, or a
    // pack image in memory (tests, and while start-up holds the image).
    void SetPackImage(const u8* image) { mPackImage = image; }
    // Loads one transient vault into its slot, evicting the slot's vault;
    // connects the instances when gameplay runs and connect is set.
    bool LoadVaultSync(GVault* vault, bool connect);
    // Loads the given vaults not loaded yet (null entries skipped), then
    // connects once when any was loaded during gameplay.
    void LoadSyncTransient(GVault** vaults, unsigned count);
    // Unloads the slots of the mask's classes (32, 16, 8, 4 -> slots 1, 2, 3,
    // 0) unless their vault is locked or among the given vaults.
    void UnloadTransientVaults(GVault** vaults, unsigned count, u32 slotClassMask);
    // False when the slot is empty or its vault locked.
    bool UnloadSlot(unsigned slot);
    GVault* GetSlotVault(unsigned slot) const { return slot < kNumSlots ? mSlots[slot].mVault : nullptr; }
    unsigned GetSlotSize(unsigned slot) const { return slot < kNumSlots ? mSlots[slot].mSize : 0; }
    u8* GetAvailableVaultBuffer(GVault* vault);
    // The slots sized for the vaults flagged with each slot class (flags set by
    // the race database; tests flag vaults themselves), the description buffer
    // for the largest transient description.
    void AllocateStreamingBuffers() override;

protected:
    IAttribAllocator* GetVaultAllocator() override;
    void AfterUnloadTransientVaults() override;
    void* AllocateInstanceMap(unsigned bytes) override;
    void* AllocateObjectStateBuffer(unsigned bytes) override;
    // Reads the vault's data part into data and its description part into description.
    virtual bool ReadVaultData(GVault* vault, u8* data, u8* description);

private:
    struct Slot {
        unsigned mSize = 0;
        u8* mBuffer = nullptr;  // owned (bFree)
        GVault* mVault = nullptr;
    };

    const char* mVaultPack = nullptr; // the constant name given to Init
    std::vector<GCharacter*> mCharacters; // not owned: each character leaves as it unspawns
    std::vector<int> mPendingSMS;
    // Ordered by key, so draws and kills go in one order every run. Mutable:
    // a cinematic asking for a parked car takes it out of the pool.
    mutable std::map<u32, ISimable*> mStockCars;
    u8 mFlagBits[kNumFlagBits / 8] = {};
    u32 mZoneMarker = 0;
    u32 mMenuGateMarker = 0;
    bool mReturnedFromFrontEnd = false;
    u32 mStartupRaceHash = 0;
    GIcon* mIcons[kMaxIcons] = {};
    unsigned mNumIcons = 0;
    unsigned mNumVisibleIcons = 0;
    u8 mIconClassVisible[kIconClass_Count] = {};
    MilestoneTypeInfo mTracked[kMaxTrackedStatistics] = {};
    unsigned mNumTracked = 0;
    GMilestone* mMilestones = nullptr; // owned (bFree)
    unsigned mNumMilestones = 0;
    GRiredTrap* mRiredTraps = nullptr; // owned (bFree)
    unsigned mNumRiredTraps = 0;
    bool mWarpRestoreProps = false;
    u32 mWarpTarget = 0;
    u32 mRestartActivities[kMaxRestartActivities] = {};
    unsigned mNumRestartActivities = 0;
    u32 mFreeRoamStartMarker = 0;
    RestartCallback mRestartCallbacks[kMaxRestartCallbacks] = {};
    unsigned mNumRestartCallbacks = 0;
    Slot mSlots[kNumSlots];
    u8* mDescriptionBuffer = nullptr; // owned (bFree)
    unsigned mDescriptionSize = 0;
    const u8* mPackImage = nullptr;   // not owned
    u8* mLoadedImage = nullptr;       // owned (bFree): the image InitializeVaults read
    int mTempPool = -1;               // "GManager Temp", start-up only
    void* mTempPoolMemory = nullptr;  // owned (bFree)
};
