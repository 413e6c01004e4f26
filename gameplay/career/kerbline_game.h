// GKerblineGame, the game-mode root: the one object holding the career map of
// the running game: every hub and tier of the gameplay data, the six hubs the
// player fills in (five custom race days and "crnr"), the current hub and
// tier, the career-wide track-record counters and the elite-tier movie flags.
// Made once at start-up, after the gameplay managers and the race database.
#pragma once
#include "gameplay/career/hub.h"
#include "gameplay/career/hub_player_cars.h"
#include "gameplay/career/tier.h"
#include "gameplay/objects/race_presentation.h"
#include "foundation/ucom/factory.h"
#include "messages/handler.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/iface/vehicle_cache.h"

#include <map>

class GActivity;
class GRuntimeInstance;
class GKerblineGame;
class ILuaBindable;
class GKerblineRaceStats;
class GDamageometer;
class GIOpponent;
class GOpponent;
class ISimable;
class MNotifyVehicleDestroyed;
namespace UMath {
struct Vector3;
}

// The root's bindable objects, made by the script interface above gameplay
// (registered under the keys below); none is made when it is not linked in.
typedef UCOM::Factory<GKerblineGame*, ILuaBindable, u32> GameModeBinderFactory;

// Development setting: a new career skips its opening race and flow.
extern bool SkipCareerIntro;

namespace GameModeKeys {
inline constexpr u32 kHubParent = 0xD8DF001Au;      // "hub"
inline constexpr u32 kTierParent = 0x3379CF7Fu;     // "tier"
inline constexpr u32 kCustomHubTemplate = 0xF73E31D7u;
inline constexpr u32 kCustomHubTier = 0xCDC737D6u;
inline constexpr u32 kTracks = 0x41B22371u;         // "tracks"
inline constexpr u32 kCareerStartTier = 0x7ACAB1AFu;
inline constexpr u32 kCareerStartHub = 0x605EDDD2u; // key_kerbline_career_hubs_ca_0_1
inline constexpr u32 kDDayTier = 0x446F3129u;
inline constexpr u32 kDDayHub = 0x055DB9CAu;
inline constexpr u32 kDDayRace = 0x8B1671F4u;
inline constexpr u32 kFireworksSelectionSet = stringhash32("FireworksSelectionSet");
inline constexpr u32 kLuaHubBinder = stringhash32("LuaHubBinder");
inline constexpr u32 kLuaTierBinder = stringhash32("LuaTierBinder");
inline constexpr u32 kLuaRaceParametersBinder = stringhash32("LuaRaceParametersBinder");
} // namespace GameModeKeys

// What the root asks of the game flow above it (state, track reload and the
// global race parameters' track number). Empty entries answer "in game",
// "no reload" and track 0.
struct GKerblineGameCalls {
    int (*mGameFlowState)() = nullptr; // 3: the front end
    void (*mReloadTrack)() = nullptr;
    int (*mGetTrackNumber)() = nullptr;
    void (*mSetTrackNumber)(int track) = nullptr;
};
inline constinit GKerblineGameCalls gKerblineGameCalls;

// The game-mode root is a selection-set provider: the current hub's sets (or
// its track's), and outside races its hub-only sets too.
class GKerblineGame : public IVehicleCache, public GHubSimHelper, public ISelectionSet {
public:
    static GKerblineGame* mObj; // the game-mode root
    static void Init();
    static void Shutdown(); // tests and the end of the program
    static GKerblineGame* Get() { return mObj; }

    static constexpr int kNumCustomHubs = 6;
    static constexpr int kGameFlowFrontEnd = 3;
    static constexpr u32 kNoCustomIndex = 0x7FFFFFFDu;
    static constexpr unsigned kSaveBlockWords = 5;

    GKerblineGame();
    virtual ~GKerblineGame();
    GKerblineGame(const GKerblineGame&) = delete;
    GKerblineGame& operator=(const GKerblineGame&) = delete;

    // ---- Lists ----
    unsigned GetHubCount() const { return mHubCount; }
    GHub* GetHubFromIndex(unsigned i) const { return i < mHubCount ? &mHubs[i] : nullptr; }
    GHub* GetHub(unsigned long key) const;
    unsigned GetTierCount() const { return mTierCount; }
    GTier* GetTierFromIndex(unsigned i) const { return i < mTierCount ? &mTiers[i] : nullptr; }
    GTier* GetTier(unsigned long key) const;
    GHub* GetCurrentHub() const { return mCurrentHub; }
    GTier* GetCurrentTier() const { return mCurrentTier; }
    static bool CollectionIsHub(const Attrib::Gen::gameplay& c);
    static bool CollectionIsTier(const Attrib::Gen::gameplay& c);

    // The custom hub's collection key; an index outside -1..4 counts as -1 ("crnr").
    u32 GetCustomHubKeyFromIndex(int index) const { return mCustomHubKeys[Slot(index)]; }
    GHub* GetCustomHubFromIndex(int index) const { return GetHub(GetCustomHubKeyFromIndex(index)); }
    // -1..4; kNoCustomIndex for 0 and for keys of no custom hub.
    int GetCustomHubIndexFromKey(unsigned long key) const;
    void SetCustomHubKey(int index, u32 key) { mCustomHubKeys[Slot(index)] = key; }
    // The track whose Children hold the layout; 0 when none.
    u32 GetTrackFromTrackLayout(unsigned long layoutKey) const;

    // ---- Current hub and tier ----
    // True when it started a track reload.
    bool SetCurrentHub(GHub* hub);
    void SetCurrentTier(GTier* tier);
    // What a start without the front end does with SkipFEForceHubSelectionSet:
    // the first hub with that id becomes current with its tier, reset, its sun
    // and sky applied. False when no hub has the id.
    bool ForceHubForSkipFE(const char* hubID);

    // ---- Gameplay sessions ----
    void BeginGameplay();
    void EndGameplay();
    GActivity* GetCustomHubActivity(int index) const { return mCustomHubActivities[Slot(index)]; }

    // ---- Career ----
    void StartNewCareer();
    void GetEnabledSelectionSets(GPresentationController& controller, bool raceOnly) override;
    // The current race's track layout's fireworks scenery switched on.
    void ShowFireworks();
    void DDayFlowDone();
    static bool ShouldPlayCareerMovie();
    // From scripts, in a career race only: the tier of the instance's key is
    // unlocked with its children once per mode (1 grip, 3 drag, 4 drift, 2 speed).
    void UnlockEliteOrgTier(int mode, const GRuntimeInstance* tier);
    // The elite movie of the mode; null for a mode without one.
    static const char* EliteMovieName(int mode);
    static bool sDDayFlowDone;

    // ---- Track records and saving ----
    void IncTrackRecordsBroken(int mode);
    int GetTrackRecordCount(int mode) const;
    u8 GetEliteMovieFlags() const { return mEliteMovieFlags; }
    void SetEliteMovieFlags(u8 flags) { mEliteMovieFlags = flags; }
    void Save(unsigned char*& cursor) const;
    void Load(unsigned char*& cursor);

    // ---- Hub-world player cars (hub_player_cars.cpp) ----
    static constexpr int kNumPlayerSlots = 2;
    void CreateVehicle(int player, unsigned carHandle, unsigned long markerKey) override;
    void WarpVehicle(int, unsigned long) override {}
    void DestroyVehicle(int player, bool destroy) override;
    void SetPlayerVehicle(int player, unsigned carHandle, unsigned long markerKey) override;
    bool VoveToRecreatePlayerCar(int player, unsigned carHandle) const;
    static void GetMarkerPosition(unsigned long markerKey, UMath::Vector3& position, UMath::Vector3& direction);
    HSIMABLE GetPlayerSlotSimable(int player) const;
    unsigned GetPlayerSlotCar(int player) const;
    // The vehicle cache: no other cache may take a player's hub car.
    const char* GetCacheName() const override { return "GKerblineGame"; }
    int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* asker) const override;
    void OnRemovedVehicleCache(const IVehicle* vehicle) override;
    void CreatePlayerCarForDDay();
    void OnVehicleDestroyed(const MNotifyVehicleDestroyed& message);

    // ---- Damage carried between hub and race (the meter exists only during gameplay) ----
    GDamageometer* GetDamageometer() const { return mDamageometer; }
    // The share of the car's damage taken in this race (0 .. 1, totalled);
    // 0.0 without an opponent or outside gameplay.
    float GetDamageForResults(const GIOpponent* opponent) const;
    float TransitionToHubFromRace(GIOpponent* opponent);
    float TransitionToRaceFromHub(GIOpponent* opponent, float damage);
    void TransitionToRaceFromRace(GIOpponent* opponent);
    void RepairDamage(GOpponent* opponent);
    void RepairCareerDamage(GOpponent* opponent);
    void RepairAllLocalPlayers();
    void RepairAllLocalAIs();
    // Hooks with no effect in this design, called where damage would be kept.
    void SaveDamageForVehicle(int, unsigned, ISimable*) {}
    void ApplyDamageForVehicle(int, unsigned, ISimable*) {}
    void ResetSaveDamage(GIOpponent*) {}
    void ResetDamageSaveData() {}

private:
    // The hub cars' part of BeginGameplay and EndGameplay: the damage meter
    // and the destroyed-car handler.
    void BeginPlayerCars();
    void EndPlayerCars();
    struct PlayerSlot {
        HSIMABLE mSimable = nullptr;  // 0: none
        unsigned mCarHandle = kNoCar; // set and cleared with the handle
    };
    void ClearSlot(int player) { mPlayerSlots[player] = PlayerSlot(); }
    static bool ValidPlayer(int player) { return player >= 0 && player < kNumPlayerSlots; }
    PlayerSlot mPlayerSlots[kNumPlayerSlots];
    GDamageometer* mDamageometer = nullptr; // owned; between BeginGameplay and EndGameplay
    Verude::HHANDLER mVehicleDestroyedHandler = nullptr;

    static int Slot(int index) { return index >= 0 && index <= 4 ? index : 5; }
    static int RecordSlot(int mode); // -1 for no counter
    unsigned StoreHubList(GHub* array);
    unsigned StoreTierList(GTier* array);
    void BuildHubList();
    void BuildTierList();
    void ReleaseHubList();
    void ReleaseTierList();
    void SetCustomHubsTiers();
    int TrackNumberOf(const GHub* hub) const;

    unsigned mHubCount = 0;
    std::map<u32, GHub*> mHubSet;
    GHub* mHubs = nullptr; // owned: placement-built in one block
    GHub* mCurrentHub = nullptr;
    unsigned mTierCount = 0;
    GTier* mTiers = nullptr;
    GTier* mCurrentTier = nullptr;
    char mCustomHubNames[kNumCustomHubs - 1][10] = {};
    u32 mCustomHubKeys[kNumCustomHubs] = {};               // 0-4 the race days, 5 "crnr"
    bool mMadeCustomHub[kNumCustomHubs] = {};              // its collection made here, released with the list
    GActivity* mCustomHubActivities[kNumCustomHubs] = {};  // owned (heap blocks below 4 GB)
    s32 mTrackRecords[4] = {};                             // grip, drag, drift, speed
    u8 mEliteMovieFlags = 0;
    // Owned; made in the order hub, tier, race parameters, so that every
    // script state binds them in that order. Null without the script interface.
    ILuaBindable* mHubBinder = nullptr;
    ILuaBindable* mTierBinder = nullptr;
    ILuaBindable* mRaceParametersBinder = nullptr;
    GKerblineRaceStats* mRaceStats = nullptr; // owned: the race statistics recorder
};
