// The game source of the hub and career data interfaces: the game-mode root's
// hubs and tiers, the career, the marker manager, the statistics and the
// damage_global collection, the local players' opponent records, the saved
// career record. The car records and the garage's cart answer as missing.
#include "gameplay/career/dal_gameplay_source.h"

#include "data/dal_career.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_modes.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/career/tier.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "save/cardb/car_catalogue_format.h"
#include "save/fe_career.h"
#include "save/fe_stats.h"
#include "save/unlock_system.h"
#include "save/user_profile.h"
#include "gameplay/opponents/race_records.h"
#include "foundation/base/bstring.h"
#include "gameplay/opponents/unlock_system.h"
#include "sim/attrib/attrib.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <map>
#include <string>

namespace {

// The repair percentages: collection 0x0089CC0B of class damage_global.
constexpr u32 kDamageGlobalClass = 0x6121627B, kDamageGlobalCollection = 0x0089CC0B;
// The order fixes the result: DamagePercentages writes the value of key i to p[i], so reordering
// these keys would silently swap percentages.
constexpr u32 kDamagePercentKeys[5] = {0x377638AD, 0x986C3918, 0xA2D0EE3C, 0xA1CF9000, 0x5EF8E3C3};

// An unchecked cast from the opaque handle. The handle must be a hub this source gave out, and
// null is not filtered here, so callers of the per-hub methods need a real hub.
GHub* AsHub(DALHub_t hub) { return static_cast<GHub*>(hub); }

// Looks up the game root, career, profile and saved data through their static pointers at every
// call and caches none of them, so one object can serve before, during and after their lives. With
// an owner absent, queries give a neutral answer such as 0, null or false, and setters mostly do
// nothing. Where a bool is returned beside an output, the bool tells a missing value from a real
// zero.
class GameplayDALSource : public DALGameSource {
public:
    GameplayDALSource() { DALGame::SetSource(this); }
    // Withdraws only if this object is still the installed source, so one installed later stays in
    // place.
    ~GameplayDALSource() override {
        if (DALGame::GetSource() == this) DALGame::SetSource(nullptr);
    }

    int GameFlowState() override { return Sim::CallOr(0, gKerblineGameCalls.mGameFlowState); }

    DALHub_t GetCurrentHub() override { return Game() ? Game()->GetCurrentHub() : nullptr; }
    DALHub_t GetHub(uint32_t key) override { return Game() ? Game()->GetHub(key) : nullptr; }
    // The sign is tested before the cast, since -1 as unsigned would become a huge index. The
    // event getters below guard their index in the same way.
    DALHub_t GetHubFromIndex(int i) override { return Game() && i >= 0 ? Game()->GetHubFromIndex(unsigned(i)) : nullptr; }
    int GetHubCount() override { return Game() ? int(Game()->GetHubCount()) : 0; }
    void SetMessageAdapterOffline() override { GIMessageAdapter::Set(GIMessageAdapter::kOffline); }
    void SetCurrentHub(DALHub_t hub) override {
        if (Game()) Game()->SetCurrentHub(AsHub(hub));
    }

    uint32_t HubKey(DALHub_t h) override { return AsHub(h)->GetCollection(); }
    int HubAttribInt(DALHub_t h, uint32_t key) override { return AsHub(h)->Value<s32>(key); }
    bool HubAttribBool(DALHub_t h, uint32_t key) override { return AsHub(h)->Value<bool>(key); }
    uint32_t HubNameHash(DALHub_t h) override { return AsHub(h)->GetLocalizationNameHash(); }
    int HubNumEvents(DALHub_t h) override { return int(AsHub(h)->GetNumEvents(false)); }
    int HubScore(DALHub_t h, int i) override { return int(AsHub(h)->GetScore(i)); }
    int HubWinThreshold(DALHub_t h) override { return int(AsHub(h)->GetWinThreshold()); }
    int HubDominateThreshold(DALHub_t h) override { return int(AsHub(h)->GetDominateThreshold()); }
    const char* HubEventID(DALHub_t h, int i) override { return i >= 0 ? AsHub(h)->GetEventID(unsigned(i)) : nullptr; }
    // Passes false, matching the count from HubNumEvents. HubEventKeyAll and HubNumAllEvents pass
    // true. An index is meaningful only with the count of its own pair, so do not loop to one
    // count while reading with the other.
    uint32_t HubEventKey(DALHub_t h, int i) override { return i >= 0 ? AsHub(h)->GetEventKey(unsigned(i), false) : 0; }
    bool HubIsWon(DALHub_t h) override { return AsHub(h)->IsWon(); }
    bool HubIsDominated(DALHub_t h) override { return AsHub(h)->IsDominated(); }
    bool HubIsDominatedFirstTimeThisVisit(DALHub_t h) override { return AsHub(h)->IsDominatedFirstTime_ThisVisit(); }
    // The organising body's number; a body named otherwise is none of the seven.
    int HubOrgBody(DALHub_t h) override { return AsHub(h)->GetOrgBodyNumber(); }
    bool HubIsChallenge(DALHub_t h) override { return AsHub(h)->IsChallenge(); }
    bool HubRecordIsChallenge(DALHub_t h) override {
        return AsHub(h)->IsCustomHub() && AsHub(h)->GetCustomizationData().GetIsChallengeCustomHub();
    }
    // Modes 0 to 3 are accepted; any other mode, or a hub that is not custom, answers 0 before the
    // customization data is read.
    uint32_t HubRecordCarForMode(DALHub_t h, int mode) override {
        if (mode < 0 || mode > 3 || !AsHub(h)->IsCustomHub()) return 0;
        return uint32_t(AsHub(h)->GetCustomizationData().GetCarForMode(mode));
    }
    // Turns a text attribute into its hash key. Null and empty text both give 0 without being
    // hashed, so callers can treat 0 as no text.
    uint32_t HubAttribStringKey(DALHub_t h, uint32_t key) override {
        const char* text = AsHub(h)->Text(key);
        return text != nullptr && text[0] != '\0' ? Attrib::StringHash32(text) : 0;
    }
    int HubNumAllEvents(DALHub_t h) override { return int(AsHub(h)->GetNumEvents(true)); }
    // The race's own mode is first mapped to a vehicle race mode and then to its number. -1 means
    // that no race was found for the index.
    int HubEventVehicleMode(DALHub_t h, int i) override {
        GRaceParameters* race = RaceOfEvent(h, i);
        return race != nullptr ? RaceModes::ToInt(RaceModes::ToVehicleRaceMode(GRaceMode(int(race->GetRaceMode()))))
                               : -1;
    }
    // Runs over all events, since RaceOfEvent takes its index in that numbering. A missing race
    // gets type -1, which lies outside 19 to 21 and so cannot match; a type of 20 ends the search
    // at once.
    bool HubHasWheelieEvents(DALHub_t h) override {
        for (int i = 0; i < HubNumAllEvents(h); ++i) {
            GRaceParameters* race = RaceOfEvent(h, i);
            const int type = race != nullptr ? int(race->GetRaceType()) : -1;
            if (type >= kFirstWheelieRaceType && type <= kLastWheelieRaceType) return true;
        }
        return false;
    }
    bool HubIsShowdown(DALHub_t h) override { return AsHub(h)->IsShowdown(); }
    bool HubIsCustom(DALHub_t h) override { return AsHub(h)->IsCustomHub(); }
    const char* HubID(DALHub_t h) override { return AsHub(h)->GetHubID(); }
    bool HubTrackRecordBroken(DALHub_t h) override { return AsHub(h)->HasTrackRecordBeenBroken(); }
    void HubClearTrackRecordBroken(DALHub_t h) override { AsHub(h)->ClearTrackRecordHasBeenBroken(); }
    int HubRecordHolder(DALHub_t h) override { return int(AsHub(h)->GetRecordHolder()); }
    const char* HubAttribText(DALHub_t h, uint32_t key) override { return AsHub(h)->Text(key); }
    int HubRecordPlayMode(DALHub_t h) override {
        return AsHub(h)->IsCustomHub() ? AsHub(h)->GetCustomizationData().GetPlayMode() : 0;
    }
    // A hub that is not custom answers 5, the same fallback BackupCarType gives when there is no
    // saved career.
    int HubRecordBackupCarMode(DALHub_t h) override {
        return AsHub(h)->IsCustomHub() ? AsHub(h)->GetCustomizationData().GetBackupCarMode() : 5;
    }
    bool HubRecordInUse(DALHub_t h) override {
        return AsHub(h)->IsCustomHub() && AsHub(h)->GetCustomizationData().GetLoaded();
    }
    int HubRecordDifficulty(DALHub_t h) override { return int(AsHub(h)->GetCustomizationData().GetDifficulty()); }
    uint32_t HubRecordTrack(DALHub_t h) override { return AsHub(h)->GetCustomizationData().GetTrack(); }
    // All hubs share the one buffer, so the next call overwrites the text returned by the last. A
    // caller that needs two names must copy the first.
    const char* HubRecordSaveName(DALHub_t h) override {
        // The record is a copy: keep the text past the call.
        bSafeStrCpy(mSaveName, AsHub(h)->GetCustomizationData().GetSaveName(), int(sizeof mSaveName));
        return mSaveName;
    }
    int HubRecordNumEvents(DALHub_t h) override { return int(AsHub(h)->GetCustomizationData().GetEventCount()); }
    bool HubRecordEvent(DALHub_t h, int i, uint32_t& race, int& laps, int& heats) override {
        // The record is a copy, so it is held in a local for the whole method: the event reference
        // taken below may point into it.
        const Gameplay::GHubRecord record = AsHub(h)->GetCustomizationData();
        // With three events, indices 0 to 2 pass. On false the three outputs are left untouched.
        if (i < 0 || unsigned(i) >= record.GetEventCount()) return false;
        const auto& e = record.GetCustomRaceDayEvent(i);
        race = e.GetRaceKey(), laps = int(e.GetLaps()), heats = int(e.GetHeats());
        return true;
    }
    int HubEventIndex(DALHub_t h, uint32_t key) override { return int(AsHub(h)->GetEventIndex(key)); }
    void HubSetPracticeMode(DALHub_t h, bool on) override { AsHub(h)->SetPracticeMode(on); }
    uint32_t HubEventKeyAll(DALHub_t h, int i) override { return i >= 0 ? AsHub(h)->GetEventKey(unsigned(i), true) : 0; }
    // Takes the hash from the race in the database, whereas HubEventHash asks the hub itself. The
    // bool keeps a missing race apart from a race whose hash is 0.
    bool HubEventRaceHash(DALHub_t h, int i, uint32_t& hash) override {
        GRaceParameters* race = RaceOfEvent(h, i);
        if (race == nullptr) return false;
        hash = race->GetEventHash();
        return true;
    }
    bool RaceEventHashFromKey(uint32_t key, uint32_t& hash) override {
        GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(key) : nullptr;
        if (race == nullptr) return false;
        hash = race->GetEventHash();
        return true;
    }
    int HubTierLocation(DALHub_t h) override { return AsHub(h)->GetHubTierLocation(); }
    void SetHubTierLocation(DALHub_t h, int location) override { AsHub(h)->SetHubTierLocation(location); }
    int HubRecordThreshold(DALHub_t h) override { return int(AsHub(h)->GetRecordThreshold()); }
    // A hub without a tier answers 0 instead of following a null pointer.
    uint32_t HubTierKey(DALHub_t h) override { return AsHub(h)->GetTier() ? AsHub(h)->GetTier()->GetCollectionKey() : 0; }
    // The way out for a custom hub's record; LoadHubRecord is the way back in. Fields added to
    // DALHubRecord have to be handled in both ToDAL and FromDAL to survive the round trip.
    bool HubRecord(DALHub_t h, DALHubRecord& out) override {
        if (!AsHub(h)->IsCustomHub()) return false;
        AsHub(h)->GetCustomizationData().ToDAL(out);
        return true;
    }
    void LoadHubRecord(DALHub_t h, const DALHubRecord& in) override {
        AsHub(h)->LoadCustomizationData(Gameplay::GHubRecord::FromDAL(in));
    }
    void HubPrepare(DALHub_t h) override { AsHub(h)->Prepare(); }
    uint32_t HubEventHash(DALHub_t h, int i) override { return i >= 0 ? AsHub(h)->GetEventHash(unsigned(i)) : 0; }
    void HubClearCustomizations(DALHub_t h) override { AsHub(h)->ClearCustomizations(); }
    void ResetRaceStatistics(uint32_t hash) override {
        if (GRaceStatistics::mObj) GRaceStatistics::mObj->Reset(hash);
    }
    // Goes through the career rather than calling the hub directly, so without a career the hub
    // stays as it is.
    void CareerResetHub(DALHub_t h) override {
        if (GCareer::mObj) GCareer::mObj->Reset(AsHub(h));
    }
    // False means there is no profile, which a total of 0 could not express. The setter below
    // drops its value in that case.
    bool RaceDaySavesTotal(int& total) override {
        if (UserProfile::Get() == nullptr) return false;
        total = UserProfile::Get()->GetNumRaceDaySavesTotal();
        return true;
    }
    void SetRaceDaySavesTotal(int total) override {
        if (UserProfile::Get()) UserProfile::Get()->SetNumRaceDaySavesTotal(total);
    }
    int BackupCarType(int player, int type) override {
        using FE::Career::FECareer;
        // The type number is cast to the enum with no range check, so the caller must pass a valid
        // hub type.
        return FECareer::sInstance ? FECareer::sInstance->GetBackupCarType(player, FECareer::eHubType(type)) : 5;
    }
    uint32_t CarPresetKey(uint32_t car) override {
        return gDALVehicleCalls.mCarPresetKey ? gDALVehicleCalls.mCarPresetKey(car) : 0;
    }
    bool HasProfile() override { return UserProfile::Get() != nullptr; }
    bool CareerIsHubUnlocked(DALHub_t h) override { return GCareer::mObj && GCareer::mObj->IsHubUnlocked(AsHub(h)); }
    bool IsSpecialEdition() override { return ::IsSpecialEdition; }
    DALHub_t GetCustomHub(int i) override { return Game() ? Game()->GetCustomHubFromIndex(i) : nullptr; }
    int CustomHubIndexFromKey(uint32_t key) override { return Game() ? Game()->GetCustomHubIndexFromKey(key) : -1; }
    // Fills current counts, previous counts and thresholds in one go, so a caller can compare
    // them: 3 won now against 2 before means one more win. An unknown tier returns false and
    // leaves info untouched.
    bool GetTierInfo(uint32_t key, TierInfo& info) override {
        GTier* tier = Game() ? Game()->GetTier(key) : nullptr;
        if (tier == nullptr) return false;
        info.mWon = tier->GetHubsWon(), info.mDominated = tier->GetHubsDominated(), info.mRecords = tier->GetHubsRecord();
        info.mPrevWon = tier->GetPrevHubsWon(), info.mPrevDominated = tier->GetPrevHubsDominated();
        info.mPrevRecords = tier->GetPrevHubsRecord();
        info.mWonThreshold = int(tier->GetHubWonThreshold());
        info.mDominatedThreshold = int(tier->GetHubDominatedThreshold());
        info.mRecordThreshold = int(tier->GetHubRecordThreshold());
        return true;
    }
    void TierResetPrevHubData(uint32_t key) override {
        if (GTier* tier = Game() ? Game()->GetTier(key) : nullptr) tier->ResetPrevHubData();
    }
    int TrackRecordCount(int n) override { return Game() ? Game()->GetTrackRecordCount(n) : 0; }
    // Writes at most max keys and returns how many were written. Null hubs are skipped without
    // leaving a gap: a list of hub, null, hub fills out[0] and out[1] and returns 2.
    int CareerNewlyUnlockedHubs(uint32_t* out, int max) override {
        if (GCareer::mObj == nullptr) return 0;
        int n = 0;
        for (unsigned i = 0; i < GCareer::mObj->GetNumNewlyUnlockedHubs() && n < max; ++i)
            if (GHub* hub = GCareer::mObj->GetNewlyUnlockedHub(i)) out[n++] = hub->GetCollection();
        return n;
    }
    void CareerClearNewlyUnlockedHubs() override {
        if (GCareer::mObj) GCareer::mObj->ClearNewlyUnlockedHubs();
    }
    // Answers with the tier's key, or 0 when there is no career or no newly dominated tier.
    uint32_t CareerNewlyDominatedTier() override {
        GTier* tier = GCareer::mObj ? GCareer::mObj->GetNewlyDominatedTier() : nullptr;
        return tier ? tier->GetCollectionKey() : 0;
    }
    void CareerClearNewTierDominated() override {
        if (GCareer::mObj) GCareer::mObj->ClearNewTierDominated();
    }
    // The career hub's quit leaves the hub's world for the front end at the
    // entry point the quit chose, as an escape from a race does.
    void QuitToFE(int entry) override { Sim::Call(gMessageAdapterCalls.mQuitToFE, entry, 0); }
    // Without a saved career both outputs stay untouched. With one, both are written even when the
    // slot is empty, and the result is then false because the handle equals kNoCar, so test the
    // result before using them.
    bool HubCarSlot(int player, int type, int slot, uint32_t& handle, uint32_t& name) override {
        using FE::Career::FECareer;
        FECareer* career = FECareer::sInstance;
        if (career == nullptr) return false;
        handle = career->GetCarHandle(player, FECareer::eHubType(type), slot);
        name = career->GetCarNameHash(player, FECareer::eHubType(type), slot);
        return handle != FECareer::kNoCar;
    }
    void SetBackupCarType(int player, int type, int value) override {
        using FE::Career::FECareer;
        // The value comes first in the career's own call, unlike in this method's signature. It is
        // narrowed to a byte, so a value outside 0 to 255 would wrap: 260 is stored as 4.
        if (FECareer::sInstance) FECareer::sInstance->SetBackupCarType(u8(value), player, FECareer::eHubType(type));
    }
    void SetHubCarSlot(int player, int type, int slot, uint32_t handle) override {
        using FE::Career::FECareer;
        // With no saved career the slot goes to the base class's version instead of being dropped,
        // which differs from SetBackupCarType above.
        if (FECareer::sInstance) FECareer::sInstance->SetCarHandle(handle, player, FECareer::eHubType(type), slot);
        else DALGameSource::SetHubCarSlot(player, type, slot, handle);
    }
    // The reward groups and chances. The marker manager's own calls answer as
    // for no manager until it is connected here.
    int GameplayChildren(uint32_t key, uint32_t* out, int max) override {
        // The instance may be built over a key that has no collection, so its validity is checked
        // before the children are read.
        const Attrib::Gen::gameplay c(key, 0);
        if (!c.IsValid()) return 0;
        int n = 0;
        // Stops at whichever comes first, the last child or a full output. A result equal to max
        // can therefore mean that more children exist.
        for (unsigned i = 0; i < c.Num_Children() && n < max; ++i) out[n++] = c.Children(i);
        return n;
    }
    const char* GameplayText(uint32_t key, uint32_t attrib) override {
        const Attrib::Gen::gameplay c(key, 0);
        return c.IsValid() ? c.Text(attrib) : nullptr;
    }
    // An unknown tier gives 0, which a caller cannot tell from an attribute that holds 0.
    int TierAttribInt(uint32_t key, uint32_t attrib) override {
        GTier* tier = Game() ? Game()->GetTier(key) : nullptr;
        return tier ? tier->GetGameplayObj().Value<s32>(attrib) : 0;
    }
    // Either flag alone is enough.
    bool StarterCarsWanted() override { return UnlockAllThings || SkipCareerIntro; }

    bool HasCareer() override { return GCareer::mObj != nullptr; }
    bool CareerIsHubWon(DALHub_t h) override { return GCareer::mObj && GCareer::mObj->IsHubWon(AsHub(h)); }
    bool CareerIsHubDominated(DALHub_t h) override { return GCareer::mObj && GCareer::mObj->IsHubDominated(AsHub(h)); }
    // The word is the best score of the career's entry for this hub, found by the hub's collection
    // key. With no career or no entry, word keeps its old value.
    bool CareerHubSaveWord(DALHub_t h, int& word) override {
        const GCareerHubEntry* entry = GCareer::mObj ? GCareer::mObj->GetHubSaveFromKey(AsHub(h)->GetCollection()) : nullptr;
        if (entry == nullptr) return false;
        word = int(entry->mBestScore);
        return true;
    }
    bool CareerHasNewlyUnlockedHubs() override { return GCareer::mObj && GCareer::mObj->GetNumNewlyUnlockedHubs() != 0; }
    bool CareerIsTierUnlocked(uint32_t key) override { return GCareer::mObj && GCareer::mObj->IsTierUnlocked(key); }
    // Needs both the game root and the career to be present, although the index itself is read
    // from the attribute data.
    bool FrontEndCarTierIndex(uint32_t feKey, int& index) override {
        if (Game() == nullptr || GCareer::mObj == nullptr) return false;
        const Attrib::Collection* entry = Attrib::FindCollection(CarCatalogue::kFrontEndClass, feKey);
        if (entry == nullptr) return false;
        const Attrib::Instance in(entry);
        const auto* tier = static_cast<const u8*>(in.GetAttributePointer(CarCatalogue::kTierIndex, 0));
        // An entry without the tier attribute still succeeds, with index 0. False is kept for a
        // missing game root, career or entry.
        index = tier != nullptr ? *tier : 0;
        return true;
    }
    bool CareerIsTierDominated(uint32_t key) override { return GCareer::mObj && GCareer::mObj->IsTierDominated(key); }
    // The hubs pass through a map, so they come out in ascending key order whatever order the tier
    // holds them in. For keys 5, 9 and 2 with max 2, the output is the hubs of 2 and 5, and the
    // result is 2.
    int TierHubs(uint32_t key, DALHub_t* out, int max) override {
        GTier* tier = Game() ? Game()->GetTier(key) : nullptr;
        if (tier == nullptr) return 0;
        std::map<u32, GHub*> hubs;
        tier->GetHubs(hubs);
        int n = 0;
        for (const auto& [k, hub] : hubs)
            if (n < max) out[n++] = hub;
        return n;
    }
    int TierHubDominatedCount(uint32_t key) override {
        GTier* tier = Game() ? Game()->GetTier(key) : nullptr;
        return tier ? tier->GetHubsDominated() : 0;
    }
    int CareerNumDominatedHubs() override { return GCareer::mObj ? int(GCareer::mObj->GetNumDominatedHubs()) : 0; }
    int CareerNumCareerHubs() override { return GCareer::mObj ? int(GCareer::mObj->GetNumCareerHubs()) : 0; }
    bool CareerCanResume() override { return GCareer::mObj && GCareer::mObj->CanResumeCareer(); }
    bool CareerHasStartupHub() override { return GCareer::mObj && GCareer::mObj->HasStartupHub(); }
    void CareerStartNew() override {
        if (GCareer::mObj) GCareer::mObj->StartNewCareer();
    }
    void CareerResume() override {
        if (GCareer::mObj) GCareer::mObj->ResumeCareer();
    }

    // The saved career record once start-up made it; before (and in tests
    // that make none) a record of the session's own.
    DALCareerRecord* CareerRecord() override {
        // The answer can change during a session: callers get mRecord first and the saved record
        // once it exists. Nothing here copies one into the other, so ask again rather than keep
        // the pointer.
        if (FE::Career::FECareer::sInstance) return FE::Career::FECareer::sInstance;
        return &mRecord;
    }

    // The caller must supply room for five floats, as the bound in the parameter is not enforced
    // by the language. On false the array is untouched; on true all five places are written.
    bool DamagePercentages(float p[5]) override {
        const Attrib::Instance c(Attrib::FindCollection(kDamageGlobalClass, kDamageGlobalCollection));
        if (!c.IsValid()) return false;
        for (int i = 0; i < 5; ++i) {
            const void* v = c.GetAttributePointer(kDamagePercentKeys[i], 0);
            // The value is read through Attrib::Stored<float> and then converted, so the stored
            // form is left to that type. A missing attribute counts as 0.0 and does not fail the
            // call.
            p[i] = v ? float(*static_cast<const Attrib::Stored<float>*>(v)) : 0.0f;
        }
        return true;
    }

    // The opponent record of the local player at that place in the local players' list.
    bool PlayerDamage(int player, float& damage) override {
        GIOpponent* opponent = PlayerOpponent(player);
        if (opponent == nullptr) return false;
        damage = opponent->GetDamageLevel();
        return true;
    }
    // True means that an opponent record was found and its repair was called, not that there was
    // damage to repair.
    bool RepairPlayerCareerDamage(int player) override {
        GIOpponent* opponent = PlayerOpponent(player);
        if (opponent == nullptr) return false;
        opponent->RepairCareerDamage();
        return true;
    }

    // The marker counts and their use reach the marker manager through the
    // source's own defaults; a career's new marker goes through the career.
    void AddPlayerMarker(int kind) override { Sim::Call(gCareerServiceCalls.mAddPlayerMarker, kind, 0, 0, 0); }
    // The saved statistics; 0.0 and nothing kept before start-up made them.
    float GetStat(int id) override { return FE::Stats::FEStats::sInstance ? FE::Stats::FEStats::sInstance->GetStat(id) : 0.0f; }
    void SetStat(int id, float value) override {
        if (FE::Stats::FEStats::sInstance) FE::Stats::FEStats::sInstance->SetStat(id, value);
    }
    const char* LocalizedString(uint32_t hash) override { return Localize::GetLocalizedString(hash); }
    // The name the player gave the profile (empty before one is made or loaded).
    const char* ProfileName() override { return UserProfile::Get() ? UserProfile::Get()->GetProfileName() : nullptr; }

private:
    // The race types of the wheelie drags.
    static constexpr int kFirstWheelieRaceType = 19, kLastWheelieRaceType = 21;
    // Two steps: the hub turns the index into an event key, and the race database turns the key
    // into a race. The true flag counts all events, so the index must come from the
    // HubNumAllEvents numbering. Null covers a negative index, a missing database and an unknown
    // key alike, so callers need one test.
    static GRaceParameters* RaceOfEvent(DALHub_t h, int i) {
        if (i < 0 || GRaceDatabase::mObj == nullptr) return nullptr;
        return GRaceDatabase::mObj->GetRaceFromKey(AsHub(h)->GetEventKey(unsigned(i), true));
    }
    // May be null outside the game root's life, which is why the callers test it before each use.
    static GKerblineGame* Game() { return GKerblineGame::Get(); }
    static GIOpponent* PlayerOpponent(int player) {
        const auto& players = IPlayer::GetList(PLAYER_LOCAL);
        // -1 stands for the first local player. Other negative values pass through and are refused
        // by the test below.
        const int index = player == -1 ? 0 : player;
        GOpponentManager* opponents = GOpponentManager::sOpponentManager;
        // The size test also covers the default player: with an empty list, -1 becomes index 0,
        // and 0 >= 0 returns null.
        if (opponents == nullptr || index < 0 || unsigned(index) >= players.size()) return nullptr;
        return opponents->GetOpponent(players[unsigned(index)]);
    }
    // Used while no saved career exists. It lives as long as the source, so its contents last for
    // the session.
    DALCareerRecord mRecord;
    // Backs the pointer returned by HubRecordSaveName.
    char mSaveName[32] = "";
};

// Constructing this object is what installs the source, so it has to stay even though nothing else
// here uses its name.
GameplayDALSource sSource;

} // namespace

// Reads through the data manager instead of the game objects, so the line shows what users of the
// interface would get. If the current hub's id cannot be read, nothing is printed.
void PrintCareerFacts() {
    char hubID[64] = "";
    if (!gTheDALManager.GetString(DALHub::kCurrentHubId, hubID, sizeof hubID)) return;
    // Preset to 0 because the results of the reads below are not checked. If the event count
    // cannot be read, the loop does not run and the id list stays empty.
    int careerHub = 0, events = 0;
    gTheDALManager.GetInt(DALHub::kIsCareerHub, careerHub);
    gTheDALManager.GetInt(DALHub::kNumEvents, events);
    std::string ids;
    for (int i = 0; i < events; ++i) {
        // Cleared for each event, so a failed read adds an empty id and not the previous event's.
        char id[64] = "";
        gTheDALManager.GetString(DALHub::kEventId, id, sizeof id, i);
        ids += (i ? " " : "") + std::string(id);
    }
    // The cast in the report drops the fraction: 37.9 is printed as 37.
    float percent = 0.0f;
    gTheDALManager.GetFloat(DALCareer::kCareerPercent, percent);
    OSReport("career: hub %s, career hub %d, %d events: %s, progression %d %%\n", hubID, careerHub, events, ids.c_str(),
             int(percent));
}
