// The opponents and their manager.
#include "gameplay/opponents/opponents.h"

#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "foundation/base/setting_registry.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/hub_player_cars.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/engine.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/entity.h"

#include <cstdint>
#include <cstring>
#include <new>

// Implements the racers of a race, human and computer, and the manager that owns them. The manager
// asks the pickers for characters, builds opponents inside its fixed records and finds them again
// by id through mSet. Prepare then ties an opponent, its car and its racer record in GRaceStatus
// together, and CleanupOpponent and the destructor undo those ties. Cars are reached through the
// gCarCalls table behind the GCars wrappers. Much of the behaviour depends on the current race
// status and hub, so the same call can answer differently in another race.
char SkipFEAICars[kSkipFEAICarsSize] = "";
// When false, MakeMatch returns its match as constructed, without a target, and computer cars are
// requested with that.
bool SkipFEDoAIPerformanceMatching = true;
// The lowest of the four damage thresholds, which must rise from here up to Tweak_TotalledDamage
// for the severity steps to work.
float Tweak_CosmeticDamage = 0.01f;
// The three level thresholds live with the career damage levels (data/dal_career.cpp).

GOpponentManager* GOpponentManager::sOpponentManager = nullptr;
unsigned GOpponentManager::sNextOfflineId = 0;

namespace {

SettingRegistration sAICars("SkipFEAICars", SkipFEAICars, kSkipFEAICarsSize);
SettingRegistration sMatching("SkipFEDoAIPerformanceMatching", SkipFEDoAIPerformanceMatching);

constexpr u32 kCharacterDisplayName = 0xBEAB64C5u; // as GCharacter reads it
constexpr int kGripPerformance = 36; // what cars are rated by outside a race

// With no call installed the game counts as offline, and the manager then uses the offline picker.
bool IsOnlineIntended() {
    return gPerformanceMatchCalls.mIsOnlineIntended != nullptr && gPerformanceMatchCalls.mIsOnlineIntended();
}

GHub* OpponentsCurrentHub() { return GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr; }

// The first racer of the race status whose opponent is this one; null when none.
GRacerInfo* OpponentRacerOf(const GOpponent* opponent) {
    if (GRaceStatus::fObj == nullptr) return nullptr;
    for (int i = 0; i < GRaceStatus::fObj->GetRacerCount(); ++i) {
        GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(i);
        if (r != nullptr && r->GetOpponent() == opponent) return r;
    }
    return nullptr;
}

void EnableCollisions(ISimable* car, bool on) {
    if (IRBVehicle* body = UCOM::QueryInterface<IRBVehicle>(car)) body->EnableObjectCollisions(on);
}

bool IsOpponentSeparator(char c) { return c == ' ' || c == ','; }

// The car's driver learns the record it races for (and whether it is hidden).
void BindRacer(ISimable* car, GRacerInfo* racer) {
    // The driver is looked up only when there is a racer, so a null racer leaves whatever record
    // the driver already had.
    if (IPerpetrator* perp = racer ? UCOM::QueryInterface<IPerpetrator>(car) : nullptr) perp->SetRacerInfo(racer);
}

} // namespace

// ---- GCars: the car calls, safe while empty ------------------------------------------------

namespace GCars {
ISimable* CreateVehicle(const GVehicleRequest& r) { return gCarCalls.mCreateVehicle ? gCarCalls.mCreateVehicle(r) : nullptr; }
bool GetPresetRide(u32 key, GPresetRideInfo* out) {
    return gCarCalls.mGetPresetRide != nullptr && key != 0 && gCarCalls.mGetPresetRide(key, out);
}
// Key 0 means no car was found, so it is refused here without asking the table. Callers can pass
// on the 0 of a failed lookup.
bool HasPVehicle(u32 key) { return gCarCalls.mHasPVehicle != nullptr && key != 0 && gCarCalls.mHasPVehicle(key); }
bool HasVehicle(u32 key) { return gCarCalls.mHasVehicle != nullptr && key != 0 && gCarCalls.mHasVehicle(key); }
u32 ModelHash(u32 key) { return gCarCalls.mModelHash ? gCarCalls.mModelHash(key) : 0; }
bool IsValidModel(u32 hash) { return gCarCalls.mIsValidModel != nullptr && gCarCalls.mIsValidModel(hash); }
bool CanWheelie(u32 key) { return gCarCalls.mCanWheelie != nullptr && gCarCalls.mCanWheelie(key); }
bool RecordLevels(u32 key, int performanceType, int blueprintType, float& stock, float& top) {
    return gCarCalls.mRecordLevels != nullptr && key != 0 &&
           gCarCalls.mRecordLevels(key, performanceType, blueprintType, stock, top);
}
bool CarLevel(ISimable* car, int performanceType, float& level) {
    return gCarCalls.mCarLevel != nullptr && car != nullptr && gCarCalls.mCarLevel(car, performanceType, level);
}
} // namespace GCars

// A value equal to a threshold belongs to the step above it: with the cosmetic threshold at 0.01,
// damage 0.005 gives 0 and 0.01 gives 1.
int GetDamageSeverityOf(float d) {
    if (d < Tweak_CosmeticDamage) return 0;
    if (d < Tweak_Level1Damage) return 1;
    if (d < Tweak_Level2Damage) return 2;
    if (d < Tweak_TotalledDamage) return 3;
    return 4;
}

// ---- GOpponent --------------------------------------------------------------------------------

GOpponent::GOpponent(int index, unsigned id, unsigned interfaceCount)
    : UCOM::Object(interfaceCount), GIOpponent(this), mId(id), mIndex(index) {}

GOpponent::~GOpponent() {
    // Searches all racers by pointer and does not rely on the grid number, so the racer record
    // found pointing here is unlinked before the memory goes.
    if (GRacerInfo* r = OpponentRacerOf(this)) r->SetOpponent(nullptr);
}

ISimable* GOpponent::GetSimable() const { return ISimable::FindInstance(mSimable); }

// Keeps the instance handle and not the pointer; GetSimable looks the car up again on each call.
void GOpponent::SetSimable(ISimable* simable) { mSimable = simable ? simable->GetInstanceHandle() : nullptr; }

void GOpponent::SetName(const char* name) {
    // Clearing the whole buffer and copying at most kNameSize - 1 characters keeps the name
    // terminated. Longer names are cut, and null gives an empty name.
    std::memset(mName, 0, sizeof mName);
    if (name) std::strncpy(mName, name, kNameSize - 1);
}

// Levels 0 and 2 are the ratings of the car model's stock and high-end
// records, 1 that of the car as it is built, each for the race's performance
// and blueprint types and clamped to 0..1; a level no car can give is 0.
float GOpponent::GetPerformanceLevel(PerformanceLevel which) const {
    if (which < kPerformanceStock || which > kPerformanceTop) return 0.0f;
    float level = mPerformance[which];
    // Levels that were given win over anything the car would report, though they are still clamped
    // below.
    if (!mPerformanceGiven) {
        const GRaceStatus* race = GRaceStatus::fObj;
        const int performance = race ? race->GetAppropriatePerformanceType() : kGripPerformance;
        const int blueprint = race ? race->GetAppropriateBlueprintType() : 0;
        // The live level is asked for on each call and not cached, since the car can change while
        // its key stays the same.
        if (which == kPerformanceLive) {
            if (!GCars::CarLevel(GetSimable(), performance, level)) level = 0.0f;
        } else {
            RecordLevels& r = mRecordLevels;
            const u32 key = GetVehicleKey();
            // Stock and top are fetched together and kept until the vehicle key, performance type
            // or blueprint type changes. A failed lookup is kept as well, as 0 for both, and is
            // not tried again until one of the three differs.
            if (!r.mKnown || r.mVehicleKey != key || r.mPerformanceType != performance || r.mBlueprintType != blueprint) {
                r = RecordLevels{true, key, performance, blueprint, 0.0f, 0.0f};
                // The zeros are written again on failure because the call may have filled one of
                // the two before giving up.
                if (!GCars::RecordLevels(key, performance, blueprint, r.mStock, r.mTop)) r.mStock = r.mTop = 0.0f;
            }
            level = which == kPerformanceStock ? r.mStock : r.mTop;
        }
    }
    return level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
}

// The inverse of GetDamageSeverityOf: it stores the lowest damage of the step, so reading the
// severity back gives the same number. Out-of-range input is clamped, so -3 acts as 0 and 9 as 4.
void GOpponent::SetDamageSeverity(int severity) {
    const float levels[5] = {0.0f, Tweak_CosmeticDamage, Tweak_Level1Damage, Tweak_Level2Damage, Tweak_TotalledDamage};
    mDamageLevel = levels[severity < 0 ? 0 : severity > 4 ? 4 : severity];
}

bool GOpponent::IsLocalHuman() const {
    return UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<const GIOpponent*>(this)) != nullptr;
}

void GOpponent::RepairEngineDamage() {
    if (IEngineDamage* engine = UCOM::QueryInterface<IEngineDamage>(GetSimable())) engine->Repair();
}

namespace {
// The answer names the opponent by id, not by address: an opponent removed
// before the attachment system answers is not there to be repaired.
int AnswerRepair(void* userData) {
    // Unpacks what PostRepair packed: the id shifted up by one, with the store flag in the lowest
    // bit. Id 6 with store set travels as 13, and 13 >> 1 gives 6 while 13 & 1 gives 1.
    const uintptr_t word = reinterpret_cast<uintptr_t>(userData);
    GOpponentManager* m = GOpponentManager::sOpponentManager;
    if (GIOpponent* o = m ? m->Find(unsigned(word >> 1)) : nullptr)
        static_cast<GOpponent*>(o)->OnRepairAnswered((word & 1u) != 0);
    return 0;
}
} // namespace

// The repair itself waits for the attachment system's answer, which comes back through
// AnswerRepair to OnRepairAnswered. Without an attachment system nothing is posted or counted.
void GOpponent::PostRepair(bool store) {
    IAttachmentSystem* attachments = UCOM::QueryInterface<IAttachmentSystem>(GetSimable());
    if (attachments == nullptr) return;
    // Counted before posting, so that an answer arriving from inside the call would already find
    // the count raised.
    ++mPendingRepairs;
    attachments->PostLoadRequest(&AnswerRepair, reinterpret_cast<void*>(uintptr_t(mId) << 1 | (store ? 1u : 0u)));
}

void GOpponent::OnRepairAnswered(bool store) {
    if (mPendingRepairs > 0) --mPendingRepairs;
    // Storing has to come before the repair, or the stored data would describe the car after it
    // was repaired.
    if (store) StoreDamageData();
    RepairDamage();
}

bool GOpponent::IsHuman() const {
    return UCOM::QueryInterface<GIHumanOpponent>(static_cast<const GIOpponent*>(this)) != nullptr;
}

// Gives null for computer racers and for humans who are not local, since neither carries the local
// human interface.
IPlayer* GOpponent::GetPlayer() const {
    const GILocalHumanOpponent* h = UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<const GIOpponent*>(this));
    return h ? h->GetPlayer() : nullptr;
}

// The entity is reached through the car, so it is killed first. Killing the entity alone keeps the
// car handle; killing the car drops it.
void GOpponent::CleanupOpponent(bool killEntity, bool killCar) {
    if (ISimable* car = GetSimable()) {
        if (killEntity)
            if (Sim::IEntity* entity = car->GetEntity()) entity->Kill();
        if (killCar) {
            car->Kill();
            SetSimable(nullptr);
        }
    }
    // An opponent off the grid has no racer of its own: the record at -1 is
    // no racer, and any other index would be someone else's.
    if (GRaceStatus::fObj != nullptr && mGridNumber >= 0)
        if (GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(mGridNumber); r != nullptr && r->GetOpponent() == this)
            r->SetOpponent(nullptr);
    // Reset last, because the racer lookup above still needs the old number.
    mGridNumber = kNotInGrid;
}

// ---- Humans --------------------------------------------------------------------------------------

GHumanOpponent::GHumanOpponent(int index, unsigned id, const char* name, unsigned interfaceCount)
    : GOpponent(index, id, interfaceCount), GIHumanOpponent(this) {
    SetName(name);
}

GLocalHumanOpponent::GLocalHumanOpponent(int index, unsigned id, const char* name)
    : GHumanOpponent(index, id, name, 5), GILocalOpponent(this), GILocalHumanOpponent(this) {}

// A local human drives whatever car the player has now, so this asks the player and ignores the
// stored handle.
ISimable* GLocalHumanOpponent::GetSimable() const { return mPlayer ? mPlayer->GetSimable() : nullptr; }

int GLocalHumanOpponent::GetPlayerIndex() const { return mPlayer ? mPlayer->GetSettingsIndex() : -1; }

unsigned GLocalHumanOpponent::GetCarHandle() const {
    // Starts at -1 so that a read which leaves it untouched comes back as 0xFFFFFFFF and not as a
    // plausible handle.
    int handle = -1;
    gTheDALManager.GetInt(DALIds::kCareerCar, handle, GetPlayerIndex(), -1, -1);
    return unsigned(handle);
}

// The handle is written first because GetCarRecord reads it back to find the record. If the new
// car has no record, the previous customizations stay.
void GLocalHumanOpponent::SetCarHandle(unsigned handle) {
    gTheDALManager.SetInt(DALIds::kCareerCar, int(handle), GetPlayerIndex(), -1, -1);
    GHubCarRecord record;
    if (GetCarRecord(&record)) mCustomizations = record.mCustomization;
}

bool GLocalHumanOpponent::GetCarRecord(GHubCarRecord* out) const {
    return gHubCarCalls.mGetCarRecord && gHubCarCalls.mGetCarRecord(GetCarHandle(), out);
}

// The career record decides the car; mVehicleKey serves only when no record can be read.
u32 GLocalHumanOpponent::GetVehicleKey() const {
    GHubCarRecord record;
    return GetCarRecord(&record) ? record.mVehicleKey : mVehicleKey;
}

// Creates no car, unlike the computer racers' Prepare: the player must already have one, and
// without it no racer is added. With no race status the car is still set up, just without a racer.
void GLocalHumanOpponent::Prepare(Flags) {
    ISimable* simable = GetSimable();
    if (simable == nullptr) return;
    SetSimable(simable);
    GRacerInfo* racer = GRaceStatus::fObj ? GRaceStatus::fObj->AddSimablePlayer(simable) : nullptr;
    if (racer != nullptr) {
        racer->SetOpponent(this);
        racer->SetName(GetOpponentName());
    }
    EnableCollisions(simable, !IsHidden());
    BindRacer(simable, racer);
}

// ---- Computer racers -----------------------------------------------------------------------

GArtificalOpponent::GArtificalOpponent(int index, unsigned characterKey, unsigned id, unsigned interfaceCount)
    : GOpponent(index, id, interfaceCount), GIArtificalOpponent(this), mCharacterKey(characterKey) {
    // The name is the character's display name, localised; read from its
    // collection so that a character without a live instance still has one,
    // and empty for a key that names no character.
    const char* display = Attrib::Gen::gameplay(Attrib::Key(characterKey), 0).Text(kCharacterDisplayName);
    // Without a language table the label itself stands in.
    if (display != nullptr && display[0] != '\0')
        SetName(Localize::DoesStringExist(bStringHash(display)) ? Localize::GetLocalizedString(bStringHash(display)) : display);
}

// Null when the character has no live instance, a case the constructor's name lookup does not
// depend on.
GCharacter* GArtificalOpponent::GetCharacter() const { return GRuntimeInstance::FindObject<GCharacter>(mCharacterKey); }

// An assigned key wins. Otherwise the key follows the preset ride for the current blueprint type,
// so it can change from race to race, and it is 0 when no ride fits.
u32 GArtificalOpponent::GetVehicleKey() const {
    if (mVehicleKey != 0) return mVehicleKey;
    const char* name = GOpponentManager::GetPresetRide(mCharacterKey);
    GPresetRideInfo ride;
    return name != nullptr && GCars::GetPresetRide(Attrib::StringHash32(name), &ride) ? ride.mCarType : 0;
}

// The target is cleared and the vehicle deactivated while the car still exists, since
// CleanupOpponent then kills both entity and car.
void GArtificalOpponent::Cleanup() {
    if (ISimable* car = GetSimable()) {
        if (gCarCalls.mClearAITarget) gCarCalls.mClearAITarget(car);
        if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car)) vehicle->Deactivate();
    }
    CleanupOpponent(true, true);
}

// The added bits don't overlap the base: a visible car gets 0x5B, a hidden one 0xDB, and a hidden
// one with bit 2 set in flags 0xFB.
u32 GArtificalOpponent::CreationFlags(bool hidden, Flags flags) {
    return 0x5Bu | (hidden ? 0x80u : 0u) | ((unsigned(flags) & 2u) != 0 ? 0x20u : 0u);
}

GPerformanceMatch GArtificalOpponent::MakeMatch(bool matching, int performanceType, int difficulty, int opponentType,
                                                int gridNumber, int handicapMode) {
    GPerformanceMatch m;
    const GPerformanceMatchCalls& c = gPerformanceMatchCalls;
    // Without the players' average (no rated player car) there is nothing to
    // match: a target of 0 would blend every computer car down to its stock build.
    const float average = matching && c.mAveragePlayerPerformance ? c.mAveragePlayerPerformance() : 0.0f;
    if (average <= 0.0f) return m;
    m.mType = performanceType;
    // The shift is a percentage of the players' average, computed in double: an average of 0.5
    // with a shift of 10 gives a target of 0.55, and a shift of -20 gives 0.4. Without the call
    // the target is the average itself.
    const int shift = c.mGetShift ? c.mGetShift(difficulty, opponentType, gridNumber) : 0;
    m.mTarget = float(double(average) + double(average) * double(shift) / 100.0);
    // Handicap mode 2 leaves the target outside the difficulty's limits; other modes are held to
    // them.
    if (handicapMode != 2 && c.mClampPerformance) m.mTarget = c.mClampPerformance(difficulty, m.mTarget);
    m.mEnabled = true;
    return m;
}

// Looks up the character's own ride and hands it to the other overload. It gives null when no ride
// fits the blueprint type, the preset is unknown or its car has no pvehicle.
IVehicle* GArtificalOpponent::CreateVehicle(int driverClass, Flags flags) {
    const char* name = GOpponentManager::GetPresetRide(mCharacterKey);
    GPresetRideInfo preset;
    if (name == nullptr || !GCars::GetPresetRide(Attrib::StringHash32(name), &preset)) return nullptr;
    if (!GCars::HasPVehicle(preset.mCarType)) return nullptr;
    GVehicleRequest ride;
    ride.mHasRide = true;
    ride.mPresetRide = Attrib::StringHash32(name);
    ride.mRideCarType = GCars::ModelHash(preset.mCarType);
    return CreateVehicle(preset.mCarType, ride, driverClass, flags);
}

IVehicle* GArtificalOpponent::CreateVehicle(u32 pvehicleKey, const GVehicleRequest& ride, int driverClass, Flags flags) {
    // Works on a copy: the caller's ride fields are kept, while cache, driver class, key,
    // placement, flags and match are set here whatever the caller put in them.
    GVehicleRequest request = ride;
    request.mCache = nullptr; // the race status offers no vehicle cache of its own
    request.mDriverClass = driverClass;
    request.mVehicleKey = pvehicleKey;
    request.mDirection = {0.0f, 0.0f, 1.0f};
    request.mPosition = {0.0f, 0.0f, 0.0f}; // the grid places the car later
    request.mFlags = CreationFlags(IsHidden(), flags);
    const int type = GRaceStatus::fObj ? GRaceStatus::fObj->GetAppropriatePerformanceType() : 0;
    GHub* hub = OpponentsCurrentHub();
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    // The grid number and hub difficulty both feed the shift, so the opponent needs its grid
    // number before its car is created.
    const GPerformanceMatch match =
        MakeMatch(SkipFEDoAIPerformanceMatching, type, hub ? hub->GetDifficultyLevel() : 0,
                  GCharacterAttribs::OpponentType(mCharacterKey), GetGridNumber(), race ? race->GetHandicapMode() : 0);
    // Points at a local, so the match is valid only until this method returns; it must stay in
    // scope across the creation call.
    request.mMatch = &match;
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(GCars::CreateVehicle(request));
    // Class 3, which the local computer racer's Prepare passes, gets each of the aids 0, 1 and 2
    // raised to that aid's own maximum.
    if (vehicle != nullptr && driverClass == 3)
        for (int aid : {1, 0, 2}) vehicle->SetDriverAidLevel(aid, vehicle->GetDriverAidMaxLevel(aid), true);
    return vehicle;
}

GLocalArtificalOpponent::GLocalArtificalOpponent(int index, unsigned characterKey, unsigned id, int aiNumber)
    : GArtificalOpponent(index, characterKey, id, 5), GILocalOpponent(this), GILocalArtificalOpponent(this),
      mAINumber(aiNumber) {}

// Picks one name from a list split at spaces and commas. With "a b,c", number 1 gives a, 2 gives b
// and 3 gives c. A list with too few names returns false and leaves out untouched.
bool GLocalArtificalOpponent::GetDebugCarName(const char* list, int aiNumber, char (&out)[32]) {
    if (list == nullptr) return false;
    // Numbers count from 1, and 0 or less is treated as the first name.
    const int want = aiNumber > 1 ? aiNumber - 1 : 0;
    const char* p = list;
    for (int token = 0; *p != '\0'; ++token) {
        const char* start = p;
        while (*p != '\0' && !IsOpponentSeparator(*p)) ++p;
        if (token == want && p > start) {
            // Names longer than 31 characters are cut to leave room for the terminator.
            const size_t n = size_t(p - start) < sizeof out - 1 ? size_t(p - start) : sizeof out - 1;
            std::memcpy(out, start, n);
            out[n] = '\0';
            return true;
        }
        while (IsOpponentSeparator(*p)) ++p;
    }
    return false;
}

IVehicle* GLocalArtificalOpponent::CreateVehicle(int driverClass, Flags flags) {
    const char* name = GOpponentManager::GetPresetRide(GetCharacterKey());
    // Shared by all computer racers and overwritten by the next override. It is declared out here
    // because name may point at it until the end of the method.
    static char sOverride[32];
    bool overridden = false;
    // The override needs the skip setting, a non-empty list and an entry for this racer's number;
    // failing any of them, the character's own ride stands.
    if (SkipFESetting() != 0 && SkipFEAICars[0] != '\0' && GetDebugCarName(SkipFEAICars, mAINumber, sOverride)) {
        name = sOverride;
        overridden = true;
    }
    GVehicleRequest ride;
    GPresetRideInfo preset;
    u32 key = 0;
    if (name != nullptr && GCars::GetPresetRide(Attrib::StringHash32(name), &preset)) {
        ride.mPresetRide = Attrib::StringHash32(name);
        key = preset.mCarType;
    } else if (overridden) {
        // An override need not be a preset ride: when no preset has that name, it is taken as a
        // vehicle name, and mPresetRide is left unset.
        key = Attrib::StringToKey(name);
    }
    if (!GCars::HasPVehicle(key) && GCars::HasVehicle(key)) {
        // A vehicle-only name ("car_tuned") drives as the pvehicle of its stem.
        static char sStem[32];
        // strncpy does not terminate a name that fills the count, so the last byte is set by hand.
        std::strncpy(sStem, name != nullptr ? name : "", sizeof sStem - 1);
        sStem[sizeof sStem - 1] = '\0';
        // Cuts at the first underscore, so "car_tuned" becomes "car" and "a_b_c" becomes "a".
        if (char* underscore = std::strchr(sStem, '_')) *underscore = '\0';
        key = Attrib::StringToKey(sStem);
        if (!GCars::HasPVehicle(key)) return nullptr;
    }
    ride.mHasRide = true;
    // Taken after the stem step so that the ride and the vehicle key describe the same car.
    ride.mRideCarType = GCars::ModelHash(key);
    return GArtificalOpponent::CreateVehicle(key, ride, driverClass, flags);
}

void GLocalArtificalOpponent::Prepare(Flags flags) {
    // AddRacer needs a live character, so without one neither a racer nor a car is made.
    GCharacter* character = GetCharacter();
    if (character == nullptr) return;
    GRacerInfo* racer = GRaceStatus::fObj ? GRaceStatus::fObj->AddRacer(character) : nullptr;
    IVehicle* vehicle = CreateVehicle(3, flags);
    if (vehicle == nullptr) return;
    ISimable* simable = vehicle->GetSimable();
    if (racer != nullptr) {
        racer->SetOpponent(this);
        racer->SetName(GetOpponentName());
        // The racer keeps the car's handle, null when the vehicle has no simable, just as the
        // opponent does.
        racer->SetSimable(simable ? simable->GetInstanceHandle() : nullptr);
    }
    BindRacer(simable, racer);
    SetSimable(simable);
    EnableCollisions(simable, !IsHidden());
}

// ---- The manager ----------------------------------------------------------------------------

GOpponentManager::GOpponentManager() : mOffline(new GOfflineOpponentPicker), mOnline(new GOnlineOpponentPicker) {}

GOpponentManager::~GOpponentManager() {
    // The opponents live inside this object's records, so their destructors have to be run by hand
    // before the storage goes.
    RemoveAllOpponents();
    delete mOffline;
    delete mOnline;
}

void GOpponentManager::Init() {
    if (sOpponentManager == nullptr) sOpponentManager = new GOpponentManager;
}

void GOpponentManager::Shutdown() {
    // The pointer is cleared once the destructor is done. A repair answered later then finds no
    // manager and does nothing.
    delete sOpponentManager;
    sOpponentManager = nullptr;
}

// Creates the manager on first use, so a call after Shutdown builds a new, empty one.
GOpponentManager& GOpponentManager::Get() {
    Init();
    return *sOpponentManager;
}

void GOpponentManager::SetupHubOpponents() {
    if (IsOnlineIntended())
        mOnline->SetupHubOpponents(OpponentsCurrentHub());
    else
        mOffline->SetupHubOpponents(OpponentsCurrentHub());
}

void GOpponentManager::PopulateRaceList() {
    // Online there is no race list to draw; that picker filters its pool whenever it is asked.
    if (!IsOnlineIntended()) mOffline->PopulateRaceList(OpponentsCurrentHub());
}

std::vector<unsigned> GOpponentManager::GetHubOpponents() const {
    return IsOnlineIntended() ? mOnline->GetHubOpponents() : mOffline->GetHubOpponents();
}

void GOpponentManager::ClearOpponentPickers() {
    mOnline->Clear();
    mOffline->Clear();
}

// Returns 0 past the end, which callers can take as no more opponents. The whole pick is rebuilt
// on each call.
unsigned GOpponentManager::GetCharacter(unsigned index) const {
    const GCharacterKeys picked = IsOnlineIntended() ? mOnline->PickOpponents() : mOffline->PickOpponents();
    return index < picked.size() ? picked[index] : 0;
}

// The ride recorded is the one for the current blueprint type, so this must run while the race
// status still describes the race in which the car was totalled.
void GOpponentManager::OpponentTotalled(unsigned characterKey) {
    if (IsOnlineIntended()) return;
    const char* ride = GetPresetRide(characterKey);
    mOffline->ExcludeOpponentRide(characterKey, Attrib::StringHash32(ride != nullptr ? ride : ""));
}

bool GOpponentManager::IsKingPresent() const { return !IsOnlineIntended() && mOffline->IsKingPresent(); }

// The first ride in the character's order with the right blueprint type wins. Exclusions, vehicle
// keys and car creation all ask here, so they agree on the ride as long as the race status is the
// same.
const char* GOpponentManager::GetPresetRide(unsigned characterKey) {
    const int blueprint = GRaceStatus::fObj ? GRaceStatus::fObj->GetAppropriateBlueprintType() : 0;
    const unsigned n = GCharacterAttribs::NumPresetRides(characterKey);
    for (unsigned i = 0; i < n; ++i) {
        const char* name = GCharacterAttribs::PresetRide(characterKey, i);
        GPresetRideInfo ride;
        if (name != nullptr && GCars::GetPresetRide(Attrib::StringHash32(name), &ride) && ride.mBluePrint == blueprint)
            return name;
    }
    return nullptr;
}

int GOpponentManager::FreeRecord() const {
    for (int i = 0; i < kMaxOpponents; ++i)
        if (mRecords[i].mState == kRecordFree) return i;
    return -1;
}

GIOpponent* GOpponentManager::CreateLocalHuman(const char* name, unsigned id) {
    // An id belongs to one opponent of either kind. Asking for it again returns the existing one
    // unchanged and ignores the new name.
    if (GIOpponent* existing = Find(id)) return existing;
    const int index = FreeRecord();
    if (index < 0) return nullptr; // all 12 in use: refused, as no record can hold it
    // Built in place in the record's storage, so it must end through Remove, which calls the
    // destructor, and must not be deleted. The record index is also the opponent's own index.
    GLocalHumanOpponent* o = new (mRecords[index].mObject) GLocalHumanOpponent(index, id, name);
    mRecords[index].mState = kRecordLocalHuman;
    mObjects[index] = o;
    mSet[o->Id()] = o;
    return o;
}

GIOpponent* GOpponentManager::CreateLocalAI(unsigned characterKey, unsigned id, int aiNumber) {
    // The check covers humans too, so an id already held by a human returns that human and creates
    // no computer racer.
    if (GIOpponent* existing = Find(id)) return existing;
    const int index = FreeRecord();
    if (index < 0) return nullptr;
    GLocalArtificalOpponent* o = new (mRecords[index].mObject) GLocalArtificalOpponent(index, characterKey, id, aiNumber);
    mRecords[index].mState = kRecordLocalAI;
    mObjects[index] = o;
    mSet[o->Id()] = o;
    return o;
}

GIOpponent* GOpponentManager::Find(unsigned id) const {
    auto it = mSet.find(id);
    return it != mSet.end() ? it->second : nullptr;
}

// Matches by car. A player without one is turned away first, since a null car would otherwise
// match an opponent that has none.
GIOpponent* GOpponentManager::GetOpponent(IPlayer* player) const {
    ISimable* simable = player ? player->GetSimable() : nullptr;
    if (simable == nullptr) return nullptr;
    for (const auto& [id, o] : mSet)
        if (o->GetSimable() == simable) return o;
    return nullptr;
}

// Counts local players from 0 in list order. The answer is null past the end, and also when that
// player's car belongs to no opponent.
GIOpponent* GOpponentManager::GetPlayerOpponentByIndex(int i) const {
    if (i < 0) return nullptr;
    int n = 0;
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL))
        if (n++ == i) return GetOpponent(player);
    return nullptr;
}

void GOpponentManager::Remove(GIOpponent* opponent) {
    // Index and id are both read while the opponent is alive; after the destructor call below the
    // pointer must not be used.
    const int index = opponent->GetIndex();
    mSet.erase(opponent->Id());
    if (index < 0 || index >= kMaxOpponents || mObjects[index] == nullptr) return;
    mObjects[index]->~GOpponent();
    mObjects[index] = nullptr;
    // The storage is wiped after the destructor and before the record is marked free, so the next
    // opponent built there starts on zeroed memory.
    std::memset(mRecords[index].mObject, 0, sizeof mRecords[index].mObject);
    mRecords[index].mState = kRecordFree;
}

// Collects first and removes afterwards, because Remove erases from mSet and would invalidate the
// iterator of a loop still walking it.
void GOpponentManager::RemoveFlaggedOpponents() {
    GIOpponent* flagged[kMaxOpponents];
    int n = 0;
    for (const auto& [id, o] : mSet)
        if (o->GetStatus() == GIOpponent::kStatusDestroyed && n < kMaxOpponents) flagged[n++] = o;
    for (int i = 0; i < n; ++i) Remove(flagged[i]);
}

// Remove erases the id before any early return, so the set shrinks on each pass and the loop ends.
void GOpponentManager::RemoveAllOpponents() {
    while (!mSet.empty()) Remove(mSet.begin()->second);
}

GOpponent* GOpponentManager::CreateLocalHumanOpponent(const char* name, int id) {
    return static_cast<GOpponent*>(CreateLocalHuman(name, unsigned(id)));
}

GOpponent* GOpponentManager::CreateAIOpponent(const char* name, int id) {
    // Looked up before creating, since afterwards the id is present either way. An opponent that
    // already existed keeps its name.
    const bool known = Contains(unsigned(id));
    GOpponent* o = static_cast<GOpponent*>(CreateLocalAI(0, unsigned(id), 0));
    if (o != nullptr && !known) o->SetName(name);
    return o;
}

// Here i is a position in mSet's order, neither an id nor a record index, so it can shift when
// opponents are added or removed.
GOpponent* GOpponentManager::GetOpponent(int i) const {
    if (i < 0) return nullptr;
    for (const auto& [id, o] : mSet)
        if (i-- == 0) return static_cast<GOpponent*>(o);
    return nullptr;
}

// Matches by player and not by car, so it also finds a human who has no car yet. The null test
// matters because computer racers report a null player and would match one.
GOpponent* GOpponentManager::FindByPlayer(const IPlayer* player) const {
    for (const auto& [id, o] : mSet)
        if (static_cast<GOpponent*>(o)->GetPlayer() == player && player != nullptr) return static_cast<GOpponent*>(o);
    return nullptr;
}
